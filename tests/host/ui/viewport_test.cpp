// Viewport feedback driven by Lisp as the plug-ins drive it: markers a
// command starts, replaces and ends, a dialog's curve feedback, component
// labels, persistent highlights, drawlists and picking, each read back from
// the listing a person (or the modeler) sees.
#include "host/ui/viewport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/runtime/action_call.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

using test::eval;
using test::eval_error;
using Lines = std::vector<std::string>;

Lines listing(const std::string& section) { return host::viewports().describe(section); }

class Viewport : public ::testing::Test {
 protected:
  void SetUp() override {
    host::viewports().clear();
    host::message_log().clear();
  }
};

// A command's markers of one type, replaced as a whole each time it shows
// points, as the cable plug-in keeps them.
const char* kMarkerCommands = R"LISP(
(defvar *marks* nil)
(defun show-marks (points &key (color (frame2:make-gpnt3d :x 0 :y 1 :z 0)))
  (mapc #'oli:host-end-feedback *marks*)
  (setq *marks* (mapcar (lambda (p) (oli:host-start-point-feedback p :color color))
                        (if (listp points) points (list points))))
  (oli:host-request-redraw-vp)
  *marks*)
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
)LISP";

TEST_F(Viewport, MarkersStartedListedReplacedAndEnded) {
  eval(kMarkerCommands);
  eval("(show-marks (list (p 0 0 0) (p 10 0 0)))");
  EXPECT_EQ(listing("markers"), (Lines{"Point 1 #00FF00: (0,0,0)", "Point 2 #00FF00: (10,0,0)"}));

  // Replaced: the old markers go, the new one shows in the colour given as an integer.
  eval("(show-marks (p 5 2.5 -1) :color #xFF8000)");
  EXPECT_EQ(listing("markers"), (Lines{"Point 3 #FF8000: (5,2.5,-1)"}));

  // Ending is idempotent; NIL is tolerated; a handle of an ended marker ends nothing else.
  EXPECT_EQ(eval("(let ((h (first *marks*))) (list (oli:host-end-feedback h) (oli:host-end-feedback h)"
                 " (oli:host-end-feedback nil)))"),
            "(T NIL NIL)");
  EXPECT_TRUE(listing("markers").empty());
  EXPECT_EQ(eval("(show-marks nil)"), "NIL");
  EXPECT_EQ(host::viewports().redraws().requested, 3);
}

TEST_F(Viewport, PolylineFeedbackJoinsThePointsThereAre) {
  // A drag's rubber band in red, with a missing fixed point (NIL) left out.
  eval(
      "(setq cl-user::*band* (oli:host-start-polyline-feedback"
      " (list nil (frame2:make-gpnt3d :x 1 :y 2 :z 3) (frame2:make-gpnt3d :x 4 :y 5 :z 6)) :color #(1 0 0)))");
  EXPECT_EQ(listing("markers"), (Lines{"Polyline 1 #FF0000: (1,2,3) (4,5,6)"}));
  eval("(oli:host-redraw-vp) (oli:update-screen) (update-screen)");
  EXPECT_EQ(listing("redraws"), (Lines{"Redraws: requested 0, immediate 1, screen updates 2"}));
  EXPECT_EQ(eval("(oli:host-end-feedback cl-user::*band*)"), "T");
  EXPECT_TRUE(listing("markers").empty());
}

TEST_F(Viewport, MarkerCallsRefuseBadInput) {
  struct Case {
    const char* form;
    const char* says;
  };
  for (const Case& c : {
           Case{"(oli:host-start-point-feedback '(1 2))", "HOST-START-POINT-FEEDBACK: the point must be a 3D point"},
           Case{"(oli:host-start-point-feedback '(1 2 3) :color 2.5)", "HOST-START-POINT-FEEDBACK: the colour"},
           Case{"(oli:host-start-point-feedback '(1 2 3) :color '(1 2 0))", "HOST-START-POINT-FEEDBACK: the colour"},
           Case{"(oli:host-start-point-feedback '(1 2 3) :colour 1)", "Unknown keyword :COLOUR"},
           Case{"(oli:host-start-polyline-feedback (frame2:make-gpnt3d))", "HOST-START-POLYLINE-FEEDBACK: the points"},
           Case{"(oli:host-end-feedback \"1\")", "HOST-END-FEEDBACK: the feedback must be a marker"},
           Case{"(oli:host-redraw-vp \"VP9\")", "HOST-REDRAW-VP: no viewport is named so"},
       })
    EXPECT_NE(eval_error(c.form).find(c.says), std::string::npos) << c.form << "\n" << eval_error(c.form);
  EXPECT_TRUE(listing("markers").empty());
}

// The main dialog's live preview: each cursor move empties the permanent
// feedback and adds the curve through the last point and the cursor.
const char* kPreview = R"LISP(
(defvar *fb* (frame2::add-fback :all-gports t :permanent-fdbck t))
(defun preview (order pts &optional dirs)
  (frame2::del-fback-all-elements *fb*)
  (let ((curve (elan::make-curve_feedback :order order :ipnts pts :idir dirs :feedback :curve
                                          :no-cursor t :sisl-interpolation nil)))
    (frame2::add-fback-polyline *fb* "CALCULATE-CURVE-FEEDBACK" curve t)
    (si:structure-set *fb* 'frame2::feedback 2 curve)
    curve))
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
(defun xyz (p) (list (frame2:gpnt3d-x p) (frame2:gpnt3d-y p) (frame2:gpnt3d-z p)))
)LISP";

TEST_F(Viewport, CurveFeedbackFollowsTheCursor) {
  eval(kPreview);
  eval("(preview 2 (list (p 0 0 0) (p 5 5 0)))");
  eval("(preview 2 (list (p 0 0 0) (p 10 0 0)))");
  EXPECT_EQ(listing("feedback"),
            (Lines{"Feedback 1 permanent all-ports", "  Polyline \"CALCULATE-CURVE-FEEDBACK\": (0,0,0) (10,0,0)"}));
  // The dialog keeps the curve in slot 2 of the feedback record.
  EXPECT_EQ(eval("(mapcar #'xyz (si:structure-ref *fb* 'frame2::feedback 2))"), "((0.0 0.0 0.0) (10.0 0.0 0.0))");

  EXPECT_EQ(eval("(frame2::del-fback *fb*)"), "T");
  EXPECT_TRUE(listing("feedback").empty());
  // A deleted feedback: deleting again is harmless, adding to it is an error.
  EXPECT_EQ(eval("(list (frame2::del-fback *fb*) (frame2::del-fback-all-elements *fb*) (frame2::del-fback nil))"),
            "(NIL NIL NIL)");
  EXPECT_NE(eval_error("(preview 2 (list (p 0 0 0) (p 1 0 0)))").find("ADD-FBACK-POLYLINE: the feedback was deleted"),
            std::string::npos);
}

TEST_F(Viewport, SplineCurveFeedbackPassesThroughItsPoints) {
  eval(kPreview);
  // A symmetric arch: the curve passes through the three points and is its own mirror image.
  eval("(defvar *c* (mapcar #'xyz (preview 4 (list (p 0 0 0) (p 10 5 0) (p 20 0 0)))))");
  int n = std::stoi(eval("(length *c*)"));
  ASSERT_GT(n, 3);
  EXPECT_EQ(eval("(list (first *c*) (car (last *c*)))"), "((0.0 0.0 0.0) (20.0 0.0 0.0))");
  EXPECT_EQ(eval("(find '(10.0 5.0 0.0) *c* :test #'equal)"), "(10.0 5.0 0.0)");
  EXPECT_EQ(eval("(every (lambda (a b) (and (< (abs (- (+ (first a) (first b)) 20)) 1d-9)"
                 " (< (abs (- (second a) (second b))) 1d-9) (= (third a) 0)))"
                 " *c* (reverse *c*))"),
            "T");
  EXPECT_EQ(eval("(every (lambda (q) (<= 0 (second q) 5.0000001)) *c*)"), "T");

  // A start tangent along +y makes the curve leave the first point upwards.
  eval("(defvar *t* (mapcar #'xyz (preview 4 (list (p 0 0 0) (p 10 5 0) (p 20 0 0)) (list (p 0 1 0) nil nil))))");
  EXPECT_EQ(eval("(let ((q (second *t*))) (> (second q) (* 2 (abs (first q)))))"), "T");

  // The cursor resting on the last point adds nothing: the curve stays the straight piece.
  EXPECT_EQ(eval("(mapcar #'xyz (preview 4 (list (p 0 0 0) (p 0 0 0))))"), "((0.0 0.0 0.0))");
  EXPECT_EQ(eval("(length (preview 4 (list (p 0 0 0) (p 10 0 0) (p 10 0 0))))"), "9");

  for (const char* bad : {"(elan::make-curve_feedback :order 3 :ipnts (list (p 0 0 0)))",
                          "(elan::make-curve_feedback :order 4 :ipnts (list (p 0 0 0) 7))",
                          "(elan::make-curve_feedback :order 4 :ipnts (list (p 0 0 0) (p 1 0 0)) :idir (list nil))"})
    EXPECT_NE(eval_error(bad).find("ELAN::MAKE-CURVE_FEEDBACK: "), std::string::npos) << bad;
}

// The component labels of the cable plug-in: one label per component,
// anchored on an item of the preview wire.
const char* kLabels = R"LISP(
(defvar *wire* (elan-ui::create_part :name "cable-fdbk1"))
(defun comp-label (index pos color size)
  (let* ((tm (oli:lbl-full-tm (elan::sel_item-path *wire*) (elan::sel_item-item *wire*)))
         (lbl (oli:lbl-stub (list (format nil "Comp~A" index)) (elan::sel_item-item *wire*) tm pos)))
    (oli:lbl-set-one-param lbl :color color)
    (oli:lbl-set-one-param lbl :size size)
    (oli:lbl-set-one-param lbl :text-disp-mode :in-view)
    lbl))
)LISP";

TEST_F(Viewport, LabelsCarryTheirParameters) {
  eval(kLabels);
  eval("(defvar *l1* (comp-label 1 (frame2:make-gpnt3d :x 50) 255 6.0))");
  eval("(defvar *l2* (comp-label 2 (frame2:make-gpnt3d :x 150 :y 10) (frame2:make-gpnt3d :x 1) nil))");
  EXPECT_EQ(listing("labels"),
            (Lines{"Label 1 \"Comp1\" at (50,0,0) on /cable-fdbk1 colour #0000FF size 6 text :IN-VIEW",
                   "Label 2 \"Comp2\" at (150,10,0) on /cable-fdbk1 colour #FF0000 text :IN-VIEW"}));
  EXPECT_EQ(eval("(oli:lbl-set-one-param *l2* :in-view t)"), "T");
  EXPECT_NE(listing("labels")[1].find(" in-view"), std::string::npos);

  // bl::lbl-delete and the bare name are one function; deleting twice is harmless.
  EXPECT_EQ(eval("(list (bl::lbl-delete *l1*) (oli:lbl-delete *l1*) (lbl-delete nil))"), "(T NIL NIL)");
  EXPECT_EQ(listing("labels").size(), 1u);
  EXPECT_NE(eval_error("(oli:lbl-set-one-param *l1* :size 3)").find("LBL-SET-ONE-PARAM: the label was deleted"),
            std::string::npos);
  EXPECT_NE(eval_error("(oli:lbl-set-one-param *l2* :font 3)").find("LBL-SET-ONE-PARAM: the parameter must be one of"),
            std::string::npos);
  EXPECT_NE(eval_error("(oli:lbl-set-one-param *l2* :size -1)").find("positive number"), std::string::npos);
  EXPECT_NE(eval_error("(oli:lbl-stub \"Comp1\" (elan::sel_item-item *wire*) nil (frame2:make-gpnt3d))")
                .find("LBL-STUB: the texts must be a list of strings"),
            std::string::npos);
}

TEST_F(Viewport, HighlightAndUnhighlight) {
  eval("(defvar *a* (elan-ui::create_part :name \"a\")) (defvar *b* (elan-ui::create_part :name \"b\"))");
  eval("(elan::persistent-hilite-entity (elan::sel_item-path *a*) (elan::sel_item-item *a*))");
  eval("(oli:persistent-hilite-entity (elan::sel_item-path *b*) (elan::sel_item-item *b*) :color #(0 0 1))");
  // Highlighting again changes the colour and adds nothing.
  eval("(elan::persistent-hilite-entity (elan::sel_item-path *a*) (elan::sel_item-item *a*) :color 65280)");
  EXPECT_EQ(listing("highlights"), (Lines{"Highlight /a #00FF00", "Highlight /b #0000FF"}));

  EXPECT_EQ(eval("(list (elan::persistent-unhilite-entity (elan::sel_item-path *a*) (elan::sel_item-item *a*))"
                 " (oli:persistent-unhilite-entity (elan::sel_item-path *a*) (elan::sel_item-item *a*)))"),
            "(T NIL)");
  EXPECT_EQ(listing("highlights"), (Lines{"Highlight /b #0000FF"}));
  // The same part named by a fresh handle is the same entity.
  EXPECT_EQ(eval("(let ((b (oli:host-pathname-to-obj \"/b\")))"
                 " (elan::persistent-unhilite-entity (elan::sel_item-path b) (elan::sel_item-item b)))"),
            "T");
  EXPECT_TRUE(listing("highlights").empty());
  EXPECT_NE(eval_error("(elan::persistent-hilite-entity \"/a\" (elan::sel_item-item *a*))")
                .find("PERSISTENT-HILITE-ENTITY: the selection path must be a list"),
            std::string::npos);
}

// The cable plug-in takes its part off every viewport while the path is
// edited, with front-first picking off, and puts both back afterwards.
const char* kDrawlist = R"LISP(
(defvar *old-mode* nil)
(defun hide-part (part)
  (setq *old-mode* (inq-picking-front-first :catch))
  (set-picking-front-first :catch nil)
  (dolist (vp (host-inq-vp-names)) (remove_from_vp_drawlist vp :with-wp part))
  (update-screen))
(defun show-part (part)
  (set-picking-front-first :catch *old-mode*)
  (dolist (vp (host-inq-vp-names)) (add_to_vp_drawlist vp :with-wp part)))
(defun on-vps (obj) (mapcar (lambda (vp) (host-inq-vp-drawlist-member-p vp obj)) (host-inq-vp-names)))
)LISP";

TEST_F(Viewport, DrawlistMembershipAndRemoval) {
  eval(kDrawlist);
  EXPECT_EQ(eval("(list (host-inq-vp-names) (host-inq-current-vp))"), "((\"VP1\") \"VP1\")");
  EXPECT_EQ(eval("(modeler:open-viewport \"VP2\")"), "T");
  eval("(defvar *cable* (elan-ui::create_part :name \"cable1\"))");
  host::Path cable = *host::model().find("/cable1");
  host::model().create_workplane(cable, "wp");
  host::model().create_workplane(host::model().root_path(), "designer_wp");
  // A new part is on every drawlist at once.
  EXPECT_EQ(eval("(on-vps *cable*)"), "(T T)");

  eval("(hide-part *cable*)");
  EXPECT_EQ(eval("(list (on-vps *cable*) (on-vps \"/cable1/wp\") (on-vps \"/designer_wp\"))"),
            "((NIL NIL) (NIL NIL) (T T))");
  EXPECT_EQ(eval("(inq-picking-front-first :catch)"), "NIL");
  EXPECT_EQ(listing("viewports"),
            (Lines{"Viewport VP1 (current): off the drawlist /cable1, /cable1/wp",
                   "Viewport VP2: off the drawlist /cable1, /cable1/wp", "Front-first picking: :CATCH off"}));
  eval("(show-part *cable*)");
  EXPECT_EQ(eval("(list (on-vps *cable*) (on-vps \"/cable1/wp\") (inq-picking-front-first :catch))"),
            "((T T) (T T) T)");

  // Without :with-wp the part's workplanes stay; the designer's workplane comes off alone.
  eval("(remove_from_vp_drawlist \"VP1\" *cable*) (remove_from_vp_drawlist \"vp1\" \"/designer_wp\")");
  EXPECT_EQ(eval("(list (on-vps *cable*) (on-vps \"/cable1/wp\") (on-vps \"/designer_wp\"))"),
            "((NIL T) (T T) (NIL T))");
  // An edge or a missing item is on no drawlist.
  EXPECT_EQ(eval("(host-inq-vp-drawlist-member-p \"VP1\" \"/nothing\")"), "NIL");
}

TEST_F(Viewport, DrawlistCommandsFailAsHostCommands) {
  eval("(elan-ui::create_part :name \"p\")");
  for (const char* bad : {"(remove_from_vp_drawlist \"VP7\" \"/p\")",
                          "(remove_from_vp_drawlist \"VP1\" :with-all \"/p\")", "(add_to_vp_drawlist \"VP1\" :with-wp)",
                          "(remove_from_vp_drawlist \"VP1\" \"/q\")", "(add_to_vp_drawlist \"VP1\" 42)"})
    EXPECT_NE(eval_error(bad).find("_VP_DRAWLIST: "), std::string::npos) << bad << "\n" << eval_error(bad);
  EXPECT_NE(eval_error("(inq-picking-front-first \"catch\")").find("INQ-PICKING-FRONT-FIRST: the picking category"),
            std::string::npos);
  // In the action-call wrapper a failure is shown and answers NIL, as any command's.
  EXPECT_EQ(eval("(frame2:with-action-call () (remove_from_vp_drawlist \"VP1\" \"/q\"))"), "NIL");
  ASSERT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
  EXPECT_EQ(eval("(frame2:with-action-call () (remove_from_vp_drawlist \"VP1\" \"/p\"))"), "T");
  EXPECT_EQ(eval("(host-inq-vp-drawlist-member-p \"VP1\" \"/p\")"), "NIL");
}

TEST_F(Viewport, PartVerticesShown) {
  eval("(defvar *w* (elan-ui::create_part :name \"cable-3d-copilot-fdbk1\"))");
  EXPECT_EQ(eval("(frame2::prim-show-part-vertices (elan::sel_item-item *w*) t)"), "T");
  EXPECT_EQ(listing("viewports").back(), "Vertices shown: /cable-3d-copilot-fdbk1");
  EXPECT_NE(eval_error("(frame2::prim-show-part-vertices 42 t)").find("PRIM-SHOW-PART-VERTICES"), std::string::npos);
}

TEST_F(Viewport, ModelerListing) {
  eval(kMarkerCommands);
  eval("(show-marks (p 1 2 3))");
  EXPECT_EQ(eval("(modeler:viewport :markers)"), "(\"Point 1 #00FF00: (1,2,3)\")");
  EXPECT_EQ(eval("(modeler:viewport)"),
            "(\"Viewport VP1 (current)\" \"Front-first picking: on\" \"Point 1 #00FF00: (1,2,3)\""
            " \"Redraws: requested 1, immediate 0, screen updates 0\")");
  EXPECT_NE(eval_error("(modeler:viewport :everything)").find("VIEWPORT: the section must be one of"),
            std::string::npos);
}

}  // namespace
