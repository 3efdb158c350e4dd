#include "host/tables/numbers.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "host/plugin/numbers.h"
#include "host/runtime/startup.h"
#include "host/tables/arguments.h"

namespace host {

std::string num_to_string(double n, std::optional<int> decimals) {
  // Ten places keep a value read back from the text equal to the original
  // within the tolerance (a size in inches finds its table row again).
  int places = decimals.value_or(10);
  // Round as a person rounds the decimal number shown: 3.00005 to 4 places
  // is 3.0001, although the nearest double lies just below 3.00005.
  double scale = std::pow(10.0, places);
  double scaled = n * scale;
  if (std::isfinite(scaled) && std::fabs(scaled) < 1e15) {
    double below = std::floor(scaled);
    double near_half = 64 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(scaled));
    // Where the double's own noise is not far below a half unit (2000000 to
    // 8 places), a value just off the half is no half: it rounds as it is.
    bool half = near_half < 1e-3 && std::fabs(scaled - below - 0.5) <= near_half;
    double rounded = half ? (scaled >= 0 ? below + 1 : below) : std::round(scaled);
    n = rounded / scale;
  }
  int size = std::snprintf(nullptr, 0, "%.*f", places, n);
  std::string s(static_cast<std::size_t>(size), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*f", places, n);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

static_assert(kNumbersTolerance == kDefaultTolerance);
bool numbers_equal(double a, double b) { return num_equal(a, b); }

namespace {

StartupStep step("numbers", 10, [] {
  lisp::export_symbol(lisp::defun("OLI", "HOST-NUM-EQUAL-P", "(a b &key resolution)", [](const lisp::Args& a) {
    const char* call = "host-num-equal-p";
    double tolerance = kDefaultTolerance;
    if (!lisp::is_nil(a["resolution"])) {
      tolerance = args::real(a["resolution"], call);
      if (tolerance < 0) args::fail(call, "the resolution ~S is negative", {a["resolution"]});
    }
    bool same = num_equal(args::real(a["a"], call), args::real(a["b"], call), tolerance);
    return lisp::Values(same ? lisp::t() : lisp::nil());
  }));

  lisp::export_symbol(lisp::defun("OLI", "HOST-NUM-TO-STRING", "(number &optional digits)", [](const lisp::Args& a) {
    const char* call = "host-num-to-string";
    std::optional<int> decimals;
    if (!lisp::is_nil(a["digits"])) {
      long long d = args::integer(a["digits"], call);
      if (d < 0 || d > 17) args::fail(call, "the number of digits ~S is not between 0 and 17", {a["digits"]});
      decimals = static_cast<int>(d);
    }
    return lisp::Values(lisp::string(num_to_string(args::real(a["number"], call), decimals)));
  }));
});

}  // namespace
}  // namespace host
