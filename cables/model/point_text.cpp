#include "cables/model/point_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cables/model/package.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

double user_length(double mm) {
  if (!std::isfinite(mm)) return mm;
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)});
  return lisp::is_real(user) ? lisp::to_double(user) : mm;
}

const char* length_unit_text() {
  return lisp::eq(frame::call(frame::sym("FRAME2", "LENGTH_UNITS"), {}), kw("INCH")) ? " in" : " mm";
}

// A coordinate keeps ten places: what lies below them is a point's noise.
std::string coordinate_text(double mm) { return number_to_places(user_length(mm), 10); }

bool real_triple(LAOBJ* l, double (&c)[3]) {
  for (double& v : c) {
    if (!lisp::is_cons(l) || !lisp::is_real(lisp::car(l))) return false;
    v = lisp::to_double(lisp::car(l));
    l = lisp::cdr(l);
  }
  return lisp::is_nil(l);
}

}  // namespace

std::string length_as_typed(double mm) { return number_as_typed(user_length(mm)); }

std::string length_with_unit(double mm) { return length_as_typed(mm) + length_unit_text(); }

std::string real_length_with_unit(LAOBJ* mm) {
  if (!lisp::is_real(mm)) return {};
  double d = lisp::to_double(mm);
  // Beyond a double a length is as large in any unit: its exponent is kept.
  if (!std::isfinite(d)) return real_as_typed(mm) + length_unit_text();
  return length_with_unit(d);
}

std::string real_angle_as_typed(LAOBJ* rad) {
  if (!lisp::is_real(rad)) return {};
  double d = lisp::to_double(rad);
  if (!std::isfinite(d)) return real_as_typed(rad);
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("ANGLE"), lisp::real(d)});
  return number_as_typed(lisp::is_real(user) ? lisp::to_double(user) : d);
}

std::string real_angle_with_unit(LAOBJ* rad) {
  if (!lisp::is_real(rad)) return {};
  // A radian is one in the user's unit only where angles are typed in radians.
  LAOBJ* one = host_call("HOST-SYS-TO-USER-UNITS", {kw("ANGLE"), lisp::real(1.0)});
  bool radians = lisp::is_real(one) && lisp::to_double(one) == 1.0;
  return real_angle_as_typed(rad) + (radians ? " rad" : " deg");
}

// A measure in mm reads to the micrometre; in another unit (a thousandth of
// an inch is 25.4 um) it is written as the writer writes a length as typed.
std::string length_as_read(double mm) { return user_length(1.0) == 1.0 ? number_as_read(mm) : length_as_typed(mm); }

std::string working_extent_text() {
  std::string unit = length_unit_text();
  return host::working_extent_text(user_length(1.0), unit.c_str() + 1);
}

namespace {

// The length as the one number writer writes a length as typed
// (number_as_typed: fifteen significant digits, at most ten places, or its
// own digits with an exponent below 1e-4), rounded to its safe side at the
// writer's last place (a hair's noise beyond it kept from moving a whole
// place): the least (or most) value the writer writes that keeps the limit,
// in mm as in inches.
std::string length_rounded(double mm, bool up, double* shown) {
  const double per_mm = user_length(1.0);
  const double user = mm * per_mm;
  const double a = std::fabs(user);
  const int whole = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
  const int places = a > 0 && a < 1e-4 ? 14 - static_cast<int>(std::floor(std::log10(a))) : std::min(10, 15 - whole);
  const double scale = std::pow(10.0, places);
  const double scaled = user * scale;
  const double hair = 1e-3;
  double rounded = (up ? std::ceil(scaled - hair) : std::floor(scaled + hair)) / scale;
  // The writer's own text of the value, read back, is what a person types.
  const std::string text = number_as_typed(rounded);
  rounded = std::strtod(text.c_str(), nullptr);
  if (shown) *shown = rounded / per_mm;
  return text;
}

}  // namespace

std::string length_at_least(double mm, double* shown) { return length_rounded(mm, true, shown); }
std::string length_at_most(double mm, double* shown) { return length_rounded(mm, false, shown); }

std::string length_just_above(double mm, double* shown) {
  const double per_mm = user_length(1.0);
  const double user = mm * per_mm;
  if (!(user > 0) || !std::isfinite(user)) return {};
  const double step = std::pow(10.0, std::floor(std::log10(user)) - 1);
  // A value that is itself of two digits is passed: the one above it.
  const double above = (std::floor(user / step * (1 + 1e-12)) + 1) * step;
  const std::string text = number_as_typed(above);
  if (shown) *shown = std::strtod(text.c_str(), nullptr) / per_mm;
  return text;
}

std::string length_at_least_with_unit(double mm) { return length_at_least(mm) + length_unit_text(); }

std::string point_as_typed(double x, double y, double z) {
  return coordinate_text(x) + "," + coordinate_text(y) + "," + coordinate_text(z);
}

namespace {

// The coordinates of a host point or a list of three real numbers.
bool coordinates(LAOBJ* point, double (&c)[3]) {
  if (frame::truthy(host_call("GPNT3D-P", {point}))) {
    const char* accessors[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
    for (int i = 0; i < 3; ++i) {
      LAOBJ* v = host_call(accessors[i], {point});
      if (!lisp::is_real(v)) return false;
      c[i] = lisp::to_double(v);
    }
    return true;
  }
  return real_triple(point, c);
}

}  // namespace

std::string point_as_typed(LAOBJ* point) {
  double c[3] = {0, 0, 0};
  return coordinates(point, c) ? point_as_typed(c[0], c[1], c[2]) : lisp::shown(point);
}

std::string vector_as_typed(double x, double y, double z) {
  return length_as_typed(x) + "," + length_as_typed(y) + "," + length_as_typed(z);
}

std::string vector_as_typed(LAOBJ* vector) {
  double c[3] = {0, 0, 0};
  return coordinates(vector, c) ? vector_as_typed(c[0], c[1], c[2]) : lisp::shown(vector);
}

}  // namespace cables
