// The design-rule check near a change answers what the check of the whole
// candidate path answers: a bend that starts to fit once its neighbour moves
// trims the segments after it, and random paths and candidates compare the
// two checks (fuzz/near_rules.h; the fuzzing driver's near_rules target runs
// many more).
#include "fuzz/near_rules.h"
#include "host/model/model.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

using RulesNearChange = test::CableModel;

// 17 points at radius 32: the bend at row 4 cannot fit while row 4 follows
// row 3, and fits once a point goes in between; it then trims segment 6 to
// 2.163 mm, outside the rows next to the new point.
TEST_F(RulesNearChange, ABendThatStartsToFitTrimsASegmentBeyondTheChange) {
  test::step(
      "(path '((-16 40 -143) (-157 76 49) (177 143 -61) (-154 -171 -31) (52 72 -119) (-178 -159 -124)"
      "        (95 144 146) (-53 172 -38) (112 -193 184) (-124 85 -61) (104 -2 172) (93 -163 39)"
      "        (101 -161 157) (-140 -148 27) (-88 31 -172) (-25 151 76) (141 -50 -195)) :rad 32)"
      "(kro::set-cable-var :conn1 \"C-15\") (kro::set-cable-var :conn2 \"C-15\")"
      "(kro::turn-cable-points-feedback-on)"
      "(defun answer (r) (if (consp r) (cadr r) r))");
  // The preview tells of the bends that do not fit; the checks tell nothing.
  host::message_log().clear();
  const char* near = "(answer (kro::kro-check-for-violation (pt 105 -17 118) :index 4 :insert-mode t))";
  const char* whole =
      "(answer (kro::kro-check-for-violation (pt 105 -17 118) :index 4 :insert-mode t :points-rad-list"
      "  (kro::create-preview-pts-for-violation (pt 105 -17 118) :index 4 :insert-mode t)))";
  const char* violated = "\"The minimum straight distance between bends (20) has been violated at segment 6.\"";
  EXPECT_EQ(test::printed(whole), violated);
  EXPECT_EQ(test::printed(near), violated);
  // Moving the point in place of row 4 instead lets the same bend fit.
  EXPECT_EQ(test::printed("(answer (kro::kro-check-for-violation (pt 105 -17 118) :index 4))"),
            test::printed("(answer (kro::kro-check-for-violation (pt 105 -17 118) :index 4 :points-rad-list"
                          "  (kro::create-preview-pts-for-violation (pt 105 -17 118) :index 4)))"));
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Random paths (bends that fit, do not fit, fit once a neighbour moves) and
// points appended, inserted and moved: the check near the change answers as
// the whole candidate does, for the factory limits and for every minimum
// straight distance between two of the candidate's segment lengths.
TEST_F(RulesNearChange, AnswersAsTheWholeCandidateOnRandomChanges) {
  fuzz::near_rules_setup();
  long candidates = 0, near = 0;
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    fuzz::NearRulesRun run = fuzz::near_rules_run(seed, 40);
    ASSERT_EQ(run.difference, "");
    candidates += run.candidates;
    near += run.near;
  }
  // Most candidates are answered near the change, so the comparison tests it.
  EXPECT_GT(near, candidates / 3) << near << " of " << candidates;
}

}  // namespace
