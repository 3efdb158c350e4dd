// Design rules of a rigid cable: the wording of every violation, duplicate
// points on add, move and insert, and the rules a candidate path is checked
// against on its trial wire (minimum straight distance, maximum bend angle,
// connector room), with the rule switch.
#include "tests/cables/cable_model_fixture.h"

namespace {

using test::ev;
using DesignRules = test::CableModel;

TEST_F(DesignRules, EveryViolationIsWordedAsAPersonReadsIt) {
  struct Case {
    const char* form;
    const char* answer;
  } cases[] = {
      {"(kro::get-conf-message :conn1 '(\"C-15\" 12))",
       "(:CONN1 \"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 3.0001 longer to use this connector.\")"},
      {"(kro::get-conf-message :conn2 '(\"C-15\" 14.5d0))",
       "(:CONN2 \"The minimum straight distance for connector 2 has been violated.\n"
       "The last straight segment must be 0.5001 longer to use this connector.\")"},
      {"(kro::get-conf-message :duplicated_point (list (pt 100 100 0) 3))",
       "(:DUPLICATED_POINT \"The point #S(GPNT3D :X 100 :Y 100 :Z 0) already exists at row 3\")"},
      {"(kro::get-conf-message :min_str_dist 2)",
       "(:MIN_STR_DIST \"The minimum straight distance between bends (20) has been violated at segment 2.\")"},
      {"(kro::get-conf-message :negative_str_dist)",
       "(:NEGATIVE_STR_DIST \"The segment would have a negative length and the build will fail if you accept this "
       "position\")"},
      {"(let ((kro::*kro-max-bend-angle* (/ pi 2))) (kro::get-conf-message :max_angle 1))",
       "(:MAX_ANGLE \"The maximum bend angle (90) at bend 1 has been exceeded.\")"},
      {"(kro::get-conf-message :comp-min-str-dist '(\"Clip\" \"Comp1\"))",
       "(:COMP-MIN-STR-DIST \"The component Comp1(Type=Clip) is too close (< 12.5) to the end of a straight "
       "segment\")"},
      {"(kro::get-conf-message :comp-on-bend '(\"Clip\" \"Comp2\"))",
       "(:COMP-ON-BEND \"The component Comp2(Type=Clip) lies on a bend which is not allowed for this type\")"},
      {"(kro::get-conf-message :comp-not-on-cable '(\"Clip\" \"Comp3\"))",
       "(:COMP-NOT-ON-CABLE \"The component Comp3(Type=Clip) will not lie on cable... Removing\")"},
      {"(kro::get-conf-message :no-such-rule)", "(:NO-SUCH-RULE \"Unknown error condition\")"},
      // Lengths and angles in the user's units.
      {"(progn (host-set-user-units :length :inch :angle :rad) (kro::get-conf-message :min_str_dist 4))",
       "(:MIN_STR_DIST \"The minimum straight distance between bends (0.7874) has been violated at segment 4.\")"},
      {"(kro::get-conf-message :max_angle 2)", "(:MAX_ANGLE \"The maximum bend angle (6.28) at bend 2 has been exceeded.\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(ev(c.form), c.answer) << c.form;
}

// Duplicates are found before any trial wire is built. Every moved point is
// checked, and an inserted point may not sit on the point at its own index.
TEST_F(DesignRules, DuplicatePointsOnAddMoveAndInsert) {
  ev("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 200 0)))"
     "(defun dup (p row) (kro::get-conf-message :duplicated_point (list (apply #'pt p) row)))");
  struct Case {
    const char* check;
    const char* answer;  // a form
  } cases[] = {
      // Appending a point where point 3 is.
      {"(kro::kro-check-for-violation (pt 100 100 0))", "(dup '(100 100 0) 3)"},
      // Moving point 2 to where it is, or points 2 and 3 so that 2 takes 3's place.
      {"(kro::kro-check-duplicated-point (pt 100 0 0) :index 2)", ":ok"},
      {"(kro::kro-check-duplicated-point (list (pt 100 100 0) (pt 150 100 0)) :index '(2 3))", ":ok"},
      // Point 2 stays, point 3 lands on point 4: the second moved point counts too.
      {"(kro::kro-check-for-violation (list (pt 100 0 0) (pt 200 100 0)) :index '(2 3))", "(dup '(200 100 0) 4)"},
      // Two moved points landing on one place.
      {"(kro::kro-check-duplicated-point (list (pt 50 50 0) (pt 50 50 0)) :index '(2 3))", "(dup '(50 50 0) 2)"},
      // Inserting before point 3 on top of point 3 itself, and on top of another point.
      {"(kro::kro-check-for-violation (pt 100 100 0) :index 3 :insert-mode t)", "(dup '(100 100 0) 3)"},
      {"(kro::kro-check-for-violation (pt 0 0 0) :index 3 :insert-mode t)", "(dup '(0 0 0) 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ev(c.check), ev(c.answer)) << c.check;
  }
  // The switch governs the other rules, never the duplicates; no trial wire was made.
  ev("(kro::kro-set-check-design-rules nil :user t)");
  EXPECT_EQ(ev("(multiple-value-list (kro::kro-check-for-violation (pt 200 200 0)))"),
            ev("(list (dup '(200 200 0) 5) nil)"));
  EXPECT_EQ(ev("(host-inq-obj-children (host-pathname-to-obj \"/\"))"), "NIL");
}

TEST_F(DesignRules, NothingToCheckAndTheDuplicatesPreCheck) {
  // An empty table: :ok alone, no wire.
  EXPECT_EQ(ev("(multiple-value-list (kro::kro-check-for-violation (pt 1 2 3)))"), "(:OK)");
  EXPECT_EQ(ev("(list (kro::kro-has-duplicate-points nil) (kro::kro-has-duplicate-points t))"),
            "(NIL \"The cable has no points.\")");
  ev("(path '((0 0 0) (10 0 0) (10 0 0) (10 10 0)))");
  EXPECT_EQ(ev("(kro::kro-has-duplicate-points t)"), "\"Two consecutive points of the cable are at the same place.\"");
  ev("(path '((0 0 0) (10 0 0) (0 0 0)))");
  EXPECT_EQ(ev("(kro::kro-has-duplicate-points t)"), "NIL");
  EXPECT_TRUE(errors().empty());
}

}  // namespace
