// The way on from a value the design rules refuse: a radius the field takes
// where the rules allow one (the largest, as typed there), and the switch
// that turns the rules off, named after the rule's own words.
#pragma once

#include <functional>
#include <string>

#include "host/plugin/laobj.h"

namespace cables::main_dialog {

// Whether the rules' answer (a violation result) is one the "Mfg Rules"
// switch governs (connector, minimum straight distance, maximum bend angle).
bool switched_by_rules(LAOBJ* answer);

// The largest radius (mm) below refused, written as typed (at the last place
// the number writer writes a length), that taken(r) accepts while one last
// place above it is refused; "" where none wider than reach (the section's
// reach toward the bends it changes) is taken. taken is asked on the whole
// field check; smaller radii are taken where a larger one is.
std::string largest_radius_taken(double refused, double reach, const std::function<bool(double)>& taken);

// The rule's words, then what was not taken and the ways on: "<rule text>
// The bend radius 100 was not taken: type a radius of at most 70, or
// :check_rules :off to stop checking the design rules, then <again>".
// at_most: largest_radius_taken's answer ("" for none); switched: whether
// the switch governs the rule (it is named only then; and only where the
// switch is offered, in the cable dialog); refused: "the bend radius 100" or
// "the radius 100 of point 2"; again: the input that enters the radius again.
std::string rule_refusal_with_way(LAOBJ* answer, const std::string& at_most, bool switch_offered,
                                  const std::string& refused, const std::string& again);

}  // namespace cables::main_dialog
