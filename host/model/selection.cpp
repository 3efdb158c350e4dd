// `get_selection`: the entities of one part that a caller asks for, as
// selection items in the host's order (see selection.h).
//
// Forms the callers use:
//   (get_selection :select :selected_part p :edge_3d :all_3d)
//   (get_selection :no_highlight :select :selected_part p :vertex_3d :all_3d)
//   (get_selection :select :in_part p :face_3d)
//   (get_selection :single_selection :check_function f :select :selected_part p :vertex_3d point)
//   (get_selection :select :selected_part p :edge_3d :by_face face)
//   (get_selection :select :selected_part p :face_3d :by_edge_3d edge)
// The answer is a list of selection items (one item, or NIL, with
// :single_selection); it is also the action result `*host-action-result*`.
#include "host/model/selection.h"

#include "host/app/startup.h"

namespace host {
namespace {

constexpr const char* kCaller = "GET_SELECTION";

EntityLister& lister() {
  static EntityLister the_lister;
  return the_lister;
}

bool is(LAOBJ* x, const char* keyword) { return lisp::eq(x, lisp::keyword(keyword)); }

struct Request {
  Path part;
  bool have_part = false;
  std::optional<SelType> type;
  EntityFilter filter;
  bool single = false;
  LAOBJ* check = nullptr;  // on the stack only
};

LAOBJ* next_value(LAOBJ*& rest, LAOBJ* option) {
  if (!lisp::is_cons(rest)) lisp::error("~A: ~S needs a value", {lisp::string(kCaller), option});
  LAOBJ* v = lisp::car(rest);
  rest = lisp::cdr(rest);
  return v;
}

Request parse(LAOBJ* args) {
  Request q;
  for (LAOBJ* rest = args; lisp::is_cons(rest);) {
    LAOBJ* option = lisp::car(rest);
    rest = lisp::cdr(rest);
    if (is(option, "SELECT") || is(option, "NO_HIGHLIGHT") || is(option, "ALL_3D")) continue;
    if (is(option, "SINGLE_SELECTION")) {
      q.single = true;
    } else if (is(option, "SELECTED_PART") || is(option, "IN_PART")) {
      q.part = resolve_path(next_value(rest, option), kCaller);
      q.have_part = true;
    } else if (is(option, "CHECK_FUNCTION")) {
      q.check = next_value(rest, option);
    } else if (is(option, "FOCUS_TYPE")) {
      next_value(rest, option);  // what the person may pick; the request itself says what is selected
    } else if (auto type = seltype_of(option); type && is_entity_type(*type)) {
      q.type = type;
      q.filter.type = *type;
      LAOBJ* next = lisp::car(rest);
      if (is(next, "BY_FACE") || is(next, "BY_EDGE_3D")) {
        rest = lisp::cdr(rest);
        LAOBJ* other = next_value(rest, next);
        ResolvedItem r = *resolve_item(other, kCaller, Missing::error, false);
        if (!r.target.entity) bad_argument(kCaller, "a face or an edge", other);
        q.filter.adjacent_to = *r.target.entity;
      } else if (lisp::is_cons(rest) && !lisp::is_keyword(next)) {
        if (auto p = as_point(next)) {
          q.filter.at = *p;  // model coordinates until the part is known
        } else {
          std::optional<ResolvedItem> r = resolve_item(next, kCaller, Missing::error, false);
          if (!r->target.entity) bad_argument(kCaller, "a 3D point or an entity", next);
          q.filter.only = *r->target.entity;
        }
        rest = lisp::cdr(rest);
      }
    } else {
      lisp::error("~A: unknown option ~S", {lisp::string(kCaller), option});
    }
  }
  if (!q.have_part) lisp::error("~A: no part given (:selected_part or :in_part)", {lisp::string(kCaller)});
  if (!q.type)
    lisp::error("~A: no entity type given (:edge_3d, :vertex_3d, :face_3d or :plane)", {lisp::string(kCaller)});
  if (q.filter.at) q.filter.at = to_local(model().global_placement(q.part), *q.filter.at, false);
  return q;
}

// Runs the caller's check function; :filter (or NIL) leaves the item out.
bool accepted(LAOBJ* check, LAOBJ* item) {
  if (!check || lisp::is_nil(check)) return true;
  lisp::Result r = lisp::call(check, {item});
  if (!r.ok) lisp::error("~A: the check function failed: ~A", {lisp::string(kCaller), lisp::string(r.error)});
  return !lisp::is_nil(r.value()) && !is(r.value(), "FILTER");
}

lisp::Values get_selection(const lisp::Args& args) {
  Request q = parse(args.rest());
  const Contents& part = model().contents_of(q.part);
  std::vector<lisp::Ref> chosen;
  for (EntityId id : list_entities(part, q.filter)) {
    // A plane is a planar face: callers colour and mark it as a face.
    SelType type = *q.type == SelType::plane ? SelType::face_3d : *q.type;
    lisp::Ref item = make_sel_item(q.part, EntityRef{part.id, id}, type);
    if (!accepted(q.check, item)) continue;
    chosen.push_back(item);
    if (q.single) break;
  }
  LAOBJ* answer = q.single ? (chosen.empty() ? lisp::nil() : chosen.front().get()) : lisp::list(chosen);
  lisp::set_symbol_value(lisp::symbol("*HOST-ACTION-RESULT*", "FRAME2"), answer);
  return answer;
}

StartupStep step("model-selection", 31, [] {
  lisp::define_special(lisp::symbol("*HOST-ACTION-RESULT*", "FRAME2"), lisp::nil(), lisp::Definition::when_unbound);
  lisp::reexport(lisp::defun("OLI", "GET_SELECTION", "(&rest options)", named_call(kCaller, get_selection)), "OLI");
});

}  // namespace

void set_entity_lister(EntityLister l) { lister() = std::move(l); }

std::vector<EntityId> list_entities(const Contents& part, const EntityFilter& filter) {
  if (!lister() || !part.geometry) return {};
  return lister()(part, filter);
}

}  // namespace host
