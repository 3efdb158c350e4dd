#include "cables/dialogs/main/rule_refusal_ways.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cables/model/package.h"
#include "cables/model/point_text.h"

namespace cables::main_dialog {

bool switched_by_rules(LAOBJ* answer) {
  if (!lisp::is_cons(answer) || !lisp::is_keyword(lisp::car(answer))) return false;
  const std::string key = lisp::symbol_name(lisp::car(answer));
  return key == "MIN_STR_DIST" || key == "MIN-STR-TO-CONN" || key == "CONN1" || key == "CONN2" || key == "MAX_ANGLE";
}

std::string largest_radius_taken(double refused, double reach, const std::function<bool(double)>& taken) {
  if (!(refused > 0) || !std::isfinite(refused)) return {};
  double lo = std::max(reach, 0.0), hi = refused;
  // The least radius wider than the section: where the rules refuse it,
  // no smaller radius that builds is taken either.
  double least = refused / 1000;
  if (lo > 0 && length_just_above(lo, &least).empty()) return {};
  if (!(least < hi) || !taken(least)) return {};
  lo = least;
  // Smaller radii leave the straights longer: the rules' limit lies
  // between the last taken and the first refused.
  for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    (taken(mid) ? lo : hi) = mid;
  }
  // Told as the design rules tell their limits, to four places of the
  // user's unit, rounded down (to the number writer's last place where four
  // do not tell it): the value told is taken, one place above it refused.
  LAOBJ* one = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(1.0)});
  const double per_mm = lisp::is_real(one) && lisp::to_double(one) > 0 ? lisp::to_double(one) : 1.0;
  for (int places : {4, 10}) {
    const double scale = std::pow(10.0, places);
    const double user = std::floor(lo * per_mm * scale) / scale;
    double shown = 0;
    const std::string text = length_at_most(user / per_mm, &shown);
    if (shown > std::max(reach, 0.0) && taken(shown) && !taken((user + 1 / scale) / per_mm)) return text;
  }
  return {};
}

std::string rule_refusal_with_way(LAOBJ* answer, const std::string& at_most, bool switch_offered,
                                  const std::string& refused, const std::string& again) {
  LAOBJ* text = lisp::is_cons(answer) ? lisp::car(lisp::cdr(answer)) : lisp::nil();
  std::string said = lisp::is_string(text) ? lisp::to_utf8(text) : std::string();
  const bool switched = switch_offered && switched_by_rules(answer);
  if (at_most.empty() && !switched) return said;
  std::string way = refused + " was not taken: type ";
  if (!at_most.empty()) way += "a radius of at most " + at_most + " (the largest the design rules allow here)";
  if (switched)
    way += std::string(at_most.empty() ? "" : ", or ") + ":check_rules :off to stop checking the design rules, then " +
           again;
  way[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(way[0])));
  if (!said.empty() && said.back() != '.') said += ".";
  return said.empty() ? way : said + " " + way;
}

}  // namespace cables::main_dialog
