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

// A segment made a line is read whole, as a person follows it: the row
// selected and deleted (a question answered yes where one is asked), the
// point typed at its place, the point editor accepted where it opens on it,
// the radius given back in the point editor; the way tells its one row. So
// are rows deleted and points moved.
TEST(WaySteps, ASegmentMadeALineIsReadWholeWithItsRow) {
  const auto click = [](int row) {
    return "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(row - 1) + "))";
  };
  struct Case {
    const char* text;
    std::vector<std::string> steps;
    int row;
  } cases[] = {
      {"The path cannot be drawn: the arc from point 3 to point 4 makes no circle: its middle point lies on the line "
       "through its start and end point; make that segment a line: delete point 4, then insert 0,300,0 above the "
       "point that followed it, and accept the point editor if it opens on it, then give point 4 its radius 45 "
       "again: select it and type :call_edit_point :bend_edit_rad 45 :accept_it",
       {click(4), ":cable_points :delete", "?question :yes", click(4), "0,300,0", "?RIGID_CABLE_EDIT_POINT :accept_it",
        click(4), ":call_edit_point", ":bend_edit_rad 45", ":accept_it"},
       4},
      {"The cable cannot be built: the spline from point 5 to point 6 cannot be drawn through its interpolation "
       "points (two of them may coincide); make that segment a line: delete point 6, then type 200,600,0",
       {click(6), ":cable_points :delete", "?question :yes", "200,600,0"},
       6},
  };
  for (const Case& c : cases) {
    const std::vector<fuzz::session::Way> ways = fuzz::session::ways_read(c.text);
    ASSERT_EQ(ways.size(), 1u) << c.text;
    EXPECT_EQ(ways[0].steps, c.steps) << c.text;
    EXPECT_EQ(ways[0].rows, std::vector<int>{c.row}) << c.text;
  }
  // Rows deleted, and points moved in the point editor: each a way.
  const std::vector<fuzz::session::Way> ways = fuzz::session::ways_read(
      "The path turns back on itself at point 3 and comes back to point 2 at point 4; delete points 3 and 4, or "
      "move point 4 to 300,60,0: select it and type :call_edit_point :offset_vec 0,60,0 :accept_it");
  ASSERT_EQ(ways.size(), 2u);
  const std::vector<fuzz::session::Way> both = fuzz::session::ways_read(
      "The cable cannot be built: it would pass through itself where the stretch from point 2 to point 3 meets the "
      "stretch from point 4 to point 5; move point 4 to 200,89.4,110.6 and point 5 to 0.5,39.4,70.6: select both "
      "and type :call_edit_point :offset_vec 0,0,10 :accept_it");
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].rows, (std::vector<int>{4, 5}));
  EXPECT_EQ(both[0].steps, (std::vector<std::string>{"(modeler:click-rows \"KRO-POINTS-21-DT\" '(3 4))",
                                                     ":call_edit_point", ":offset_vec 0,0,10", ":accept_it"}));
  EXPECT_EQ(ways[0].steps, (std::vector<std::string>{click(3), ":cable_points :delete", "?question :yes", click(3),
                                                     ":cable_points :delete", "?question :yes"}));
  EXPECT_EQ(ways[0].deleted, (std::vector<int>{3, 4}));
  EXPECT_EQ(ways[1].steps,
            (std::vector<std::string>{click(4), ":call_edit_point", ":offset_vec 0,60,0", ":accept_it"}));
  EXPECT_EQ(ways[1].rows, std::vector<int>{4});
}

}  // namespace

// A way held as steps is what its words say, read as a person reads them:
// up to the first step the reader cannot spell ("the point again" is typed
// as held), and no step other than held.
TEST(WaySteps, AHeldWaysWordsNameItsSteps) {
  const auto click = [](int row) {
    return "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(row - 1) + "))";
  };
  const std::vector<std::string> deleted{click(4), ":cable_points :delete", "?question :yes"};
  struct Case {
    std::vector<std::string> inputs;
    std::string words;
    bool agree;
  } cases[] = {
      {{":check_rules :off", ":bend_rad 100"},
       ":check_rules :off to stop checking the design rules, then :bend_rad 100",
       true},
      {{"cancel", ":points", "100,0,0"},
       "cancel to end it without its changes, then :points and the point again",
       true},
      {deleted, "delete point 4", true},
      {{click(4), ":call_edit_point", ":offset_vec 0,60,0", ":accept_it"},
       "move point 4 to 300,60,0: select it and type :call_edit_point :offset_vec 0,60,0 :accept_it",
       true},
      {{":bend_rad 36"}, ":bend_rad 35", false},
      {{":check_rules :off"}, ":check_rules :off, then :bend_rad 100", false},
      {deleted, "delete point 3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::session::words_misread(c.inputs, c.words).empty(), c.agree) << c.words;
}

// A name in quotes is one value, whatever words it holds.
TEST(WaySteps, ANameInQuotesIsOneValue) {
  EXPECT_EQ(fuzz::session::ways_on("type :cable_part \"/a, then b\""), (Chains{{":cable_part \"/a, then b\""}}));
  EXPECT_EQ(fuzz::session::ways_on("type :abort to end it without its changes, then :cable_part \"/e, or f; g\""),
            (Chains{{":abort", ":cable_part \"/e, or f; g\""}}));
}
