// The interpolation-point editor driven as a person drives it, from the
// editors' caller module, on a path whose last row is a spline segment
// through (150,50,0) and (160,40,0). Each case is a way the editor could
// damage the points table or fail on its input.
#include "host/dialogs/action_runtime.h"
#include "host/dialogs/panel.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/modules.h"

namespace {

using host::dialogs::runtime;

class IPointEditor : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    test::load_module("point_editor_tests", std::string(MODULE_ROOT) + "/cable-test-modules");
    test::eval(
        "(defun vertex-at (x y z) (setf pet::*i-vertex* (oli:get_selection :single_selection :select :selected_part"
        " (kro::get-kro-var-wire-feedback) :vertex_3d (pt x y z))))"
        "(defun rows () (loop for r below (kro::kro-num-table-rows) collect (cons (kro::kro-read-from-ltab r :seg_type)"
        " (mapcar (lambda (p) (format nil \"~,1F,~,1F,~,1F\" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))"
        " (or (kro::kro-read-subpoints-from-ltab r) (list (kro::get-cable-point (1+ r))))))))");
    lay_out("(list (pt 150 50 0) (pt 160 40 0) (pt 200 0 0))", ":spline-arc");
    runtime().feed("pet_caller");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }

  // The path: two straight rows, then the given segment; the editor's start
  // vertex at (150,50,0).
  static void lay_out(const std::string& sub_points, const std::string& type) {
    test::eval(
        "(kro::set-cable-var :bend_rad 0)"
        "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 0 :line) (list (pt 100 0 0) 0 :line)"
        " (list " +
        sub_points + " 0 " + type +
        ")))"
        "(kro::kro-update-cable-feedback) (vertex-at 150 50 0) (defparameter *start* (kro::make-points-list nil))");
  }
  static std::string rows() { return test::eval("(rows)"); }
  static std::string unchanged() { return test::eval("(equalp *start* (kro::make-points-list nil))"); }
  // The editor's panel as a person sees it: its visible fields, one a line.
  static std::string panel() {
    std::string out;
    for (const std::string& line : host::dialogs::panels().describe("RIGID_CABLE_EDIT_I_POINT")) out += line + "\n";
    return out;
  }
  static std::string answered() {
    std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
    return out.empty() ? "" : out.back();
  }
};

// Delete takes the picked point by its place: another point of the segment
// at the same position (here the first interpolation point again) stays.
TEST_F(IPointEditor, DeleteTakesThePointByItsPlace) {
  lay_out("(list (pt 150 50 0) (pt 160 40 0) (pt 150 50 0) (pt 200 0 0))", ":spline-arc");
  test::eval("(vertex-at 160 40 0)");
  runtime().feed(":edit_i :x_coor 150 :y_coor 50");
  // The typed move onto another point is refused whole: it lies on the path.
  EXPECT_EQ(errors().at(0),
            "New position would lie on existing path; the rest of the line was not carried out: :y_coor 50");
  runtime().feed(":i_vertex pick 150,50,0 :delete_i_pt :next :accept");
  EXPECT_EQ(test::eval("(length (kro::kro-read-subpoints-from-ltab 2))"), "3");
}

// A position the path could not be drawn through (here the geometry cannot
// interpolate a spline through x 155) is refused once, in the editor's
// words asking for another, whether typed or dragged there: the table
// keeps what it held, and another position is taken.
TEST_F(IPointEditor, APositionThePathCannotBeDrawnThroughIsRefusedOnce) {
  test::eval(
      "(defparameter *own-spline* (symbol-function 'kro::spline-edge-by-two-points))"
      "(setf (symbol-function 'kro::spline-edge-by-two-points)"
      " (lambda (e s d w) (unless (find 155 s :key #'gpnt3d-x :test #'=) (funcall *own-spline* e s d w))))");
  const std::string refused =
      "The interpolation point was not moved there: the path could not be drawn through it: the spline from point 2 "
      "to point 3 cannot be drawn through its interpolation points (two of them may coincide); type another "
      "position for it";
  runtime().feed(":edit_i :x_coor 155");
  EXPECT_EQ(errors(), std::vector<std::string>{refused});
  EXPECT_EQ(unchanged(), "T");
  test::eval("(modeler:click-polestar '(0 1))");
  host::message_log().clear();
  runtime().feed("150,50,0 155,50,0 release");
  EXPECT_EQ(errors(), std::vector<std::string>{refused});
  EXPECT_EQ(unchanged(), "T");
  host::message_log().clear();
  runtime().feed(":x_coor 152 :next :accept");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(test::eval("(nth 2 (rows))"), "(:SPLINE-ARC \"152.0,50.0,0.0\" \"160.0,40.0,0.0\" \"200.0,0.0,0.0\")");
  test::eval("(setf (symbol-function 'kro::spline-edge-by-two-points) *own-spline*)");
}

// Abort puts back the whole table, whatever was moved, picked and split.
TEST_F(IPointEditor, AbortRestoresTheWholeTable) {
  runtime().feed(":edit_i :x_coor 152 :i_vertex pick 160,40,0 :y_coor 30 :split_i_pt :next");
  EXPECT_EQ(test::eval("(kro::kro-num-table-rows)"), "4");
  runtime().feed(":abort");
  EXPECT_EQ(unchanged(), "T");
}

// A split by Next clears the picked point: OK then writes nothing more, and
// the coordinates are off until a point is picked.
TEST_F(IPointEditor, ASplitOrDeleteByNextLeavesNoPointToWrite) {
  runtime().feed(":edit_i :split_i_pt :next :edit_i_pt :x_coor 5");
  EXPECT_EQ(errors().at(0),
            "The option :x_coor was not taken: the Edit Interpolation Point dialog is open and does not offer X now; "
            "type :i_vertex to pick the interpolation point to edit first");
  runtime().feed(":accept");
  EXPECT_EQ(rows(),
            "((:LINE \"0.0,0.0,0.0\") (:LINE \"100.0,0.0,0.0\") (:SPLINE-ARC \"150.0,50.0,0.0\") "
            "(:SPLINE-ARC \"160.0,40.0,0.0\" \"200.0,0.0,0.0\"))");
  EXPECT_EQ(answered(), "rigid_cable_edit_i_point answered (NIL NIL)");
}

// An arc split at its middle point leaves no arc without a middle: both
// halves are spline segments.
TEST_F(IPointEditor, AnArcSplitsIntoTwoSplines) {
  lay_out("(list (pt 150 50 0) (pt 200 0 0))", ":circular-arc");
  runtime().feed(":edit_i :split_i_pt :next :accept");
  EXPECT_EQ(rows(),
            "((:LINE \"0.0,0.0,0.0\") (:LINE \"100.0,0.0,0.0\") (:SPLINE-ARC \"150.0,50.0,0.0\") "
            "(:SPLINE-ARC \"200.0,0.0,0.0\"))");
}

// A start on anything but an interpolation vertex is refused with a message;
// the table is left alone.
TEST_F(IPointEditor, AStartOnNoInterpolationPointIsRefused) {
  for (const char* start : {"nil", "(vertex-at 100 0 0)", "\"/no/such\""}) {
    host::message_log().clear();
    test::eval(std::string("(setf pet::*i-vertex* ") + start + ")");
    runtime().feed(":edit_i");
    EXPECT_EQ(errors().at(0), "Pick an interpolation point of a spline segment to edit it") << start;
    EXPECT_EQ(answered(), "rigid_cable_edit_i_point answered (NIL T)") << start;
    EXPECT_EQ(unchanged(), "T");
  }
}

// Rows the editor writes are taken: where the cable cannot be built along
// them, the one message says they were taken and what the build will need,
// as the curve dialogs' rows are told; Next and OK on the same rows tell
// nothing more, and the table keeps what the editor wrote.
TEST_F(IPointEditor, RowsTakenThatTheBuildCannotTakeSaySoOnce) {
  test::eval(
      "(kro::set-cable-var :bend_rad 30)"
      "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 30 :line) (list (pt 300 0 0) 30 :line)"
      " (list (pt 300 300 0) 30 :line) (list (list (pt 450 400 0) (pt 600 300 0)) 30 :spline-arc)))"
      "(kro::kro-update-cable-feedback) (vertex-at 450 400 0)");
  host::message_log().clear();
  runtime().feed(":edit_i :z_coor 50");
  EXPECT_EQ(errors(),
            std::vector<std::string>{
                "The moved interpolation point was taken into the points table, but the cable cannot be built until "
                "this is mended: the bend at point 3 cannot be made: the curve next to it leaves the plane of the "
                "bend, so no circular bend of radius 30 touches both segments; make the bend radius smaller, such "
                "as 4.4810852444, or put the curve's points near point 3 in the plane of its two segments, or make "
                "the curve next to point 3 a straight segment"});
  host::message_log().clear();
  runtime().feed(":next :accept");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(test::eval("(nth 3 (rows))"), "(:SPLINE-ARC \"450.0,400.0,50.0\" \"600.0,300.0,0.0\")");
}

// A drag refused as a duplicate writes nothing, then or at OK.
TEST_F(IPointEditor, ARefusedDragWritesNothingLater) {
  runtime().feed(":edit_i");
  // The plane of the copilot's first two axes takes a move in the path's plane.
  test::eval("(modeler:click-polestar '(0 1))");
  host::message_log().clear();
  runtime().feed("150,50,0 100,0,0 release");
  EXPECT_EQ(errors().at(0), "The point 100,0,0 already exists at row 2");
  runtime().feed(":accept");
  EXPECT_EQ(unchanged(), "T");
}

// The panel follows the editor's state at every step: a typed move and a
// drag enable Next, Next commits and disables it, Delete and Split hide the
// coordinates and Edit shows them again, and a delete by Next empties the
// Bspline Point field.
TEST_F(IPointEditor, ThePanelFollowsTheEditorsState) {
  runtime().feed(":edit_i");
  const std::string head = "Panel RIGID_CABLE_EDIT_I_POINT \"Edit Interpolation Point\"\n  Bspline Point: 2.1\n";
  auto edit = [&](const char* y, const char* next) {
    return head + "  Edit: on\n  Delete: off\n  Split: off\n  X: 150\n  Y: " + y + "\n  Z: 0\n  Next" + next +
           "\n  Accept\n  Abort\n";
  };
  EXPECT_EQ(panel(), edit("50", " [disabled]"));
  runtime().feed(":y_coor 60");
  EXPECT_EQ(panel(), edit("60", ""));
  runtime().feed(":next");
  EXPECT_EQ(panel(), edit("60", " [disabled]"));
  // A drag along the copilot's second axis moves the point 5 mm.
  test::eval("(modeler:click-polestar '(0 1))");
  runtime().feed("150,60,0 150,65,0 release");
  EXPECT_EQ(panel(), edit("65", ""));
  runtime().feed(":delete_i_pt");
  EXPECT_EQ(panel(), head + "  Edit: off\n  Delete: on\n  Split: off\n  Next\n  Accept\n  Abort\n");
  runtime().feed(":edit_i_pt");
  EXPECT_EQ(panel(), edit("65", ""));
  runtime().feed(":split_i_pt");
  EXPECT_EQ(panel(), head + "  Edit: off\n  Delete: off\n  Split: on\n  Next\n  Accept\n  Abort\n");
  runtime().feed(":delete_i_pt :next");
  EXPECT_EQ(panel(),
            "Panel RIGID_CABLE_EDIT_I_POINT \"Edit Interpolation Point\"\n  Bspline Point:\n  Edit: off\n  Delete: on\n"
            "  Split: off\n  Next [disabled]\n  Accept\n  Abort\n");
  runtime().feed(":abort");
  EXPECT_EQ(unchanged(), "T");
}

// The editor stores a GUI-update hook under every key its transitions name
// (D stands for the editor's name): the editor's own, each field's, and the
// not-OK and cancelled keys of the three mode buttons among them.
TEST_F(IPointEditor, AHookIsStoredUnderEveryKeyTheEditorNames) {
  const std::vector<std::string> keys = {
      "D_entry",
      "D_exit",
      "D-end->top-prompt",
      "D-init->top-prompt",
      "D->complete-button-focus",
      "D-top-prompt->top-opt",
      "D-top-opt->top-opt-error",
      "D-top-opt->i_vertex",
      "D-i_vertex->top-prompt",
      "D-i_vertex->top-prompt-not-ok",
      "D-i_vertex-cancelled->top-opt",
      "D-top-opt->edit_i_pt",
      "on-D-edit_i_pt->top-prompt",
      "off-D-edit_i_pt->top-prompt",
      "D-edit_i_pt->top-prompt-not-ok",
      "D-edit_i_pt-cancelled->top-opt",
      "D-top-opt->delete_i_pt",
      "on-D-delete_i_pt->top-prompt",
      "off-D-delete_i_pt->top-prompt",
      "D-delete_i_pt->top-prompt-not-ok",
      "D-delete_i_pt-cancelled->top-opt",
      "D-top-opt->split_i_pt",
      "on-D-split_i_pt->top-prompt",
      "off-D-split_i_pt->top-prompt",
      "D-split_i_pt->top-prompt-not-ok",
      "D-split_i_pt-cancelled->top-opt",
      "D-top-opt->x_coor",
      "D-x_coor->top-prompt",
      "D-x_coor->top-prompt-not-ok",
      "D-x_coor-cancelled->top-opt",
      "D-top-opt->y_coor",
      "D-y_coor->top-prompt",
      "D-y_coor->top-prompt-not-ok",
      "D-y_coor-cancelled->top-opt",
      "D-top-opt->z_coor",
      "D-z_coor->top-prompt",
      "D-z_coor->top-prompt-not-ok",
      "D-z_coor-cancelled->top-opt",
      "D-top-opt->next",
      "D-top-opt->accept",
      "D-top-opt->abort",
      "D-top-opt->polestar_select",
      "D-polestar_select->top-prompt",
      "D-polestar_select->top-prompt-not-ok",
      "D-polestar_select-cancelled->top-opt",
      "D-top-opt->polestar_drag",
      "D-polestar_drag->top-prompt",
      "D-polestar_drag->top-prompt-not-ok",
      "D-polestar_drag-cancelled->top-opt",
  };
  std::string names;
  for (std::string k : keys) names += " \"" + k.replace(k.find('D'), 1, "rigid_cable_edit_i_point") + "\"";
  EXPECT_EQ(
      test::eval("(let (missing) (dolist (k '(" + names +
                 ")) (unless (nth-value 1 (gethash (intern (string-upcase k) \"PERS\") frame2::*gui-update-table*))"
                 " (push k missing)))"
                 " (dolist (k '(frame2::action-interrupt-by-iaction frame2::action-continue-from-iaction))"
                 " (unless (nth-value 1 (gethash (list 'kro::rigid_cable_edit_i_point k) frame2::*gui-update-table*))"
                 " (push k missing)))"
                 " (reverse missing))"),
      "NIL");
}

}  // namespace

// A picked vertex that is no interpolation point of the spline is refused
// in words that name the pick, with what was typed after it on its line;
// the editor waits on, the table as it was.
TEST_F(IPointEditor, APickThatIsNoInterpolationPointIsToldAsRefused) {
  runtime().feed(":edit_i");
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {
      {":i_vertex pick 100,0,0 :x_coor 5",
       "Invalid selection: pick 100,0,0; the rest of the line was not carried out: :x_coor 5"},
      {":i_vertex pick 0,0,0", "Invalid selection: pick 0,0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    host::message_log().clear();
    runtime().feed(c.typed);
    EXPECT_EQ(errors(), std::vector<std::string>{c.said});
    EXPECT_EQ(unchanged(), "T");
    EXPECT_EQ(test::eval("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE_EDIT_I_POINT\" \"PET_CALLER\")");
  }
  runtime().feed(":abort");
}

namespace {

// An interpolation point moved onto the point its segment starts from (the
// row before it, its corner bent) makes a spline that turns back on itself,
// which OK refuses: the editor refuses the position, as it does for the
// segment's end point, in Edit and in Split mode, and takes another.
TEST_F(IPointEditor, APositionOnTheSegmentsStartPointIsRefused) {
  for (const std::string mode : {"", ":split_i_pt "}) {
    SCOPED_TRACE(mode);
    // The corner at the segment's start is bent, so the point itself does
    // not lie on the drawn path.
    test::eval(
        "(kro::set-cable-var :bend_rad 20)"
        "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 20 :line) (list (pt 100 0 0) 20 :line)"
        " (list (list (pt 130 20 0) (pt 170 30 0) (pt 200 100 0)) 20 :spline-arc)))"
        "(kro::kro-update-cable-feedback) (vertex-at 170 30 0) (defparameter *start* (kro::make-points-list nil))");
    host::message_log().clear();
    runtime().feed(":edit_i " + mode + ":x_coor 100 :y_coor 0 :z_coor 0");
    EXPECT_EQ(errors(), std::vector<std::string>{"New position would lie on existing path; the rest of the line "
                                                 "was not carried out: :y_coor 0 :z_coor 0"});
    EXPECT_EQ(unchanged(), "T") << rows();
    host::message_log().clear();
    runtime().feed(":x_coor 160 :y_coor 40 :accept");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_NE(rows().find("\"160.0,40.0,0.0\""), std::string::npos) << rows();
    runtime().reset();
    runtime().feed("pet_caller");
  }
}

}  // namespace
