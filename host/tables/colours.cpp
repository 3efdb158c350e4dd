/*
 * Converts between an RGB vector with components 0..1 and a packed 24-bit integer, and offers both
 * directions to Lisp. The C++ functions answer nothing for input out of range, and the Lisp
 * wrappers turn that into an error naming the call.
 */
#include "host/tables/colours.h"

#include <cmath>

#include "host/runtime/startup.h"
#include "host/tables/arguments.h"

namespace host {

std::optional<long> rgb_to_color(const Point3& rgb) {
  long color = 0;
  for (double c : rgb) {
    // Written as a negated range test so that nan, for which both comparisons are false, is
    // refused too.
    if (!(c >= 0.0 && c <= 1.0)) return std::nullopt;
    // Shifts the earlier components up by one byte: (1, 0.5, 0) gives 255, then 255 * 256 + 128 =
    // 65408, then 65408 * 256 + 0 = 0xFF8000.
    color = color * 256 + std::lround(c * 255.0);
  }
  return color;
}

std::optional<Point3> color_to_rgb(long color) {
  if (color < 0 || color > 0xFFFFFF) return std::nullopt;
  return Point3{static_cast<double>((color >> 16) & 0xFF) / 255.0, static_cast<double>((color >> 8) & 0xFF) / 255.0,
                static_cast<double>(color & 0xFF) / 255.0};
}

namespace {

// Constructing this static object registers the step; the Lisp functions are defined later, when
// run_startup_steps runs it.
StartupStep step("colours", 10, [] {
  lisp::export_symbol(lisp::defun("OLI", "HOST-RGB-TO-COLOR", "(rgb)", [](const lisp::Args& a) {
    const char* call = "host-rgb-to-color";
    std::optional<long> c = rgb_to_color(args::vector(a["rgb"], call));
    if (!c) args::fail(call, "the colour ~S has a component outside 0..1", {a["rgb"]});
    return lisp::Values(lisp::integer(*c));
  }));
  lisp::export_symbol(lisp::defun("OLI", "HOST-COLOR-TO-RGB", "(color)", [](const lisp::Args& a) {
    const char* call = "host-color-to-rgb";
    std::optional<Point3> rgb = color_to_rgb(static_cast<long>(args::integer(a["color"], call)));
    if (!rgb) args::fail(call, "~S is not a colour integer (0 to #xFFFFFF)", {a["color"]});
    return lisp::Values(make_point(*rgb));
  }));
});

}  // namespace
}  // namespace host
