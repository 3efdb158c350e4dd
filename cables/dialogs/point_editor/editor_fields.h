// Small pieces the point editor and the interpolation-point editor share:
// a 3D point from coordinates, a field's enable or visible state set with
// the panel told later, and a coordinate the host finds equal to 0 shown as 0.
#pragma once

#include "cables/model/package.h"
#include "host/plugin/dialog_run.h"

namespace cables::editor_fields {

inline LAOBJ* point(double x, double y, double z) {
  return host_call("MAKE-GPNT3D", {kw("X"), lisp::real(x), kw("Y"), lisp::real(y), kw("Z"), lisp::real(z)});
}

inline void enable(host::dialogs::DialogRun& run, const char* var, bool on) {
  host::dialogs::GuiOptions o;
  o.enable = on;
  o.update = false;
  run.set_variable_status(var, o);
}

inline void show(host::dialogs::DialogRun& run, const char* var, bool visible) {
  host::dialogs::GuiOptions o;
  o.visible = visible;
  o.update = false;
  run.set_variable_status(var, o);
}

inline LAOBJ* check_zero(LAOBJ* x) { return lisp::is_real(x) && num_equal(x, lisp::integer(0)) ? lisp::integer(0) : x; }

}  // namespace cables::editor_fields
