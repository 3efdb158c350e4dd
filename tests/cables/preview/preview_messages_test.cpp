// What the path preview says stands: typed inputs after which the preview is
// drawn again say it once, until it changes or the path was sound between;
// Build and OK still refuse in their own words.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

class PreviewMessages : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(""); }
  void TearDown() override { runtime().reset(); }
  // The errors the typed input brings.
  static std::vector<std::string> told(const std::string& typed) {
    host::message_log().clear();
    runtime().feed(typed);
    return errors();
  }
};

// A leg of 20 for a bend of 30 at point 2.
TEST_F(PreviewMessages, AStandingMessageIsToldOnceUntilItChanges) {
  const std::string short_leg =
      "Segment too small or radius is too large at point 2: the bend of radius 30 needs 30 of each segment at the "
      "point; make the segment from point 2 to point 3 at least 30 long, or the bend radius at most 20.0001";
  const std::string built = "The cable cannot be built: the bend at point 2 does not fit its segments";
  root_current();
  EXPECT_EQ(told("rigid_cable \"/m1\" :check_rules :off :bend_rad 30 0,0,0 100,0,0 100,20,0"),
            std::vector<std::string>{short_leg});
  struct Step {
    const char* typed;
    std::string said;  // "": nothing; else the start of the one error
  };
  const Step steps[] = {
      {":cable_col 255", ""},
      {":part_number \"x\"", ""},
      {"100,200,0", ""},  // drawn again, the same said
      {":bend_rad 30", ""},
      // The way out names the point's own radius, then the cable's again.
      {":cable_points :enable-multi-rad", "Segment too small or radius is too large at point 2"},
      {":cable_points :disable-multi-rad", "Segment too small or radius is too large at point 2"},
      {":build_cbl", built},  // an action says why, in its own words
      {":part_number \"y\"", ""},
      {":bend_rad 25", "Segment too small or radius is too large at point 2: the bend of radius 25"},  // it changed
      {":bend_rad 5", ""},                                                                             // sound
      {":bend_rad 30", short_leg},                                                                     // bad again
      {"complete", built},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    std::vector<std::string> e = told(s.typed);
    if (s.said.empty()) {
      EXPECT_TRUE(e.empty()) << e.front();
    } else {
      ASSERT_EQ(e.size(), 1u) << e.front();
      EXPECT_EQ(e.front().rfind(s.said, 0), 0u) << e.front();
    }
  }
  EXPECT_TRUE(running());
}

// A path out and back along its first segment, as a caller writes it: its
// preview finds the turn twice (drawing its bends, then walking its wire,
// which meets its start) and tells it once; the build then says it in its
// own words. Its last point repeats point 2, so no place for point 3 keeps
// the path clear of itself: only the deletion is offered.
TEST_F(PreviewMessages, OnePreviewTellsACauseOnce) {
  const std::string turn =
      "The path turns back on itself at point 2 and comes back to point 1 at point 3; delete points 2 and 3";
  runtime().feed("rigid_cable \"/m2\" :check_rules :off :bend_rad 30 0,0,0 100,0,0");
  host::message_log().clear();
  test::step(
      "(progn (update-table-with-points-rad-list (mapcar (lambda (p) (list (apply #'pt p) 30 :line)) "
      "'((0 0 0) (300 0 0) (0 0 0) (300 100 0) (300 0 0)))) (kro-update-cable-feedback :update-shape nil))");
  EXPECT_EQ(errors(), std::vector<std::string>{turn});
  EXPECT_EQ(told(":build_cbl"), std::vector<std::string>{"The cable cannot be built: the path " +
                                                         turn.substr(std::string("The path ").size())});
}

}  // namespace
