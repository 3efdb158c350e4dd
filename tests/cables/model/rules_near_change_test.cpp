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

// A reader redefined around one preview and then given its own definition
// back: the preview's rows were read through the redefinition, so the check
// near a change may not take them for the table's (here a bend of 140 would
// leave 20 mm of segment 2, under the minimum of 30). A rule or the check
// wire's build redefined and still in effect: the check asks it, as the
// whole candidate's check does.
TEST_F(RulesNearChange, AnswersAsTheWholeCandidateAfterARedefinition) {
  test::step(
      "(path '((0 0 0) (300 0 0) (300 300 0) (600 300 0) (600 600 0) (900 600 0) (900 900 0) (1200 900 0))"
      "      :rad 30)"
      "(kro::set-cable-var :current-shape-params '(:diameter 7 :min_str_dist 30))"
      "(kro::turn-cable-points-feedback-on)"
      "(defun answer (r) (if (consp r) (cadr r) r))"
      "(defun checks (p i)"
      "  (list (answer (kro::kro-check-for-violation p :index i))"
      "        (answer (kro::kro-check-for-violation p :index i :points-rad-list"
      "                  (kro::create-preview-pts-for-violation p :index i)))))"
      "(defun redefined (name definition given-back)"
      "  (let ((own (symbol-function name)))"
      "    (setf (symbol-function name) (funcall definition own))"
      "    (kro::kro-update-cable-feedback)"
      "    (when given-back (setf (symbol-function name) own))"
      "    (prog1 (checks (pt 1200 950 0) 8)"
      "      (setf (symbol-function name) own)"
      "      (kro::kro-update-cable-feedback))))");
  const char* ok = "(:OK :OK)";
  const char* segment_2 =
      "(\"The minimum straight distance between bends (30) has been violated at segment 2.\" "
      "\"The minimum straight distance between bends (30) has been violated at segment 2.\")";
  struct Case {
    const char* name;
    const char* definition;  // (lambda (own) ...): the redefinition
    bool given_back;         // before the check
    const char* answers;     // near the change, and of the whole candidate
  };
  const Case cases[] = {
      {"kro::kro-get-cable-rad", "(lambda (own) (declare (ignore own)) (lambda (n) (declare (ignore n)) 140))", true,
       ok},
      {"kro::create-points-rad-list",
       "(lambda (own) (lambda (&rest a) (mapcar (lambda (e) (list* (first e) 140 (cddr e))) (apply own a))))", true,
       ok},
      {"kro::kro-get-cable-rad", "(lambda (own) (declare (ignore own)) (lambda (n) (declare (ignore n)) 140))", false,
       segment_2},
      {"kro::turn-cable-wire-feedback-on",
       "(lambda (own) (lambda (&rest a &aux (b (copy-list a)))"
       "  (when (getf b :check-points)"
       "    (setf (getf b :check-points) (mapcar (lambda (e) (list* (first e) 140 (cddr e))) (getf b :check-points))))"
       "  (apply own b)))",
       false, segment_2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.given_back ? ", given back" : ", in effect"));
    EXPECT_EQ(test::printed(std::string("(redefined '") + c.name + " " + c.definition + " " +
                            (c.given_back ? "t" : "nil") + ")"),
              c.answers);
  }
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
