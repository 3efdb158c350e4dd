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

std::string coordinate_text(double mm) {
  if (std::isnan(mm)) return "NaN";
  if (std::isinf(mm)) return mm > 0 ? "infinity" : "-infinity";
  double user = lisp::to_double(host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)}));
  if (!std::isfinite(user) || std::fabs(user) >= kFixedPointLimit) {
    return number_with_exponent(user);
  }
  // At most 15 significant digits (and 10 places): a double holds no more,
  // so 78740.2 inches stored in mm reads 78740.2 again, not 78740.2000000001.
  int whole = std::fabs(user) >= 1 ? static_cast<int>(std::floor(std::log10(std::fabs(user)))) + 1 : 1;
  int places = std::clamp(kSignificantDigits - whole, 0, 10);
  return lisp::to_utf8(host_call("HOST-NUM-TO-STRING", {lisp::real(user), lisp::integer(places)}));
}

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

std::string length_as_typed(double mm) {
  // A length too small for the places a coordinate gets is not 0: it keeps
  // its digits with an exponent ("1e-300").
  double user =
      std::isfinite(mm) ? lisp::to_double(host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)})) : mm;
  if (user != 0 && std::fabs(user) < 1e-4) return number_with_exponent(user);
  return coordinate_text(mm);
}

std::string length_as_read(double mm) {
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)});
  if (!lisp::is_real(user)) return lisp::princ(user);
  double v = std::fabs(lisp::to_double(user));
  if (v > 0 && v < 1e-10) return number_with_exponent(lisp::to_double(user));
  int places = v > 0 && v < 5e-4 ? 2 - static_cast<int>(std::floor(std::log10(v))) : 3;
  LAOBJ* text = host_call("HOST-NUM-TO-STRING", {user, lisp::integer(places)});
  return lisp::is_string(text) ? lisp::to_utf8(text) : lisp::princ(user);
}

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
