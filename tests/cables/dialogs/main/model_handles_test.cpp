// What the cable plug-in keeps of the model between calls (the component
// labels and their anchors on the path preview, the point marks, the preview
// wire, the path vertex the copilot is seated on, the causes of refused
// bends) against the model going back to a checkpoint and the preview being
// built again. A wire given back by a return is a copy: the entities kept
// from before belong to no body, and their storage is freed and reused at the
// next collection. Every return here is followed by one and by new wires, so
// a handle kept into the replaced wire fails every time, not only after a
// session that happened to let the collector run.
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/geometry/wire_body.h"
#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun on-screen () (list (length (modeler:viewport :labels)) (length (modeler:viewport :markers))))
(defun previews ()
  (loop for c in (host-inq-obj-children "/")
        for name = (host-inq-obj-pathname c)
        when (search "cable-fdbk" name) collect name))
(defvar *checkpoint* nil)
(defvar *copilot* nil)
(defvar *checkpoints* nil)
(defun copilot-parts ()
  (loop for c in (host-inq-obj-children "/")
        for name = (host-inq-obj-pathname c)
        when (search "cable-3d-copilot-fdbk" name) collect name))
(defun copilots () (length (copilot-parts)))
(defun stored-length (name)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :tot_length))
;; The 6 mm round section swept along the cable's stored length, within 1d-3;
;; a cable with components holds them too.
(defun swept-p (name)
  (< (abs (- (host-inq-part-volume (host-pathname-to-obj name)) (* pi 9 (stored-length name)))) 1d-3))
(defun built-p (name)
  (if (get-cable-var :comp-list)
      (> (host-inq-part-volume (host-pathname-to-obj name)) (* pi 9 (stored-length name)))
      (swept-p name)))
)LISP";

// Every return to a checkpoint is followed by a full collection and by new
// wire bodies and vertices, which take the storage the replaced wire's
// entities held.
constexpr const char* kReuseAfterReturn = R"LISP(
(let ((return (symbol-function 'oli:host-return-to-model-checkpoint)))
  (setf (symbol-function 'oli:host-return-to-model-checkpoint)
        (lambda (checkpoint)
          (prog1 (funcall return checkpoint)
            (si::gc t)
            (dotimes (i 64) (k2::make-body-from-cvs nil) (k2::vertex-3d (make-gpnt3d :x i :y 0 :z 0)))))))
)LISP";

constexpr const char* kClipAt5 =
    ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5";

class ModelHandles : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers);
    keep_.function("OLI", "HOST-RETURN-TO-MODEL-CHECKPOINT");
    step(kReuseAfterReturn);
  }
  void TearDown() override { runtime().reset(); }
  static void type(const std::string& text) {
    host::message_log().clear();
    runtime().feed(text);
  }
  // The rows the component anchors in the preview wire name, in wire
  // order, read from the wire the model holds: no Lisp handle to the body
  // is made, as one would keep a replaced wire from being freed.
  static std::string anchors() {
    std::string name = run("(let ((w (get-kro-var-wire-feedback))) (if w (host-inq-obj-pathname w) \"\"))");
    std::optional<host::Path> path = host::model().find(name.substr(1, name.size() - 2));
    if (name == "\"\"" || !path) return "no preview";
    const host::Contents& part = host::model().contents_of(*path);
    std::shared_ptr<host::WireBody> body = host::wire_of(part);
    if (!body) return "no wire";
    std::string rows;
    for (const host::VertexPtr& v : body->vertices())
      if (const host::Attribute* a = host::wire::stored_attribute(part, v->id(), "cable-path")) {
        LAOBJ* row = lisp::plist_get(a->values.get(), lisp::keyword("COMP"));
        if (!lisp::is_nil(row)) rows += (rows.empty() ? "" : " ") + lisp::prin1(row);
      }
    return "(" + rows + ")";
  }
  test::Restore keep_;
};

// The issue's session: the component question of the second build answered
// :no returns the model to the build's checkpoint, which gives the preview
// back as a copy. The run still ends cleanly, leaves no label or mark on
// screen, and the next cable is started and built.
TEST_F(ModelHandles, TheComponentQuestionsNoLeavesTheCableCommandUsable) {
  for (const char* answer : {":yes", ":no"}) {
    SCOPED_TRACE(answer);
    const std::string name = answer[1] == 'y' ? "/w1" : "/w2";
    type("rigid_cable \"" + name + "\" 0,0,0 200,0,0 200,150,0");
    type(kClipAt5);
    type(":yes");
    type(":accept");
    ASSERT_EQ(anchors(), "(0)");
    EXPECT_EQ(run("(on-screen)"), "(1 0)");
    type(std::string("complete ") + answer);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_FALSE(running());
    EXPECT_EQ(run("(list (get-kro-var :lbl-feedback) (on-screen) (previews))"), "(NIL (0 0) NIL)");
    step("(current_part \"/\")");
  }
  type("rigid_cable \"/w3\" 0,0,0 100,0,0 100,100,0");
  ASSERT_TRUE(running());
  type("complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(swept-p \"/w3\")"), "T");
}

// A run that built its cable and is then cancelled returns to its
// checkpoint: the labels and the interpolation-point marks it showed are
// ended with it, none is left on screen, and the next run starts clean.
TEST_F(ModelHandles, ACancelledRunEndsItsLabelsAndMarks) {
  type("rigid_cable \"/c1\" 0,0,0 300,0,0 300,300,0 :cable_points :spline-mode 400,300,0 500,300,0 600,400,0");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept");
  ASSERT_EQ(anchors(), "(0)");
  ASSERT_EQ(run("(on-screen)"), "(1 2)");
  type(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(anchors(), "(0)");
  EXPECT_EQ(run("(on-screen)"), "(1 2)");
  type("cancel");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(list (get-kro-var :lbl-feedback) (get-kro-var :i-pts) (on-screen) (previews))"),
            "(NIL NIL (0 0) NIL)");
  type("rigid_cable \"/c2\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(swept-p \"/c2\")"), "T");
}

// Each thing the plug-in keeps of the model between calls, made in a running
// dialog and then left behind by the model: returned to a checkpoint taken
// before it was made (what it named is gone), returned to one taken after
// (the wire it named is given back as a copy), or its preview wire removed
// and drawn anew behind its back. The plug-in's next use of it finds what it
// names again or drops it, tells nothing, and the cable is then built.
TEST_F(ModelHandles, WhatThePluginKeepsOutlivesNoReturnOrRebuild) {
  const std::string bend_told =
      "The cable cannot be built: the bend at point 2 does not fit its segments, so the path has a sharp corner "
      "there: the bend of radius 500 needs 500 of each segment at the point; make the segment from point 1 to point "
      "2 at least 530 long and the segment from point 2 to point 3 at least 530 long, or the bend radius at most "
      "120.000001";
  struct Kept {
    const char* what;
    const char* make;      // typed input, or a Lisp form when it starts with "("
    const char* next_use;  // the same: the plug-in's next use of it
    std::string answer;    // what that use answers (printed), or the last error it shows
    const char* anchors;   // the component anchors in the preview wire then
    const char* mend;      // typed before OK builds the cable
  };
  const Kept kept[] = {
      {"component labels and their anchors",
       ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept",
       "(progn (update-comps-table-data) (on-screen))", "(1 0)", "(0)", ""},
      {"component point marks", "(kro-show-pt-feedback-comp nil :dist 50 :dist-type :distance :from-end :start)",
       "(progn (set-comp-selection-cmds-insensitive) (on-screen))", "(0 0)", "()", ""},
      {"the preview wire, by its name", "(kro-update-cable-feedback)",
       "(progn (kro-update-cable-feedback) (list (length (previews)) (not (null (get-kro-var-wire-feedback)))))",
       "(1 T)", "()", ""},
      {"the copilot's seat, the path vertex of a row's point", "(kro-does-point-on-fdbk-exist (pt 200 0 0))",
       "(multiple-value-bind (row v) (kro-does-point-on-fdbk-exist (pt 200 0 0)) "
       "(list row (xyz (host-inq-vertex-geo v :dest-space :global))))",
       "(1 (200.0 0.0 0.0))", "()", ""},
      {"the copilot's wire of free vertices",
       "(setq *copilot* (kro-create-update-3d-copilot-wire-part (list (pt 10 10 0) (pt 20 10 0)) nil))",
       "(progn (setq *copilot* (kro-create-update-3d-copilot-wire-part (list (pt 10 50 0) (pt 20 50 0)) *copilot*)) "
       "(list (copilots) (mapcar (lambda (v) (xyz (host-inq-vertex-geo v :dest-space :global))) *copilot*)))",
       "(1 ((10.0 50.0 0.0) (20.0 50.0 0.0)))", "()", ""},
      {"the cause of a refused bend", ":bend_rad 500", ":build_cbl", bend_told, "()", ":bend_rad 30"},
  };
  struct Disturbance {
    const char* what;
    const char* before;  // Lisp forms run before the thing is made
    const char* after;   // and after
  };
  const Disturbance disturbances[] = {
      {"a return to a checkpoint taken before it", "(setq *checkpoint* (host-set-model-checkpoint))",
       "(host-return-to-model-checkpoint *checkpoint*)"},
      {"a return to a checkpoint taken after it", "t", "(host-return-to-model-checkpoint (host-set-model-checkpoint))"},
      {"its preview wire removed and drawn anew", "t",
       "(progn (delete-cable-wire-feedback) (turn-cable-line-feedback-on))"},
  };
  auto act = [](const char* input) {
    host::message_log().clear();
    if (input[0] == '(') return run(input);
    runtime().feed(input);
    return errors().empty() ? std::string() : errors().back();
  };
  int n = 0;
  for (const Kept& k : kept)
    for (const Disturbance& d : disturbances) {
      SCOPED_TRACE(std::string(k.what) + ", " + d.what);
      const std::string name = "/t" + std::to_string(++n);
      type("rigid_cable \"" + name + "\" 0,0,0 200,0,0 200,150,0");
      ASSERT_TRUE(running());
      step(d.before);
      act(k.make);
      step(d.after);
      EXPECT_EQ(act(k.next_use), k.answer);
      if (k.next_use[0] == '(') {
        EXPECT_TRUE(errors().empty()) << errors().front();
      }
      EXPECT_EQ(anchors(), k.anchors);
      type(std::string(k.mend) + " complete");
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_FALSE(running());
      EXPECT_EQ(run("(list (built-p \"" + name + "\") (get-kro-var :lbl-feedback) (on-screen) (previews))"),
                "(T NIL (0 0) NIL)");
      step("(progn (current_part \"/\") (delete_3d \"" + name + "\") (dolist (c (copilot-parts)) (delete_3d c)))");
    }
}

// The build sweeps the preview when it still shows the table, and draws it
// again from the table otherwise. After random edits (bend radii, points
// appended) and a return to a random one of the checkpoints taken between
// them, the built cable is always the table's path: its volume is the
// section's area times the length of the path drawn afresh from the table.
// A stale preview is off by the length a bend's radius changes, far above
// the margin.
TEST_F(ModelHandles, AfterAnyReturnTheBuildSweepsTheTablesPath) {
  std::mt19937 random(59);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    const std::string name = "/p" + std::to_string(n);
    // Corners on the axis planes and off them.
    int x = pick(150, 250), y = pick(150, 250), z = n % 2 ? 0 : pick(-100, 100);
    type("rigid_cable \"" + name + "\" 0,0,0 " + std::to_string(x) + ",0,0 " + std::to_string(x) + "," +
         std::to_string(y) + "," + std::to_string(z));
    ASSERT_TRUE(running());
    step("(setq *checkpoints* (list (host-set-model-checkpoint)))");
    for (int edits = pick(2, 4); edits > 0; --edits) {
      if (pick(0, 2) == 0) {
        z += pick(150, 250);
        type(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
      } else {
        type(":bend_rad " + std::to_string(5 * pick(2, 8)));
      }
      ASSERT_TRUE(errors().empty()) << errors().front();
      if (pick(0, 1) == 0) step("(push (host-set-model-checkpoint) *checkpoints*)");
    }
    step("(host-return-to-model-checkpoint (nth (mod " + std::to_string(pick(0, 9)) +
         " (length *checkpoints*)) *checkpoints*))");
    type(":build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    const std::string volume = run("(host-inq-part-volume (host-pathname-to-obj \"" + name + "\"))");
    EXPECT_EQ(
        run("(let ((v " + volume + ")) (kro-update-cable-feedback) (< (abs (- v (* pi 9 (get-cable-length)))) 1d-3))"),
        "T")
        << volume;
    type("cancel");
    ASSERT_FALSE(running());
  }
}

}  // namespace
