// The ways on a message names, read as a person reads them: the steps the
// session tester types in a copy of the session to try them.
#include "fuzz/way_steps.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Chains = std::vector<std::vector<std::string>>;

TEST(WaySteps, StepsAreReadAsSpelled) {
  struct Case {
    const char* text;
    Chains chains;
  } cases[] = {
      {"The point 100,100,255 was not added: the Component Specfication dialog is open and asks here for an option; "
       "to go on adding points, type :abort to end it without its changes, then :points and the point again",
       {{":abort", ":points"}}},
      {"The point -125,0,0 was not added: the Rigid_Cable_Offset_Point dialog is open and asks here for an option; "
       "to go on adding points, type complete to end it (cancel ends it without its changes), then the point again",
       {{"complete"}}},
      {"The bend does not fit; type a radius of at most 70 (the largest the design rules allow here), or "
       ":check_rules :off to stop checking the design rules, then :bend_rad 100",
       {{":check_rules :off", ":bend_rad 100"}}},
      {"…to start or take the cable \"\", type :cable_part \"\"", {{":cable_part \"\""}}},
      {"The option :build_cbl was not taken: the cable dialog does not offer Build Cable now; type :cable_part to "
       "give the cable's part and add points",
       {{":cable_part"}}},
      {"Enter a value for Part", {}},
      {"clip is not a valid component; the rest of the line was not carried out: :comp_dist_type :distance", {}},
      {"The option :x was not taken: the points table has no command :x (it takes :delete, :clear, :edit and the "
       "like); point input goes on: type a point as x,y,z",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::session::ways_on(c.text), c.chains) << c.text;
}

}  // namespace
