// The main cable dialog typed as a person types it, on the sample catalogs:
// values in the person's units, and the ways a run ends leaving the model
// as the run found it.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <numbers>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/panel.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"

namespace {

using host::dialogs::runtime;

class RigidCable : public test::SampleCatalogs {
 protected:
  void SetUp() override { load("(in-package \"LUMO-CABLES\")"); }
  void TearDown() override { runtime().reset(); }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
  // The form answering the points a built cable keeps, x y z of each row (after its number).
  static std::string stored_points(const std::string& cable) {
    return "(mapcar (lambda (r) (subseq r 1 4)) (getf (get-kro-cable-attr (host-pathname-to-obj \"" + cable +
           "\") :xform nil) :points))";
  }
  // What the main dialog's panel shows in a field.
  static std::string shown(const char* field) {
    const host::dialogs::PanelState* p = host::dialogs::panels().find("RIGID_CABLE");
    const host::dialogs::FieldState* f = p ? p->field(field) : nullptr;
    return f ? f->value : "(no field)";
  }
};

// Typed points and the bend radius are read in inches and kept in mm.
TEST_F(RigidCable, TypedPointsAndRadiusAreReadInTheUsersUnits) {
  step("(host-set-user-units :length :inch)");
  runtime().feed("rigid_cable \"/inch\" 0,0,0 4,0,0 4,3,0 :bend_rad 1");
  EXPECT_EQ(run("(list (kro-num-table-rows) (xyz (get-cable-point 2)) (get-cable-var :bend_rad))"),
            "(3 (101.6 0.0 0.0) 25.4)");
  runtime().feed("cancel");
}

// Cancel returns the model to the run's start, whatever the preview and
// profile added; the points stay in the table for the next run.
TEST_F(RigidCable, CancelLeavesTheModelAsTheRunFoundIt) {
  std::string before = run("(host-model-digest)");
  runtime().feed("rigid_cable \"/c1\" 0,0,0 100,0,0 100,70,0 :bend_rad 20 cancel");
  EXPECT_EQ(run("(host-model-digest)"), before);
  EXPECT_EQ(run("(kro-num-table-rows)"), "3");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// OK while a design-rule question is open answers it no and is used up: the
// point the person never confirmed is not added, they are told so, and the
// dialog goes on until OK is typed again. Opened again, the cable takes the next point, and
// the same holds for a point to insert.
TEST_F(RigidCable, OkWithAQuestionOpenDropsThePendingPointAndSaysSo) {
  const std::string stored = stored_points("/c2");
  runtime().feed("rigid_cable \"/c2\" 0,0,0 100,0,0 100,10,0 complete");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "100,10,0 was not added: complete answered its open question :no, and complete was not "
                          "carried out"});
  EXPECT_TRUE(test::input_tokens().empty());
  // The dialog goes on: OK typed again stores what the table holds.
  EXPECT_FALSE(runtime().running().empty());
  runtime().feed("complete");
  EXPECT_EQ(run(stored), "((0.0 0.0 0.0) (100.0 0.0 0.0))");
  EXPECT_TRUE(runtime().running().empty());
  runtime().feed("rigid_cable :cable_part \"/c2\" 100,10,0 :no 100,60,0 complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run(stored), "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0))");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/c2\"");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))");
  runtime().feed(":insert_point 110,10,0 complete");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "110,10,0 was not added: complete answered its open question :no, and complete was not "
                          "carried out"});
  runtime().feed("complete");
  EXPECT_EQ(run(stored), "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0))");
  EXPECT_TRUE(runtime().running().empty());
}

// Input that answers no open question is refused once, in words, and the
// question is asked again: an option that means nothing there was not taken
// (the Keep/Cancel/Clear question tells what each answer does), and a
// viewport pick is one input. Answered, the dialog goes on and builds.
TEST_F(RigidCable, InputThatAnswersNoQuestionIsRefusedOnceInWords) {
  runtime().feed("rigid_cable \"/k1\" 0,0,0 100,0,0 :cable_part \"/k2\" :keep");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          ":keep was not taken: it is no answer to the question. Answer :yes (Keep) to start the new "
                          "cable from the data in the dialog, :other (Clear) to start it with that data cleared, or "
                          ":no (Cancel) to enter another cable part"});
  EXPECT_EQ(host::dialogs::panels().prompt(),
            "Do you want to use the existing data to start the new cable or clear the data");
  host::message_log().clear();
  runtime().feed(":yes 100,10,0 pick 100,20,0");
  EXPECT_EQ(errors(), std::vector<std::string>{"The pick at 100,20,0 was not taken: it is no answer to the question. "
                                               "Answer :yes or :no, then pick again"});
  runtime().feed(":no pick 100,60,0 complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run(stored_points("/k2")), "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0))");
}

// A sub-dialog ended by its cancel hands back to point input.
TEST_F(RigidCable, ASubDialogCancelledGoesBackToPointInput) {
  runtime().feed("rigid_cable \"/c3\" 0,0,0 :call_merge_points cancel 100,0,0");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(kro-num-table-rows)"), "2");
  runtime().feed("cancel");
}

// A size whose shape cannot carry the path's spline, declined, leaves the
// cable's shape parameters as they were.
TEST_F(RigidCable, ASizeDeclinedForTheSplineQuestionKeepsTheShapeParameters) {
  step(
      "(kro-register-cable \"Bar\" :function 'draw-round-cable :allow-spline nil :columns '(:diameter) "
      ":columnnames '(\"D\") :displaycolumns '(:diameter) :types '(:length) :units '(:mm) :contents '((6) (8)))");
  runtime().feed("rigid_cable \"/c5\" 0,0,0 100,0,0 :cable_points :spline-mode 150,50,0 200,0,0");
  // The shape panel's pick of the shape.
  step("(kro-set-shape \"Bar\")");
  std::string before = run("(list (get-cable-var :current-shape-params) (get-cable-var :cable_dia))");
  runtime().feed(":cable_dia_vals \"8\" :no");
  EXPECT_EQ(run("(list (get-cable-var :current-shape-params) (get-cable-var :cable_dia))"), before);
  EXPECT_EQ(run("(get-cable-point :last :d-type :seg-type)"), ":SPLINE-ARC");
  runtime().feed("cancel");
}

// A connector's indicator: off clears and remembers it, on brings it back
// when it still passes its check without a question.
TEST_F(RigidCable, AConnectorIndicatorRemembersWhatPassesItsCheck) {
  runtime().feed("rigid_cable \"/c6\" 0,0,0 100,0,0 100,200,0 :conn2 \"plug\"");
  std::string with_plug = run("(get-cable-var :tot_length)");
  runtime().feed(":conn2 :off");
  EXPECT_EQ(run("(get-cable-var :conn2)"), "NIL");
  EXPECT_NE(run("(get-cable-var :tot_length)"), with_plug);
  runtime().feed(":conn2 :on");
  EXPECT_EQ(run("(list (get-cable-var :conn2) (get-cable-var :tot_length))"), "(\"plug\" " + with_plug + ")");
  // A connector taken only through the short-end question does not come back.
  runtime().feed(":cable_points :clear 0,0,0 40,0,0 40,200,0 :yes :conn1 \"plug\" :yes :conn1 :off :conn1 :on");
  EXPECT_EQ(run("(get-cable-var :conn1)"), "NIL");
  runtime().feed("cancel");
}

// A connector angle turns the connector by the change from the stored angle.
TEST_F(RigidCable, AConnectorAngleTurnsByTheChange) {
  step(
      "(defparameter *turns* nil)"
      "(let ((turn #'kro-rotate-item))"
      "  (setf (fdefinition 'kro-rotate-item)"
      "        (lambda (type angle &rest more) (push (list type (round (* angle (/ 180 pi)))) *turns*)"
      "          (apply turn type angle more))))");
  runtime().feed(
      "rigid_cable \"/c7\" 0,0,0 100,0,0 100,200,0 :col_rot_exp_expand "
      ":conn1_rot 30 :conn1_rot 45 :conn1_rot 45");
  EXPECT_EQ(run("(list (reverse *turns*) (round (* (get-cable-var :conn1_rot) (/ 180 pi))))"),
            "(((:CONN1 30) (:CONN1 15)) 45)");
  runtime().feed("cancel");
}

// A new size resets what depends on it to its start values, not to nothing:
// no connector, the default colours, no turn, no material.
TEST_F(RigidCable, ANewSizeResetsTheDependentFieldsToTheirStartValues) {
  runtime().feed(
      "rigid_cable \"/c8\" 0,0,0 100,0,0 100,200,0 :conn2 \"plug\" :col_rot_exp_expand "
      ":conn1_rot 30 :cable_material \"PVC\" :cable_dia_vals \"8\"");
  EXPECT_EQ(run("(mapcar #'get-cable-var '(:cable_dia :conn1 :conn2 :conn1_rot :cable_col :comp-list))"),
            "(\"8\" \"0000-0000\" \"0000-0000\" 0 " + run("*kro-cable-color*") + " NIL)");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// OK on an empty path is refused with its reason, and point input goes on.
TEST_F(RigidCable, OkOnAnEmptyPathGoesBackToPointInput) {
  runtime().feed("rigid_cable \"/c9\" complete");
  runtime().feed("0,0,0");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable has no points."});
  EXPECT_EQ(run("(kro-num-table-rows)"), "1");
  runtime().feed("cancel");
}

// A point whose preview fails is taken back: the table is as it was before,
// whether the point was appended, inserted above the selected row or put
// into a segment, and no point editor opens on a row.
TEST_F(RigidCable, APointWhosePreviewFailsIsTakenBack) {
  runtime().feed("rigid_cable \"/c10\" 0,0,0 1000,0,0 1000,1000,0");
  std::string before = run("(make-points-list nil)");
  test::Restore keep;
  keep.function("LUMO-CABLES", "TURN-CABLE-POINTS-FEEDBACK-ON");
  step("(setf (fdefinition 'turn-cable-points-feedback-on) (lambda (&rest r) (declare (ignore r)) nil))");
  runtime().feed("2000,1000,0");
  EXPECT_EQ(run("(make-points-list nil)"), before);
  // An insert taken back, above the selected row or at a pick on a
  // segment, opens no editor on the row it would have been.
  step("(host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 1 :callaction nil)");
  runtime().feed("500,-300,0");
  EXPECT_EQ(run("(make-points-list nil)"), before);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  step("(host-reset-display-table-selection \"KRO-POINTS-21-DT\" :row t)");
  runtime().feed("500,0,0");
  EXPECT_EQ(run("(make-points-list nil)"), before);
  EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  // With the preview working again, the next point is appended.
  keep.undo();
  runtime().feed("1000,2000,0");
  EXPECT_EQ(run("(list (kro-num-table-rows) (xyz (get-cable-point :last)))"), "(4 (1000.0 2000.0 0.0))");
  runtime().feed("cancel");
}

// A typed session on a standing preview: each typed point is checked near
// where it joins the path, and answers as the check of the whole path does.
// A point that turns back too sharply asks first; declined, the path stays
// as it was and the next point goes on; a point inserted or moved in the
// middle and a row deleted there are checked the same way.
TEST_F(RigidCable, TypedPointsAreCheckedAsTheWholePathChecksThem) {
  test::Restore keep;
  keep.value("LUMO-CABLES", "*KRO-MAX-BEND-ANGLE*");
  step(
      "(setf *kro-max-bend-angle* (* pi 2/3))"
      "(defun whole (p &rest keys)"
      "  (let ((r (apply #'kro-check-for-violation p"
      "                  :points-rad-list (apply #'create-preview-pts-for-violation p keys) keys)))"
      "    (if (consp r) (cadr r) r)))"
      "(defun near (p &rest keys)"
      "  (let ((r (apply #'kro-check-for-violation p keys))) (if (consp r) (cadr r) r)))"
      // The length shown and every row's measures, and the same made afresh from the whole path.
      "(defun measures ()"
      "  (list (get-cable-var :tot_length)"
      "        (loop for i below (kro-num-table-rows)"
      "              collect (mapcar (lambda (c) (let ((v (kro-read-from-ltab i c)))"
      "                                            (if (gpnt3d-p v) (list (gpnt3d-x v) (gpnt3d-y v) (gpnt3d-z v)) v)))"
      "                              '(:str_seg :bnd_seg :bnd_ang :bnd_plane)))))"
      "(defun afresh ()"
      "  (dotimes (i (kro-num-table-rows)) (dolist (c '(:str_seg :bnd_seg :bnd_ang)) (kro-write-to-ltab i c 0)))"
      "  (delete-cable-wire-feedback) (turn-cable-points-feedback-on) (kro-calc-length) (measures))");
  auto same_as_afresh = [&](const char* when) {
    std::string shown = run("(measures)");
    EXPECT_EQ(shown, run("(afresh)")) << when;
  };
  std::string typed = "rigid_cable \"/typed\" :bend_rad 10";
  for (int i = 0; i < 16; ++i)
    typed += " " + std::to_string(200 * i) + "," + std::to_string((i % 2) * 60) + "," + std::to_string((i % 3) * 40);
  runtime().feed(typed);
  ASSERT_EQ(run("(kro-num-table-rows)"), "16");
  same_as_afresh("after the typed points");
  std::string path = run("(make-points-list nil)");
  std::string expected = run("(whole (make-gpnt3d :x 2800 :y 120 :z 0))");
  ASSERT_NE(expected, ":OK");
  runtime().feed("2800,120,0 :no");
  std::vector<std::string> asked = host::message_log().texts(host::MessageKind::warning);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ("\"" + asked.back() + "\"", expected);
  EXPECT_EQ(run("(make-points-list nil)"), path);
  runtime().feed("3200,0,40");
  EXPECT_EQ(run("(kro-num-table-rows)"), "17");
  same_as_afresh("after the point declined and the next one");
  // In the middle: a row inserted, moved and deleted; each check answers as the whole path's.
  for (const char* at : {"(make-gpnt3d :x 1500 :y 0 :z 80) :index 8 :insert-mode 8",
                         "(make-gpnt3d :x 1420 :y 10 :z 40) :index 8", "(make-gpnt3d :x 1480 :y 60 :z 80) :index 8"})
    EXPECT_EQ(run(std::string("(near ") + at + ")"), run(std::string("(whole ") + at + ")")) << at;
  step("(kro-remove-ltab-row 8) (turn-cable-points-feedback-on)");
  runtime().feed("3400,60,80");
  EXPECT_EQ(run("(kro-num-table-rows)"), "17");
  same_as_afresh("after a row deleted in the middle");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// A spline's point typed at its end whose preview fails is taken back too:
// the spline's last row is as it was, and the next point goes on the spline.
TEST_F(RigidCable, ASplinePointWhosePreviewFailsIsTakenBack) {
  runtime().feed("rigid_cable \"/c12\" 0,0,0 100,0,0 :cable_points :spline-mode 150,50,0 200,0,0");
  std::string spline = "(list (kro-num-table-rows) (get-kro-var :spline-mode) (make-points-list nil))";
  std::string before = run(spline);
  {
    test::Restore keep;
    keep.function("LUMO-CABLES", "TURN-CABLE-POINTS-FEEDBACK-ON");
    step("(setf (fdefinition 'turn-cable-points-feedback-on) (lambda (&rest r) (declare (ignore r)) nil))");
    runtime().feed("250,50,0");
    EXPECT_EQ(run(spline), before);
  }
  runtime().feed("250,50,0");
  EXPECT_EQ(run("(list (kro-num-table-rows) (length (get-cable-point :last :d-type :sub-points)))"), "(3 3)");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// Before any cable part is named there is no points table: a point to
// insert is refused with what to do first, and a points command finds no
// row selected; the dialog goes on, and the part named takes points.
TEST_F(RigidCable, BeforeACablePartIsNamedThePointsCommandsDoNoHarm) {
  runtime().feed("rigid_cable 42");
  runtime().feed(":insert_point 0,145,105");
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_EQ(errors().back(), "Select a Cable Part first: points are inserted into its path");
  EXPECT_TRUE(host::message_log().texts(host::MessageKind::prompt).back().rfind("Enter the point", 0) == 0);
  host::message_log().clear();
  runtime().feed(":cable_points :delete");
  for (const std::string& e : errors()) EXPECT_EQ(e.find("Exception"), std::string::npos) << e;
  EXPECT_FALSE(runtime().running().empty());
  runtime().feed(":cable_part \"/c6\" 0,0,0 100,0,0");
  EXPECT_EQ(run("(kro-num-table-rows)"), "2");
  runtime().feed("cancel");
}

// An interpolation point of a straight spline, typed on to edit it, opens
// its editor with a copilot although the spline has no normal there: its
// first axis crosses the path, a drag along it moves the point, and OK
// builds the bent cable.
TEST_F(RigidCable, AStraightSplinesInterpolationPointMovesByTheCopilot) {
  runtime().feed("rigid_cable \"/c11\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0");
  ASSERT_TRUE(errors().empty()) << errors().front();
  ASSERT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE_EDIT_I_POINT\" \"RIGID_CABLE\")");
  EXPECT_EQ(run("(xyz (getf (modeler:click-polestar 0) :dir))"), "(0.0 1.0 0.0)");
  runtime().feed("50,0,0 50,20,0 release :accept");
  EXPECT_EQ(run("(mapcar #'xyz (kro-get-points-list nil :with-sub-points t))"),
            "((0.0 0.0 0.0) (50.0 20.0 0.0) (100.0 0.0 0.0))");
  runtime().feed("complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_TRUE(errors().empty()) << errors().front();
  // Longer than the straight line it was: more than its section times 100 mm.
  EXPECT_EQ(run("(> (host-inq-part-volume (host-pathname-to-obj \"/c11\")) (* pi 9 100))"), "T");
}

// The first point typed again and kept, then the rows merged into one
// spline: the spline would pass through its start twice, and no spline does.
// The rows are taken, and the preview says so and names the fault at once;
// OK is refused in the same words, never a programmer's, with the model
// untouched; with the path typed anew, OK builds.
TEST_F(RigidCable, AMergeOverARepeatedStartIsRefusedInTheCablesWords) {
  runtime().feed("rigid_cable \"/c12\" 0,0,0 100,0,0 100,100,0 :insert_point 0,0,0 :yes");
  host::message_log().clear();
  runtime().feed(":call_merge_points :accept");
  const std::string spline =
      "the spline from point 1 to point 2 cannot be drawn through its interpolation points (two of them may "
      "coincide); make that segment a line: delete point 2, then type 100,100,0";
  EXPECT_EQ(errors(), std::vector<std::string>{"The merged curve was taken into the points table, but the cable "
                                               "cannot be built until this is mended: the path cannot be drawn: " +
                                               spline});
  std::string before = run("(host-model-digest)");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: " + spline});
  EXPECT_EQ(run("(host-model-digest)"), before);
  runtime().feed(":cable_points :clear 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(plusp (host-inq-part-volume (host-pathname-to-obj \"/c12\")))"), "T");
}

// A point inserted above row 4 where it lets the bend at row 5 fit, which
// then leaves the straight after row 6 2.163 mm long: the design rules ask
// before the point goes in (no keeps the path as it was; yes inserts it).
// The path is typed with the rules off, as its own bends do not all fit.
TEST_F(RigidCable, AnInsertThatLetsALaterBendFitAsksAboutTheStraightItShortens) {
  runtime().feed(
      "rigid_cable \"/c17\" :check_rules :off :bend_rad 32 -16,40,-143 -157,76,49 177,143,-61 -154,-171,-31 "
      "52,72,-119 -178,-159,-124 95,144,146 -53,172,-38 112,-193,184 -124,85,-61 104,-2,172 93,-163,39 "
      "101,-161,157 -140,-148,27 -88,31,-172 -25,151,76 141,-50,-195 :check_rules :on");
  ASSERT_EQ(run("(kro-num-table-rows)"), "17");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(3))");
  host::message_log().clear();
  runtime().feed(":insert_point 105,-17,118");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::prompt).back(),
            "The minimum straight distance between bends (30) has been violated at segment 6.");
  runtime().feed(":no");
  EXPECT_EQ(run("(kro-num-table-rows)"), "17");
  runtime().feed("105,-17,118 :yes");
  EXPECT_EQ(run("(list (kro-num-table-rows) (xyz (get-cable-point 4)))"), "(18 (105.0 -17.0 118.0))");
  runtime().feed("cancel");
}

// A bend radius beyond the working extent is refused as a point there is:
// the cable, its field and the model stay as they were, and a radius inside
// it is taken after.
TEST_F(RigidCable, ABendRadiusBeyondTheWorkingExtentIsRefused) {
  runtime().feed("rigid_cable \"/c13\" 0,0,0 100,0,0 100,100,0 :bend_rad 20");
  std::string before = run("(list (get-cable-var :bend_rad) (host-model-digest))");
  for (const char* radius : {"1e308", "1e6", "2000000"}) {
    host::message_log().clear();
    runtime().feed(std::string(":bend_rad ") + radius);
    EXPECT_EQ(errors(), std::vector<std::string>{"The bend radius reaches beyond the modeler's working extent: the "
                                                 "modeler works within 1000000 mm of the origin; enter a smaller "
                                                 "radius"})
        << radius;
    EXPECT_EQ(run("(list (get-cable-var :bend_rad) (host-model-digest))"), before) << radius;
    EXPECT_EQ(shown("BEND_RAD"), "20") << radius;
  }
  runtime().feed("30");
  EXPECT_EQ(run("(get-cable-var :bend_rad)"), "30.0");
  EXPECT_EQ(shown("BEND_RAD"), "30");
  runtime().feed("cancel");
}

// A cable part name of blanks only (alone or under a part) is refused at
// the part prompt: no part is made, and a name typed after it is taken.
TEST_F(RigidCable, ABlankCablePartNameIsRefused) {
  std::string before = run("(host-model-digest)");
  for (const char* name : {"\"   \"", "\"/  \""}) {
    host::message_log().clear();
    runtime().feed(std::string("rigid_cable ") + name);
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid part name specified"}) << name;
    EXPECT_EQ(run("(host-model-digest)"), before) << name;
    runtime().feed("cancel");
  }
  runtime().feed("rigid_cable \"   \"");
  runtime().feed("\"/c30\" 0,0,0 100,0,0 complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(plusp (host-inq-part-volume (host-pathname-to-obj \"/c30\")))"), "T");
}

// A cable opened again shows its components in the Components field at
// once, whether it is named at the part prompt or is the current part.
TEST_F(RigidCable, ACableOpenedAgainShowsItsComponents) {
  runtime().feed(
      "rigid_cable \"/cp1\" 0,0,0 100,0,0 100,100,0 :comp_edit '(:action :add :row nil) :comp_name \"clip\" "
      ":comp_dist_type :distance :comp_distance 50 :accept complete");
  ASSERT_TRUE(runtime().running().empty());
  runtime().feed("rigid_cable :cable_part \"/cp1\"");
  EXPECT_EQ(shown("COMPONENTS"), "1 Defined");
  runtime().feed("cancel");
  step("(elan::set_curr_nparcel \"/cp1\")");
  runtime().feed("rigid_cable");
  EXPECT_EQ(shown("COMPONENTS"), "1 Defined");
  runtime().feed("cancel");
}

// The point input's measure feedback is the dialog's: with no position it
// draws nothing and answers NIL, with or without a dialog running.
TEST_F(RigidCable, TheMeasureFeedbackWithoutAPositionDrawsNothing) {
  EXPECT_EQ(run("(list (pers::rigid_cable-points-feedback-update) (pers::rigid_cable-points-feedback-update nil))"),
            "(NIL NIL)");
  runtime().feed("rigid_cable \"/c14\" 0,0,0");
  EXPECT_EQ(run("(pers::rigid_cable-points-feedback-update nil)"), "NIL");
  runtime().feed("cancel");
}

}  // namespace

// Three points merged into one tall spline on the 4 mm round cable: its
// tube keeps clear of itself however tall (the tightest bend at 2000 mm is
// 2.5 against the tube's 2), and OK builds it with the section's area
// times the length of the spline through the three points.
TEST_F(RigidCable, ATallMergedSplineBuildsWithItsExactVolume) {
  for (double h : {400.0, 1000.0, 2000.0}) {
    SCOPED_TRACE(h);
    std::string name = "/tall" + std::to_string(static_cast<int>(h));
    runtime().feed("rigid_cable \"" + name + "\" :cable_dia_vals \"4\" 0,0,0 100," + std::to_string(h) +
                   ",0 200,0,0 :call_merge_points :accept complete");
    EXPECT_TRUE(runtime().running().empty());
    ASSERT_TRUE(errors().empty()) << errors().front();
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, 3);
    through->SetValue(1, gp_Pnt(0, 0, 0));
    through->SetValue(2, gp_Pnt(100, h, 0));
    through->SetValue(3, gp_Pnt(200, 0, 0));
    GeomAPI_Interpolate spline(through, Standard_False, 1e-7);
    spline.Perform();
    double length = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(spline.Curve()), 1e-10);
    double volume = std::stod(run("(host-inq-part-volume (host-pathname-to-obj \"" + name + "\"))"));
    EXPECT_NEAR(volume / (std::numbers::pi * 4 * length), 1, 1e-5);
  }
}
