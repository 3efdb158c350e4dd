// While its path is edited, the cable part leaves every viewport (when the
// setting says to show the path only) and front-first picking is off, so picks
// reach the path preview; afterwards both come back.
//
// The picking mode is saved once and restored once: a removal while one is
// pending (the part already hidden, or a part that is no cable) keeps the
// mode saved by the first, which would otherwise be overwritten by the "off"
// the first removal set; a put-back without a pending removal leaves picking
// as it is.
//
// The copilot's two default directions: a direction, or NIL for "take it
// from the path".
#include "cables/build/drawlist_services.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

bool is_cable(LAOBJ* part) { return frame::truthy(kcall("KRO-CABLE-OBJ-P", {part})); }

void each_viewport(const char* command, LAOBJ* part) {
  for (const lisp::Ref& vp : lisp::to_vector(host_call("HOST-INQ-VP-NAMES")))
    host_call(command, {vp, kw("WITH-WP"), part});
}

void remove_part_from_drawlist(LAOBJ* part) {
  lisp::Ref mode = host_call("INQ-PICKING-FRONT-FIRST", {kw("CATCH")});
  if (!is_sel_item(part) || !lisp::is_nil(get_kro_var(kw("PART-HIDDEN")))) return;
  if (lisp::is_nil(get_kro_var(kw("CATCH-MODE-SAVED")))) {
    set_kro_var(kw("OLD-CATCH-MODE"), mode);
    set_kro_var(kw("CATCH-MODE-SAVED"), lisp::t());
  }
  host_call("SET-PICKING-FRONT-FIRST", {kw("CATCH"), lisp::nil()});
  if (!is_cable(part) || lisp::is_nil(host_call("HOST-INQ-VP-NAMES")) ||
      !frame::truthy(kvalue("*KRO-DISPLAY-CABLE-PATH-ONLY*")))
    return;
  set_kro_var(kw("PART-HIDDEN"), lisp::t());
  each_viewport("REMOVE_FROM_VP_DRAWLIST", part);
  host_call("UPDATE-SCREEN");
}

void add_part_to_drawlist(LAOBJ* part) {
  if (!lisp::is_nil(get_kro_var(kw("CATCH-MODE-SAVED")))) {
    host_call("SET-PICKING-FRONT-FIRST", {kw("CATCH"), get_kro_var(kw("OLD-CATCH-MODE"))});
    set_kro_var(kw("CATCH-MODE-SAVED"), lisp::nil());
  }
  if (!is_sel_item(part) || !is_cable(part) || lisp::is_nil(get_kro_var(kw("PART-HIDDEN")))) return;
  set_kro_var(kw("PART-HIDDEN"), lisp::nil());
  each_viewport("ADD_TO_VP_DRAWLIST", part);
}

// A direction is kept when it is NIL or a vector of some length.
bool usable_direction(LAOBJ* dir) {
  if (lisp::is_nil(dir)) return true;
  return frame::truthy(host_call("GPNT3D-P", {dir})) && !frame::truthy(host_call("HOST-VEC-NULL-P", {dir}));
}

LAOBJ* define_copilot_dirs(const Args& a) {
  LAOBJ* var = ksym("*KRO-GLOBAL-COPILOT-DIR*");
  lisp::Ref dirs = lisp::symbol_value(var);
  for (const char* key : {"first-dir", "second-dir"}) {
    if (!a.supplied(key) || !usable_direction(a[key])) continue;
    LAOBJ* k = kw(key[0] == 'f' ? "FIRST-DIR" : "SECOND-DIR");
    dirs = lisp::plist_put(dirs, k, a[key]);
  }
  lisp::set_symbol_value(var, dirs);
  return dirs;
}

}  // namespace

void register_drawlist_service_functions() {
  def("KRO-REMOVE-PART-FROM-DRAWLIST", "(kro-part)", [](const Args& a) -> Values {
    remove_part_from_drawlist(a["kro-part"]);
    return lisp::nil();
  });
  def("KRO-ADD-PART-TO-DRAWLIST", "(kro-part)", [](const Args& a) -> Values {
    add_part_to_drawlist(a["kro-part"]);
    return lisp::nil();
  });
  def("KRO-DEFINE-COPILOT-DIRS", "(&key first-dir second-dir)", [](const Args& a) { return define_copilot_dirs(a); });
}

}  // namespace cables
