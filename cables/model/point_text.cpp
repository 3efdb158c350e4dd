#include "cables/model/point_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cables/model/package.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

// Beyond this a fixed-point text runs to hundreds of digits.
constexpr double kFixedPointLimit = 1e15;
constexpr int kSignificantDigits = 15;

double user_length(double mm) {
  if (!std::isfinite(mm)) return mm;
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)});
  return lisp::is_real(user) ? lisp::to_double(user) : mm;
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

std::string number_with_exponent(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string text = buf;
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string sign = text[e + 1] == '-' ? "-" : "";
  std::size_t digits = text.find_first_not_of("+-0", e + 1);
  return text.substr(0, e + 1) + sign + (digits == std::string::npos ? "0" : text.substr(digits));
}

std::string number_to_places(double v, int places) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
  if (std::fabs(v) >= kFixedPointLimit) return number_with_exponent(v);
  int whole = std::fabs(v) >= 1 ? static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1 : 1;
  places = std::clamp(std::min(places, kSignificantDigits - whole), 0, 17);
  std::string text = lisp::to_utf8(host_call("HOST-NUM-TO-STRING", {lisp::real(v), lisp::integer(places)}));
  // Rounded up to 1e15 (999999999999999.9): as large as the exponent's.
  std::size_t digits = text.find('.') == std::string::npos ? text.size() : text.find('.');
  if (!text.empty() && text[0] == '-') --digits;
  return digits > static_cast<std::size_t>(kSignificantDigits) ? number_with_exponent(v) : text;
}

std::string number_as_typed(double v) {
  // A number too small for ten places is not 0: it keeps its digits with an
  // exponent ("1e-300").
  if (v != 0 && std::fabs(v) < 1e-4) return number_with_exponent(v);
  return number_to_places(v, 10);
}

std::string length_as_typed(double mm) { return number_as_typed(user_length(mm)); }

std::string number_as_read(double v) {
  double a = std::fabs(v);
  if (a > 0 && a < 1e-10) return number_with_exponent(v);
  // Where three places would not show its first digit, its first three.
  int places = a > 0 && a < 1e-3 ? 2 - static_cast<int>(std::floor(std::log10(a))) : 3;
  return number_to_places(v, places);
}

std::string length_as_read(double mm) { return number_as_read(user_length(mm)); }

std::string point_as_typed(double x, double y, double z) {
  return coordinate_text(x) + "," + coordinate_text(y) + "," + coordinate_text(z);
}

std::string point_as_typed(LAOBJ* point) {
  double c[3] = {0, 0, 0};
  if (frame::truthy(host_call("GPNT3D-P", {point}))) {
    const char* accessors[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
    for (int i = 0; i < 3; ++i) {
      LAOBJ* v = host_call(accessors[i], {point});
      if (!lisp::is_real(v)) return lisp::shown(point);
      c[i] = lisp::to_double(v);
    }
    return point_as_typed(c[0], c[1], c[2]);
  }
  if (real_triple(point, c)) return point_as_typed(c[0], c[1], c[2]);
  return lisp::shown(point);
}

}  // namespace cables
