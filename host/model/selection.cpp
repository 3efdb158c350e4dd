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
//   (get_selection :select :face_3d :by_edge_3d edge)          ; the edge's part
//   (get_selection :focus_type *host-coord-sys-object-seltype* :single_selection :select :in_part p)
//   (get_selection :focus_type :vertex_3d :single_selection :select point)
//   (get_selection :focus_type :vertex_3d :single_selection :select :selected_part p point)
// A point given without a type takes the :focus_type; given without a part it
// is a pick in the whole model (picks_at). Entities at a point come nearest
// first. The answer is a list of selection items (one item, or NIL, with
// :single_selection); it is also the action result `*host-action-result*`.
#include "host/model/selection.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/startup.h"

namespace host {
namespace {

constexpr const char* kCaller = "GET_SELECTION";

EntityLister& lister() {
  static EntityLister the_lister;
  return the_lister;
}

EntityFinder& finder() {
  static EntityFinder the_finder;
  return the_finder;
}

bool is(LAOBJ* x, const char* keyword) { return lisp::eq(x, lisp::keyword(keyword)); }

struct Request {
  Path part;
  bool have_part = false;
  std::optional<SelType> type;
  std::vector<SelType> focus;
  EntityFilter filter;
  bool single = false;
  bool coord_sys = false;  // coordinate-system objects asked for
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
      // What a person may pick: the type of a point given without one.
      LAOBJ* focus = next_value(rest, option);
      for (const lisp::Ref& f :
           lisp::is_list(focus) ? lisp::to_vector(focus) : std::vector<lisp::Ref>{lisp::Ref(focus)}) {
        if (auto type = seltype_of(f)) q.focus.push_back(*type);
        if (is(f, "COORD_SYS")) q.coord_sys = true;
      }
    } else if (auto p = as_point(option); p && !q.filter.at) {
      q.filter.at = *p;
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
        // Without a part, the part of the face or edge given.
        if (!q.have_part && !r.target.path.empty()) {
          q.part = r.target.path;
          q.have_part = true;
        }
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
  if (q.coord_sys && q.have_part && q.focus.empty()) return q;
  if (!q.type && q.filter.at) {
    auto entity = std::find_if(q.focus.begin(), q.focus.end(), is_entity_type);
    if (entity != q.focus.end() && q.have_part) q.type = *entity;
  }
  if (!q.have_part && !q.filter.at)
    lisp::error("~A: no part given (:selected_part or :in_part)", {lisp::string(kCaller)});
  if (!q.type && (q.have_part || q.focus.empty()))
    lisp::error("~A: no entity type given (:edge_3d, :vertex_3d, :face_3d or :plane)", {lisp::string(kCaller)});
  if (q.type) q.filter.type = *q.type;
  if (q.have_part && q.filter.at) q.filter.at = to_local(model().global_placement(q.part), *q.filter.at, false);
  return q;
}

// The candidates of a request in the host's order (nearest first at a point).
std::vector<lisp::Ref> candidates(const Request& q) {
  std::vector<lisp::Ref> out;
  // Parts hold no coordinate-system objects here (part files bring none):
  // callers place such parts by the model's origin and axes.
  if (q.coord_sys && !q.type) return out;
  if (!q.have_part) {  // a pick in the whole model
    for (const Picked& p : picks_at(*q.filter.at, q.type ? std::vector<SelType>{*q.type} : q.focus))
      out.emplace_back(picked_item(p));
    return out;
  }
  const Contents& part = model().contents_of(q.part);
  // A plane is a planar face: callers colour and mark it as a face.
  SelType type = *q.type == SelType::plane ? SelType::face_3d : *q.type;
  for (EntityId id : list_entities(part, q.filter))
    out.emplace_back(make_sel_item(q.part, EntityRef{part.id, id}, type));
  return out;
}

// Runs the caller's check function; :filter (or NIL) leaves the item out.
bool accepted(LAOBJ* check, LAOBJ* item) {
  if (!check || lisp::is_nil(check)) return true;
  lisp::Result r = lisp::call_checked(check, {item}, std::string(kCaller) + ": the check function failed");
  return !lisp::is_nil(r.value()) && !is(r.value(), "FILTER");
}

lisp::Values get_selection(const lisp::Args& args) {
  Request q = parse(args.rest());
  std::vector<lisp::Ref> chosen;
  for (const lisp::Ref& item : candidates(q)) {
    if (!accepted(q.check, item)) continue;
    chosen.push_back(item);
    if (q.single) break;
  }
  LAOBJ* answer = q.single ? (chosen.empty() ? lisp::nil() : chosen.front().get()) : lisp::list(chosen);
  lisp::set_symbol_value(lisp::kept_symbol("*HOST-ACTION-RESULT*", "FRAME2"), answer);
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

void set_entity_finder(EntityFinder f) { finder() = std::move(f); }

std::vector<NearEntity> entities_near(const Contents& part, SelType type, const Point3& at) {
  if (!finder() || !part.geometry) return {};
  return finder()(part, type, at);
}

// ------------------------------------------------------------ picking

namespace {

// Which of two elements at one distance a pick prefers: the smaller.
int rank(SelType t) {
  switch (t) {
    case SelType::vertex_3d:
    case SelType::vertex_2d:
      return 0;
    case SelType::edge_3d:
    case SelType::edge_2d:
    case SelType::c_edge_2d:
      return 1;
    case SelType::face_3d:
      return 2;
    case SelType::plane:
      return 3;
    case SelType::part:
      return 4;
    case SelType::workplane:
      return 5;
    default:
      return 6;
  }
}

bool wants(const std::vector<SelType>& types, SelType t) {
  return types.empty() ? t != SelType::plane : std::find(types.begin(), types.end(), t) != types.end();
}

void pick_in(const Path& path, const Point3& at, const std::vector<SelType>& types, std::vector<Picked>& out) {
  const Model& m = model();
  const Contents& c = m.contents_of(path);
  Point3 local = to_local(m.global_placement(path), at, false);
  if (c.kind == ContentsKind::part && c.geometry) {
    std::optional<double> nearest;  // of any of the part's geometry
    bool part = wants(types, SelType::part);
    for (SelType t : {SelType::vertex_3d, SelType::edge_3d, SelType::face_3d, SelType::plane}) {
      if (!wants(types, t) && (!part || t == SelType::plane)) continue;
      std::vector<NearEntity> near = entities_near(c, t, local);
      if (!near.empty() && (!nearest || near.front().distance < *nearest)) nearest = near.front().distance;
      if (wants(types, t))
        for (const NearEntity& e : near) out.push_back({path, e.id, t, e.distance});
    }
    if (nearest && part) out.push_back({path, std::nullopt, SelType::part, *nearest});
  } else if (c.kind == ContentsKind::workplane) {
    // Its 2D elements and vertices, where they lie on the plane.
    if (c.geometry)
      for (SelType t : {SelType::vertex_2d, SelType::edge_2d, SelType::c_edge_2d})
        if (wants(types, t))
          for (const NearEntity& e : entities_near(c, t, local)) out.push_back({path, e.id, t, e.distance});
    if (double d = std::abs(local[2]); d <= kPickTolerance && wants(types, SelType::workplane))
      out.push_back({path, std::nullopt, SelType::workplane, d});
  }
  for (const Path& child : m.children(path)) pick_in(child, at, types, out);
}

}  // namespace

std::vector<Picked> picks_at(const Point3& at, const std::vector<SelType>& types) {
  std::vector<Picked> out;
  pick_in(model().root_path(), at, types, out);
  // Distances count as equal within the resolution (1e-6 mm).
  auto key = [](const Picked& p) { return std::make_pair(std::llround(p.distance * 1e6), rank(p.type)); };
  std::stable_sort(out.begin(), out.end(), [&](const Picked& a, const Picked& b) { return key(a) < key(b); });
  return out;
}

LAOBJ* picked_item(const Picked& p) {
  if (!p.entity) return make_sel_item(p.path);
  SelType type = p.type == SelType::plane ? SelType::face_3d : p.type;
  return make_sel_item(p.path, EntityRef{model().contents_of(p.path).id, *p.entity}, type);
}

}  // namespace host
