#include "cables/dialogs/main/rule_refusal_ways.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/way_on.h"

namespace cables::main_dialog {

bool switched_by_rules(LAOBJ* answer) {
  if (!lisp::is_cons(answer) || !lisp::is_keyword(lisp::car(answer))) return false;
  const std::string key = lisp::symbol_name(lisp::car(answer));
  return key == "MIN_STR_DIST" || key == "MIN-STR-TO-CONN" || key == "CONN1" || key == "CONN2" || key == "MAX_ANGLE";
}

RulesOffForAWhile::RulesOffForAWhile() : kept_(kvalue("*KRO-CHECK-DESIGN-RULES-USER*")) {
  lisp::set_symbol_value(ksym("*KRO-CHECK-DESIGN-RULES-USER*"), lisp::nil());
}
RulesOffForAWhile::~RulesOffForAWhile() { lisp::set_symbol_value(ksym("*KRO-CHECK-DESIGN-RULES-USER*"), kept_); }

std::string largest_radius_built(double refused, double reach, const std::function<bool(double, bool)>& builds) {
  if (!(refused > 0) || !std::isfinite(refused)) return {};
  // The least radius wider than the section: where it does not build, no
  // radius is named.
  double least = refused / 1000;
  if (reach > 0 && length_just_above(reach, &least).empty()) return {};
  if (!(least < refused)) return {};
  LAOBJ* one = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(1.0)});
  const double per_mm = lisp::is_real(one) && lisp::to_double(one) > 0 ? lisp::to_double(one) : 1.0;
  // Told as the design rules tell their limits, to four places of the
  // user's unit, or to the number writer's last place where four do not
  // part the limit from the radius refused, and told only where proven: the
  // value told builds, one last place above it does not. The bracket
  // (lo builds, hi does not or is the radius refused) is narrower than a
  // place: the largest value told below hi, or the one below it, is the
  // limit.
  const double typed = refused * per_mm;
  const double whole = std::max(1.0, std::floor(std::log10(std::max(typed, 1.0))) + 1);
  const int last_place = std::min(10, 15 - static_cast<int>(whole));
  const auto proven = [&](double lo, double hi, int places) -> std::string {
    const double scale = std::pow(10.0, places);
    const double below_hi = std::ceil(hi * per_mm * scale - 1e-6) - 1;
    const double least_told = std::floor(lo * per_mm * scale - 1e-6);
    for (double n = below_hi; n >= least_told && n > below_hi - 3; --n) {
      const double user = n / scale, above = (n + 1) / scale;
      if (places < last_place && !(above < typed)) return {};
      double shown = 0;
      const std::string text = length_at_most(user / per_mm, &shown);
      if (!(shown > std::max(reach, 0.0) && shown < refused)) continue;
      if (!builds(shown, true)) continue;
      return builds(above / per_mm, true) ? std::string() : text;
    }
    return {};
  };
  // The radii that build need not lie below one limit (a bend refused by
  // its fillet leaves its segment whole, which the rules then pass): the
  // widest of a scan from the refused radius down brackets the limit with
  // the next wider one scanned, and the bracket is narrowed, to a hundredth
  // of the fourth place first, then as far as the numbers go. The path is
  // laid alone first (a build's sweep refuses what its bends refuse, and
  // seldom anything else), then swept where the limit so found is not
  // proven.
  constexpr int kScanned = 16;
  const auto scanned = [&](int i) { return i >= kScanned ? refused : least + (refused - least) * i / kScanned; };
  for (const bool swept : {false, true}) {
    int i = kScanned - 1;
    while (i >= 0 && !builds(scanned(i), swept)) --i;
    if (i < 0) return {};
    double lo = scanned(i), hi = scanned(i + 1);
    for (const auto& [tolerance, places] :
         {std::pair{1e-6 / per_mm, 4}, std::pair{std::pow(10.0, -last_place - 2) / per_mm, last_place}}) {
      for (int k = 0; k < 64 && hi - lo > tolerance; ++k) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        (builds(mid, swept) ? lo : hi) = mid;
      }
      if (std::string text = proven(lo, hi, places); !text.empty()) return text;
    }
  }
  return {};
}

std::string rule_refusal_with_way(LAOBJ* answer, const std::string& at_most, bool switch_tried,
                                  const std::string& refused, const std::string& again) {
  LAOBJ* text = lisp::is_cons(answer) ? lisp::car(lisp::cdr(answer)) : lisp::nil();
  std::string said = lisp::is_string(text) ? lisp::to_utf8(text) : std::string();
  const bool switched = switch_tried && switched_by_rules(answer);
  if (at_most.empty() && !switched) return said;
  std::string way = refused + " was not taken: type ";
  // The radius goes in by the option that entered it.
  const std::string option = again.substr(0, again.find(' '));
  if (!at_most.empty()) {
    host::WayOn limit;
    limit.step("a radius of at most " + at_most + " (the largest that keeps the design rules and builds here)",
               option.empty() ? std::vector<std::string>{} : std::vector<std::string>{option + " " + at_most});
    way += host::said(limit);
  }
  if (switched) {
    host::WayOn off;
    off.step(":check_rules :off to stop checking the design rules", {":check_rules :off"}).type(again);
    way += std::string(at_most.empty() ? "" : ", or ") + host::said(off);
  }
  way[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(way[0])));
  if (!said.empty() && said.back() != '.') said += ".";
  return said.empty() ? way : said + " " + way;
}

}  // namespace cables::main_dialog
