// Path and points-table services on real preview geometry: the points-rad
// list written to the table and back, saved contents restored, the path as a
// polyline, an interpolation point inserted in curve order, the selection
// check functions of the preview, the selected rows of a display table and
// the direction of the path at a point.
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

using PathServices = test::CableModel;

constexpr const char* kHelpers = R"LISP(
(defun xyz (p) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
(defun rows () (loop for r below (kro::kro-num-table-rows)
                     collect (host-read-logical-table-row kro::*kro-points-table* :row r :units :internal)))
(defun coords () (loop for r below (kro::kro-num-table-rows) collect (xyz (kro::kro-read-coord-from-ltab r))))
(defun wire-parts () (remove-if-not (lambda (o) (search "cable-fdbk" (host-inq-obj-basename o)))
                                    (host-inq-obj-children (host-pathname-to-obj "/"))))
(defun dir (&rest args) (let ((d (apply #'kro::get-path-dir args))) (and d (xyz (kro::kro-vec-normalize d)))))
)LISP";

TEST_F(PathServices, PointsRadListToTableAndSelectedRows) {
  test::step(kHelpers);
  // A spline row: its point is the last sub-point, the row keeps the whole list.
  EXPECT_EQ(test::printed("(progn (kro::update-table-with-points-rad-list"
                          "  (list (list (pt 0 0 0) 7 :line) (list (list (pt 5 5 0) (pt 10 0 0)) 9 :spline-arc)))"
                          "  (list (coords) (mapcar (lambda (r) (list (getf r :rad) (getf r :seg_type)"
                          "                                          (mapcar #'xyz (getf r :sub_points)))) (rows))))"),
            "(((0.0 0.0 0.0) (10.0 0.0 0.0)) ((7 :LINE NIL) (9 :SPLINE-ARC ((5.0 5.0 0.0) (10.0 0.0 0.0)))))");
  EXPECT_EQ(test::printed("(list (kro::update-table-with-points-rad-list nil) (kro::kro-num-table-rows))"), "(NIL 0)");

  test::step(
      "(path '((0 0 0) (10 0 0) (20 0 0) (30 0 0)))"
      "(host-create-dialog-shell \"KRO-POINTS\" :title \"Cable Points\")"
      "(host-append-grid-area \"KRO-POINTS-AA\" \"KRO-POINTS-2-GA\" :width 250 :height 170)"
      "(host-create-display-table-control \"KRO-POINTS-21-DT\" \"KRO-POINTS-2-GA\" 0 0 24 15"
      "  :logicaltable kro::*kro-points-table* :columns '(:num :x_coor) :selectionmode :multiple-rows)");
  const char* selection = "(list (kro::kro-get-selected-row-nums) (kro::kro-get-selected-row-num))";
  EXPECT_EQ(test::printed(selection), "(NIL NIL)");
  test::step("(host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 3 :callaction nil)");
  EXPECT_EQ(test::printed(selection), "((3) 3)");
  test::step("(host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 1 :callaction nil :mode :add)");
  EXPECT_EQ(test::printed(selection), "((3 1) 3)");
  test::step("(host-set-user-units :length :inch)");
  EXPECT_EQ(test::printed("(kro::kro-get-selected-row)"),
            test::printed("(host-get-display-table-selection \"KRO-POINTS-21-DT\" :units :external)"));
}

TEST_F(PathServices, PolylineRestoreAndInterpolationPoints) {
  test::step(kHelpers);
  // Multi-bend: an arc row of radius 5 between straight rows of radius 7.
  test::step(
      "(kro::set-cable-var :multi-bend t)"
      "(kro::update-table-with-points-rad-list"
      "  (list (list (pt 0 0 0) 7 :line) (list (list (pt 50 20 0) (pt 100 0 0)) 5 :circular-arc)"
      "        (list (pt 100 100 0) 7 :line)))"
      "(kro::turn-cable-points-feedback-on)"
      "(defvar *preview* (host-inq-obj-pathname (kro::get-kro-var-wire-feedback)))");
  std::string table = test::printed("(rows)");
  EXPECT_EQ(test::printed("(kro::convert-path-to-polyline :verify-only t)"), "T");
  EXPECT_EQ(test::printed("(rows)"), table);
  EXPECT_EQ(test::printed("(progn (kro::convert-path-to-polyline)"
                          "  (list (coords) (mapcar (lambda (r) (list (getf r :rad) (getf r :seg_type))) (rows))))"),
            "(((0.0 0.0 0.0) (50.0 20.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0)) "
            "((7 :LINE) (5 :LINE) (5 :LINE) (7 :LINE)))");
  // The trial wire is gone and the preview is the one there was.
  EXPECT_EQ(
      test::printed(
          "(list (length (wire-parts)) (equal (host-inq-obj-pathname (kro::get-kro-var-wire-feedback)) *preview*))"),
      "(1 T)");
  // A curve's point at the place of the point before it, or of the row's own
  // point, makes no line of its own and no row; a straight row stays as it
  // was entered, one at the place of the point before it too.
  test::step(
      "(kro::update-table-with-points-rad-list"
      "  (list (list (pt 0 0 0) 7 :line)"
      "        (list (list (pt 0 0 0) (pt 50 20 0) (pt 50 20 0) (pt 100 0 0) (pt 100 0 0)) 7 :spline-arc)"
      "        (list (pt 100 0 0) 7 :line) (list (list (pt 100 50 0) (pt 100 50 0)) 7 :circular-arc)"
      "        (list (pt 100 100 0) 7 :line)))");
  EXPECT_EQ(test::printed("(progn (kro::convert-path-to-polyline) (coords))"),
            "((0.0 0.0 0.0) (50.0 20.0 0.0) (100.0 0.0 0.0) (100.0 0.0 0.0) (100.0 50.0 0.0) (100.0 100.0 0.0))");

  // Saved contents put back; the preview follows.
  test::step(
      "(defvar *saved* (kro::update-table-with-points-rad-list"
      "  (list (list (pt 0 0 0) 0 :line) (list (list (pt 30 10 0) (pt 60 -10 0) (pt 90 0 0)) 0 :spline-arc))))"
      "(path '((0 0 0) (5 5 5)))");
  EXPECT_EQ(
      test::printed(
          "(list (kro::kro-restore-points *saved*) (coords) (kro::get-kro-var :spline-mode) (length (wire-parts)))"),
      "(T ((0.0 0.0 0.0) (90.0 0.0 0.0)) NIL 1)");
  test::step("(kro::set-kro-var :spline-mode 7)");
  EXPECT_EQ(test::printed("(list (kro::kro-restore-points *saved*) (kro::get-kro-var :spline-mode))"), "(T 3)");

  // A new interpolation point goes where it lies along the spline.
  test::step(
      "(defvar *spline* (car (kro::get-cable-path)))"
      "(defun s (p) (kro::calc-s-pos *spline* p))"
      "(defun on-spline (s) (getf (host-inq-edge-pnt *spline* :s s :dest-space :global) :coordinates))"
      "(defun i-points (p) (mapcar #'xyz (kro::calc-i-point-data 1 *spline* p)))");
  EXPECT_EQ(test::printed("(< (s (pt 0 0 0)) (s (pt 30 10 0)) (s (pt 60 -10 0)) (s (pt 90 0 0)))"), "T");
  EXPECT_EQ(test::printed("(equal (i-points (on-spline (/ (+ (s (pt 30 10 0)) (s (pt 60 -10 0))) 2)))"
                          "       (list '(30.0 10.0 0.0) (xyz (on-spline (/ (+ (s (pt 30 10 0)) (s (pt 60 -10 0))) 2)))"
                          "             '(60.0 -10.0 0.0) '(90.0 0.0 0.0)))"),
            "T");
  EXPECT_EQ(test::printed("(first (i-points (on-spline (/ (s (pt 30 10 0)) 2))))"),
            test::printed("(xyz (on-spline (/ (s (pt 30 10 0)) 2)))"));
  // A design-rule candidate inserting such a point makes it an interpolation point of the row.
  EXPECT_EQ(test::printed("(let ((p (on-spline (/ (s (pt 30 10 0)) 2))))"
                          "  (mapcar (lambda (e) (if (listp (car e)) (length (car e)) 1))"
                          "          (kro::create-preview-pts-for-violation p :index 2 :insert-mode t)))"),
            "(1 4)");
  // Off the spline: no place in the curve order, the row's list as it was.
  EXPECT_EQ(test::printed("(list (s (pt 45 50 0)) (i-points (pt 45 50 0)))"),
            "(NIL ((30.0 10.0 0.0) (60.0 -10.0 0.0) (90.0 0.0 0.0)))");

  // The preview's vertices as the selection check functions see them.
  test::step(
      "(defun vertex (p) (get_selection :single_selection :select :selected_part (kro::get-kro-var-wire-feedback)"
      "  :vertex_3d p))");
  EXPECT_EQ(test::printed(
                "(list (kro::is-vertex-pt (vertex (pt 0 0 0))) (kro::is-vertex-pt (vertex (pt 30 10 0)))"
                "      (kro::is-interpolation-pt (vertex (pt 30 10 0))) (kro::is-interpolation-pt (vertex (pt 0 0 0)))"
                "      (kro::is-path-elem *spline*) (kro::is-feedback-elem 42) (kro::is-vertex-pt 42))"),
            "(0 NIL :OK :FILTER :OK :FILTER NIL)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(PathServices, DirectionOfThePathAtAPoint) {
  test::step(kHelpers);
  for (const char* rad : {"0", "10"}) {
    SCOPED_TRACE(rad);
    test::step(std::string("(path '((0 0 0) (100 0 0) (100 100 0)) :rad ") + rad +
               ") (kro::turn-cable-points-feedback-on)");
    // Out of the first point, into and out of the corner, into the last point.
    EXPECT_EQ(
        test::printed("(list (dir (pt 0 0 0) 1) (dir (pt 0 0 0) 7) (dir (pt 100 0 0) 1 :side :end) (dir (pt 100 0 0) 2)"
                      "      (dir (pt 100 100 0) 2 :side :end) (dir (pt 100 100 0) 2 :side :other))"),
        "((1.0 0.0 0.0) (1.0 0.0 0.0) (1.0 0.0 0.0) (0.0 1.0 0.0) (0.0 1.0 0.0) (0.0 1.0 0.0))");
  }
  // Between two vertices of the preview.
  EXPECT_EQ(test::printed("(dir (pt 50 0 0) 1)"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"get-path-dir: no vertex at 50,0,0"});
  EXPECT_EQ(test::printed("(kro::get-path-dir-from-edge nil)"), "NIL");
  // A failing lookup's error reaches the caller with its text as it stands.
  test::step("(defun kro::kro-does-point-on-fdbk-exist (&rest args) (declare (ignore args)) (error \"no ~~A here\"))");
  EXPECT_EQ(test::printed("(dir (pt 0 0 0) 1)"), "ERROR: no ~A here");
}

}  // namespace

// The path segment a point lies on, asked again of the same point after the
// preview changed in each way between the two questions: its row moved (the
// preview moved in place), the segment's mark taken off, the preview part
// turned about the z axis. The point asked just before and just after each
// change (probe) is the one whose answer the change alters.
TEST_F(PathServices, TheSegmentAPointLiesOnFollowsThePreview) {
  test::step(kHelpers);
  test::step(
      "(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0) (300 0 0) (300 100 0)) :rad 10)"
      "(kro::turn-cable-points-feedback-on)"
      "(defun on (x y z) (kro::check-point (pt x y z)))");
  struct Step {
    const char* change;
    const char* probe;
    const char* answers;  // the probe twice, then (on 100 50 0), (on 120 50 0) and (on -50 120 0)
  } steps[] = {
      {"nil", "100 50 0", "(2 2 2 NIL NIL)"},
      {"(progn (kro::kro-write-coord-to-ltab 2 140 100 0) (kro::turn-cable-wire-feedback-on))", "120 50 0",
       "(2 2 NIL 2 NIL)"},
      {"(kro::detach-feedback-attr (kro::select-path-segment 2))", "120 50 0", "(NIL NIL NIL NIL NIL)"},
      {"(progn (kro::delete-cable-wire-feedback) (kro::turn-cable-wire-feedback-on))", "120 50 0", "(2 2 NIL 2 NIL)"},
      {"(position_pa (kro::get-kro-var-wire-feedback) :rotate :axis :two_pta (pt 0 0 0) (pt 0 0 1)"
       " :rotation_angle (/ pi 2) :done)",
       "-50 120 0", "(2 2 NIL NIL 2)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.change);
    std::string probe = std::string("(on ") + s.probe + ")";
    test::step(probe);
    std::string changed = test::printed(s.change);
    ASSERT_EQ(changed.rfind("ERROR", 0), std::string::npos) << changed;
    EXPECT_EQ(test::printed("(list " + probe + probe + "(on 100 50 0) (on 120 50 0) (on -50 120 0))"), s.answers);
  }
}
