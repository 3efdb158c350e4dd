// Path and points-table services on real preview geometry: the points-rad
// list written to the table and back, saved contents restored, the path as a
// polyline, an interpolation point inserted in curve order, the selection
// check functions of the preview, the selected rows of a display table and
// the direction of the path at a point.
#include "tests/cables/cable_model_fixture.h"

namespace {

using test::ev;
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
  ev(kHelpers);
  // A spline row: its point is the last sub-point, the row keeps the whole list.
  EXPECT_EQ(ev("(progn (kro::update-table-with-points-rad-list"
               "  (list (list (pt 0 0 0) 7 :line) (list (list (pt 5 5 0) (pt 10 0 0)) 9 :spline-arc)))"
               "  (list (coords) (mapcar (lambda (r) (list (getf r :rad) (getf r :seg_type)"
               "                                          (mapcar #'xyz (getf r :sub_points)))) (rows))))"),
            "(((0.0 0.0 0.0) (10.0 0.0 0.0)) ((7 :LINE NIL) (9 :SPLINE-ARC ((5.0 5.0 0.0) (10.0 0.0 0.0)))))");
  EXPECT_EQ(ev("(list (kro::update-table-with-points-rad-list nil) (kro::kro-num-table-rows))"), "(NIL 0)");

  ev("(path '((0 0 0) (10 0 0) (20 0 0) (30 0 0)))"
     "(host-create-dialog-shell \"KRO-POINTS\" :title \"Cable Points\")"
     "(host-append-grid-area \"KRO-POINTS-AA\" \"KRO-POINTS-2-GA\" :width 250 :height 170)"
     "(host-create-display-table-control \"KRO-POINTS-21-DT\" \"KRO-POINTS-2-GA\" 0 0 24 15"
     "  :logicaltable kro::*kro-points-table* :columns '(:num :x_coor) :selectionmode :multiple-rows)");
  const char* selection = "(list (kro::kro-get-selected-row-nums) (kro::kro-get-selected-row-num))";
  EXPECT_EQ(ev(selection), "(NIL NIL)");
  ev("(host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 3 :callaction nil)");
  EXPECT_EQ(ev(selection), "((3) 3)");
  ev("(host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 1 :callaction nil :mode :add)");
  EXPECT_EQ(ev(selection), "((3 1) 3)");
  ev("(host-set-user-units :length :inch)");
  EXPECT_EQ(ev("(kro::kro-get-selected-row)"), ev("(host-get-display-table-selection \"KRO-POINTS-21-DT\" :units :external)"));
}

}  // namespace
