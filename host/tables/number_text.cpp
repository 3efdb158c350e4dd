#include "host/plugin/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/lisp/bridge.h"
#include "host/tables/numbers.h"

namespace host {
namespace {

// Beyond this a fixed-point text runs to hundreds of digits.
constexpr double kFixedPointLimit = 1e15;
constexpr int kSignificantDigits = 15;

// An integer or a ratio: exact, however large.
bool exact(LAOBJ* v) {
  if (lisp::is_integer(v) || lisp::is_double_float(v)) return lisp::is_integer(v);
  lisp::Result floatp = lisp::call(lisp::kept_symbol("FLOATP", "COMMON-LISP"), {v});
  return floatp.ok && lisp::is_nil(floatp.value());
}

// "1.5e+07" as a person writes it: "1.5e7"; "1e-06" as "1e-6".
std::string plain_exponent(std::string text) {
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string sign = text[e + 1] == '-' ? "-" : "";
  std::size_t digits = text.find_first_not_of("+-0", e + 1);
  return text.substr(0, e + 1) + sign + (digits == std::string::npos ? "0" : text.substr(digits));
}

// An exact number too large for a double (an integer of hundreds of digits,
// or a ratio of them) with its exponent, from its whole part's decimal
// digits, to a double's precision: (expt 10 400) is "1e400".
std::string beyond_double_text(LAOBJ* v) {
  if (!lisp::is_integer(v)) v = lisp::call_checked(lisp::kept_symbol("TRUNCATE", "COMMON-LISP"), {v}).value();
  std::string digits = lisp::princ(v);
  std::string sign;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return lisp::shown(v);
  long long exponent = static_cast<long long>(digits.size()) - 1;
  // Its first 15 digits, rounded by the 16th: as many as a double holds.
  std::string kept = digits.substr(0, kSignificantDigits);
  if (digits.size() > static_cast<std::size_t>(kSignificantDigits) && digits[kSignificantDigits] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {  // 999999999999999.5... rounds up to the next power of ten
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent;
    } else {
      ++kept[i - 1];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  std::string mantissa = kept.size() > 1 ? kept.substr(0, 1) + "." + kept.substr(1) : kept;
  return sign + mantissa + "e" + std::to_string(exponent);
}

}  // namespace

std::string number_with_exponent(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return plain_exponent(buf);
}

std::string exact_with_exponent(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string text(buf, ec == std::errc() ? end : buf);
  // The fewest digits that read back as v, up to the 15 a double holds.
  std::size_t e = text.find('e');
  std::size_t digits = e == std::string::npos ? 0 : e - (text[0] == '-') - (text.find('.') < e);
  if (e == std::string::npos || digits > static_cast<std::size_t>(kSignificantDigits)) {
    std::snprintf(buf, sizeof buf, "%.*e", kSignificantDigits - 1, v);
    text = buf;
    e = text.find('e');
    std::size_t last = text.find_last_not_of('0', e - 1);
    text.erase(text[last] == '.' ? last : last + 1, e - (text[last] == '.' ? last : last + 1));
  }
  text = plain_exponent(text);
  return text.size() > 2 && text.compare(text.size() - 2, 2, "e0") == 0 ? text.substr(0, text.size() - 2) : text;
}

std::string number_to_enter(double v) {
  if (!std::isfinite(v) || v == 0 || std::fabs(v) < 1e-4 || std::fabs(v) >= kFixedPointLimit) {
    if (!std::isfinite(v)) return number_as_typed(v);
    if (v == 0) return "0";
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return exact_with_exponent(v);
    std::string text = plain_exponent(std::string(buf, end));
    return text.size() > 2 && text.compare(text.size() - 2, 2, "e0") == 0 ? text.substr(0, text.size() - 2) : text;
  }
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : number_as_typed(v);
}

std::string number_to_places(double v, int places) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
  if (std::fabs(v) >= kFixedPointLimit) return number_with_exponent(v);
  int whole = std::fabs(v) >= 1 ? static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1 : 1;
  places = std::clamp(std::min(places, kSignificantDigits - whole), 0, 17);
  std::string text = num_to_string(v, places);
  // Rounded up to 1e15 (999999999999999.9): as large as the exponent's.
  std::size_t digits = text.find('.') == std::string::npos ? text.size() : text.find('.');
  if (!text.empty() && text[0] == '-') --digits;
  return digits > static_cast<std::size_t>(kSignificantDigits) ? number_with_exponent(v) : text;
}

std::string number_as_typed(double v) {
  // A number too small for ten places is not 0, and one too large for
  // fixed-point text no 6-digit rounding of itself: either keeps its own
  // digits with an exponent ("1e-300", "1.1805916207174113e21").
  if ((v != 0 && std::fabs(v) < 1e-4) || std::fabs(v) >= kFixedPointLimit) return exact_with_exponent(v);
  std::string text = number_to_places(v, 10);
  // Rounded up to 1e15: its own digits instead.
  return text.find('e') == std::string::npos ? text : exact_with_exponent(v);
}

std::string number_to_fixed_places(double v, int places) {
  places = std::clamp(places, 0, 12);
  if (!std::isfinite(v) || std::fabs(v) >= kFixedPointLimit || (v != 0 && std::fabs(v) < 0.5 * std::pow(10.0, -places)))
    return number_as_read(v, places);
  std::string text = num_to_string(v, places);
  std::size_t point = text.find('.');
  if (places > 0) {
    if (point == std::string::npos) {
      point = text.size();
      text += '.';
    }
    text.append(static_cast<std::size_t>(places) - (text.size() - point - 1), '0');
  }
  return text;
}

std::string number_as_read(double v, int places) {
  double a = std::fabs(v);
  if (a > 0 && a < 1e-10) return number_with_exponent(v);
  // Where the places would not show its first digit, its first three.
  if (a > 0 && a < std::pow(10.0, -places)) places = 2 - static_cast<int>(std::floor(std::log10(a)));
  return number_to_places(v, places);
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

}  // namespace host
