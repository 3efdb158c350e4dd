// Small helpers of the path preview units: calls into the host's geometry
// packages by Lisp name, the wire's vertex at a point, and the few value tests
// they share. The preview calls everything by name (its own functions through
// kcall of package.h) so that a customization file that redefines one of its
// functions is obeyed.
#pragma once

#include <string_view>

#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/wire_walk.h"

namespace cables::path {

// A host function of another package (ELAN, ELAN-UI, K2, GEO, ...).
inline LAOBJ* pcall(std::string_view package, std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return frame::call(frame::sym(package, name), args);
}

inline LAOBJ* sel_item_item(LAOBJ* x) { return pcall("ELAN", "SEL_ITEM-ITEM", {x}); }
inline LAOBJ* sel_item_path(LAOBJ* x) { return pcall("ELAN", "SEL_ITEM-PATH", {x}); }
// The given wire part, or the current path preview wire for NIL.
inline LAOBJ* wire_or_current(LAOBJ* wire) { return lisp::is_nil(wire) ? kcall("GET-KRO-VAR-WIRE-FEEDBACK") : wire; }
// The part's wire body (NIL when it has none).
inline LAOBJ* part_body(LAOBJ* part) { return pcall("ELAN", "GET_PART_BODY", {sel_item_item(part)}); }

inline LAOBJ* vec_subtract(LAOBJ* a, LAOBJ* b) { return host_call("HOST-VEC-SUBTRACT", {a, b}); }
inline LAOBJ* point(double x, double y, double z) {
  return host_call("MAKE-GPNT3D", {kw("X"), lisp::real(x), kw("Y"), lisp::real(y), kw("Z"), lisp::real(z)});
}
inline double coord(LAOBJ* p, const char* accessor) { return lisp::to_double(host_call(accessor, {p})); }

// A model point into the part's own coordinates, and a direction likewise.
inline LAOBJ* into_part(LAOBJ* p, LAOBJ* body, LAOBJ* path) {
  return pcall("ELAN-UI", "3DCV-XFORM-PT-INTO-PART-COORDINATES", {p, body, path});
}
inline LAOBJ* dir_into_part(LAOBJ* d, LAOBJ* body, LAOBJ* path) {
  return pcall("ELAN-UI", "3DCV-XFORM-DIR-INTO-PART-COORDINATES", {d, body, path});
}

// A selection item of the wire part for a kernel entity of its body.
inline LAOBJ* make_sel_item(LAOBJ* item, LAOBJ* path, const char* seltype_var) {
  return pcall("ELAN", "MAKE-SEL_ITEM",
               {kw("ITEM"), item, kw("PATH"), path, kw("TYPE"), lisp::symbol_value(oli(seltype_var))});
}

// The wire's vertex at a point, selected in the action-call wrapper; NIL
// (with the host's message shown) when the selection fails.
inline LAOBJ* vertex_at(LAOBJ* part, LAOBJ* p) {
  // Found natively; only a failed search goes through the selection call,
  // which tells the user.
  if (std::optional<lisp::Ref> v = host::wire::vertex_at(part, p)) return *v;
  LAOBJ* found = lisp::nil();
  host::action_call([&](host::ActionBody& b) {
    found = b.call(oli("GET_SELECTION"),
                   {kw("SINGLE_SELECTION"), kw("SELECT"), kw("SELECTED_PART"), part, kw("VERTEX_3D"), p});
  });
  return found;
}

// Whether an edge (a selection item) is still in its wire: a fillet that
// needs the whole of an edge takes the edge away, and an edge out of the
// wire has no vertices.
inline bool edge_exists(LAOBJ* edge) {
  return !lisp::is_nil(edge) && !lisp::is_nil(pcall("ELAN", "SELECT_BY_GROUPING",
                                                    {edge, lisp::symbol_value(oli("*HOST-VERTEX-3D-SELTYPE*"))}));
}

// One key of an entity's "cable-path" value (NIL when it has none, or for
// anything but a selection item).
inline LAOBJ* feedback_attr(LAOBJ* entity, const char* key) {
  if (!is_sel_item(entity)) return lisp::nil();
  return host_call("HOST-INQ-ITEM-ATTRIBUTE",
                   {entity, lisp::string("cable-path"), kw(key), kw("ATTACHMENT"), kw("CONTENTS")});
}

// A number of the "cable-path" value (segment numbers are integers, but
// values read back from a file may be floats).
inline bool same_number(LAOBJ* a, long long n) { return lisp::is_real(a) && lisp::to_double(a) == double(n); }

}  // namespace cables::path
