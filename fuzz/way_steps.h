// The ways on a message names ("type :abort to end it without its changes,
// then :points and the point again"), read from its words as a person reads
// them.
#pragma once

#include <string>
#include <vector>

namespace fuzz::session {

// The chains of steps the text spells out: after "type", each alternative
// ("…, or …") a chain and each "then" its next step. A step is typed as
// written: complete, cancel, or an option with at most one value
// (":bend_rad 100", ":cable_part \"/c1\"", ":check_rules :off"); a step
// described rather than spelled ("a point as x,y,z", "the point again")
// ends its chain. Words in parentheses are an aside, not a step.
std::vector<std::vector<std::string>> ways_on(const std::string& text);

}  // namespace fuzz::session
