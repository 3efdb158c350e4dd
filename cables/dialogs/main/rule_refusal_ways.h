// The way on from a value the design rules refuse: a radius the field takes
// where the rules allow one (the largest, as typed there), and the switch
// that turns the rules off, named after the rule's own words.
#pragma once

#include <functional>
#include <string>

#include "host/plugin/laobj.h"
#include "host/plugin/lisp.h"

namespace cables::main_dialog {

// Whether the rules' answer (a violation result) is one the "Mfg Rules"
// switch governs (connector, minimum straight distance, maximum bend angle).
bool switched_by_rules(LAOBJ* answer);

// The design rules off for a while (the user's switch, as :check_rules :off
// sets it), then as they were: a way on through the switch is tried so.
class RulesOffForAWhile {
 public:
  RulesOffForAWhile();
  ~RulesOffForAWhile();
  RulesOffForAWhile(const RulesOffForAWhile&) = delete;
  RulesOffForAWhile& operator=(const RulesOffForAWhile&) = delete;

 private:
  lisp::Ref kept_;
};

// The largest radius (mm) below refused, written as typed (to four places
// of the user's unit where one fourth place above it is still below
// refused, else to the number writer's last place), at which
// builds(r, true) holds while one last place above it does not; "" where
// none wider than reach (the section's reach toward the bends it changes)
// is found and so proven. builds(r, swept) is the whole check of a build at
// r: the field takes r (the design rules while they are on), the path laid
// at r makes every bend, and (swept) the section's sweep makes the solid;
// builds(r, false) holds wherever builds(r, true) does. No order of the
// radii that build is assumed.
std::string largest_radius_built(double refused, double reach, const std::function<bool(double, bool)>& builds);

// The rule's words, then what was not taken and the ways on: "<rule text>
// The bend radius 100 was not taken: type a radius of at most 35 (...), or
// :check_rules :off to stop checking the design rules, then <again>".
// at_most: largest_radius_built's answer ("" for none); the switch is named
// only where it governs the rule and switch_tried: it is offered (in the
// cable dialog) and the value typed was tried with the rules off and builds;
// refused: "the bend radius 100" or "the radius 100 of point 2"; again: the
// input that enters the radius again (":bend_rad 100"), whose option enters
// the limit too. Each way is said (host::said) as the steps it names.
std::string rule_refusal_with_way(LAOBJ* answer, const std::string& at_most, bool switch_tried,
                                  const std::string& refused, const std::string& again);

}  // namespace cables::main_dialog
