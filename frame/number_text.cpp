#include "frame/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/host_calls.h"

namespace frame {
namespace {

// Beyond this a fixed-point text runs to hundreds of digits.
constexpr double kFixedPointLimit = 1e15;
constexpr int kSignificantDigits = 15;

// An integer or a ratio: exact, however large.
bool exact(LAOBJ* v) { return lisp::is_integer(v) || !truthy(call(cl("FLOATP"), {v})); }

// An exact number too large for a double (an integer of hundreds of digits,
// or a ratio of them) with its exponent, to six significant digits, from its
// whole part's decimal digits: (expt 10 400) is "1e400".
std::string beyond_double_text(LAOBJ* v) {
  if (!lisp::is_integer(v)) v = call(cl("TRUNCATE"), {v});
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
  std::string text = lisp::to_utf8(call_host("OLI", "HOST-NUM-TO-STRING", {lisp::real(v), lisp::integer(places)}));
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

std::string colour_as_typed(long long rgb) {
  return std::to_string((rgb >> 16) & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
         std::to_string(rgb & 0xFF);
}

std::string colour_value_text(LAOBJ* v) {
  // Read as a double first: an integer of any size is compared safely.
  if (lisp::is_integer(v) && lisp::to_double(v) >= 0.0 && lisp::to_double(v) <= 0xFFFFFF)
    return colour_as_typed(lisp::to_integer(v));
  if (lisp::is_real(v) && !lisp::is_integer(v)) {
    std::string text = real_as_typed(v);
    return text.find_first_of(".eiN") == std::string::npos ? text + ".0" : text;
  }
  return value_as_typed(v);
}

}  // namespace frame
