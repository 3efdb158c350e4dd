// The point editor driven as a person drives it: typed input to its caller
// dialog (the editors' caller module) over a four-point path. Each case is
// a way the editor could damage the points table: rows a deletion moved,
// an offset switched off, a refused Back, a run that fails or is left, OK in
// delete mode.
#include "host/dialogs/action_runtime.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/modules.h"

namespace {

using host::dialogs::runtime;

class PointEditor : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    test::load_module("point_editor_tests", std::string(MODULE_ROOT) + "/cable-test-modules");
    ASSERT_EQ(
        test::printed("(progn (path '((0 0 0) (100 0 0) (100 100 0) (200 100 0))) (kro::kro-update-cable-feedback)"
                      " (setf pet::*edit-rows* 1) (defvar *start* (kro::make-points-list nil)) t)"),
        "T");
    runtime().feed("pet_caller");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }

  // The table's points, "x,y,z" per row.
  static std::string rows() {
    return test::printed(
        "(loop for r below (kro::kro-num-table-rows) collect (let ((p (kro::get-cable-point (1+ r))))"
        " (format nil \"~,1F,~,1F,~,1F\" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))");
  }
  static std::string unchanged() { return test::printed("(equalp *start* (kro::make-points-list nil))"); }
  static std::string answered() {
    std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
    return out.empty() ? "" : out.back();
  }
};

// After a deletion the rows the editor started on hold other points: radius,
// offset and copilot stay off until a point is picked, which they then edit.
TEST_F(PointEditor, AfterADeletionOnlyANewPickEditsRowsAgain) {
  runtime().feed(":edit :delete_mode :next :edit_mode");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  host::message_log().clear();
  runtime().feed(":offset_vec 0,10,0");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  EXPECT_EQ(errors().at(0),
            "The option :offset_vec was not taken: the Edit Point dialog is open and does not offer Offset now; type "
            ":point_sel to pick the point to edit first");
  EXPECT_EQ(test::printed("(modeler:viewport :copilot)"), "NIL");
  // The picked point is the one the offset moves now.
  runtime().feed(":delete_mode :point_sel pick 100,100,0 :edit_mode :offset_vec 0,10,0");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,110.0,0.0\" \"200.0,100.0,0.0\")");
}

// Switching the offset indicator off takes back the offset it applied, once:
// the history loses that entry, and a second :off or Back moves nothing.
TEST_F(PointEditor, IndicatorOffUndoesTheNewestOffsetOnce) {
  runtime().feed(":edit :offset_vec 0,10,0 :offset_vec 5,0,0");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"105.0,10.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  runtime().feed(":offset_vec :off :offset_vec :off");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,10.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  runtime().feed(":back");
  EXPECT_EQ(unchanged(), "T");
  // On again: the last offset entered is applied once more.
  runtime().feed(":offset_vec :on");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"105.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

// An offset that would carry the point out of the working extent is refused
// with what to do, and moves nothing; a smaller one then moves it.
TEST_F(PointEditor, AnOffsetOutOfTheWorkingExtentIsRefused) {
  runtime().feed(":edit :offset_vec 1e6,0,0");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().at(0),
            "The offset would move a point out of the modeler's working extent: enter a smaller offset");
  EXPECT_EQ(unchanged(), "T");
  runtime().feed(":offset_vec 5,0,0");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"105.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

// Back whose move is refused keeps its entry: pressed again once the way is
// free, it takes the offset back.
TEST_F(PointEditor, ARefusedBackKeepsItsEntry) {
  runtime().feed(":edit :offset_vec 0,10,0");
  // Another row now stands where Back would put the point.
  test::step("(kro::kro-write-coord-to-ltab 3 100 0 0)");
  host::message_log().clear();
  runtime().feed(":back");
  EXPECT_EQ(errors().at(0), "The point 100,0,0 already exists at row 4");
  test::step("(kro::kro-write-coord-to-ltab 3 200 100 0)");
  runtime().feed(":back");
  EXPECT_EQ(unchanged(), "T");
}

// A run that ends without OK leaves no edit behind: Abort, an input of the
// caller, and a step that fails.
TEST_F(PointEditor, ARunLeftWithoutOkRestoresTheTable) {
  runtime().feed(":edit :x_coor 130 :offset_vec 0,10,0 :abort");
  EXPECT_EQ(answered(), "rigid_cable_edit_point answered (NIL LUMO-CABLES::POINTS)");
  EXPECT_EQ(unchanged(), "T");
  runtime().feed(":edit :x_coor 130 :name");
  EXPECT_EQ(answered(), "rigid_cable_edit_point answered (:NAME LUMO-CABLES::POINTS)");
  EXPECT_EQ(unchanged(), "T");
  runtime().feed("\"n\"");
  // A failure after the row was written: the run ends and the row goes back.
  test::step("(defun kro::kro-show-feedback-point (&rest args) (declare (ignore args)) (error \"no markers\"))");
  runtime().feed(":edit :x_coor 130");
  EXPECT_EQ(answered(), "rigid_cable_edit_point answered nothing");
  EXPECT_EQ(unchanged(), "T");
}

// OK in delete mode deletes only a point picked for it, asking where Next
// asks; without a pick it deletes nothing.
TEST_F(PointEditor, OkInDeleteModeDeletesOnlyAPickedPoint) {
  runtime().feed(":edit :delete_mode :accept_it");
  EXPECT_EQ(unchanged(), "T");
  runtime().feed(":edit :delete_mode :point_sel pick 100,100,0 :accept_it");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,0.0,0.0\" \"200.0,100.0,0.0\")");
  EXPECT_EQ(answered(), "rigid_cable_edit_point answered (NIL LUMO-CABLES::CALL_EDIT_POINT)");
  // A row that ends a spline: the question first; no keeps it.
  test::step("(kro::kro-write-subpoints-to-ltab 1 (list (pt 50 10 0) (pt 100 0 0)))");
  test::step("(kro::kro-write-to-ltab 1 :seg_type :spline-arc)");
  test::step("(setf *start* (kro::make-points-list nil))");
  host::message_log().clear();
  runtime().feed(":edit :delete_mode :point_sel pick 100,0,0 :accept_it :no");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::warning).at(0),
            "Deleting the selected point(s), will delete the associated bspline as well. Do you want to continue");
  EXPECT_EQ(unchanged(), "T");
  EXPECT_EQ(answered(), "rigid_cable_edit_point answered (NIL LUMO-CABLES::CALL_EDIT_POINT)");
}

}  // namespace

namespace {

// update-pos-by-polestar, which both editors move points with: the ends of
// the list stay unless asked, counted with missing points in place; a drag
// that moves nothing answers the list as given.
using PointsMovedByADrag = test::CableModel;

TEST_F(PointsMovedByADrag, EndsStayAndNothingMovesWithoutAMove) {
  test::eval(
      "(defun moved (points data &rest keys) (mapcar (lambda (p) (and p (list (round (gpnt3d-x p)) (round (gpnt3d-y p))"
      " (round (gpnt3d-z p))))) (apply #'kro::update-pos-by-polestar points data keys)))"
      "(defvar *x10* (list :mode :linear :linear (pt 10 0 0)))");
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"(moved (pt 1 0 0) *x10*)", "((1 0 0))"},
      {"(moved (pt 1 0 0) *x10* :include-ends t)", "((11 0 0))"},
      {"(moved (list (pt 1 0 0) (pt 2 0 0)) *x10*)", "((1 0 0) (2 0 0))"},
      {"(moved (list nil (pt 1 0 0) (pt 2 0 0) nil) *x10*)", "((11 0 0) (12 0 0))"},
      {"(moved (list nil (pt 1 0 0) nil) '(:mode :linear :linear nil))", "(NIL (1 0 0) NIL)"},
      {"(moved (list nil (pt 1 0 0) nil) (list :mode :planar-2d-copilot :linear (pt 0 0 0)))", "(NIL (1 0 0) NIL)"},
      {"(moved (list nil (pt 1 0 0) nil) (list :mode :circular :circular (list :angle (/ pi 2) :center (pt 0 0 0)"
       " :dir (pt 0 0 1))))",
       "((0 1 0))"},
      {"(moved (list nil (pt 1 0 0) nil) (list :mode :circular :circular (list :angle 0)))", "(NIL (1 0 0) NIL)"},
      {"(moved (list nil (pt 1 0 0) nil) (list :mode :none :linear (pt 10 0 0)))", "(NIL (1 0 0) NIL)"},
  };
  for (const auto& [form, expected] : cases) EXPECT_EQ(test::eval(form), expected) << form;
}

}  // namespace

namespace {

// The offset field's text is entered only as one vector x,y,z: anything
// around it never reaches the input as commands.
TEST_F(PointEditor, TheOffsetFieldTakesOneVectorOnly) {
  runtime().feed(":edit");
  test::eval("(oli:host-show-dialog-shell \"RIGID_CABLE_EDIT_POINT\")");
  host::message_log().clear();
  test::eval("(modeler:enter-text \"EDIT_POINT_OFFSET_VEC-TX\" \"0,10,0 :abort :name\")");
  EXPECT_EQ(errors().at(0), "The offset \"0,10,0 :abort :name\" is not one vector x,y,z");
  EXPECT_EQ(unchanged(), "T");
  test::eval("(modeler:enter-text \"EDIT_POINT_OFFSET_VEC-TX\" \" 0, 10 ,0\")");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,10.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  // Still in the editor: the offset is taken back by Back.
  runtime().feed(":back");
  EXPECT_EQ(unchanged(), "T");
}

}  // namespace

namespace {

// With automatic clearing on an offset serves one run: OK and Abort leave
// the editor's offset at zero; with it off the last offset stays for the
// next run, whose indicator brings it back.
TEST_F(PointEditor, AutomaticClearingDecidesWhetherTheOffsetStays) {
  test::eval("(setf kro::*kro-auto-clear-offset-points* t)");
  runtime().feed(":edit :offset_vec 0,10,0 :accept_it");
  EXPECT_EQ(test::eval("(kro::get-kro-var :mod_offset)"), "#S(GPNT3D :X 0.0 :Y 0.0 :Z 0.0)");
  test::eval("(setf kro::*kro-auto-clear-offset-points* nil)");
  runtime().feed(":edit :offset_vec 0,0,5 :abort");
  EXPECT_EQ(test::eval("(kro::get-kro-var :mod_offset)"), "#S(GPNT3D :X 0.0 :Y 0.0 :Z 5.0)");
  runtime().feed(":edit :offset_vec :on");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,10.0,5.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

}  // namespace

namespace {

// The drag's feedback-update hook reaches the running drag through the
// global steps: it redraws the band at the drag's transform; without a drag
// it does nothing.
TEST_F(PointEditor, TheFeedbackUpdateHookFollowsTheRunningDrag) {
  EXPECT_EQ(test::eval("(pers::rigid_cable_edit_point-polestar_drag-feedback-update :any)"), "NIL");
  runtime().feed(":edit");
  test::eval("(modeler:click-polestar 0)");
  runtime().feed("100,0,0 105,0,0");
  test::eval(
      "(defun bands () (loop for l in (modeler:viewport :markers) when (search \"Polyline\" l)"
      " collect (subseq l (search \"#\" l))))");
  test::eval("(pers::rigid_cable_edit_point-polestar_drag-feedback-update :any)");
  EXPECT_EQ(test::eval("(bands)"), "(\"#FF0000: (100,100,0) (105,0,0) (0,0,0)\")");
  runtime().feed("release");
  EXPECT_EQ(test::eval("(bands)"), "NIL");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"105.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

// A coordinate typed beyond the modeler's working extent is refused with a
// message and changes nothing; the editor goes on and takes the next one.
TEST_F(PointEditor, ACoordinateBeyondTheWorkingExtentIsRefused) {
  runtime().feed(":edit :x_coor 1e9");
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors().front().find("outside the modeler's working extent"), std::string::npos) << errors().front();
  EXPECT_EQ(unchanged(), "T");
  runtime().feed(":x_coor 130");
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"130.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

// A position the path cannot be drawn through (the arc after the point
// would run with its middle point on its chord) is refused with the way out
// the editor offers, another position, never a change of the path's rows
// it does not make; the row stays, and another position is taken.
TEST_F(PointEditor, APositionThePathCannotBeDrawnThroughNamesAnotherPosition) {
  test::step(
      "(kro::kro-write-subpoints-to-ltab 2 (list (pt 130 50 0) (pt 100 100 0)) :s-type :circular-arc)"
      "(kro::kro-update-cable-feedback)");
  host::message_log().clear();
  runtime().feed(":edit :x_coor 160");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The point was not moved there: the path could not be drawn through it: the arc from point "
                          "2 to point 3 makes no circle: its middle point lies on the line through its start and end "
                          "point; type another position for it"});
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"100.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
  host::message_log().clear();
  runtime().feed(":x_coor 150");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(rows(), "(\"0.0,0.0,0.0\" \"150.0,0.0,0.0\" \"100.0,100.0,0.0\" \"200.0,100.0,0.0\")");
}

// A move typed as one line is one move, in whichever order its coordinates
// come: checked where the line leaves the point, and written once. A move
// whose first coordinate alone would put the point on another is taken
// whole; a move whose end is refused is refused whole, naming the position
// the line asked for, and the fields show the point where it stands.
TEST_F(PointEditor, AMoveTypedAsOneLineIsTakenWhole) {
  struct Case {
    const char* typed;
    const char* refusal;  // "": taken
    const char* rows;
  };
  const Case cases[] = {
      {":x_coor 0 :y_coor 50", "", R"(("0.0,0.0,0.0" "0.0,50.0,0.0" "100.0,100.0,0.0" "200.0,100.0,0.0"))"},
      {":y_coor 50 :x_coor 0", "", R"(("0.0,0.0,0.0" "0.0,50.0,0.0" "100.0,100.0,0.0" "200.0,100.0,0.0"))"},
      {":x_coor 0 :y_coor 0 :z_coor 30", "", R"(("0.0,0.0,0.0" "0.0,0.0,30.0" "100.0,100.0,0.0" "200.0,100.0,0.0"))"},
      {":y_coor 50 :y_coor 100", "The point 100,100,0 already exists at row 3",
       R"(("0.0,0.0,0.0" "100.0,0.0,0.0" "100.0,100.0,0.0" "200.0,100.0,0.0"))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    runtime().reset();
    ASSERT_EQ(unchanged(), "T");
    runtime().feed("pet_caller");
    host::message_log().clear();
    runtime().feed(std::string(":edit ") + c.typed);
    if (*c.refusal) {
      ASSERT_EQ(errors().size(), 1u);
      EXPECT_EQ(errors().front().rfind(c.refusal, 0), 0u) << errors().front();
      EXPECT_EQ(rows(), c.rows);
      // The fields show the point where it stands: X alone moves it along X.
      runtime().feed(":x_coor 110");
      EXPECT_EQ(rows(), R"(("0.0,0.0,0.0" "110.0,0.0,0.0" "100.0,100.0,0.0" "200.0,100.0,0.0"))");
    } else {
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(rows(), c.rows);
    }
  }
}

// A customization's radius reader in effect for one preview update and then
// given its own definition back: the move it would have refused (a bend of
// 140 leaves 20 mm of segment 2, under the minimum of 30) is taken, as the
// path reads now.
TEST_F(PointEditor, AMoveIsCheckedAsThePathReadsAfterARedefinitionIsGivenBack) {
  ASSERT_EQ(test::printed("(kro::set-cable-var :current-shape-params '(:diameter 7 :min_str_dist 30))"
                          "(path '((0 0 0) (300 0 0) (300 300 0) (600 300 0) (600 600 0) (900 600 0) (900 900 0)"
                          "        (1200 900 0)) :rad 30)"
                          "(let ((own (symbol-function 'kro::kro-get-cable-rad)))"
                          "  (setf (symbol-function 'kro::kro-get-cable-rad) (lambda (n) (declare (ignore n)) 140))"
                          "  (kro::kro-update-cable-feedback)"
                          "  (setf (symbol-function 'kro::kro-get-cable-rad) own))"
                          "(setf pet::*edit-rows* 7)"),
            "7");
  host::message_log().clear();
  runtime().feed(":edit :y_coor 950");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(test::printed("(let ((p (kro::get-cable-point 8))) (list (gpnt3d-x p) (gpnt3d-y p)))"), "(1200.0 950.0)");
}

}  // namespace
