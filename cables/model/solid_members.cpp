#include "cables/model/solid_members.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "cables/model/cable_objects.h"
#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables::solid_members {
namespace {

bool is_part(LAOBJ* obj) { return truthy(host_call("HOST-INQ-PART-P", {obj})); }

// The faces of a named feature of an object, or NIL.
LAOBJ* feature_faces(LAOBJ* object, const char* feature) {
  if (lisp::is_nil(object)) return lisp::nil();
  LAOBJ* path = host_call("HOST-INQ-OBJ-PATHNAME", {object});
  if (!lisp::is_string(path)) return lisp::nil();
  LAOBJ* name = format("~A/~A", {path, lisp::string(feature)});
  lisp::Result found = lisp::call(oli("SELECT_BY_NAME"), {kw("S_FEATURE"), name});
  return found.ok ? found.value() : lisp::nil();
}

// A selection made in the host's wrapper, nothing shown: the selected
// items, NIL when it failed.
LAOBJ* selected(std::initializer_list<LAOBJ*> options) {
  return host::action_call(
             [&](host::ActionBody& body) { body.set_result(body.apply(oli("GET_SELECTION"), lisp::list(options))); },
             host::OnFailure::silent())
      .result.get();
}

bool same_face(LAOBJ* a, LAOBJ* b) { return truthy(host_call("SAME-ENTITY", {a, b})); }

bool among(LAOBJ* face, const std::vector<lisp::Ref>& faces) {
  for (const lisp::Ref& f : faces)
    if (same_face(face, f)) return true;
  return false;
}

// The end faces of the cable solid (the faces its build marked as its
// start and end), and the faces across their edges.
std::pair<std::vector<lisp::Ref>, std::vector<lisp::Ref>> end_faces(LAOBJ* cable, LAOBJ* faces) {
  std::vector<lisp::Ref> ends, across;
  for (LAOBJ* l = faces; lisp::is_cons(l); l = lisp::cdr(l))
    for (const char* marker : {"kro-begin-face", "kro-end-face"})
      if (truthy(host_call("HOST-INQ-ITEM-ATTRIBUTE",
                           {lisp::car(l), lisp::string(marker), kw("ALL"), kw("ATTACHMENT"), kw("CONTENTS")}))) {
        ends.emplace_back(lisp::car(l));
        break;
      }
  for (const lisp::Ref& end : ends) {
    lisp::Ref edges(selected({kw("SELECT"), kw("SELECTED_PART"), cable, kw("EDGE_3D"), kw("BY_FACE"), end}));
    for (LAOBJ* e = edges; lisp::is_cons(e); e = lisp::cdr(e)) {
      lisp::Ref by_edge(selected({kw("SELECT"), kw("FACE_3D"), kw("BY_EDGE_3D"), lisp::car(e)}));
      for (LAOBJ* f = by_edge; lisp::is_cons(f); f = lisp::cdr(f))
        if (!among(lisp::car(f), ends) && !among(lisp::car(f), across)) across.emplace_back(lisp::car(f));
    }
  }
  return {ends, across};
}

// The colour most of the faces show (faces left out aside), the first of
// them where two are shown as often; NIL where none shows one.
LAOBJ* most_shown(LAOBJ* faces, const std::vector<lisp::Ref>& left_out) {
  std::vector<std::pair<lisp::Ref, int>> counts;
  for (LAOBJ* l = faces; lisp::is_cons(l); l = lisp::cdr(l)) {
    if (among(lisp::car(l), left_out)) continue;
    lisp::Ref colour(host_call("HOST-INQ-FACE-COLOR", {lisp::car(l)}));
    if (!lisp::is_integer(colour)) continue;
    bool counted = false;
    for (auto& [c, n] : counts)
      if (lisp::equal(c, colour)) {
        ++n;
        counted = true;
        break;
      }
    if (!counted) counts.emplace_back(colour, 1);
  }
  std::pair<lisp::Ref, int> most{lisp::Ref(), 0};
  for (auto& entry : counts)
    if (entry.second > most.second) most = entry;
  return most.first.get();
}

}  // namespace

bool is_assembly(LAOBJ* part) {
  return is_sel_item(part) && lisp::is_string(host_call("HOST-INQ-OBJ-PATHNAME", {part})) && !is_part(part);
}

LAOBJ* method_built(LAOBJ* part) {
  if (!is_sel_item(part)) return lisp::nil();
  if (is_assembly(part)) return kw("ASSY");
  return frame::truthy(host_call("HOST-INQ-EMPTY-PART-P", {part})) ? lisp::nil() : kw("PART");
}

LAOBJ* kinds(LAOBJ* part) {
  if (!is_assembly(part)) return lisp::nil();
  std::vector<lisp::Ref> found;
  for (LAOBJ* l = host_call("HOST-INQ-OBJ-CHILDREN", {part}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* kind = comp_type_attr(lisp::car(l), kw("KRO-COMP-TYPE"));
    if (lisp::is_keyword(kind)) found.emplace_back(kind);
  }
  return lisp::list(found);
}

std::string kind_words(LAOBJ* kind) {
  std::string name = lisp::is_symbol(kind) ? text::lower(lisp::symbol_name(kind)) : "";
  if (name.rfind("conn", 0) == 0) return "connector " + name.substr(4);
  if (name.rfind("comp", 0) == 0) return "component " + name.substr(4);
  return "cable solid";
}

LAOBJ* kind_of_key(LAOBJ* key) {
  std::string name = lisp::is_keyword(key) ? lisp::symbol_name(key) : "";
  if (name == "CABLE_COL") return kw("CABLE");
  for (const char* conn : {"CONN1", "CONN2"})
    if (name == std::string(conn) + "_COL" || name == std::string(conn) + "_ROT") return kw(conn);
  return lisp::nil();
}

bool shown_in_solid(LAOBJ* part, LAOBJ* key) {
  lisp::Ref kind(kind_of_key(key));
  if (lisp::is_nil(kind)) return true;
  if (!is_sel_item(part)) return false;
  // The cable solid: the member of an assembly, the part itself otherwise.
  lisp::Ref cable(find_cable_obj(part, kw("CABLE")));
  if (lisp::eq(kind, kw("CABLE"))) return !lisp::is_nil(feature_faces(cable, "SR_Cable"));
  // A connector united into the cable part is a feature of it; in an
  // assembly it is a member of its own.
  const char* feature = lisp::eq(kind, kw("CONN1")) ? "Conn1" : "Conn2";
  if (!lisp::is_nil(feature_faces(cable, feature))) return true;
  if (!is_assembly(part)) return false;
  // A member turns as a whole; its colour lies on its faces.
  lisp::Ref member(find_cable_obj(part, kind));
  bool angle = lisp::symbol_name(key).ends_with("_ROT");
  return angle ? !lisp::is_nil(member) : !lisp::is_nil(feature_faces(member, feature));
}

LAOBJ* shown_colour(LAOBJ* part, LAOBJ* kind) {
  if (!is_sel_item(part) || !lisp::is_keyword(kind)) return lisp::nil();
  lisp::Ref held(part), item_kind(kind);
  const bool cable_kind = lisp::eq(kind, kw("CABLE"));
  // The item's feature: "SR_Cable", "Conn1", "Comp3".
  std::string feature = "SR_Cable";
  if (!cable_kind) {
    feature = text::lower(lisp::symbol_name(kind));
    feature[0] = text::upper(feature[0]);
  }
  lisp::Ref cable(find_cable_obj(held, kw("CABLE")));
  lisp::Ref faces(feature_faces(cable, feature.c_str()));
  // In an assembly a connector or component is a member of its own.
  if (!lisp::is_cons(faces) && !cable_kind && is_assembly(held)) {
    lisp::Ref member(find_cable_obj(held, item_kind));
    faces = lisp::Ref(feature_faces(member, feature.c_str()));
  }
  if (!lisp::is_cons(faces)) return lisp::nil();
  if (!cable_kind) return most_shown(faces, {});
  // The cable's ends may show its connectors' colours, and so may the
  // faces across an end without a connector: its other faces tell its own.
  auto [ends, across] = end_faces(cable, faces);
  std::vector<lisp::Ref> both = ends;
  both.insert(both.end(), across.begin(), across.end());
  lisp::Ref shown(most_shown(faces, both));
  if (lisp::is_nil(shown)) shown = lisp::Ref(most_shown(faces, ends));
  if (lisp::is_nil(shown)) shown = lisp::Ref(most_shown(faces, {}));
  return shown.get();
}

}  // namespace cables::solid_members
