// Small pieces the point editor and the interpolation-point editor share:
// a 3D point from coordinates, a field's enable or visible state set with
// the panel told later, and a coordinate the host finds equal to 0 shown as 0.
#pragma once

#include <array>
#include <optional>
#include <string>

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

// The position a typed coordinate moves the edited point to: the value with
// the other two fields, then every coordinate typed after it on its line. A
// move typed as one line (":x_coor 200 :y_coor 75") is one move: checked
// where the line leaves the point, and written once, by its last
// coordinate; goes_on tells that more of the move follows on the line.
// None when a coordinate is no number.
inline std::optional<std::array<double, 3>> typed_move(host::dialogs::DialogRun& run, const std::string& axis,
                                                       LAOBJ* value, bool& goes_on) {
  const char* const names[] = {"x_coor", "y_coor", "z_coor"};
  std::array<double, 3> at{};
  for (int i = 0; i < 3; ++i) {
    LAOBJ* c = axis == names[i] ? value : run.get(names[i]);
    if (!lisp::is_real(c)) return std::nullopt;
    at[static_cast<std::size_t>(i)] = lisp::to_double(c);
  }
  const auto later = run.values_later_on_line({names[0], names[1], names[2]});
  for (const auto& [name, v] : later)
    for (int i = 0; i < 3; ++i)
      if (name == names[i] && lisp::is_real(v.get())) at[static_cast<std::size_t>(i)] = lisp::to_double(v.get());
  goes_on = !later.empty();
  return at;
}

// A coordinate taken while more of its move follows on the line is not
// written: the flag is set by the check that took it and used up by the
// after-input handler, which then writes nothing.
constexpr const char* kMoveGoesOn = "move-goes-on";

}  // namespace cables::editor_fields
