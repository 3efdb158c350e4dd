#include "cables/model/solid_members.h"

#include <vector>

#include "cables/model/cable_objects.h"
#include "cables/model/package.h"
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

}  // namespace

bool is_assembly(LAOBJ* part) {
  return is_sel_item(part) && lisp::is_string(host_call("HOST-INQ-OBJ-PATHNAME", {part})) && !is_part(part);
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

}  // namespace cables::solid_members
