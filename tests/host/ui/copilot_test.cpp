// The 3D copilot as the point editors use it: made from the standard
// components of a picked element, clicked (its pick token goes into the
// input buffer), dragged with a quickview whose hook draws a rubber band,
// and deleted.
#include "host/ui/copilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/ui/viewport.h"
#include "tests/host/ui/kept_input.h"
#include "tests/support/lisp_eval.h"

namespace {

using test::eval;
using test::eval_error;
using Lines = std::vector<std::string>;

std::vector<std::string> buffer_tokens() {
  std::vector<std::string> out;
  while (auto t = host::input_buffer().take()) out.push_back(*t);
  return out;
}

// A point editor's copilot and drag steps, reduced to what the host sees:
// the hook collects its calls, and each update replaces the red band
// through the moved point, as the editor's rubber band does.
const char* kEditor = R"LISP(
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
(defun xyz (v) (list (frame2:gpnt3d-x v) (frame2:gpnt3d-y v) (frame2:gpnt3d-z v)))
(defvar *calls* nil)
(defvar *band* nil)
(defvar *fixed* (list (p 0 0 0) (p 10 0 0)))
(defun make-polestar (element at)
  (setq nx::polestar (oli:host-create-polestar :origin at :pick-token ":POLESTAR_DRAG" :forward-picking t
                       :components (oli:host-classic-polestar-components element at))))
(defun drag-action (action qv extra)
  (declare (ignore extra))
  (oli:host-end-feedback *band*)
  (setq *band* nil)
  (case action
    (:update
     (let* ((tr (getf (oli:host-inq-quickview qv :vector-transform) :translation))
            (moved (oli:host-vec-add (second *fixed*) tr)))
       (push (list :update (xyz tr) (oli:host-inq-quickview qv :angle)) *calls*)
       (setq *band* (oli:host-start-polyline-feedback (list (first *fixed*) moved) :color (p 1 0 0)))))
    (t (push (list action (getf (oli:host-inq-polestar-pick nx::polestar) :mode)) *calls*)))
  t)
)LISP";

class Copilot : public ::testing::Test {
 protected:
  test::KeptInput kept_input_;  // the text a control types is read by the test
  void SetUp() override {
    host::copilots().clear();
    host::viewports().clear();
    host::input_buffer().clear();
    host::message_log().clear();
    eval(kEditor);
  }
};

TEST_F(Copilot, CreatedClickedDraggedAndDeleted) {
  eval("(make-polestar nil (p 10 0 0))");
  EXPECT_EQ(host::viewports().describe("markers").size(), 0u);
  Lines shown = host::copilots().describe();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0], "Copilot 1 at (10,0,0) token :POLESTAR_DRAG");
  EXPECT_EQ(shown[1], "  0 line (10,0,0) dir (1,0,0)");
  EXPECT_EQ(shown[6], "  5 disc (10,0,0) dir (0,0,1)");
  EXPECT_EQ(eval("(oli:host-inq-polestar-pick nx::polestar)"), "NIL");

  // A click on the x axis: its token is typed for the waiting dialog.
  EXPECT_EQ(eval("(getf (modeler:click-polestar 0) :mode)"), ":LINEAR");
  EXPECT_EQ(buffer_tokens(), (Lines{":POLESTAR_DRAG"}));
  EXPECT_EQ(eval("(let ((pick (oli:host-inq-polestar-pick nx::polestar)))"
                 " (list (getf pick :mode) (xyz (getf pick :pos)) (xyz (getf pick :dir))))"),
            "(:LINEAR (10.0 0.0 0.0) (1.0 0.0 0.0))");

  // The dialog makes its quickview, the person drags: only the part of the
  // move along the axis counts.
  eval("(defvar *qv* (nx::quickview-create :qv_lisp 'drag-action))");
  EXPECT_EQ(eval("(modeler:drag-polestar (list (p 10 0 0) (p 12 3 0) (p 15 -1 2)))"),
            "(:TRANSLATION #S(GPNT3D :X 5.0 :Y 0.0 :Z 0.0) :ANGLE 0.0)");
  EXPECT_EQ(eval("(reverse *calls*)"),
            "((:CREATE :LINEAR) (:UPDATE (2.0 0.0 0.0) 0.0) (:UPDATE (5.0 0.0 0.0) 0.0) (:DESTROY :LINEAR))");
  // The band of each update replaced the one before; the end took the last away.
  EXPECT_TRUE(host::viewports().describe("markers").empty());
  EXPECT_EQ(eval("(xyz (getf (oli:host-inq-quickview *qv* :vector-transform) :translation))"), "(5.0 0.0 0.0)");

  EXPECT_EQ(eval("(list (oli:host-delete-polestar nx::polestar) (oli:host-delete-polestar nx::polestar)"
                 " (host-delete-polestar nil) (oli:host-inq-polestar-pick nx::polestar))"),
            "(T NIL NIL NIL)");
  EXPECT_TRUE(host::copilots().all().empty());
  EXPECT_NE(eval_error("(modeler:click-polestar 0)").find("CLICK-POLESTAR: no 3D copilot is shown"), std::string::npos);
  EXPECT_EQ(eval("(list (nx::quickview-destroy *qv*) (nx::quickview-destroy *qv*))"), "(T NIL)");
  EXPECT_NE(eval_error("(oli:host-inq-quickview *qv* :angle)").find("HOST-INQ-QUICKVIEW: the quickview was destroyed"),
            std::string::npos);
}

TEST_F(Copilot, TheBandFollowsEveryUpdate) {
  eval("(make-polestar nil (p 10 0 0)) (modeler:click-polestar 1)");
  eval("(nx::quickview-create :qv_lisp 'drag-action)");
  // The dialog runtime's drag, one step per position it reads.
  eval("(nx::drag-begin (p 10 0 0))");
  EXPECT_EQ(eval("(getf (nx::drag-to (p 11 4 0)) :translation)"), "#S(GPNT3D :X 0.0 :Y 4.0 :Z 0.0)");
  EXPECT_EQ(host::viewports().describe("markers"), (Lines{"Polyline 1 #FF0000: (0,0,0) (10,4,0)"}));
  eval("(nx::drag-to (p 9 -2 0))");
  EXPECT_EQ(host::viewports().describe("markers"), (Lines{"Polyline 2 #FF0000: (0,0,0) (10,-2,0)"}));
  EXPECT_EQ(eval("(getf (nx::drag-end) :translation)"), "#S(GPNT3D :X 0.0 :Y -2.0 :Z 0.0)");
  EXPECT_TRUE(host::viewports().describe("markers").empty());
  EXPECT_NE(eval_error("(nx::drag-to (p 1 1 1))").find("DRAG-TO: no copilot is being dragged"), std::string::npos);
}

// The drag as a person saw it: the band while the copilot moves, nothing
// once it is let go; the global feedback steps act on the running drag only.
TEST_F(Copilot, TheDragIsRecordedAndItsStepsReachTheRunningDrag) {
  eval("(make-polestar nil (p 10 0 0)) (modeler:click-polestar 0)");
  eval("(nx::quickview-create :qv_lisp 'drag-action)");
  EXPECT_EQ(eval("(list (oli:init-polestar-feedback nil) (oli:destroy-polestar-feedback nil))"), "(NIL NIL)");
  eval("(setq *calls* nil) (nx::drag-begin (p 10 0 0)) (nx::drag-to (p 12 0 0))");
  EXPECT_EQ(eval("(list (oli:destroy-polestar-feedback nil) *band* (oli:init-polestar-feedback nil))"), "(T NIL T)");
  EXPECT_EQ(eval("(mapcar #'first *calls*)"), "(:CREATE :DESTROY :UPDATE :CREATE)");
  eval("(nx::drag-to (p 15 0 0)) (nx::drag-end)");
  EXPECT_EQ(eval("(modeler:drag-record)"),
            "(\"grab: no polyline\" \"move to (12,0,0): polyline (0,0,0) (12,0,0)\" "
            "\"move to (15,0,0): polyline (0,0,0) (15,0,0)\" \"release: no polyline\")");
  EXPECT_EQ(eval("(oli:init-polestar-feedback nil)"), "NIL");
}

TEST_F(Copilot, PlanarAndCircularPicks) {
  eval("(make-polestar nil (p 0 0 0))");
  struct Case {
    const char* component;
    const char* mode;
    const char* drag;  // from (1 0 0)
    const char* translation;
    double angle;
  };
  for (const Case& c : {
           Case{"'(0 1)", ":PLANAR-2D-COPILOT", "(p 3 4 5)", "(2.0 4.0 0.0)", 0},
           Case{"5", ":CIRCULAR", "(p 0 2 7)", "(0.0 0.0 0.0)", 1.5707963267948966},  // a quarter turn about +z
           Case{"5", ":CIRCULAR", "(p 0 -1 0)", "(0.0 0.0 0.0)", -1.5707963267948966},
           Case{"3", ":CIRCULAR", "(p 1 0 1)", "(0.0 0.0 0.0)", 0},  // about +x: the grab point is on the axis
       }) {
    EXPECT_EQ(eval(std::string("(getf (modeler:click-polestar ") + c.component + ") :mode)"), c.mode);
    eval(std::string("(defvar *r* nil) (setq *r* (modeler:drag-polestar (list (p 1 0 0) ") + c.drag + ")))");
    EXPECT_EQ(eval("(xyz (getf *r* :translation))"), c.translation) << c.component;
    EXPECT_DOUBLE_EQ(std::stod(eval("(getf *r* :angle)")), c.angle) << c.component << " " << c.drag;
  }
  EXPECT_NE(eval_error("(modeler:click-polestar '(0 3))").find("two translation axes"), std::string::npos);
  EXPECT_NE(eval_error("(modeler:click-polestar 6)").find("there is no component 6"), std::string::npos);
}

TEST_F(Copilot, ClassicComponentsFollowAnEdge) {
  // An edge along (1,1,0): the first axis runs along it, the others and the two rings across it.
  eval(
      "(defvar *e* (k2::edge-3d (geo::straight :pos (p 0 0 0) :dir (p 1 1 0)) (k2::vertex-3d (p 0 0 0))"
      " (k2::vertex-3d (p 10 10 0))))");
  eval("(defvar *c* (oli:host-classic-polestar-components *e* (p 5 5 0)))");
  EXPECT_EQ(eval("(mapcar (lambda (c) (getf c :type)) *c*)"), "(:LINE :LINE :LINE :DISC :DISC)");
  double k = std::sqrt(0.5);
  EXPECT_NEAR(std::stod(eval("(frame2:gpnt3d-x (getf (first *c*) :dir))")), k, 1e-12);
  EXPECT_NEAR(std::stod(eval("(frame2:gpnt3d-y (getf (first *c*) :dir))")), k, 1e-12);
  // The other axes and the rings stand across the edge.
  EXPECT_EQ(eval("(every (lambda (c) (< (abs (+ (frame2:gpnt3d-x (getf c :dir)) (frame2:gpnt3d-y (getf c :dir))))"
                 " 1d-9)) (cdr *c*))"),
            "T");
  // A copilot made from them, as the point editor makes it, sits on the picked point.
  eval("(make-polestar *e* (p 5 5 0))");
  ASSERT_EQ(host::copilots().all().size(), 1u);
  EXPECT_EQ(host::copilots().all()[0].components.size(), 5u);
  EXPECT_EQ(host::copilots().describe()[0], "Copilot 1 at (5,5,0) token :POLESTAR_DRAG");
}

TEST_F(Copilot, LifetimesAndHooksThatFail) {
  eval("(make-polestar nil (p 0 0 0)) (modeler:click-polestar 0)");
  // The hook lives only in the quickview: a collection in between must not lose it.
  eval(
      "(nx::quickview-create :qv_lisp (let ((n 0)) (lambda (action qv extra) (declare (ignore qv extra))"
      " (push (list action (incf n)) *calls*))))");
  eval("(si:gc t)");
  eval("(nx::drag-begin (p 0 0 0)) (nx::drag-to (p 1 0 0))");
  // Deleting the copilot in the middle of a drag ends the drag.
  eval("(oli:host-delete-polestar nx::polestar)");
  EXPECT_EQ(eval("(reverse *calls*)"), "((:CREATE 1) (:UPDATE 2) (:DESTROY 3))");
  EXPECT_FALSE(host::copilots().dragging());

  // A failing hook is shown; the drag goes on to its end.
  eval(
      "(make-polestar nil (p 0 0 0)) (nx::quickview-create :qv_lisp (lambda (a q e) (declare (ignore q e))"
      " (when (eq a :update) (error \"band failed\"))))");
  EXPECT_EQ(eval("(getf (modeler:drag-polestar (list (p 0 0 0) (p 0 0 3))) :translation)"),
            "#S(GPNT3D :X 0.0 :Y 0.0 :Z 3.0)");
  ASSERT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
  EXPECT_NE(host::message_log().texts(host::MessageKind::error)[0].find("band failed"), std::string::npos);
}

TEST_F(Copilot, DragSpecAndSettings) {
  eval("(make-polestar nil (p 0 0 0))");
  EXPECT_EQ(eval("(let ((s (nx::polestar-drag-spec nx::polestar :jump nil :force-pick t)))"
                 " (list (eq (getf s :polestar) nx::polestar) (getf s :jump) (getf s :force-pick)))"),
            "(T NIL T)");
  EXPECT_EQ(eval("(oli::suppress-copilot-p)"), "NIL");
  // Without forwarded picking a click reaches no dialog.
  eval(
      "(oli:host-create-polestar :origin (p 0 0 0) :pick-token \":POLESTAR_DRAG\""
      " :components (list (list :type :line :origin (p 0 0 0) :dir (p 0 0 1))))");
  eval("(modeler:click-polestar 0)");
  EXPECT_TRUE(host::input_buffer().empty());
}

TEST_F(Copilot, BadInputIsRefused) {
  struct Case {
    const char* form;
    const char* says;
  };
  for (const Case& c : {
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :components nil)", "HOST-CREATE-POLESTAR: :components"},
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :components '((:type :ring :dir (0 0 1))))",
                "HOST-CREATE-POLESTAR: a component's :type must be one of :LINE, :DISC"},
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :components '((:type :line :dir (0 0 0))))",
                "must not be the null vector"},
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :components '((:type :line :dir (0 0 1) :size 2)))",
                "unknown keyword in a component"},
           Case{"(oli:host-create-polestar :components '((:type :line :dir (0 0 1))))",
                "HOST-CREATE-POLESTAR: :origin must be a 3D point"},
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :pick-token :drag)", "HOST-CREATE-POLESTAR: :pick-token"},
           Case{"(oli:host-create-polestar :origin (p 0 0 0) :handles 3)", "Unknown keyword :HANDLES"},
           Case{"(nx::quickview-create)", "QUICKVIEW-CREATE: :qv_lisp must be a function"},
           Case{"(nx::quickview-create :qv_lisp :update)", "QUICKVIEW-CREATE: :qv_lisp must be a function"},
           Case{"(oli:host-delete-polestar 7)", "HOST-DELETE-POLESTAR: the copilot must be a copilot"},
           Case{"(oli:host-classic-polestar-components nil '(1 2))", "HOST-CLASSIC-POLESTAR-COMPONENTS: the point"},
           Case{"(modeler:drag-polestar nil)", "DRAG-POLESTAR: "},
       })
    EXPECT_NE(eval_error(c.form).find(c.says), std::string::npos) << c.form << "\n" << eval_error(c.form);
  EXPECT_TRUE(host::copilots().all().empty());
}

}  // namespace
