// Path feedback switching on real preview geometry: every point change
// rebuilds the preview wire and its length, raises "point-or-shape-changed"
// (or tells the main dialog while it applies a cell edit), and the preview's
// interpolation-point markers live and die with it.
#include "host/plugin/lisp.h"
#include "host/plugin/native.h"
#include "host/runtime/message_log.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(defvar *raised* 0)
(defun count-change () (incf *raised*))
;; The event is the cable application's own, made when it loads.
(host-subscribe-event "point-or-shape-changed" 'count-change)
(defun wire-parts () (remove-if-not (lambda (o) (search "cable-fdbk" (host-inq-obj-basename o)))
                                    (host-inq-obj-children (host-pathname-to-obj "/"))))
(defun preview () (let ((w (kro::get-kro-var-wire-feedback))) (and w (host-inq-obj-pathname w))))
(defun len () (/ (round (* (kro::get-cable-var :tot_length) 1000)) 1000.0))
;; What the main dialog would read: no dialog runs here, so the text is kept.
(defvar *sent* nil)
(setf (fdefinition 'frame2::put-buffer) (lambda (text) (setq *sent* (append *sent* (list text)))))
(defun sent () (prog1 *sent* (setq *sent* nil)))
)LISP";

class PathFeedback : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    std::string loaded = test::printed(kHelpers);
    ASSERT_EQ(loaded.rfind("ERROR", 0), std::string::npos) << loaded;
  }
};

TEST_F(PathFeedback, EveryPointChangeRebuildsThePreviewAndTellsTheShapePreview) {
  // An L of two 100 mm legs with a 10 mm bend: 2 x 90 + a quarter circle of radius 10.
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (len) (length (wire-parts)))"),
            "(T 1 195.708 1)");
  // A changed point: a new preview replaces the old one, the length follows.
  test::step("(kro::kro-write-coord-to-ltab 2 100 50 0)");
  EXPECT_EQ(test::printed("(list (kro::kro-update-cable-feedback) *raised* (len) (length (wire-parts))"
                          "      (kro::get-cable-var :need_build))"),
            "(T 2 145.708 1 T)");

  // While the main dialog applies a cell edit it is sent a command instead,
  // once; the next change raises the event again.
  test::step("(kro::set-kro-var :edit-cell t)");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (kro::get-kro-var :edit-cell))"),
            "(T 2 NIL)");
  EXPECT_EQ(test::printed("(sent)"), "(\":cable_points :update-shape\")");
  test::step("(kro::set-kro-var :allow-multiple-bends t)");
  EXPECT_EQ(
      test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (kro::get-kro-var :allow-multiple-bends))"),
      "(T 2 NIL)");
  EXPECT_EQ(test::printed("(sent)"), "(\":cable_points :update-shape\")");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (sent))"), "(T 3 NIL)");
  // Without the shape update nothing is signalled, but the cable needs a build.
  test::step("(kro::set-cable-var :need_build nil)");
  EXPECT_EQ(test::printed(
                "(list (kro::kro-update-cable-feedback :update-shape nil) *raised* (kro::get-cable-var :need_build))"),
            "(T 3 T)");
  EXPECT_EQ(test::printed("(sent)"), "NIL");

  // A rebuild that fails: nothing signalled, the flag waits for the next success.
  test::step(
      "(kro::set-kro-var :edit-cell t)"
      "(defvar *build* (fdefinition 'kro::turn-cable-wire-feedback-on))"
      "(setf (fdefinition 'kro::turn-cable-wire-feedback-on) (lambda (&rest args) (declare (ignore args)) nil))");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (kro::get-kro-var :edit-cell))"),
            "(NIL 3 T)");
  test::step("(setf (fdefinition 'kro::turn-cable-wire-feedback-on) *build*)");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* (sent))"),
            "(T 3 (\":cable_points :update-shape\"))");

  // One row left: nothing to preview, and the old preview is gone.
  test::step("(path '((0 0 0)))");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) (preview) (wire-parts))"), "(T NIL NIL)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The load subscribes the profile preview to the event (by name, so a site's
// redefinition is obeyed): a point change then calls it once, with no
// arguments.
TEST_F(PathFeedback, TheLoadSubscribesTheProfilePreviewWhenItIsThere) {
  test::step("(path '((0 0 0) (100 0 0)))");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised*)"), "(T 1)");
  hcl_load_and_compile_lisp("lumo_cables/lsp/lumo_cables", "lumo_cables/l", false, true);
  test::step(
      "(defvar *previews* nil)"
      "(defun kro::kro-preview-shape (&rest args) (push args *previews*))");
  test::step("(path '((0 0 0) (100 0 0)))");
  EXPECT_EQ(test::printed("(list (kro::turn-cable-points-feedback-on) *raised* *previews*)"), "(T 2 (NIL))");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The interpolation points of a spline row are marked with the preview and
// ended with it, also when the wire part itself is kept.
TEST_F(PathFeedback, InterpolationMarkersLiveAndDieWithThePreview) {
  test::step(
      "(kro::update-table-with-points-rad-list"
      "  (list (list (pt 0 0 0) 0 :line) (list (list (pt 30 10 0) (pt 60 -10 0) (pt 90 0 0)) 0 :spline-arc)))");
  test::step("(kro::kro-show-feedback-point (pt 1 1 1))");  // a selected row's marker, not the preview's
  ASSERT_EQ(test::printed("(kro::turn-cable-points-feedback-on)"), "T");
  EXPECT_EQ(test::printed("(modeler:viewport :markers)"),
            R"M(("Point 1 #00FF00: (1,1,1)" "Point 2 #0000FF: (30,10,0)" "Point 3 #0000FF: (60,-10,0)"))M");
  std::string wire = test::printed("(preview)");
  test::step("(kro::turn-cable-wire-feedback-off :keep-wire t)");
  EXPECT_EQ(test::printed("(list (modeler:viewport :markers) (length (wire-parts)))"),
            R"M((("Point 1 #00FF00: (1,1,1)") 1))M");
  EXPECT_EQ(test::printed("(preview)"), wire);
  test::step("(kro::turn-cable-line-feedback-off)");
  EXPECT_EQ(test::printed("(list (preview) (wire-parts))"), "(NIL NIL)");
}

// A row whose segment cannot be made from its own data (an arc without
// exactly its middle and end point, a spline whose interpolation points are
// no points) is named; the preview, its length and the design-rule check
// never take the path as ending before it. Mended, the row is drawn again.
TEST_F(PathFeedback, ARowThatMakesNoSegmentIsNamedAndNothingIsCutShort) {
  // Two 90 degree corners of radius 30: 300 - 4 x 30 + 2 x 15 pi.
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0)) :rad 30)");
  ASSERT_EQ(test::printed("(list (kro::kro-update-cable-feedback) (len))"), "(T 274.248)");
  const std::string no_middle =
      "The path cannot be drawn: the arc from point 2 to point 3 has no middle point, and an arc is drawn through "
      "its middle point to its end point; make that segment a line: pass the row of point 3 as a line to its end "
      "point 100,100,0 with its radius 30 (segment type :line, no middle or interpolation points)";
  const std::string bad_spline =
      "The path cannot be drawn: the spline from point 2 to point 3 holds interpolation points that are not 3D "
      "points; enter its points again";
  struct Case {
    const char* change;
    std::string told;
  } cases[] = {
      {"(host-write-logical-table-cell kro::*kro-points-table* :row 2 :column :seg_type :value :circular-arc)",
       no_middle},
      // The plug-in's writers refuse an arc without exactly its middle and
      // end point; the host's own cell write does not.
      {"(arc-cell (list (pt 100 100 0)))", no_middle},
      {"(arc-cell (list (pt 150 30 0) (pt 150 70 0) (pt 100 100 0)))",
       "The path cannot be drawn: the arc from point 2 to point 3 holds 3 points, and an arc holds only its middle "
       "point and its end point; keep those two, or make that segment a spline"},
      // The plug-in's writers refuse sub-points that are no points; the
      // host's own cell write, which a customization may call, does not.
      {"(spline-cell (list 5 (pt 100 100 0)))", bad_spline},
      {"(spline-cell (list (pt 120 50 0) nil (pt 100 100 0)))", bad_spline},
      {"(spline-cell (cons (pt 120 50 0) (pt 100 100 0)))", bad_spline},
  };
  test::step(
      "(defun spline-cell (subs)"
      "  (host-write-logical-table-cell kro::*kro-points-table* :row 2 :column :sub_points :value subs)"
      "  (host-write-logical-table-cell kro::*kro-points-table* :row 2 :column :seg_type :value :spline-arc))"
      "(defun arc-cell (subs)"
      "  (host-write-logical-table-cell kro::*kro-points-table* :row 2 :column :sub_points :value subs)"
      "  (host-write-logical-table-cell kro::*kro-points-table* :row 2 :column :seg_type :value :circular-arc))");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    host::message_log().clear();
    test::step(c.change);
    // The preview answers the failure and names the row; no shorter path
    // stands in its place, and the length is not measured on one.
    EXPECT_EQ(test::printed("(list (kro::kro-update-cable-feedback) (preview) (kro::get-cable-path) (len))"),
              "(NIL NIL NIL 274.248)");
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    // The rules refuse the path in the same words, for the table and for a
    // point added to it, and build no check wire.
    const std::string refused = "(:ERROR " + lisp::prin1(lisp::string(c.told)) + ")";
    EXPECT_EQ(test::printed("(kro::kro-check-for-violation nil)"), refused);
    EXPECT_EQ(test::printed("(kro::kro-check-for-violation (pt 300 100 0))"), refused);
    EXPECT_EQ(test::printed("(length (wire-parts))"), "0");
    // Mended, the next update draws and measures the whole path again.
    test::step("(kro::kro-write-subpoints-to-ltab 2 nil :s-type :line)");
    EXPECT_EQ(test::printed("(list (kro::kro-update-cable-feedback) (length (kro::get-cable-path)) (len))"),
              "(T 5 274.248)");
  }
  // An arc given its middle point: a half circle of radius 50, tangent to
  // the first segment and turning back along the last (so no bends).
  test::step("(kro::kro-write-subpoints-to-ltab 2 (list (pt 150 50 0) (pt 100 100 0)) :s-type :circular-arc)");
  EXPECT_EQ(test::printed("(list (kro::kro-update-cable-feedback) (length (kro::get-cable-path)) (len))"),
            "(T 3 357.08)");
}

TEST_F(PathFeedback, PointOnThePreview) {
  EXPECT_EQ(test::printed("(kro::kro-does-point-on-fdbk-exist (pt 100 0 0))"), "NIL");  // no preview yet
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)) :rad 10) (kro::turn-cable-points-feedback-on)");
  EXPECT_EQ(test::printed("(multiple-value-bind (segment vertex) (kro::kro-does-point-on-fdbk-exist (pt 100 0 0))"
                          "  (list segment (elan::sel_item-p vertex)))"),
            "(1 T)");
  // The check function decides which vertices count.
  EXPECT_EQ(test::printed("(multiple-value-bind (segment vertex)"
                          "    (kro::kro-does-point-on-fdbk-exist (pt 0 0 0) :test 'kro::is-feedback-elem)"
                          "  (list segment (host-inq-vertex-geo vertex :dest-space :global)))"),
            "(0 #S(GPNT3D :X 0.0 :Y 0.0 :Z 0.0))");
  EXPECT_EQ(
      test::printed("(kro::kro-does-point-on-fdbk-exist (pt 0 0 0) :test (lambda (x) (declare (ignore x)) :filter))"),
      "NIL");
  // Between two vertices of the preview.
  EXPECT_EQ(test::printed("(kro::kro-does-point-on-fdbk-exist (pt 50 0 0))"), "NIL");
}

}  // namespace
