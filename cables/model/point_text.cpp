#include "cables/model/point_text.h"

#include <algorithm>
#include <cctype>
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

// An integer or a ratio: exact, however large.
bool exact(LAOBJ* v) { return lisp::is_integer(v) || !frame::truthy(frame::call(frame::cl("FLOATP"), {v})); }

const char* length_unit_text() {
  return lisp::eq(frame::call(frame::sym("FRAME2", "LENGTH_UNITS"), {}), kw("INCH")) ? " in" : " mm";
}

// An exact number too large for a double (an integer of hundreds of digits,
// or a ratio of them) with its exponent, to six significant digits, from its
// whole part's decimal digits: (expt 10 400) is "1e400".
std::string beyond_double_text(LAOBJ* v) {
  if (!lisp::is_integer(v)) v = frame::call(frame::cl("TRUNCATE"), {v});
  std::string digits = lisp::princ(v);
  std::string sign;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return lisp::shown(v);
  long long exponent = static_cast<long long>(digits.size()) - 1;
  std::string mantissa = number_with_exponent(std::stod(digits.substr(0, 1) + "." + digits.substr(1, 16) + "0"));
  if (mantissa == "10") {  // 9.9999996... rounds up to the next power of ten
    mantissa = "1";
    ++exponent;
  }
  return sign + mantissa + "e" + std::to_string(exponent);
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

std::string length_with_unit(double mm) { return length_as_typed(mm) + length_unit_text(); }

std::string real_as_typed(LAOBJ* v) {
  if (!lisp::is_real(v)) return {};
  double d = lisp::to_double(v);
  if (!std::isfinite(d) && exact(v)) return beyond_double_text(v);
  return number_as_typed(d);
}

std::string value_as_typed(LAOBJ* v) {
  if (lisp::is_nil(v)) return "nothing";
  if (lisp::is_string(v)) {
    std::string s = lisp::to_utf8(v);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return "\"" + s + "\"";
  }
  if (lisp::is_real(v)) return real_as_typed(v);
  if (lisp::is_keyword(v)) {
    std::string name = lisp::symbol_name(v);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ":" + name;
  }
  if (lisp::is_cons(v)) return "a list";
  return "a value of another kind";
}

std::string real_length_with_unit(LAOBJ* mm) {
  if (!lisp::is_real(mm)) return {};
  double d = lisp::to_double(mm);
  // Beyond a double a length is as large in any unit: its digits are kept.
  if (!std::isfinite(d) && exact(mm)) return beyond_double_text(mm) + length_unit_text();
  return length_with_unit(d);
}

std::string real_angle_as_typed(LAOBJ* rad) {
  if (!lisp::is_real(rad)) return {};
  double d = lisp::to_double(rad);
  if (!std::isfinite(d)) return real_as_typed(rad);
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("ANGLE"), lisp::real(d)});
  return number_as_typed(lisp::is_real(user) ? lisp::to_double(user) : d);
}

std::string colour_as_typed(long long rgb) {
  return std::to_string((rgb >> 16) & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
         std::to_string(rgb & 0xFF);
}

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
