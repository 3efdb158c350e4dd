// The main cable dialog's endings typed as a person types them, on the
// sample catalogs: Build Cable and OK build the cable, a build that fails
// keeps the dialog open and the model as it was, cancel returns to the
// run's checkpoint even when a clean-up step fails, a colour of "none" is
// the configured default, and a built cable (part or assembly) opens again
// from its part or a member of it.
#include <algorithm>
#include <cmath>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/plugin/lisp.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun cable-rows (name) (length (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
(defun face-colours (name &optional (feature "SR_Cable"))
  (remove-duplicates (mapcar #'host-inq-face-color (select_by_name :s_feature (format nil "~A/~A" name feature)))))
(defun volume (name) (round (host-inq-part-volume (host-pathname-to-obj name))))
(defun stored-length (name)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :tot_length))
(defun result-path () (let ((r (frame2::last_transf_result))) (if (sel_item-p r) (host-inq-obj-pathname r) r)))
(defun points-rows ()
  (loop for i below (kro-num-table-rows) collect (host-read-logical-table-row *kro-points-table* :row i :units :internal)))
(defun table () (loop for r below (kro-num-table-rows) collect (host-read-logical-table-row *kro-points-table* :row r)))
(defun stored (name)
  (mapcar (lambda (r) (xyz (pt (second r) (third r) (fourth r))))
          (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
(defun table-points () (mapcar #'xyz (kro-get-points-list nil)))
;; The 6 mm round section swept along a length: the volume within 1d-3.
(defun swept-along-p (name length) (< (abs (- (host-inq-part-volume (host-pathname-to-obj name)) (* pi 9 length))) 1d-3))
)LISP";

// A path whose first and last straights are long enough for the plug.
constexpr const char* kLongPath = "rigid_cable \"/cable1\" 0,0,0 100,0,0 100,200,0";

class RigidCableBuild : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
  // What a field of the running dialog shows, printed.
  static std::string field(const char* var) {
    auto* run = dynamic_cast<const host::dialogs::DialogAction*>(runtime().running().back());
    return run ? lisp::prin1(run->get(var)) : "no dialog";
  }
  static bool build_enabled() {
    auto* run = dynamic_cast<const host::dialogs::DialogAction*>(runtime().running().back());
    return run && run->enabled("build_cbl");
  }
};

// Build Cable makes the solid with its data; it is then disabled until the
// next change, and OK after it only rewrites the data.
TEST_F(RigidCableBuild, BuildCableBuildsOnceAndOkKeepsTheBuild) {
  runtime().feed(std::string(kLongPath) + " :build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  // A round cable of 6 mm: section area times the path's length.
  EXPECT_EQ(
      run("(list (cable-rows \"/cable1\") (get-cable-var :need_build) "
          "(< (abs (- (host-inq-part-volume (host-pathname-to-obj \"/cable1\")) (* pi 9 (get-cable-length)))) 1d-3))"),
      "(3 NIL T)");
  EXPECT_FALSE(build_enabled());
  std::string built = run("(host-model-digest)");
  runtime().feed(":points 100,200,100");
  EXPECT_TRUE(build_enabled());
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(list (cable-rows \"/cable1\") (result-path))"), "(4 \"/cable1\")");
  EXPECT_NE(run("(host-model-digest)"), built);
}

// A row that makes no segment from its own data is named by Build Cable,
// whether the preview still stands from before the row changed or was
// refused for it, and nothing is built; mended, the cable is built along the
// whole path (volume: section area times the line and the half circle).
TEST_F(RigidCableBuild, ARowThatMakesNoSegmentIsNamedByTheBuild) {
  runtime().feed(kLongPath);
  ASSERT_TRUE(running());
  const std::vector<std::string> told{
      "The cable cannot be built: the arc from point 2 to point 3 has no middle point, and an arc is drawn through "
      "its middle point to its end point; make that segment a line: delete point 3, then type 100,200,0"};
  step("(host-write-logical-table-cell *kro-points-table* :row 2 :column :seg_type :value :circular-arc)");
  for (const char* preview : {"stands", "refused"}) {
    SCOPED_TRACE(preview);
    if (std::string(preview) == "refused") {
      EXPECT_EQ(run("(kro-update-cable-feedback)"), "NIL");
    }
    const std::string before = run("(host-model-digest)");
    host::message_log().clear();
    runtime().feed(":build_cbl");
    EXPECT_EQ(errors(), told);
    EXPECT_EQ(run("(list (host-model-digest) (host-pathname-to-obj \"/cable1\"))"), "(" + before + " NIL)");
  }
  step("(kro-write-subpoints-to-ltab 2 (list (pt 200 100 0) (pt 100 200 0)) :s-type :circular-arc)");
  EXPECT_EQ(run("(kro-update-cable-feedback)"), "T");
  host::message_log().clear();
  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(let ((len (+ 100 (* 100 pi)))) (list (< (abs (- (get-cable-length) len)) 1d-6)"
                "  (< (abs (- (host-inq-part-volume (host-pathname-to-obj \"/cable1\")) (* pi 9 len))) 1d-3)))"),
            "(T T)");
  runtime().feed("cancel");
}

// A row the path cannot be drawn through (an arc whose middle point makes no
// circle with its ends, a spline that cannot be interpolated, a segment type
// no builder draws, a point without all its coordinates) is named once by the
// preview, the rules and the build: no shorter path stands in for the
// cable's, its length is not measured on one, and nothing is built or
// changed. Mended, the whole path is drawn, measured and built.
TEST_F(RigidCableBuild, ARowThePathCannotBeDrawnThroughIsNamedNotCutShort) {
  runtime().feed(kLongPath);
  ASSERT_TRUE(running());
  const std::string whole = step("(get-cable-length)");
  const std::string no_circle =
      "the arc from point 2 to point 3 makes no circle: its middle point lies on the line through its start and end "
      "point; make that segment a line: delete point 3, then type 100,200,0";
  const std::string missing = "point 3 of the path lacks a coordinate; enter its x, y and z again, or delete the point";
  // A point refused for a cause of its own is told that one, unless its row's
  // own data already makes no segment (a type no builder draws).
  const char* own_cause = "last pick pt failed, try picking another location for this point";
  struct Case {
    const char* change;
    std::string problem;
    bool own_data = false;
  } cases[] = {
      {"(kro-write-subpoints-to-ltab 2 (list (pt 100 50 0) (pt 100 200 0)) :s-type :circular-arc)", no_circle},
      {"(kro-write-subpoints-to-ltab 2 (list (pt 100 0 0) (pt 100 200 0)) :s-type :circular-arc)", no_circle},
      {"(kro-write-subpoints-to-ltab 2 (list (pt 100 200 0) (pt 100 200 0)) :s-type :circular-arc)", no_circle},
      {"(kro-write-subpoints-to-ltab 2 (list (pt 150 100 0) (pt 150 100 0) (pt 100 200 0)) :s-type :spline-arc)",
       "the spline from point 2 to point 3 cannot be drawn through its interpolation points (two of them may "
       "coincide); make that segment a line: delete point 3, then type 100,200,0"},
      {"(host-write-logical-table-cell *kro-points-table* :row 2 :column :y_coor :value nil)", missing},
      {"(host-write-logical-table-cell *kro-points-table* :row 2 :column :seg_type :value :elliptic-arc)",
       "the segment from point 2 to point 3 cannot be made: ELLIPTIC-ARC type is not yet supported; make that "
       "segment a line: delete point 3, then type 100,200,0",
       true},
      {"(host-write-logical-table-cell *kro-points-table* :row 2 :column :seg_type :value :bogus)",
       "the segment from point 2 to point 3 cannot be made: BOGUS type is not yet supported; make that segment a "
       "line: delete point 3, then type 100,200,0",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    step(c.change);
    host::message_log().clear();
    // The preview is refused by name, and no length is measured on a path
    // cut short there.
    EXPECT_EQ(run("(list (kro-update-cable-feedback) (get-kro-var-wire-feedback) (get-cable-length))"), "(NIL NIL 0)");
    EXPECT_EQ(errors(), std::vector<std::string>{"The path cannot be drawn: " + c.problem});
    // The rules refuse the path in the same words.
    EXPECT_EQ(run("(kro-check-for-violation nil)"),
              "(:ERROR " + lisp::prin1(lisp::string("The path cannot be drawn: " + c.problem)) + ")");
    // A point added is checked on the whole path, so refused the same.
    EXPECT_EQ(run("(kro-check-for-violation (pt 100 300 0))"),
              "(:ERROR " + lisp::prin1(lisp::string("The path cannot be drawn: " + c.problem)) + ")");
    if (c.problem != missing) {
      EXPECT_EQ(run("(kro-check-for-violation (pt 2000000 200 0))"),
                "(:ERROR " +
                    lisp::prin1(lisp::string(c.own_data ? "The path cannot be drawn: " + c.problem : own_cause)) + ")");
    }
    // The build names the row and leaves the model and the table as they were.
    const std::string before = run("(list (host-model-digest) (points-rows))");
    host::message_log().clear();
    runtime().feed(":build_cbl");
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: " + c.problem});
    EXPECT_EQ(run("(list (list (host-model-digest) (points-rows)) (host-pathname-to-obj \"/cable1\"))"),
              "(" + before + " NIL)");
    // Mended, the next update draws and measures the whole path again.
    step("(kro-write-coord-to-ltab 2 100 200 0) (kro-write-subpoints-to-ltab 2 nil :s-type :line)");
    host::message_log().clear();
    EXPECT_EQ(run("(list (kro-update-cable-feedback) (get-cable-length) (kro-check-for-violation nil))"),
              "(T " + whole + " :OK)");
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
  // And the cable is built along it: section area times the path's length.
  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(< (abs (- (host-inq-part-volume (host-pathname-to-obj \"/cable1\")) (* pi 9 " + whole + "))) 1d-3)"),
            "T");
  runtime().feed("cancel");
}

// The keep-current-part setting decides which part is current after a build.
TEST_F(RigidCableBuild, TheKeepCurrentPartSettingDecidesTheCurrentPartAfterABuild) {
  struct Case {
    const char* keep;
    const char* current;
  } cases[] = {{"t", "\"/\""}, {"nil", "\"/cable1\""}};
  for (const Case& c : cases) {
    step(std::string("(setq *kro-keep-current-part* ") + c.keep + ")");
    runtime().feed(std::string(kLongPath) + " :build_cbl");
    EXPECT_EQ(run("(host-inq-obj-pathname (host-inq-curr-part))"), c.current) << c.keep;
    runtime().feed("cancel");
    step("(current_part (host-pathname-to-obj \"/\")) (delete_3d (host-pathname-to-obj \"/cable1\"))");
  }
}

// The current cable rebuilt the other way (a part as an assembly, an
// assembly as a part) by Build Cable, by OK, from the browser's Modify Cable
// or from Lisp: the part that was current went with the rebuild, so the built
// cable becomes current, and nothing is told. The cable then holds its solid,
// and the next cable is built and made current as before.
TEST_F(RigidCableBuild, ACurrentCableRebuiltTheOtherWayBecomesCurrent) {
  struct Case {
    const char* built_as;
    const char* open;     // how the cable is opened again
    const char* rebuild;  // what is typed then
  } cases[] = {
      {":part", "rigid_cable", ":build_method :assy :build_cbl complete"},
      {":part", "rigid_cable", ":build_method :assy complete"},
      {":assy", "rigid_cable", ":build_method :part :build_cbl complete"},
      {":assy", "rigid_cable", ":build_method :part complete"},
      {":part", "browser", ":build_method :assy :build_cbl complete"},
      {":assy", "browser", ":build_method :part complete"},
      {":part", "lisp", ":assy"},
      {":assy", "lisp", ":part"},
  };
  const char* cable = "(kro-find-cable-obj (host-pathname-to-obj \"/s1\") :comp :cable)";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.built_as) + " " + c.open + " " + c.rebuild);
    runtime().feed(std::string("rigid_cable \"/s1\" 0,0,0 100,0,0 100,200,0 :build_method ") + c.built_as +
                   " complete");
    ASSERT_FALSE(running());
    step("(current_part (host-pathname-to-obj \"/s1\"))");
    host::message_log().clear();
    if (std::string(c.open) == "lisp") {
      step(std::string("(kro-build-rigid-cable (host-pathname-to-obj \"/s1\") :build-method ") + c.rebuild +
           " :wire-feedback (lay-out '((0 0 0) (100 0 0) (100 200 0)))"
           " :shape-params (list :uid \"Round\" :params (get-cable-var :current-shape-params) :bend-rad 30))");
    } else {
      if (std::string(c.open) == "browser") {
        step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/s1\" \"Modify Cable\")");
        runtime().process();
      } else {
        runtime().feed("rigid_cable");
      }
      ASSERT_TRUE(running());
      runtime().feed(c.rebuild);
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_FALSE(running());
    const std::string member = run("(host-inq-obj-pathname " + std::string(cable) + ")");
    EXPECT_EQ(run("(host-inq-obj-pathname (host-inq-curr-part))"), member);
    EXPECT_EQ(run("(list (and (host-inq-part-p (host-pathname-to-obj \"/s1\")) t) (swept-along-p " + member +
                  " (+ 240 (* 15 pi))))"),
              std::string("(") + (std::string(c.rebuild).find(":assy") == std::string::npos ? "T" : "NIL") + " T)");
    // The next cable, with the model's top current.
    step("(current_part (host-pathname-to-obj \"/\"))");
    runtime().feed("rigid_cable \"/s2\" 0,0,0 100,0,0 100,200,0 complete");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(list (host-inq-obj-pathname (host-inq-curr-part)) (cable-rows \"/s2\"))"), "(\"/\" 3)");
    step("(delete_3d (host-pathname-to-obj \"/s1\")) (delete_3d (host-pathname-to-obj \"/s2\"))");
  }
}

// A connector that cannot be united fails the build: OK shows why, keeps the
// dialog open at point input, and the model is as it was before OK.
TEST_F(RigidCableBuild, OkWhoseBuildFailsStaysOpenAtPointInput) {
  runtime().feed(std::string(kLongPath) + " :conn1 \"plug\"");
  ASSERT_EQ(run("(get-cable-var :conn1)"), "\"plug\"");
  step("(setf (fdefinition 'oli::unite_3d) (lambda (&rest args) (declare (ignore args)) (error \"no unite\")))");
  std::string before = run("(host-model-digest)");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_TRUE(running());
  EXPECT_NE(errors().back().find("connector 1 (plug) could not be joined to the cable's solid"), std::string::npos)
      << errors().back();
  EXPECT_EQ(run("(host-model-digest)"), before);
  EXPECT_EQ(host::message_log().texts(host::MessageKind::prompt).back(),
            "Select 3D points to append to the table. Insert above a point by first selecting its row.");
  EXPECT_TRUE(build_enabled());
  runtime().feed("cancel");
}

// The clean-up's first steps failing no longer skip the return to the
// checkpoint; a return that fails is told, and cancel answers NIL.
TEST_F(RigidCableBuild, CancelReturnsToTheCheckpointWhateverTheCleanUpMeets) {
  std::string start = run("(host-model-digest)");
  runtime().feed(kLongPath);
  step(
      "(defparameter *kept* #'set-kro-cable-var-part)"
      "(setf (fdefinition 'set-kro-cable-var-part) (lambda (&rest args) (declare (ignore args)) (error \"lost\")))");
  runtime().feed("cancel");
  EXPECT_EQ(run("(host-model-digest)"), start);
  EXPECT_EQ(run("(frame2::last_transf_result)"), "T");
  step("(setf (fdefinition 'set-kro-cable-var-part) *kept*)");

  runtime().feed("rigid_cable \"/cable2\" 0,0,0 100,0,0");
  ASSERT_TRUE(running());
  step(
      "(setf (fdefinition 'oli::host-return-to-model-checkpoint) (lambda (&rest args) (declare (ignore args)) "
      "(error \"checkpoint lost\")))");
  host::message_log().clear();
  runtime().feed("cancel");
  EXPECT_EQ(run("(frame2::last_transf_result)"), "NIL");
  std::vector<std::string> told = errors();
  EXPECT_NE(std::find(told.begin(), told.end(),
                      "The model could not be put back as it was before the dialog: the cancel failed"),
            told.end());
}

// No colour ("none") is the field's configured default, in the cable state,
// the stored data and on the faces.
TEST_F(RigidCableBuild, ColourNoneIsTheConfiguredDefault) {
  runtime().feed(std::string(kLongPath) + " :build_cbl :col_rot_exp_expand :cable_col 255,0,0");
  EXPECT_EQ(run("(face-colours \"/cable1\")"), "(16711680)");
  runtime().feed(":cable_col none");
  ASSERT_TRUE(errors().empty()) << errors().front();
  std::string fallback = run("*kro-cable-color*");
  EXPECT_EQ(run("(list (get-cable-var :cable_col) (face-colours \"/cable1\") "
                "(getf (getf (get-kro-cable-attr (host-pathname-to-obj \"/cable1\") :xform nil) :prop_list) "
                ":cable_col))"),
            "(" + fallback + " (" + fallback + ") " + fallback + ")");
  runtime().feed("cancel");
}

// A cable built as an assembly recolours a connector member at once, opens
// from a member, as the assembly, with what it stored; rebuilt as a part,
// it is one solid with its data.
TEST_F(RigidCableBuild, AnAssemblyCableOpensFromAMemberAndRebuildsAsAPart) {
  runtime().feed(std::string(kLongPath) + " :conn2 \"plug\" :build_method :assy :build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  // A connector's colour recolours its member at once.
  std::string plug =
      run("(host-inq-obj-pathname (kro-find-cable-obj (host-pathname-to-obj \"/cable1\") :comp :conn2))");
  runtime().feed(":col_rot_exp_expand :conn2_col 0,0,255");
  EXPECT_EQ(run("(face-colours " + plug + " \"Conn2\")"), "(255)");
  runtime().feed("cancel");
  std::string member =
      run("(host-inq-obj-pathname (kro-find-cable-obj (host-pathname-to-obj \"/cable1\") :comp :cable))");
  ASSERT_NE(member, "\"/cable1\"");
  step("(current_part (host-pathname-to-obj " + member + "))");
  runtime().feed("rigid_cable");
  EXPECT_EQ(run("(list (host-inq-obj-pathname (get-kro-cable-var-part)) (kro-num-table-rows) (get-cable-var :conn2) "
                "(get-cable-var :build_method))"),
            "(\"/cable1\" 3 \"plug\" :ASSY)");
  runtime().feed(":build_method :part complete");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(list (and (host-inq-part-p (host-pathname-to-obj \"/cable1\")) t) (cable-rows \"/cable1\") "
                "(plusp (volume \"/cable1\")))"),
            "(T 3 T)");
}

// The structure browser offers "Modify Cable" on a cable part only; it opens
// the dialog on that cable.
TEST_F(RigidCableBuild, TheBrowserEntryOpensACable) {
  runtime().feed(std::string(kLongPath) + " complete");
  step("(elan-ui::create_part :name \"plain\")");
  EXPECT_EQ(run("(list (modeler:browser-popup \"parcel-gbrowser\" \"/cable1\") "
                "(modeler:browser-popup \"parcel-gbrowser\" \"/plain\"))"),
            "((\"Modify Cable\") NIL)");
  step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/cable1\" \"Modify Cable\")");
  runtime().process();
  EXPECT_EQ(run("(list (host-inq-obj-pathname (get-kro-cable-var-part)) (kro-num-table-rows))"), "(\"/cable1\" 3)");
  runtime().feed("cancel");
}

// kro-set-ui-visibility stores all ten flags, those left out at their defaults.
TEST_F(RigidCableBuild, UiVisibilityStoresEveryFlag) {
  EXPECT_EQ(run("(kro-set-ui-visibility :creator t)"),
            "(:CREATOR T :CREATE_DATE NIL :PART_NUMBER NIL :PART_REV NIL :WRITE_BND T :BND_FILE T "
            ":COPILOT_AUTODIR NIL :CABLE_FEEDBACK NIL :MTBAR_MODE T :CHECK_RULES NIL)");
}

// Called from Lisp, the dialog builds at its end and answers the cable; a
// build that fails answers NIL with the model as it was.
TEST_F(RigidCableBuild, AProgrammaticRunAnswersTheCableOrNil) {
  EXPECT_EQ(run("(host-inq-obj-pathname (rigid_cable \"/p1\" (pt 0 0 0) (pt 100 0 0) (pt 100 200 0)))"), "\"/p1\"");
  EXPECT_EQ(run("(cable-rows \"/p1\")"), "3");
  step(
      "(setf (fdefinition 'oli::general_sweep_dia) (lambda (&rest args) (declare (ignore args)) (error \"no "
      "sweep\")))");
  std::string before = run("(host-model-digest)");
  EXPECT_EQ(run("(rigid_cable \"/p2\" (pt 0 0 0) (pt 100 0 0) (pt 100 200 0))"), "NIL");
  EXPECT_EQ(run("(host-model-digest)"), before);
  EXPECT_FALSE(running());
}

// A reference cable shows the difference of the lengths; picking the edited
// cable itself ends the comparison.
TEST_F(RigidCableBuild, AReferenceCableShowsTheLengthDifference) {
  runtime().feed(std::string(kLongPath) + " complete");
  runtime().feed("rigid_cable \"/cable2\" 0,0,0 100,0,0 100,300,0 :ref_cable \"/cable1\"");
  EXPECT_EQ(length_field(), "  Delta Length: 100 [optional half]");
  runtime().feed("cancel rigid_cable :cable_part \"/cable1\" :ref_cable \"/cable1\"");
  // 200 + 100 mm of straights less the bend's 2 x 30, and the 30 mm bend's arc.
  EXPECT_EQ(length_field(), "  Cable Length: 287.124 [optional half]");
  runtime().feed("cancel");
}

// Build Cable whose sweep fails keeps everything: the message is shown, the
// model is as it was, and the build is still due.
TEST_F(RigidCableBuild, ABuildCableThatFailsKeepsTheBuildDue) {
  runtime().feed(kLongPath);
  step(
      "(setf (fdefinition 'oli::general_sweep_dia) (lambda (&rest args) (declare (ignore args)) (error \"no "
      "sweep\")))");
  std::string before = run("(host-model-digest)");
  runtime().feed(":build_cbl");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: its section could not be swept along the "
                                               "path; try another bend radius or size, or move the points there"});
  EXPECT_EQ(run("(host-model-digest)"), before);
  EXPECT_EQ(run("(list (get-cable-var :need_build) (host-pathname-to-obj \"/cable1\"))"), "(T NIL)");
  EXPECT_TRUE(build_enabled());
  runtime().feed("cancel");
}

// A path typed with the mini toolbar whose last spline would run through one
// point twice (a point inserted on the one before it): no spline passes so,
// and the point that would end it is refused by name, never drawn or built as
// a cable cut short before it, never with a programmer's text. Mended, the
// cable is built.
TEST_F(RigidCableBuild, ASplineThroughOnePointTwiceIsNamedNotBuiltShort) {
  runtime().feed("rigid_cable \"/mt\" :mtbar_mode :on :cable_points :spline-mode :points -25,30,0 -25,0,0");
  runtime().feed(":insert_point -25,0,0 :yes");
  host::message_log().clear();
  runtime().feed("-5,5,0");
  // A line to -5,5,0 would leave the bend at point 2 no room: no such way is named.
  EXPECT_EQ(errors(), std::vector<std::string>{"The path cannot be drawn: the spline from point 2 to point 3 cannot be "
                                               "drawn through its interpolation points (two of them may coincide)"});
  EXPECT_EQ(run("(length (create-points-rad-list))"), "3");
  const std::string before = run("(host-model-digest)");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_TRUE(running());
  for (const std::string& e : errors()) EXPECT_EQ(e.find("NIL"), std::string::npos) << e;
  EXPECT_EQ(run("(list (host-model-digest) (host-pathname-to-obj \"/mt\"))"), "(" + before + " NIL)");
  // The segment made a line to a point that leaves the bend room.
  step("(kro-write-coord-to-ltab 2 -25 -100 0) (kro-write-subpoints-to-ltab 2 nil :s-type :line)");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{}) << errors().front();
  EXPECT_EQ(run("(plusp (volume \"/mt\"))"), "T");
}

// A caller's write of a coordinate the points table refuses (a point beyond
// the working extent, up to its very edge, one not finite, no number)
// answers NIL, is told as a typed point is, and changes neither the table
// nor the model; OK then builds and stores the path the table holds (200 +
// 100 mm of straights less the bend's 2 x 30, and the 30 mm bend's arc),
// and the cable opens again with it.
TEST_F(RigidCableBuild, ACoordinateTheTableRefusesChangesNothing) {
  runtime().feed(kLongPath);
  const std::string table = run("(table)"), digest = run("(host-model-digest)");
  const std::string far =
      " lies outside the modeler's working extent: the modeler works within 1000000 mm of the origin; enter a "
      "point nearer the origin";
  const struct {
    const char* write;
    std::string told;
  } cases[] = {
      {"(kro-write-to-ltab 1 :x_coor 1d300)", "The point 1e300,0,0" + far},
      {"(kro-write-to-ltab 1 :x_coor 2000000)", "The point 2000000,0,0" + far},
      {"(kro-write-to-ltab 2 :y_coor -1000000)", "The point 100,-1000000,0" + far},
      {"(kro-write-to-ltab 2 :z_coor ext:double-float-positive-infinity)",
       "The point 100,200,infinity is not a point with finite coordinates"},
      {"(kro-write-to-ltab 1 :y_coor \"abc\")", "Y of point 2 must be a number: \"abc\" was not taken"},
      {"(kro-write-to-ltab 0 :z_coor :high)", "Z of point 1 must be a number: :HIGH was not taken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    host::message_log().clear();
    EXPECT_EQ(run(c.write), "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    EXPECT_EQ(run("(table)"), table);
    EXPECT_EQ(run("(host-model-digest)"), digest);
    ASSERT_TRUE(running());
  }
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  const std::string path = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 200.0 0.0))";
  EXPECT_EQ(run("(list (stored \"/cable1\") (swept-along-p \"/cable1\" (+ 240 (* 15 pi))))"), "(" + path + " T)");
  runtime().feed("rigid_cable :cable_part \"/cable1\"");
  EXPECT_EQ(run("(table-points)"), path);
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// A caller's write the table takes, behind the dialog's back, leaves the
// preview showing the old path: Build Cable and OK draw it again from the
// table first, so the cable built is the one its data store. The length
// with point 2 at (x 0 0): both straights less what the 30 mm bend takes of
// each, and its arc.
TEST_F(RigidCableBuild, APathWrittenBehindThePreviewIsTheOneBuilt) {
  auto length = [](const char* x) {
    return std::string("(let* ((b (sqrt (+ (expt (- 100 ") + x + ") 2) (* 200 200)))) (turn (acos (/ (- 100 " + x +
           ") b))))  (+ " + x + " b (* -2 30 (tan (/ turn 2))) (* 30 turn)))";
  };
  auto path = [](const char* x) { return std::string("((0.0 0.0 0.0) (") + x + ".0 0.0 0.0) (100.0 200.0 0.0))"; };
  runtime().feed(kLongPath);
  EXPECT_EQ(run("(kro-write-to-ltab 1 :x_coor 150)"), "T");
  runtime().feed(":build_cbl");
  EXPECT_EQ(run("(list (stored \"/cable1\") (swept-along-p \"/cable1\" " + length("150") + "))"),
            "(" + path("150") + " T)");
  EXPECT_EQ(run("(kro-write-to-ltab 1 :x_coor 120)"), "T");
  step("(set-cable-var :need_build t)");  // the caller tells the cable it needs a build
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (stored \"/cable1\") (swept-along-p \"/cable1\" " + length("120") + "))"),
            "(" + path("120") + " T)");
  runtime().feed("rigid_cable :cable_part \"/cable1\"");
  EXPECT_EQ(run("(table-points)"), path("120"));
  runtime().feed("cancel");
}

// A point inserted above the first row on the path's only other point makes
// a path that comes back to its start, which the preview cannot draw: Build
// Cable and OK are refused in the cable's words, the dialog stays open and
// the model is untouched; with the first row deleted, OK builds.
TEST_F(RigidCableBuild, APathBackToItsStartIsRefusedUntilMended) {
  runtime().feed("rigid_cable \"/cable1\" 0,0,0 100,0,0");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(0))");
  runtime().feed(":insert_point 100,0,0 :yes");
  std::string before = run("(host-model-digest)");
  for (const char* step : {":build_cbl", "complete"}) {
    host::message_log().clear();
    runtime().feed(step);
    ASSERT_TRUE(running()) << step;
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable's path ends where it starts: move or delete its first or "
                                                 "last point, then build again"})
        << step;
    EXPECT_EQ(run("(host-model-digest)"), before) << step;
  }
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(0))");
  runtime().feed(":cable_points :delete complete");
  EXPECT_FALSE(running());
  // A round cable of 6 mm along the 100 mm left.
  EXPECT_EQ(run("(< (abs (- (host-inq-part-volume (host-pathname-to-obj \"/cable1\")) (* pi 9 100))) 1d-3)"), "T");
}

// A bend too large for its segments leaves a sharp corner in the preview:
// Build Cable and OK say which bend does not fit and what to change (never
// that the cable lacks a radius), build nothing, and a radius that fits then
// builds. A size typed in between (its profile tried at a checkpoint)
// leaves the cause known, and the preview words it again for that size: the
// advice the preview stands by is the build's.
TEST_F(RigidCableBuild, ABendThatDoesNotFitIsNamedAtTheBuild) {
  runtime().feed("rigid_cable \"/c1\" :bend_rad 500 0,0,0 100,0,0 100,100,0");
  // Each size keeps its minimum straight beside the bend: 30 for 6 mm, 40 for 8
  // (compared within the host's tolerance of 1e-6).
  std::string least = "530", most = "70.000001";
  const auto advice = [&] {
    return "the bend of radius 500 needs 500 of each segment at the point; make the segment from point 1 to point 2 "
           "at least " +
           least + " long and the segment from point 2 to point 3 at least " + least +
           " long, or the bend radius at most " + most;
  };
  for (const char* step : {":build_cbl", ":cable_dia_vals \"8\"", ":build_cbl", "complete"}) {
    if (step[1] == 'c') {  // the size: its profile shown, the preview's advice for it told
      host::message_log().clear();
      runtime().feed(step);
      least = "540", most = "60.000001";
      EXPECT_EQ(errors(), std::vector<std::string>{"Segment too small or radius is too large at point 2: " + advice()});
      continue;
    }
    const std::string before = run("(host-model-digest)");
    host::message_log().clear();
    runtime().feed(step);
    ASSERT_TRUE(running()) << step;
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: the bend at point 2 does not fit its "
                                                 "segments, so the path has a sharp corner there: " +
                                                 advice()})
        << step;
    EXPECT_EQ(run("(host-model-digest)"), before) << step;
  }
  host::message_log().clear();
  runtime().feed(":bend_rad 30 complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(plusp (volume \"/c1\"))"), "T");
}

// A spline typed as three points and merged, whose tip turns tighter than
// the round cable of 4 mm reaches from its path (2): Build Cable and OK name
// the spline by its rows and how tightly it turns (never a bend, nor a bend
// radius to change), build nothing and keep the dialog. With the spline's
// middle point picked and moved nearer its chord, OK builds the cable:
// section area times the path's length.
TEST_F(RigidCableBuild, ASplineTighterThanTheCableIsNamedByItsRows) {
  struct Case {
    const char* typed;   // the points and the rows merged into the spline
    const char* radius;  // the bend radius
    const char* spline;  // how the message names it
    bool mend;           // whether moving its middle point mends it
  };
  // The last case is mended: OK ends the dialog.
  const Case cases[] = {
      {"0,0,0 50,100,0 0,10,0 :call_merge_points :start_row 2 :end_row 3 :accept", "1000",
       "the spline from point 1 to point 2", false},
      {"-100,0,0 0,0,0 50,100,0 0,10,0 :call_merge_points :start_row 3 :end_row 4 :accept", "10",
       "the spline from point 2 to point 3", false},
      {"0,0,0 50,100,0 0,10,0 :call_merge_points :start_row 2 :end_row 3 :accept", "10",
       "the spline from point 1 to point 2", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " bent to " + c.radius);
    const std::string name = "/s" + std::to_string(++n);
    runtime().feed("rigid_cable \"" + name + "\" :check_rules :off :cable_dia_vals \"4\" :bend_rad " + c.radius + " " +
                   c.typed);
    ASSERT_TRUE(running());
    const std::string before = run("(host-model-digest)");
    for (const char* step : {":build_cbl", "complete"}) {
      host::message_log().clear();
      runtime().feed(step);
      ASSERT_TRUE(running()) << step;
      EXPECT_EQ(errors(), std::vector<std::string>{std::string("The cable cannot be built: ") + c.spline +
                                                   " is too tight for the cable's size: it turns at a radius of "
                                                   "0.025, and the cable needs more than 2; move its points so that "
                                                   "it turns more gently"})
          << step;
      EXPECT_EQ(run("(host-model-digest)"), before) << step;
    }
    if (!c.mend) {
      runtime().feed("cancel");
      continue;
    }
    host::message_log().clear();
    runtime().feed("pick 50,100,0 :x_coor 4 :y_coor 5 :accept complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    const std::string built = "\"" + name + "\"";
    EXPECT_EQ(run("(< (abs (- (/ (host-inq-part-volume (host-pathname-to-obj " + built + ")) (* pi 4 (stored-length " +
                  built + "))) 1)) 1d-3)"),
              "T");
  }
}

// A size typed with more values than its key (the round shape's diameter,
// then its least straight) is the size the field shows, the rules check and
// the build makes, before and after Build Cable, and when the cable is
// opened again.
TEST_F(RigidCableBuild, ATypedSizeIsTheSizeBuilt) {
  const char* size = "(list (get-cable-var :cable_dia) (get-cable-var :current-shape-params))";
  const std::string typed = "(\"4 4\" (:DIAMETER 4.0 :MIN_STR_DIST 4.0))";
  // The second straight is 10 mm after its bend: shorter than the catalog's 20, not than 4.
  runtime().feed("rigid_cable \"/c2\" :cable_dia_vals \"4 4\" 0,0,0 100,0,0 100,40,0");
  EXPECT_EQ(run(size), typed);
  EXPECT_EQ(field("cable_dia_vals"), "\"4 4\"");
  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run(size), typed);
  EXPECT_EQ(field("cable_dia_vals"), "\"4 4\"");
  EXPECT_EQ(run("(kro-check-for-violation nil)"), ":OK");
  // A round section of 4 mm along the path.
  EXPECT_EQ(run("(< (abs (- (host-inq-part-volume (host-pathname-to-obj \"/c2\")) (* pi 4 (get-cable-length)))) 1d-3)"),
            "T");
  runtime().feed("complete");
  ASSERT_FALSE(running());
  step("(init-cable-vars)");
  runtime().feed("rigid_cable \"/c2\"");
  EXPECT_EQ(run(size), typed);
  EXPECT_EQ(field("cable_dia_vals"), "\"4 4\"");
  runtime().feed("cancel");
}

}  // namespace

// A path that turns back along its last segment, with room for its bend:
// the corner is rounded into a hairpin of the cable's radius (30), which the
// build sweeps as the preview draws it, so nothing is said while it is
// typed, built, opened again and ended by OK, and the model stays as built.
// Oracle: both legs less r tan(t/2) each, plus the arc r t, for a turn t
// within 1e-3 of a half turn. Where the bend has no room, the turn back is
// named by its point and nothing is built.
TEST_F(RigidCableBuild, AHairpinBendIsBuiltAndOpensInSilence) {
  runtime().feed("rigid_cable \"/h\" 0,0,0 500000,0,0 0,300,0");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
  EXPECT_TRUE(errors().empty()) << errors().front();
  const double turn = std::atan2(500000.0 * 300, -500000.0 * 500000.0);
  ASSERT_GT(turn, M_PI - 1e-3);
  const double r = 30, leg2 = std::hypot(500000.0, 300.0);
  const double length = 500000 + leg2 - 2 * r * std::tan(turn / 2) + r * turn;
  EXPECT_NEAR(number("(stored-length \"/h\")"), length, 1e-6 * length);
  EXPECT_EQ(run("(swept-along-p \"/h\" (stored-length \"/h\"))"), "T");
  const std::string digest = run("(host-model-digest)");
  step("(elan::current_part (host-pathname-to-obj \"/\"))");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/h\"");
  ASSERT_TRUE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(host-model-digest)"), digest);

  // Legs too short for a hairpin of radius 30 (it needs about 2 r / 6e-4).
  host::message_log().clear();
  runtime().feed("rigid_cable \"/k\" 0,0,0 5000,0,0 0,3,0");
  EXPECT_EQ(errors(),
            std::vector<std::string>{
                "The path turns back on itself at point 2; delete point 2, or move point 3 to 5000,60,0: select it "
                "and type :call_edit_point :offset_vec 5000,57,0 :accept_it"});
  runtime().feed("cancel");
  EXPECT_EQ(run("(host-model-digest)"), digest);
}

// A component of a shape whose catalog names no folder of part files: the
// build says so in words and leaves the component out; the cable is built.
TEST_F(RigidCableBuild, AComponentWithoutAFolderOfPartFilesIsLeftOutInWords) {
  step(
      "(loop for r below (host-get-logical-table-number-of-rows +kro-component-ltab+)"
      " when (equal (host-read-logical-table-cell +kro-component-ltab+ :row r :column :uid) \"Round\")"
      " do (host-write-logical-table-cell +kro-component-ltab+ :row r :column :directory :value nil))");
  ASSERT_EQ(run("(get-obj-lib \"Round\" :ltab +kro-component-ltab+)"), "NIL");
  runtime().feed("rigid_cable \"/c\" 0,0,0 200,0,0 200,150,0");
  runtime().feed(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept");
  runtime().feed("complete");
  ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"The part file of component 1 (clip) was not found: the cable's shape has "
                                     "no folder of component part files; it is left out"});
  EXPECT_EQ(run("(swept-along-p \"/c\" (stored-length \"/c\"))"), "T");
}
