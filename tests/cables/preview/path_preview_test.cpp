// The live path preview on real geometry: the preview wire built from the
// points table (segment edges, fillets at the corners with their corner
// vertices and extension edges, sub-point vertices), its "cable-path" marks,
// the walk along its path, the lengths and bend data written back into the
// table, and the table rebuilt from the wire. Expected values are worked out
// by hand: a 90 degree bend of radius r trims r from each straight segment
// and is r pi/2 long.
#include <cmath>
#include <numbers>

#include "host/model/model.h"
#include "host/plugin/wire_walk.h"
#include "host/runtime/events.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/restore.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "CL-USER")
(defun r3 (x) (if (numberp x) (/ (round (* x 1000)) 1000.0) x))
(defun xyz (p) (and p (list (r3 (gpnt3d-x p)) (r3 (gpnt3d-y p)) (r3 (gpnt3d-z p)))))
(defun elems (w type) (get_selection :select :selected_part w type :all_3d))
;; The "cable-path" values of the wire's edges or vertices, sorted as text.
(defun marks (w type)
  (sort (mapcar (lambda (e) (prin1-to-string (kro::inq-feedback-attr e))) (elems w type)) #'string<))
(defun vertex-at (w p) (get_selection :single_selection :select :selected_part w :vertex_3d p))
(defun at (w p) (kro::inq-feedback-attr (vertex-at w p)))
;; Per row: straight length, bend length, bend angle, bend plane.
(defun measures (row)
  (mapcar (lambda (c) (let ((v (kro::kro-read-from-ltab row c))) (if (gpnt3d-p v) (xyz v) (r3 v))))
          '(:str_seg :bnd_seg :bnd_ang :bnd_plane)))
(defun rows () (loop for i below (kro::kro-num-table-rows) collect i))
;; What the path walk answers, each edge by its marks.
(defun walk (&optional w) (mapcar #'kro::inq-feedback-attr (kro::get-cable-path :wire-part w)))
;; Rows from elements (point-or-sub-points radius type), in multi-bend mode.
(defun rows-of (elements)
  (kro::set-cable-var :multi-bend t)
  (kro::update-table-with-points-rad-list
    (mapcar (lambda (e) (list (let ((p (first e))) (if (numberp (first p)) (apply #'pt p) (mapcar (lambda (q) (apply #'pt q)) p)))
                              (second e) (third e)))
            elements)))
;; A table row as read back: point, radius, sub-points, type.
(defun row-of (i)
  (list (xyz (kro::kro-read-coord-from-ltab i)) (r3 (kro::kro-read-from-ltab i :rad))
        (mapcar #'xyz (kro::kro-read-subpoints-from-ltab i)) (kro::kro-read-from-ltab i :seg_type)))
)LISP";

class PathPreview : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    std::string loaded = test::printed(kHelpers);
    ASSERT_EQ(loaded.rfind("ERROR", 0), std::string::npos) << loaded;
  }
};

const std::string kHalfPi = "1.571";

// An L with a bend of radius 10 at its middle point: two trimmed segments,
// the fillet, the corner vertex with its two extension edges, and the start
// vertex; the path walk takes segment, bend, segment.
TEST_F(PathPreview, LPathWithABend) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  EXPECT_EQ(
      test::printed("(list (kro::get-kro-var :wire-feedback) (host-inq-obj-pathname (kro::get-kro-var-wire-feedback))"
                    "      (host-inq-wire-part-p *w*))"),
      R"(("/cable-fdbk1" "/cable-fdbk1" T))");
  EXPECT_EQ(
      test::printed("(marks *w* :edge_3d)"),
      R"X(("(:EXTENSION 1)" "(:EXTENSION 2)" "(:RAD 10 :OPERATION :BEND :SEGMENT 1)" "(:SEGMENT 1)" "(:SEGMENT 2)"))X");
  // The corner vertex stands at the table point, the fillet's ends 10 from it.
  EXPECT_EQ(
      test::printed("(list (at *w* (pt 0 0 0)) (at *w* (pt 100 0 0)) (at *w* (pt 90 0 0)) (at *w* (pt 100 10 0))"
                    "      (at *w* (pt 100 100 0)) (length (elems *w* :vertex_3d)))"),
      "((:SEGMENT 0 :OPERATION :VERTEX) (:SEGMENT 1 :OPERATION :VERTEX) (:SEGMENT 1) (:SEGMENT 1) (:SEGMENT 2) 5)");
  EXPECT_EQ(test::printed("(walk)"), "((:SEGMENT 1) (:RAD 10 :OPERATION :BEND :SEGMENT 1) (:SEGMENT 2))");
  EXPECT_EQ(test::printed("(let ((fillet (second (kro::get-cable-path))))"
                          "  (list (r3 (k2::host-circle-radius (host-inq-geo-props fillet)))"
                          "        (xyz (k2::host-circle-center (host-inq-geo-props fillet :dest-space :global)))))"),
            "(10.0 (90.0 10.0 0.0))");

  EXPECT_EQ(test::printed("(r3 (kro::get-cable-length))"), "195.708");  // 90 + 5 pi + 90
  EXPECT_EQ(test::printed("(mapcar #'measures (rows))"),
            "((0.0 0.0 0.0 NIL) (90.0 15.708 " + kHalfPi + " (0.0 0.0 1.0)) (90.0 0.0 0.0 (0.0 0.0 0.0)))");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The same L built for export keeps the fillet but leaves out the corner
// vertex and the extension edges; built without bends it has sharp corners.
TEST_F(PathPreview, ExportAndSharpCorners) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  test::step("(create_part :name \"export\") (create_part :name \"sharp\")");
  test::step(
      "(defparameter *e* (host-pathname-to-obj \"/export\")) (defparameter *s* (host-pathname-to-obj \"/sharp\"))");
  EXPECT_EQ(test::printed("(length (kro::calc-wire-feedback *e* :with-bends :for-export))"), "3");
  EXPECT_EQ(test::printed("(list (marks *e* :edge_3d) (marks *e* :vertex_3d))"),
            R"X((("(:RAD 10 :OPERATION :BEND :SEGMENT 1)" "(:SEGMENT 1)" "(:SEGMENT 2)") )X"
            R"X(("(:SEGMENT 0 :OPERATION :VERTEX)" "(:SEGMENT 1)" "(:SEGMENT 1)" "(:SEGMENT 2)")))X");
  EXPECT_EQ(test::printed("(list (walk *e*) (r3 (kro::get-cable-length :wire-part *e*)))"),
            "(((:SEGMENT 1) (:RAD 10 :OPERATION :BEND :SEGMENT 1) (:SEGMENT 2)) 195.708)");

  EXPECT_EQ(test::printed("(length (kro::calc-wire-feedback *s*))"), "3");
  EXPECT_EQ(test::printed("(list (marks *s* :edge_3d) (marks *s* :vertex_3d) (at *s* (pt 100 0 0)))"),
            R"X((("(:SEGMENT 1)" "(:SEGMENT 2)") ("(:SEGMENT 0 :OPERATION :VERTEX)" "(:SEGMENT 1)" "(:SEGMENT 2)") )X"
            R"X((:SEGMENT 1)))X");
  EXPECT_EQ(test::printed("(list (r3 (kro::get-cable-length :wire-part *s*)) (measures 1))"),
            "(200.0 (100.0 15.708 0.0 (0.0 0.0 0.0)))");  // the bend length of the run before stays
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A zig-zag through three planes: every corner bent in its own plane, each
// inner straight trimmed at both ends.
TEST_F(PathPreview, ZigZagInThreePlanes) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (100 100 100) (0 100 100)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(mapcar (lambda (m) (list (getf m :segment) (getf m :operation))) (walk))"),
            "((1 NIL) (1 :BEND) (2 NIL) (2 :BEND) (3 NIL) (3 :BEND) (4 NIL))");
  EXPECT_EQ(test::printed("(r3 (kro::get-cable-length))"), "387.124");  // 90 + 80 + 80 + 90 + 3 x 5 pi
  // Each bend's plane is the normal of its two segment directions: +x then +y,
  // +y then +z, +z then -x.
  EXPECT_EQ(test::printed("(mapcar #'measures (rows))"),
            "((0.0 0.0 0.0 NIL) (90.0 15.708 " + kHalfPi + " (0.0 0.0 1.0)) (80.0 15.708 " + kHalfPi +
                " (1.0 0.0 0.0)) (80.0 15.708 " + kHalfPi + " (0.0 -1.0 0.0)) (90.0 0.0 0.0 (0.0 0.0 0.0)))");
  // Rebuilt from the wire: every table point and radius comes back, the last
  // point too (it has no point vertex of its own).
  test::step("(kro::kro-build-ltab-from-wire-path nil)");
  EXPECT_EQ(test::printed("(mapcar #'row-of (rows))"),
            "(((0.0 0.0 0.0) 0.0 NIL :LINE) ((100.0 0.0 0.0) 10.0 NIL :LINE) ((100.0 100.0 0.0) 10.0 NIL :LINE) "
            "((100.0 100.0 100.0) 10.0 NIL :LINE) ((0.0 100.0 100.0) 0.0 NIL :LINE))");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A straight row, a half circle and a spline along a straight line: the arc
// and spline edges, their sub-point vertices and interpolation-point markers,
// the spline made tangent to the arc at the sharp corner, lengths, and the
// table rebuilt from the wire with every sharp-corner point kept.
TEST_F(PathPreview, ArcAndSplineRows) {
  test::step(
      "(rows-of '(((0 0 0) 0 :line) ((100 0 0) 0 :line) (((150 50 0) (100 100 0)) 0 :circular-arc)"
      "           (((70 100 0) (40 100 0) (0 100 0)) 0 :spline-arc)))");
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  EXPECT_EQ(test::printed(
                "(list (at *w* (pt 150 50 0)) (at *w* (pt 70 100 0)) (at *w* (pt 40 100 0)) (at *w* (pt 0 100 0)))"),
            "((:SEGMENT 2 :SUB-POINT 1) (:SEGMENT 3 :SUB-POINT 1) (:SEGMENT 3 :SUB-POINT 2) (:SEGMENT 3))");
  EXPECT_EQ(test::printed("(markers)"), R"M(("Point 1 #0000FF: (150,50,0)" "Point 2 #0000FF: (70,100,0)" )M"
                                        R"M("Point 3 #0000FF: (40,100,0)"))M");
  // After the sharp corner at the arc's end the spline starts along the arc;
  // the arc row itself has no directions.
  EXPECT_EQ(test::printed("(let ((path (kro::get-cable-path)))"
                          "  (list (mapcar (lambda (e) (type-of (host-inq-geo-props e))) path)"
                          "        (kro::calc-dirs-from-points-list (kro::create-points-rad-list) 2 (first path))))"),
            "((K2::HOST-LINE K2::HOST-CIRCLE K2::HOST-BSPLINE-CV) NIL)");
  EXPECT_EQ(
      test::printed(
          "(let ((d (kro::calc-dirs-from-points-list (kro::create-points-rad-list) 3 (second (kro::get-cable-path)))))"
          "  (list (xyz (kro::kro-vec-normalize (first d))) (second d)))"),
      "((-1.0 0.0 0.0) NIL)");
  EXPECT_EQ(test::printed("(r3 (kro::get-cable-length))"), "357.08");  // 100 + 50 pi + 100
  EXPECT_EQ(test::printed("(mapcar #'measures (rows))"),
            "((0.0 0.0 0.0 NIL) (100.0 0.0 0.0 (0.0 0.0 0.0)) (0.0 157.08 3.142 (0.0 0.0 1.0)) "
            "(100.0 0.0 0.0 (0.0 0.0 0.0)))");
  test::step("(kro::kro-build-ltab-from-wire-path *w*)");
  EXPECT_EQ(test::printed("(mapcar #'row-of (rows))"),
            "(((0.0 0.0 0.0) 0.0 NIL :LINE) ((100.0 0.0 0.0) 0.0 NIL :LINE) "
            "((100.0 100.0 0.0) 0.0 ((150.0 50.0 0.0) (100.0 100.0 0.0)) :CIRCULAR-ARC) "
            "((0.0 100.0 0.0) 0.0 ((70.0 100.0 0.0) (40.0 100.0 0.0) (0.0 100.0 0.0)) :SPLINE-ARC))");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// An arc of three quarters of a circle is measured with its true angle.
TEST_F(PathPreview, ArcOfMoreThanHalfACircle) {
  test::step(
      "(rows-of '(((100 0 0) 0 :line) (((-70.71067811865476 70.71067811865476 0) (0 -100 0)) 0 :circular-arc)))");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(list (r3 (kro::get-cable-length)) (measures 1))"),
            "(471.239 (0.0 471.239 4.712 (0.0 0.0 1.0)))");
  // A straight edge has no bend angle and no plane.
  test::step("(path '((0 0 0) (100 0 0)))");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(let ((e (first (kro::get-cable-path))))"
                          "  (list (kro::blend-edge-p e) (kro::get-bnd-ang e) (xyz (kro::get-bnd-plane e))))"),
            "(NIL 0 (0.0 0.0 0.0))");
}

// P0 P1 P1 P2: the segment of the repeated point is left out, the other two
// keep the numbers of the rows they end (the bend between them that of the
// second P1), and the path walk and the lengths find them; a repeated first
// point still gives the path its start.
TEST_F(PathPreview, RepeatedPointsAreSkipped) {
  test::step("(path '((0 0 0) (100 0 0) (100 0 0) (100 50 0)) :rad 10)");
  test::step("(create_part :name \"w\") (defparameter *w* (host-pathname-to-obj \"/w\"))");
  EXPECT_EQ(
      test::printed("(multiple-value-bind (edges drawn) (kro::calc-wire-feedback-segments *w* :with-bends t)"
                    "  (list (mapcar #'kro::inq-segment-attr edges) (mapcar (lambda (e) (xyz (first e))) drawn)))"),
      "((1 3) ((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 50.0 0.0)))");
  EXPECT_EQ(test::printed("(list (walk *w*) (r3 (kro::get-cable-length :wire-part *w*)))"),
            "(((:SEGMENT 1) (:RAD 10 :OPERATION :BEND :SEGMENT 2) (:SEGMENT 3)) 145.708)");
  EXPECT_EQ(test::printed("(mapcar #'measures (rows))"),
            "((0.0 0.0 0.0 NIL) (90.0 0.0 0.0 (0.0 0.0 0.0)) (0.0 15.708 " + kHalfPi +
                " (0.0 0.0 1.0)) (40.0 0.0 0.0 (0.0 0.0 0.0)))");

  // Rebuilt from the wire, the repeated point is one row with its bend.
  test::step("(kro::kro-build-ltab-from-wire-path *w*)");
  EXPECT_EQ(test::printed("(mapcar #'row-of (rows))"),
            "(((0.0 0.0 0.0) 0.0 NIL :LINE) ((100.0 0.0 0.0) 10.0 NIL :LINE) ((100.0 50.0 0.0) 0.0 NIL :LINE))");

  test::step("(path '((0 0 0) (0 0 0) (100 0 0)))");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(list (walk) (r3 (kro::get-cable-length)))"), "(((:SEGMENT 2)) 100.0)");
}

// The host walks the preview's path and answers an entity's neighbours in
// one native call each: the walk must be the one the selection calls make
// step by step (select_by_grouping, same-entity, the :segment marks), on a
// path with bends, a sharp corner and a bend that uses a segment up, and the
// neighbours those of select_by_grouping.
TEST_F(PathPreview, NativeWalkIsTheStepByStepWalk) {
  test::step(R"LISP(
(defun same-list (a b)
  (and (= (length a) (length b)) (every #'cust_feat::same-entity a b)))
(defun others (x type ref)
  (remove-if (lambda (y) (and ref (cust_feat::same-entity y ref))) (elan::select_by_grouping x type)))
(defun step-walk (w)
  (let ((v (kro::select-path-vertex 0 :wire-part w)) (prev nil) (out nil))
    (loop
      (let ((es (remove-if-not #'kro::inq-segment-attr (others v oli::*host-edge-3d-seltype* prev))))
        (when (or (null es) (rest es)) (return))
        (push (first es) out)
        (let ((vs (others (first es) oli::*host-vertex-3d-seltype* v)))
          (unless (= (length vs) 1) (return))
          (setf prev (first es) v (first vs)))))
    (nreverse out)))
(defun as-list (x) (if (listp x) x (list x)))
;; Every edge's vertices and every vertex's edges, native against the selection calls.
(defun neighbours-agree (w)
  (and (every (lambda (e) (same-list (as-list (kro::get-vertices-of-edge e))
                                     (others e oli::*host-vertex-3d-seltype* nil)))
              (elems w :edge_3d))
       (every (lambda (v) (same-list (as-list (kro::get-edges-of-vertex v :on-path nil))
                                     (others v oli::*host-edge-3d-seltype* nil)))
              (elems w :vertex_3d))))
)LISP");
  for (const char* path : {"(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0)) :rad 10)",
                           "(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0)))",
                           "(path '((0 0 0) (100 0 0) (100 20 0) (200 20 0)) :rad 10)"}) {
    SCOPED_TRACE(path);
    test::step(path);
    test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
    EXPECT_EQ(test::printed("(let ((p (kro::get-cable-path))) (list (> (length p) 2) (same-list p (step-walk *w*))))"),
              "(T T)");
    EXPECT_EQ(test::printed("(neighbours-agree *w*)"), "T");
  }
}

// A wire whose path comes back to its start and one that branches: the
// walk refuses both with a message instead of going round for ever, and
// nothing is measured or rebuilt from them.
TEST_F(PathPreview, ClosedOrBranchingWireIsRefused) {
  const std::string refused = "The wire's path is closed or branches: a cable path must be one open chain of edges";
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)))");
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  test::step(
      "(defun add-path-edge (from to seg)"
      "  (let ((e (kro::straight-edge-by-two-pts (list from to) *w*)))"
      "    (elan-ui::3dcv-update-part (elan::sel_item-item *w*) (list e))"
      "    (kro::attach-segment-attr (make-sel_item :item e :path (elan::sel_item-path *w*) :type :edge_3d) seg)))");
  test::step("(add-path-edge (pt 100 100 0) (pt 0 0 0) 3)");
  EXPECT_EQ(test::printed("(list (at *w* (pt 0 0 0)) (kro::get-cable-path) (kro::get-cable-length) "
                          "      (kro::kro-build-ltab-from-wire-path nil) (kro::kro-num-table-rows))"),
            "((:SEGMENT 0 :OPERATION :VERTEX) NIL 0 NIL 3)");
  EXPECT_EQ(errors(), std::vector<std::string>(3, refused));
  host::message_log().clear();

  // A branch at the end of the first segment: two path edges go on from there.
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  test::step("(add-path-edge (pt 100 0 0) (pt 200 0 0) 5)");
  EXPECT_EQ(test::printed("(kro::get-cable-path)"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{refused});
}

// A bend that needs a whole straight segment: the host's fillet takes the
// used-up edge away. Two bends then meet without a segment edge between
// them (the middle leg is 2 r tan(theta/2)), or the path starts or ends
// with a bend (the first or last leg is r tan(theta/2)). The preview is
// built, measured (oracle: straights plus r pi/2 per bend), the missing
// straight counts as 0 long for the rules, and no false message is shown.
TEST_F(PathPreview, BendsThatUseUpAWholeSegment) {
  struct Case {
    const char* rows;
    const char* walk;
    const char* length;
    const char* check;
  } cases[] = {
      {"(path '((0 0 0) (100 0 0) (100 60 0) (200 60 0)) :rad 30)",
       "((:SEGMENT 1) (:RAD 30 :OPERATION :BEND :SEGMENT 1) (:RAD 30 :OPERATION :BEND :SEGMENT 2) (:SEGMENT 3))",
       "234.248",  // 70 + 70 + 30 pi
       "\"The minimum straight distance between bends (20) has been violated at segment 2.\""},
      {"(path '((0 0 0) (30 0 0) (30 100 0)) :rad 30)", "((:RAD 30 :OPERATION :BEND :SEGMENT 1) (:SEGMENT 2))",
       "117.124",  // 70 + 15 pi
       "\"The minimum straight distance between bends (20) has been violated at segment 1.\""},
      {"(path '((0 0 0) (200 0 0) (200 30 0)) :rad 30)", "((:SEGMENT 1) (:RAD 30 :OPERATION :BEND :SEGMENT 1))",
       "217.124",  // 170 + 15 pi
       "\"The minimum straight distance between bends (20) has been violated at segment 2.\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    host::message_log().clear();
    test::step(c.rows);
    EXPECT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    EXPECT_EQ(test::printed("(walk)"), c.walk);
    EXPECT_EQ(test::printed("(r3 (kro::get-cable-length))"), c.length);
    EXPECT_EQ(test::printed("(let ((r (kro::kro-check-for-violation nil))) (if (consp r) (cadr r) r))"), c.check);
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
  // The straight lengths of the rows: the used-up leg is 0 long.
  EXPECT_EQ(test::printed("(mapcar (lambda (r) (first (measures r))) (rows))"), "(0.0 170.0 0.0)");
  // The middle case read back from the wire: every table point comes back.
  test::step("(path '((0 0 0) (100 0 0) (100 60 0) (200 60 0)) :rad 30)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  test::step("(kro::kro-build-ltab-from-wire-path nil)");
  EXPECT_EQ(test::printed("(mapcar (lambda (i) (first (row-of i))) (rows))"),
            "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0) (200.0 60.0 0.0))");
}

// A path whose last point is its first, or with a point that is not finite,
// is refused with a message; the preview and the lengths stay as they were.
TEST_F(PathPreview, AClosedPathIsRefused) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  const std::string before = test::printed("(list (r3 (kro::get-cable-length)) (kro::get-kro-var :wire-feedback))");
  for (const char* rows : {"(path '((0 0 0) (100 0 0) (100 100 0) (0 0 0)) :rad 10)",
                           "(path '((0 0 0) (200 0 0) (200 200 0) (0 200 0) (0 0 0)) :rad 10)"}) {
    SCOPED_TRACE(rows);
    host::message_log().clear();
    test::step(rows);
    EXPECT_EQ(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "The path's last point is its first: a cable path must be one open chain of edges"});
    EXPECT_EQ(test::printed("(list (r3 (kro::get-cable-length)) (kro::get-kro-var :wire-feedback))"), before);
  }
  // A point that is not finite makes no preview either.
  host::message_log().clear();
  EXPECT_EQ(test::printed("(kro::turn-cable-wire-feedback-on :check-points (list (list (pt 0 0 0) 0 :line)"
                          "  (list (pt 0 ext:double-float-positive-infinity 0) 0 :line)))"),
            "NIL");
  EXPECT_EQ(errors(),
            std::vector<std::string>{"The point 2 of the path is not finite: a cable path needs finite points"});
  EXPECT_EQ(test::printed("(list (r3 (kro::get-cable-length)) (kro::get-kro-var :wire-feedback))"), before);
}

// A path that passes again through an earlier corner: that corner's vertex
// stays its row's and is the later row's too, so every row with a point
// vertex (all but the last) finds it; the length is right (oracle: the
// straights less 2 r tan(theta/2) plus r theta per bend) and the table read
// back from the wire has every point.
TEST_F(PathPreview, APathThroughAnEarlierCorner) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (50 100 0) (50 -50 0) (100 0 0) (200 0 0)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(loop for i below 6 collect (xyz (host-inq-vertex-geo (kro::select-path-vertex i))))"),
            "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0) (50.0 100.0 0.0) (50.0 -50.0 0.0) (100.0 0.0 0.0))");
  EXPECT_EQ(test::printed("(list (length (walk)) (r3 (kro::get-cable-length)))"), "(11 532.682)");
  test::step("(kro::kro-build-ltab-from-wire-path nil)");
  EXPECT_EQ(test::printed("(mapcar (lambda (i) (first (row-of i))) (rows))"),
            "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0) (50.0 100.0 0.0) (50.0 -50.0 0.0) (100.0 0.0 0.0) "
            "(200.0 0.0 0.0))");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Segments in line, or doubling back, meet without a bend (a path doubling
// back is named by its point). Whether a corner
// counts as straight is judged with the cable part's resolution (1e-6 without
// one): a turn of 5e-4 rad is straight on a part of resolution 1e-3. (Its
// bend is wide enough, at radius 4000, to stand off the corner by more than
// the path's fit tolerance, so without a part it is made.)
TEST_F(PathPreview, StraightCornersGetNoBend) {
  test::step("(path '((0 0 0) (50 0 0) (100 0 0) (60 0 0)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(list (walk) (r3 (kro::get-cable-length)))"),
            "(((:SEGMENT 1) (:SEGMENT 2) (:SEGMENT 3)) 140.0)");
  // Where it turns back, the path is named by its point.
  EXPECT_EQ(errors(),
            std::vector<std::string>{
                "The path turns back on itself at point 3; delete point 3, or move point 4 to 100,30,0: select it and "
                "type :call_edit_point :offset_vec 40,30,0 :accept_it"});
  host::message_log().clear();

  test::step("(path '((0 0 0) (100 0 0) (200 0.05 0)) :rad 4000)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(length (walk))"), "3");
  test::step(
      "(create_part :name \"cable\") (set_part_resolution :mypart \"/cable\" :resol_number 1.0d-3)"
      "(kro::set-kro-cable-var-part (host-pathname-to-obj \"/cable\"))");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(length (walk))"), "2");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A radius the segments cannot take: one message per corner, with its point
// number and the room the bend needs, and the corner stays sharp; the
// preview goes on. A trial preview (a candidate point's check) shows none.
TEST_F(PathPreview, BendThatDoesNotFit) {
  test::step("(path '((0 0 0) (100 0 0) (100 5 0) (200 5 0)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on :check-points (kro::create-points-rad-list))");
  EXPECT_EQ(errors(), std::vector<std::string>{});
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  // The segment between the two bends needs the room of both. No cable
  // dialog runs: the path is a caller's, whose build checks no design rule,
  // so none is counted (the 20 the rules keep straight would leave no radius
  // at all); a radius of at most 2.50005 fits, the fillet taking a segment
  // within the path's fit tolerance of what the bends need as the exact fit.
  const char* advice =
      " of the segment from point 2 to point 3; make the segment from point 2 to point 3 at least 20 long, or the "
      "bend radius at most 2.50005";
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Segment too small or radius is too large at point 2: the bend of radius 10 needs 10 of "
                          "each segment at the point, and the bend at point 3 needs 10" +
                              std::string(advice),
                          "Segment too small or radius is too large at point 3: the bend of radius 10 needs 10 of "
                          "each segment at the point, and the bend at point 2 needs 10" +
                              std::string(advice)}));
  EXPECT_EQ(test::printed("(list (walk) (r3 (kro::get-cable-length)))"),
            "(((:SEGMENT 1) (:SEGMENT 2) (:SEGMENT 3)) 205.0)");
}

// A bend between a straight and a spline that leaves the straight's plane
// can be no circular arc, however long the segments are: the message says
// so, and what to do; the same spline in that plane bends without a word.
// No cable dialog runs: the rows are a caller's, and the radius of a row is
// named as the caller's build names it.
TEST_F(PathPreview, ABendOutOfItsPlaneIsToldAsSuch) {
  auto rows = [](const char* z) {
    return std::string(
               "(rows-of '(((0 0 0) 30 :line) ((300 0 0) 30 :line) ((300 300 0) 30 :line)"
               " (((450 400 ") +
           z + ") (600 300 0)) 30 :spline-arc) ((600 600 0) 30 :line)))";
  };
  test::step(rows("0"));
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(errors(), std::vector<std::string>{});
  test::step(rows("50"));
  test::step("(kro::turn-cable-wire-feedback-on)");
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(
      errors().front(),
      "The bend at point 3 cannot be made: the curve next to it leaves the plane of the bend, so no circular bend of "
      "radius 30 touches both segments; make the radius of the wire's bend at point 3 at most 4.4810852444, or "
      "put the curve's points near point 3 in the plane of its two segments, or make the curve next to point 3 a "
      "straight segment");
}

// Previews from the table replace each other; a check preview leaves the
// current one alone; one row gives an empty preview, no row none at all,
// and nothing is left in the model either way.
TEST_F(PathPreview, PreviewsReplacedCheckedAndDeleted) {
  std::string empty_model = test::printed("(host-model-digest)");
  test::step("(path '((0 0 0) (100 0 0)))");
  test::step("(defparameter *first* (kro::turn-cable-wire-feedback-on))");
  test::step("(defparameter *second* (kro::turn-cable-wire-feedback-on))");
  EXPECT_EQ(test::printed("(list (host-inq-obj-pathname *first*) (host-inq-obj-pathname *second*) "
                          "      (kro::get-kro-var :wire-feedback) (host-inq-obj-pathname (host-inq-curr-part)))"),
            R"((NIL "/cable-fdbk1" "/cable-fdbk1" "/"))");
  EXPECT_EQ(
      test::printed(
          "(defparameter *check* (kro::turn-cable-wire-feedback-on :check-points (list (list (pt 0 0 0) 0 :line)"
          "                                                          (list (pt 0 10 0) 0 :line))))"
          "(list (host-inq-obj-pathname *check*) (kro::get-kro-var :wire-feedback) (kro::delete-wire-obj *check*))"),
      R"(("/cable-fdbk2" "/cable-fdbk1" T))");
  EXPECT_EQ(test::printed("(list (kro::delete-cable-wire-feedback :keep-wire t) (kro::get-kro-var :wire-feedback))"),
            R"((T "/cable-fdbk1"))");
  EXPECT_EQ(
      test::printed(
          "(list (kro::delete-cable-wire-feedback) (kro::delete-cable-wire-feedback) (kro::delete-wire-obj \"/\"))"),
      "(T NIL NIL)");

  test::step("(path '((0 0 0)))");
  EXPECT_EQ(test::printed("(list (host-inq-obj-pathname (kro::turn-cable-wire-feedback-on)) (kro::get-cable-length))"),
            R"(("/cable-fdbk1" 0))");
  EXPECT_EQ(test::printed("(kro::delete-cable-wire-feedback)"), "T");
  test::step("(path '())");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-wire-feedback-on) (kro::get-kro-var :wire-feedback))"), "(NIL NIL)");
  EXPECT_EQ(test::printed("(host-model-digest)"), empty_model);
}

// Deleting a temporary wire takes a wire part, named by its item or by its
// pathname, and nothing else: any other value answers NIL and leaves the
// model as it was.
TEST_F(PathPreview, OnlyAWirePartIsDeleted) {
  test::step("(path '((0 0 0) (100 0 0)))");
  test::step("(defparameter *wire* (kro::turn-cable-wire-feedback-on))");
  test::step("(oli::create_part :name \"empty\")");
  const std::string before = test::printed("(host-model-digest)");
  for (const char* value : {"5", "'(1 2)", "nil", "\"/nowhere\"", "\"\"", "\"/empty\"",
                            "(host-pathname-to-obj \"/empty\")", "(pt 1 2 3)", "#(1 2)", "'wire"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(test::printed(std::string("(kro::delete-wire-obj ") + value + ")"), "NIL");
    EXPECT_EQ(test::printed("(host-model-digest)"), before);
  }
  EXPECT_EQ(test::printed("(kro::delete-wire-obj (host-inq-obj-pathname *wire*))"), "T");
  EXPECT_EQ(test::printed("(host-pathname-to-obj \"/cable-fdbk1\")"), "NIL");
  EXPECT_EQ(test::printed("(host-inq-obj-pathname (host-pathname-to-obj \"/empty\"))"), "\"/empty\"");
}

// A deleted preview's wire goes with it, not at the collector's next run:
// otherwise a person editing a long path holds every earlier preview's wire.
TEST_F(PathPreview, ADeletedPreviewLetsItsWireGo) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  std::optional<host::Path> at = host::model().find("/cable-fdbk1");
  ASSERT_TRUE(at);
  std::weak_ptr<host::Geometry> wire = host::model().contents_of(*at).geometry;
  ASSERT_FALSE(wire.expired());
  EXPECT_EQ(test::printed("(kro::delete-cable-wire-feedback)"), "T");
  EXPECT_TRUE(wire.expired());
}

// Segment types the preview cannot draw and arcs without a circle give no
// edge: the row is named, and no wire stands for the path cut short there.
// No cable dialog runs: the way out is the row a caller passes, with the
// radius it gives the row (0).
TEST_F(PathPreview, SegmentsWithoutAnEdge) {
  // A type no builder draws (written past the points table's own check, as
  // a customization writing the host table could) is named once with its
  // row, and nothing is drawn.
  test::step("(rows-of '(((0 0 0) 0 :line) ((100 0 0) 0 :line) ((200 0 0) 0 :line) ((200 100 0) 0 :line)))");
  test::step("(host-write-logical-table-cell kro::*kro-points-table* :row 1 :column :seg_type :value :zigzag)");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-wire-feedback-on) (kro::get-kro-var-wire-feedback))"), "(NIL NIL)");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The path cannot be drawn: the segment from point 1 to point 2 cannot be made: ZIGZAG type "
                          "is not yet supported; make that segment a line: pass the row of point 2 as a line to "
                          "its end point 100,0,0 with its radius 0 (segment type :line, no middle or interpolation "
                          "points)"});
  // An arc whose middle point lies on the line through its ends makes no
  // circle: it is named, and no wire stands for the path cut short there.
  host::message_log().clear();
  test::step(
      "(rows-of '(((0 0 0) 0 :line) ((100 0 0) 0 :line) (((150 0 0) (200 0 0)) 0 :circular-arc)"
      "           ((200 100 0) 0 :line)))");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-wire-feedback-on) (kro::get-kro-var-wire-feedback))"), "(NIL NIL)");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The path cannot be drawn: the arc from point 2 to point 3 makes no circle: its middle point "
                          "lies on the line through its start and end point; make that segment a line: pass the "
                          "row of point 3 as a line to its end point 200,0,0 with its radius 0 (segment type :line, "
                          "no middle or interpolation points)"});
}

// A points-rad list a caller gives is looked over as the table's is: a row
// that gives no point or no segment draws nothing and is named; a sub-point
// given as a list of three coordinates is a point.
TEST_F(PathPreview, AGivenListWithARowThatMakesNoSegmentDrawsNothing) {
  test::step("(create_part :name \"given\") (defparameter *g* (host-pathname-to-obj \"/given\"))");
  struct Case {
    const char* first_row;
    const char* told;
  } cases[] = {
      {"(list nil 0 :line)", "point 1 of the path is not a 3D point; enter the point again"},
      {"(list (list 5) 0 :line)", "point 1 of the path holds sub-points that are not 3D points; enter the point again"},
      {"(list (pt 0 0 0) 0 :line) (list (list '(50 0) (pt 100 0 0)) 0 :line)",
       "the segment from point 1 to point 2 holds points that are not 3D points; enter its points again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_row);
    host::message_log().clear();
    EXPECT_EQ(test::printed(std::string("(kro::calc-wire-feedback *g* :points-list (list ") + c.first_row +
                            " (list (pt 100 100 0) 0 :line)))"),
              "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("The path cannot be drawn: ") + c.told});
    EXPECT_EQ(test::printed("(elems *g* :edge_3d)"), "NIL");
  }
  host::message_log().clear();
  EXPECT_EQ(test::printed("(length (kro::calc-wire-feedback *g* :points-list (list (list (pt 0 0 0) 0 :line)"
                          "  (list (list '(50 0 0) (pt 100 0 0)) 0 :spline-arc) (list (pt 100 100 0) 0 :line))))"),
            "3");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// One warning about illegal row measures per user interaction.
TEST_F(PathPreview, IllegalSegmentWarningOncePerInteraction) {
  test::step("(kro::kro-check-illegal-segments -1 0 0 2)");
  test::step("(kro::kro-check-illegal-segments 0 -1 0 3)");
  test::step("(kro::kro-check-illegal-segments 0 -1.0d-9 0 4)");  // zero within the tolerance
  EXPECT_EQ(errors(), std::vector<std::string>{"The straight length before point 2 is negative: the bends overlap."});
  host::raise_interactive_event();
  EXPECT_EQ(test::printed("kro::*kro-already-checked-cond*"), "NIL");
  test::step("(kro::kro-check-illegal-segments 0 -1.0d-9 0 4)");
  test::step("(kro::kro-check-illegal-segments 0 0 -1 5)");
  EXPECT_EQ(errors().back(), "The bend angle at point 5 is negative.");
  EXPECT_EQ(errors().size(), 2u);
  // The lengths look over the rows the table holds: a row whose segment
  // makes no edge (at the place of the row before) keeps the straight it
  // held, and a negative one warns; within the tolerance, none does.
  host::raise_interactive_event();
  test::step(
      "(path '((0 0 0) (100 0 0) (100 0 0) (100 100 0) (200 100 0)) :rad 10)"
      "(kro::turn-cable-wire-feedback-on)"
      "(kro::kro-write-to-ltab 2 :str_seg -1.0d-9)");
  test::step("(kro::get-cable-length :check-illegal-cond t)");
  EXPECT_EQ(errors().size(), 2u);
  test::step("(kro::kro-write-to-ltab 2 :str_seg -3)");
  test::step("(kro::get-cable-length :check-illegal-cond t)");
  ASSERT_EQ(errors().size(), 3u);
  EXPECT_EQ(errors().back(), "The straight length before point 3 is negative: the bends overlap.");
}

// The host answers a path's edges as plain data in one call (what the
// lengths and the design rules read): each edge's marks, kind of curve,
// length, ends, bend angle and axis must be exactly what the inquiry calls
// answer edge by edge, on paths with bends, a bend that uses a segment up,
// an arc of more than half a circle and a spline with sub-points.
TEST_F(PathPreview, NativeEdgeFactsAreTheInquiryCallsAnswers) {
  test::step(R"LISP(
(defun coords (p) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))
(defun by-calls (w)
  (mapcar (lambda (e)
            (let* ((c (host-inq-geo-props e :dest-space :global))
                   (g (host-inq-edge-geo e :dest-space :global))
                   (circle (k2::host-circle-p c)))
              (list (kro::inq-segment-attr e) (kro::inq-feedback-attr e :key :operation) (elan::prim-edge-length e)
                    (cond (circle :circle) ((k2::host-line-p c) :line) ((k2::host-bspline-cv-p c) :bspline) (t :other))
                    (coords (host-edge-start-pnt g)) (coords (host-edge-end-pnt g))
                    (if circle (kro::get-bnd-ang e) 0) (and circle (coords (k2::host-circle-normal c))))))
          (kro::get-cable-path :wire-part w)))
)LISP");
  auto native = []() -> std::string {
    lisp::Result start = lisp::eval_string("(kro::select-path-vertex 0 :wire-part *w*)", false);
    if (!start.ok) return start.error;
    std::optional<host::wire::WalkedPath> walked = host::wire::walk_marked_edge_facts(
        start.value(), "cable-path", lisp::keyword("SEGMENT"), {lisp::keyword("SEGMENT"), lisp::keyword("OPERATION")});
    if (!walked) return "refused";
    auto coords = [](const std::array<double, 3>& p) {
      return lisp::list({lisp::real(p[0]), lisp::real(p[1]), lisp::real(p[2])});
    };
    std::vector<lisp::Ref> edges;
    for (const host::wire::WalkedEdgeFacts& e : **walked) {
      const host::wire::EdgeFacts& f = e.facts;
      bool circle = f.curve == host::wire::EdgeCurve::circle;
      const char* kind = circle                                      ? "CIRCLE"
                         : f.curve == host::wire::EdgeCurve::line    ? "LINE"
                         : f.curve == host::wire::EdgeCurve::bspline ? "BSPLINE"
                                                                     : "OTHER";
      edges.emplace_back(
          lisp::list({e.marks[0], e.marks[1], lisp::real(f.length), lisp::keyword(kind), coords(f.start), coords(f.end),
                      circle ? lisp::real(f.angle) : lisp::integer(0), circle ? coords(f.normal) : lisp::nil()}));
    }
    return lisp::prin1(lisp::list(edges));
  };
  for (const char* rows :
       {"(path '((0 0 0) (100 0 0) (100 100 0) (100 100 100) (0 100 100)) :rad 10)",
        "(path '((0 0 0) (100 0 0) (100 60 0) (200 60 0)) :rad 30)",
        "(rows-of '(((100 0 0) 0 :line) (((-70.71067811865476 70.71067811865476 0) (0 -100 0)) 0 :circular-arc)))",
        "(rows-of '(((0 0 0) 0 :line) ((100 0 0) 0 :line) (((150 50 0) (100 100 0)) 0 :circular-arc)"
        "           (((70 100 0) (40 100 0) (0 100 0)) 0 :spline-arc)))"}) {
    SCOPED_TRACE(rows);
    test::step(rows);
    test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
    std::string expected = test::printed("(by-calls *w*)");
    EXPECT_GT(expected.size(), 20u) << expected;
    EXPECT_EQ(native(), expected);
    EXPECT_EQ(native(), expected);  // the answer kept for the unchanged wire
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A long zig-zag (more cells than one write takes at a time): every row's
// straight and bend lengths, bend angle and plane, written back natively,
// are what the inquiry calls answer for its edges (a row's bend written after
// its segment), and the total is their sum.
TEST_F(PathPreview, LengthsOfALongPathAreTheInquiryCallsAnswers) {
  test::step(R"LISP(
(defun coords (p) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))
(defun rows-by-calls ()
  (let ((rows (make-hash-table)) (total 0))
    (dolist (e (kro::get-cable-path))
      (let* ((c (host-inq-geo-props e :dest-space :global)) (circle (k2::host-circle-p c))
             (r (or (gethash (kro::inq-segment-attr e) rows) (list 0 0 0 nil))))
        (incf total (elan::prim-edge-length e))
        (if circle (setf (second r) (elan::prim-edge-length e)) (setf (first r) (elan::prim-edge-length e)))
        (setf (third r) (if circle (kro::get-bnd-ang e) 0)
              (fourth r) (if circle (coords (k2::host-circle-normal c)) (list 0d0 0d0 0d0))
              (gethash (kro::inq-segment-attr e) rows) r)))
    (list total (loop for i from 1 below (kro::kro-num-table-rows) collect (gethash i rows)))))
(defun rows-written (total)
  (list total (loop for i from 1 below (kro::kro-num-table-rows)
                    collect (list (kro::kro-read-from-ltab i :str_seg) (kro::kro-read-from-ltab i :bnd_seg)
                                  (kro::kro-read-from-ltab i :bnd_ang) (coords (kro::kro-read-from-ltab i :bnd_plane))))))
)LISP");
  test::step("(path (loop for i below 300 collect (list (* 30 i) (* (mod i 2) 20) (* (mod i 3) 15))) :rad 5)");
  test::step("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  std::string expected = test::printed("(rows-by-calls)");
  EXPECT_EQ(test::printed("(rows-written (kro::get-cable-length))"), expected);
  EXPECT_EQ(test::printed("(rows-written (kro::get-cable-length))"), expected);  // measured again, unchanged
  EXPECT_EQ(test::printed("(length (second (rows-written 0)))"), "299");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The host keeps the last walk's answer while the model is unchanged: a
// mark changed, an edge added, the wire moved or a checkpoint returned to
// after the lengths were measured is seen by the next walk.
TEST_F(PathPreview, AKeptWalkFollowsEveryChange) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  test::step("(defparameter *w* (kro::turn-cable-wire-feedback-on))");
  test::step("(defparameter *cp* (host-set-model-checkpoint))");
  const std::string first = "(195.708 ((:SEGMENT 1) (:RAD 10 :OPERATION :BEND :SEGMENT 1) (:SEGMENT 2)))";
  const char* measured = "(list (r3 (kro::get-cable-length)) (walk))";
  EXPECT_EQ(test::printed(measured), first);
  // The bend's mark: the rules see a segment where the bend was.
  test::step("(kro::attach-feedback-attr (second (kro::get-cable-path)) :operation nil)");
  EXPECT_EQ(test::printed("(mapcar (lambda (e) (kro::inq-feedback-attr e :key :operation)) (kro::get-cable-path))"),
            "(NIL NIL NIL)");
  EXPECT_EQ(test::printed("(kro::kro-check-cable-min-str-dist nil)"),
            "(:MIN_STR_DIST \"The minimum straight distance between bends (20) has been violated at segment 1.\")");
  // Back to the checkpoint: the bend again.
  test::step("(host-return-to-model-checkpoint *cp*)");
  EXPECT_EQ(test::printed(measured), first);
  // An edge added to the body closes the path.
  test::step(
      "(let ((e (kro::straight-edge-by-two-pts (list (pt 100 100 0) (pt 0 0 0)) *w*)))"
      "  (elan-ui::3dcv-update-part (elan::sel_item-item *w*) (list e))"
      "  (kro::attach-segment-attr (make-sel_item :item e :path (elan::sel_item-path *w*) :type :edge_3d) 3))");
  EXPECT_EQ(test::printed("(list (kro::get-cable-length) (kro::get-cable-path))"), "(0 NIL)");
}

// The points-rad list and its accessors.
TEST_F(PathPreview, PointsRadList) {
  test::step("(rows-of '(((0 0 0) 5 :line) (((1 1 0) (2 1 0) (3 0 0)) 7 :spline-arc) ((9 0 0) 0 :line)))");
  EXPECT_EQ(
      test::printed("(let ((l (kro::create-points-rad-list :start 1)))"
                    "  (list (length l) (xyz (kro::get-coord-from-points-list l 0))"
                    "        (mapcar #'xyz (kro::get-coord-from-points-list l 0 :sub-points t))"
                    "        (kro::get-coord-from-points-list l 1 :sub-points t) (kro::get-rad-from-points-list l 0)"
                    "        (kro::get-seg-type-from-points-list l 1) (kro::get-coord-from-points-list l 5)"
                    "        (xyz (kro::calc-seg-dir l 1 0)) (kro::calc-seg-dir l 1 2)))"),
      "(2 (3.0 0.0 0.0) ((1.0 1.0 0.0) (2.0 1.0 0.0) (3.0 0.0 0.0)) NIL 7 :LINE NIL (1.0 0.0 0.0) NIL)");
  // The table's writer refuses an empty coordinate; a row the host's table
  // holds without one (written past the writer) ends the list.
  EXPECT_EQ(test::printed("(kro::kro-write-to-ltab 1 :y_coor nil)"), "NIL");
  EXPECT_EQ(test::printed("(length (kro::create-points-rad-list))"), "3");
  test::step("(oli::host-write-logical-table-cell kro::*kro-points-table* :row 1 :column :y_coor :value nil)");
  EXPECT_EQ(test::printed("(length (kro::create-points-rad-list))"), "1");
}

// A customization that redefines the radius reader gives every row its
// radius: the points-rad list, the preview's length (a 7-point zig-zag whose
// five bends turn by 2 atan 0.6 each, checked against the length of its legs
// less what each bend cuts off) and the design rules read it, and once the
// customization is taken back the table's own radius counts again.
TEST_F(PathPreview, ARedefinedRadiusReaderGivesEveryRowItsRadius) {
  test::step(
      "(path (loop for i below 7 collect (list (* 100 i) (* 60 (mod i 2)) 0)) :rad 30)"
      "(kro::set-cable-var :current-shape-params '(:diameter 7 :min_str_dist 90))"
      "(kro::turn-cable-points-feedback-on)");
  auto length = [](double r) {
    double theta = 2 * std::atan(0.6);
    return 6 * std::hypot(100.0, 60.0) - 5 * (2 * r * std::tan(theta / 2) - r * theta);
  };
  // A point moved a little: the straights between the bends are 80.6 mm at radius 30, 104.6 at 10.
  const char* moved = "(let ((r (kro::kro-check-for-violation (pt 300 62 0) :index 4))) (if (consp r) (car r) r))";
  EXPECT_NEAR(std::stod(test::printed("(kro::get-cable-length)")), length(30), 1e-6);
  EXPECT_EQ(test::printed(moved), ":MIN_STR_DIST");
  {
    test::Restore keep;
    keep.function("KRO", "KRO-GET-CABLE-RAD");
    test::step("(defun kro::kro-get-cable-rad (n) (declare (ignore n)) 10)");
    EXPECT_EQ(test::printed("(mapcar #'second (kro::create-points-rad-list))"), "(10 10 10 10 10 10 10)");
    EXPECT_EQ(test::printed("(mapcar #'second (kro::create-points-rad-list :start 5))"), "(10 10)");
    ASSERT_NE(test::printed("(kro::turn-cable-points-feedback-on)"), "NIL");
    EXPECT_NEAR(std::stod(test::printed("(kro::get-cable-length)")), length(10), 1e-6);
    EXPECT_EQ(test::printed(moved), ":OK");
  }
  ASSERT_NE(test::printed("(kro::turn-cable-points-feedback-on)"), "NIL");
  EXPECT_NEAR(std::stod(test::printed("(kro::get-cable-length)")), length(30), 1e-6);
  EXPECT_EQ(test::printed(moved), ":MIN_STR_DIST");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
