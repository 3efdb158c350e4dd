// Design rules of a rigid cable: the wording of every violation, duplicate
// points on add, move and insert, and the rules a candidate path is checked
// against on its trial wire (minimum straight distance, maximum bend angle,
// connector room), with the rule switch.
#include <random>
#include <string>

#include "host/model/model.h"
#include "host/tables/units.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/restore.h"

namespace {

using DesignRules = test::CableModel;

TEST_F(DesignRules, EveryViolationIsWordedAsAPersonReadsIt) {
  test::Restore keep;
  keep.variable(host::units());  // the last cases switch to inches and radians
  struct Case {
    const char* form;
    const char* answer;
  } cases[] = {
      {"(kro::get-conf-message :conn1 '(\"C-15\" 12))",
       "(:CONN1 \"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 3 longer to use this connector.\")"},
      {"(kro::get-conf-message :conn2 '(\"C-15\" 14.5d0))",
       "(:CONN2 \"The minimum straight distance for connector 2 has been violated.\n"
       "The last straight segment must be 0.5 longer to use this connector.\")"},
      // The shortfall is cut off after half a unit of the fourth place is added.
      {"(second (kro::get-conf-message :conn1 '(\"C-15\" 12.00006d0)))",
       "\"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 3 longer to use this connector.\""},
      {"(second (kro::get-conf-message :conn1 '(\"C-15\" 11.9999d0)))",
       "\"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 3.0001 longer to use this connector.\""},
      {"(kro::get-conf-message :duplicated_point (list (pt 100 100 0) 3))",
       "(:DUPLICATED_POINT \"The point 100,100,0 already exists at row 3\")"},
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
      // Lengths and angles in the user's units: 20 mm in inches rounded up at
      // the writer's last place, never a ten-thousandth of an inch beyond.
      {"(progn (host-set-user-units :length :inch :angle :rad) (kro::get-conf-message :min_str_dist 4))",
       "(:MIN_STR_DIST \"The minimum straight distance between bends (0.7874015749) has been violated at segment "
       "4.\")"},
      {"(kro::get-conf-message :max_angle 2)",
       "(:MAX_ANGLE \"The maximum bend angle (6.28) at bend 2 has been exceeded.\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.answer) << c.form;
}

// Duplicates are found before any trial wire is built. Every moved point is
// checked, and an inserted point may not sit on the point at its own index.
TEST_F(DesignRules, DuplicatePointsOnAddMoveAndInsert) {
  test::step(
      "(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 200 0)))"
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
      // A point given as a list of three numbers, as the host's vector calls take it.
      {"(kro::kro-check-duplicated-point '(100 0 0) :index 2)", ":ok"},
      {"(kro::kro-check-duplicated-point '(100 100 0))",
       "(list :duplicated_point \"The point 100,100,0 already exists at row 3\")"},
      {"(kro::kro-check-duplicated-point (list '(100 100 0) '(150 100 0)) :index '(2 3))", ":ok"},
      // Two moved points landing on one place.
      {"(kro::kro-check-duplicated-point (list (pt 50 50 0) (pt 50 50 0)) :index '(2 3))", "(dup '(50 50 0) 2)"},
      // Inserting before point 3 on top of point 3 itself, and on top of another point.
      {"(kro::kro-check-for-violation (pt 100 100 0) :index 3 :insert-mode t)", "(dup '(100 100 0) 3)"},
      {"(kro::kro-check-for-violation (pt 0 0 0) :index 3 :insert-mode t)", "(dup '(0 0 0) 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::printed(c.check), test::printed(c.answer)) << c.check;
  }
  // The switch governs the other rules, never the duplicates; no trial wire was made.
  test::step("(kro::kro-set-check-design-rules nil :user t)");
  EXPECT_EQ(test::printed("(multiple-value-list (kro::kro-check-for-violation (pt 200 200 0)))"),
            test::printed("(list (dup '(200 200 0) 5) nil)"));
  EXPECT_EQ(test::printed("(host-inq-obj-children (host-pathname-to-obj \"/\"))"), "NIL");
}

TEST_F(DesignRules, NothingToCheckAndTheDuplicatesPreCheck) {
  // An empty table: :ok alone, no wire.
  EXPECT_EQ(test::printed("(multiple-value-list (kro::kro-check-for-violation (pt 1 2 3)))"), "(:OK)");
  EXPECT_EQ(test::printed("(list (kro::kro-has-duplicate-points nil) (kro::kro-has-duplicate-points t))"),
            "(NIL \"The cable has no points.\")");
  test::step("(path '((0 0 0) (10 0 0) (10 0 0) (10 10 0)))");
  EXPECT_EQ(test::printed("(kro::kro-has-duplicate-points t)"),
            "\"Two consecutive points of the cable are at the same place. Here points 2 and 3 are both at 10,0,0: "
            "delete one of them or move it.\"");
  test::step("(path '((0 0 0) (10 0 0) (0 0 0)))");
  EXPECT_EQ(test::printed("(kro::kro-has-duplicate-points t)"), "NIL");
  EXPECT_TRUE(errors().empty());
}

// The rules on the trial wire of a candidate: an L-shaped path P1..P4 with
// 10 mm bends, 20 mm minimum straight distance, connector 1 needing 15 mm.
TEST_F(DesignRules, RulesOnTheTrialWireOfACandidate) {
  test::step(
      "(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0)) :rad 10)"
      "(kro::set-cable-var :conn1 \"C-15\")"
      "(defun check (&rest args) (let ((r (apply #'kro::kro-check-for-violation args))) (if (consp r) (cadr r) r)))"
      "(defun parts () (length (host-inq-obj-children (host-pathname-to-obj \"/\"))))");
  struct Case {
    const char* form;
    const char* answer;
  } cases[] = {
      // The table as it is passes every rule.
      {"(check nil)", ":OK"},
      // Points 3 and 4 moved down together: segment 2 between two right-angled bends
      // is 39.5 - 2 x 10 = 19.5; 40 - 2 x 10 is the minimum itself.
      {"(check (list (pt 100 39.5 0) (pt 200 39.5 0)) :index '(3 4))",
       "\"The minimum straight distance between bends (20) has been violated at segment 2.\""},
      {"(check (list (pt 100 40 0) (pt 200 40 0)) :index '(3 4))", ":OK"},
      // A new cable bend radius shortens every straight: 100 - 2 x 45.
      {"(check nil :bend-rad 45)",
       "\"The minimum straight distance between bends (20) has been violated at segment 2.\""},
      // Connector 1 needs 10 + 5 mm: 12 mm is 3 short; 15 mm is enough, then the straight rule speaks.
      {"(check (pt 78 0 0) :index 1)",
       "\"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 3 longer to use this connector.\""},
      {"(check (pt 75 0 0) :index 1)",
       "\"The minimum straight distance between bends (20) has been violated at segment 1.\""},
      {"(check (pt 75 0 0) :index 1 :check-conn nil)",
       "\"The minimum straight distance between bends (20) has been violated at segment 1.\""},
      // Bends of exactly the maximum pass; a 116.6 degree bend at point 3 does not.
      {"(let ((kro::*kro-max-bend-angle* (/ pi 2))) (check nil))", ":OK"},
      {"(let ((kro::*kro-max-bend-angle* (/ pi 2))) (check (pt 0 50 0) :index 4))",
       "\"The maximum bend angle (90) at bend 2 has been exceeded.\""},
      {"(check (pt 0 50 0) :index 4)", ":OK"},
      // With the switch off only duplicates count.
      {"(progn (kro::kro-set-check-design-rules nil :user t) (check (pt 78 0 0) :index 1))", ":OK"},
      {"(check (list (pt 100 39.5 0) (pt 200 39.5 0)) :index '(3 4))", ":OK"},
      {"(list (kro::kro-check-design-rules) (kro::kro-set-check-design-rules t :user t))", "(NIL T)"},
  };
  std::string before = test::printed("(parts)");
  for (const Case& c : cases) {
    EXPECT_EQ(test::printed(c.form), c.answer) << c.form;
    EXPECT_EQ(test::printed("(parts)"), before) << "a trial wire was left by " << c.form;
  }
  // A caller may keep the trial wire; it is a wire part, not the preview.
  EXPECT_EQ(
      test::printed("(multiple-value-bind (r w) (kro::kro-check-for-violation (pt 100 40 0) :index 3 :delete-wire nil)"
                    "  (prog1 (list r (host-inq-wire-part-p w) (eq w (kro::get-kro-var-wire-feedback)))"
                    "    (kro::delete-wire-obj w)))"),
      "(:OK T NIL)");
  // The current violations shown to the person.
  test::step("(kro::set-cable-var :bend_rad 45)");
  EXPECT_EQ(test::printed("(kro::kro-display-violated-design-rules)"),
            "\"The minimum straight distance between bends (20) has been violated at segment 2.\"");
  EXPECT_EQ(
      host::message_log().texts(host::MessageKind::output),
      std::vector<std::string>{"The minimum straight distance between bends (20) has been violated at segment 2."});
  test::step("(kro::set-cable-var :bend_rad 10)");
  EXPECT_EQ(test::printed("(kro::kro-display-violated-design-rules)"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// An arc row of three quarters of a circle turns the cable by 270 degrees:
// the angle rule measures it whole, so a maximum of 225 degrees refuses it
// and one of 280 lets it pass.
TEST_F(DesignRules, AnArcOfMoreThanHalfACircleMeetsTheAngleRule) {
  // Centre (0 10 0), radius 10, counter-clockwise from (0 0 0) to (-10 10 0).
  test::step(
      "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 0 :line)"
      "  (list (list (pt (* 10 (cos (/ pi 4))) (+ 10 (* 10 (sin (/ pi 4)))) 0) (pt -10 10 0)) 0 :circular-arc)))"
      "(defun check () (let ((r (kro::kro-check-for-violation nil))) (if (consp r) (cadr r) r)))");
  EXPECT_EQ(test::printed("(let ((kro::*kro-max-bend-angle* (* pi 1.25d0))) (check))"),
            "\"The maximum bend angle (225) at bend 1 has been exceeded.\"");
  EXPECT_EQ(test::printed("(let ((kro::*kro-max-bend-angle* (* pi 14/9))) (check))"), ":OK");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A moved arc row is checked as the move writes it: its middle point kept
// and its end point moved. The check of the move answers what the check of
// the moved table answers (here the 10 mm straight after the arc).
TEST_F(DesignRules, AMovedArcRowKeepsItsMiddlePoint) {
  test::step(
      "(kro::set-cable-var :bend_rad 0)"
      "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 0 :line) (list (pt 100 0 0) 0 :line)"
      "  (list (list (pt 150 50 0) (pt 100 100 0)) 0 :circular-arc) (list (pt 90 100 0) 0 :line)))"
      "(defun check (&rest args) (let ((r (apply #'kro::kro-check-for-violation args))) (if (consp r) (cadr r) r)))");
  EXPECT_EQ(test::printed("(mapcar (lambda (p) (list (gpnt3d-x p) (gpnt3d-y p))) (kro::get-coord-from-points-list"
                          "  (kro::create-preview-pts-for-violation (pt 100 101 0) :index 3) 2 :sub-points t))"),
            "((150 50) (100 101))");
  const std::string moved = test::printed("(check (pt 100 101 0) :index 3)");
  EXPECT_EQ(moved, "\"The minimum straight distance between bends (20) has been violated at segment 3.\"");
  test::step("(kro::kro-write-coord-to-ltab 2 100 101 0)");
  EXPECT_EQ(test::printed("(check nil)"), moved);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A point typed at the path's end, inserted or moved while the preview
// stands is checked near the change, with no check wire made (the model is
// not touched): every answer is what the check of the whole candidate path
// answers, violations near the point and one far from it included. A zig-zag
// of 12 points 100 mm apart, 10 mm bends, connectors needing 15 mm.
TEST_F(DesignRules, ACheckNearTheChangeAnswersAsTheWholePath) {
  test::step(
      "(path (loop for i below 12 collect (list (* 100 i) (* 60 (mod i 2)) (* 40 (mod i 3)))) :rad 10)"
      "(kro::set-cable-var :conn1 \"C-15\") (kro::set-cable-var :conn2 \"C-15\")"
      "(kro::turn-cable-points-feedback-on)"
      "(defun answer (r) (if (consp r) (cadr r) r))"
      "(defun near (max p &rest keys)"
      "  (let ((kro::*kro-max-bend-angle* (or max kro::*kro-max-bend-angle*)))"
      "    (answer (apply #'kro::kro-check-for-violation p keys))))"
      "(defun whole (max p &rest keys)"
      "  (let ((kro::*kro-max-bend-angle* (or max kro::*kro-max-bend-angle*)))"
      "    (answer (apply #'kro::kro-check-for-violation p"
      "                   :points-rad-list (apply #'kro::create-preview-pts-for-violation p keys) keys))))");
  struct Case {
    const char* check;   // the arguments of near and whole
    const char* answer;  // what both answer
    bool near = true;    // false: the bends near the point would meet, and the whole path is built
  } cases[] = {
      {"nil (pt 1200 0 0)", ":OK"},
      // Typed 12 mm after the last point: the last straight is too short for connector 2.
      {"nil (pt 1100 60 92)",
       "\"The minimum straight distance for connector 2 has been violated.\n"
       "The last straight segment must be 10.142 longer to use this connector.\""},
      {"(/ pi 2) (pt 1000 80 80)", "\"The maximum bend angle (90) at bend 11 has been exceeded.\""},
      {"nil (pt 550 0 80) :index 7 :insert-mode 7", ":OK"},
      {"nil (pt 505 60 80) :index 7 :insert-mode 7",
       "\"The minimum straight distance between bends (20) has been violated at segment 6.\"", false},
      {"nil (pt 520 20 60) :index 6", ":OK"},
      {"nil (pt 410 10 40) :index 6",
       "\"The minimum straight distance between bends (20) has been violated at segment 5.\""},
      {"nil (pt 90 60 40) :index 1",
       "\"The minimum straight distance for connector 1 has been violated.\n"
       "The first straight segment must be 8.2296 longer to use this connector.\""},
      {"nil (pt 1150 30 50) :index 12", ":OK"},
  };
  auto check_both = [&](const Case& c) {
    std::uint64_t version = host::model().version();
    std::string near = test::printed(std::string("(near ") + c.check + ")");
    EXPECT_EQ(host::model().version() == version, c.near) << "the check wire for " << c.check;
    EXPECT_EQ(near, test::printed(std::string("(whole ") + c.check + ")")) << c.check;
    if (c.answer) {
      EXPECT_EQ(near, c.answer) << c.check;
    }
  };
  for (const Case& c : cases) check_both(c);
  // A violation far from the new point is the first the whole path meets.
  test::step("(kro::kro-write-coord-to-ltab 2 195 60 0) (kro::turn-cable-points-feedback-on)");
  check_both({"nil (pt 1200 0 0)", nullptr});
  // A row deleted in the middle: the preview that follows is checked near its changes as before.
  test::step(
      "(kro::kro-write-coord-to-ltab 2 200 0 80) (kro::kro-remove-ltab-row 6)"
      "(kro::turn-cable-points-feedback-on)");
  for (const Case& c : {Case{"nil (pt 1200 0 0)", ":OK"}, Case{"nil (pt 460 30 60) :index 6 :insert-mode 6", nullptr},
                        Case{"nil (pt 820 10 30) :index 8", nullptr}})
    check_both(c);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A customization that redefines a rule is obeyed for a typed point too:
// the check then builds the whole path and asks the rule by name.
TEST_F(DesignRules, ARuleRedefinedInLispIsAskedForATypedPoint) {
  test::Restore keep;
  keep.function("KRO", "KRO-CHECK-CABLE-MAX-BEND");
  test::step(
      "(path (loop for i below 8 collect (list (* 100 i) (* 60 (mod i 2)) 0)) :rad 10)"
      "(kro::turn-cable-points-feedback-on)"
      "(defun answer (r) (if (consp r) (cadr r) r))");
  const char* typed = "(answer (kro::kro-check-for-violation (pt 800 0 0)))";
  std::uint64_t version = host::model().version();
  EXPECT_EQ(test::printed(typed), ":OK");
  EXPECT_EQ(host::model().version(), version) << "checked near the point";
  test::step("(defun kro::kro-check-cable-max-bend (w) (declare (ignore w)) (list :max_angle \"bent too far\"))");
  version = host::model().version();
  EXPECT_EQ(test::printed(typed), "\"bent too far\"");
  EXPECT_NE(host::model().version(), version) << "no check wire was built";
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The check wire no caller keeps is laid without seeking the radii that
// would fit a bend it refuses: the rules answer on it as on a wire laid
// seeking them (kept, then deleted). Random paths of a line, a spline and
// a line, planar and not, at random radii, with the rules on and off.
TEST_F(DesignRules, ACheckWireNotKeptAnswersAsOneKept) {
  test::step(
      "(defun answer (r) (if (consp r) (cadr r) r))"
      "(defun unkept (r) (answer (kro::kro-check-for-violation nil :bend-rad r)))"
      "(defun kept (r)"
      "  (let ((v (multiple-value-list (kro::kro-check-for-violation nil :bend-rad r :delete-wire nil))))"
      "    (when (second v) (kro::delete-wire-obj (second v)))"
      "    (answer (first v))))");
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 8; ++k) {
    const double x1 = 40 + 80 * u(rng), lift = k % 3 == 2 ? 30 * u(rng) : 0;
    auto at = [&](double dx, double dy, double dz) {
      return "(pt " + std::to_string(x1 + dx) + " " + std::to_string(dy) + " " + std::to_string(dz) + ")";
    };
    const std::string spline = "(list " + at(10 + 10 * u(rng), 2 + 5 * u(rng), lift / 3) + " " +
                               at(25 + 10 * u(rng), 10 + 10 * u(rng), lift / 2) + " " +
                               at(35 + 10 * u(rng), 25 + 20 * u(rng), lift) + ")";
    const std::string last = at(60 + 100 * u(rng) - 50, 150 + 100 * u(rng), lift);
    test::step(
        "(kro::set-cable-var :bend_rad 8)"
        "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 8 :line) (list " +
        at(0, 0, 0) + " 8 :line) (list " + spline + " 8 :spline-arc) (list " + last + " 8 :line)))" +
        (k % 2 ? "(kro::kro-set-check-design-rules nil :user t)" : "(kro::kro-set-check-design-rules t :user t)"));
    for (const double r : {2.0, 5 + 40 * u(rng), 60 + 200 * u(rng), 500.0}) {
      const std::string radius = std::to_string(r);
      SCOPED_TRACE("path " + std::to_string(k) + ", radius " + radius);
      EXPECT_EQ(test::printed("(unkept " + radius + ")"), test::printed("(kept " + radius + ")"));
    }
  }
  test::step("(kro::kro-set-check-design-rules t :user t)");
}

}  // namespace
