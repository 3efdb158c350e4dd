// The points panel next to the main cable dialog, used as a person uses it,
// in inches: Edit, Delete and the point operations on the selected rows, a
// typed cell read in the person's units, the entry mode shown again after
// the panel is rebuilt, and the duplicate-point question in the person's
// units.
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun rows () (mapcar #'xyz (loop for i from 1 to (kro-num-table-rows) collect (get-cable-point i))))
(defun look (name) (find-if (lambda (l) (search name l)) (modeler:panel "KRO-POINTS")))
(defun stored (name)
  (mapcar (lambda (r) (xyz (pt (second r) (third r) (fourth r))))
          (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
(defun swept-p (name)
  (< (abs (- (host-inq-part-volume (host-pathname-to-obj name)) (* pi 9 (get-cable-length)))) 1d-3))
)LISP";

class PointsPanel : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers, "(host-set-user-units :length :inch)");
    runtime().feed("rigid_cable \"/p1\" 0,0,0 4,0,0 4,4,0 8,4,0 8,8,0");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }
  // An edit of point 2's cell (row 1) that the panel refuses: told in the
  // cable's words, and the cells, what path reads and the model stay as they
  // were; the dialog goes on.
  void expect_edit_refused(const std::string& column, const std::string& value, const std::string& told,
                           const char* path) {
    SCOPED_TRACE(column + " " + value);
    const char* cells = "(modeler:table-rows \"KRO-POINTS-21-DT\")";
    const std::string cells_before = run(cells), path_before = run(path), digest = run("(host-model-digest)");
    host::message_log().clear();
    step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 " + column + " " + value + ")");
    EXPECT_EQ(errors(), std::vector<std::string>{told});
    EXPECT_EQ(run(cells), cells_before);
    EXPECT_EQ(run(path), path_before);
    EXPECT_EQ(run("(host-model-digest)"), digest);
    ASSERT_FALSE(runtime().running().empty());
  }
};

// Delete removes every selected row; Clear empties the table; Edit and
// Delete go off again after each. Each button acts when it is used: the
// dialog reads what it sends at once, with nothing typed after it. The
// panel gives the focus back to the main dialog's points button when it is
// shown, and to its Poly Line toggle after a point operation.
TEST_F(PointsPanel, DeleteAndClearActOnTheSelectedRows) {
  EXPECT_EQ(run("(modeler:focus)"), "\"RIGID_CABLE-OPTIONS-POINTS-TB\"");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1 3))");
  EXPECT_EQ(run("(list (look \"11-PB\") (look \"12-PB\"))"),
            "(\"      Button KRO-POINTS-11-PB: Edit\" \"      Button KRO-POINTS-12-PB: Delete\")");
  EXPECT_EQ(
      run("(progn (modeler:press \"KRO-POINTS-12-PB\") (list (rows) (look \"12-PB\")))"),
      "(((0.0 0.0 0.0) (101.6 101.6 0.0) (203.2 203.2 0.0)) \"      Button KRO-POINTS-12-PB: Delete (disabled)\")");
  EXPECT_EQ(run("(progn (modeler:pick \"KRO-POINTS-13-RA\" \"Clear\") (list (kro-num-table-rows) (look \"13-RA\")))"),
            "(0 \"      Range KRO-POINTS-13-RA [Clear | Export | Import | Merge]\")");
  EXPECT_EQ(run("(modeler:focus)"), "\"KRO-POINTS-14-TB\"");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Edit with nothing selected says so and sends nothing; with a row it asks
// the dialog for the point editor. Export needs two rows or none.
TEST_F(PointsPanel, EditAndExportNeedTheirRows) {
  EXPECT_EQ(run("(list (look \"11-PB\") (edit-cable-point))"),
            "(\"      Button KRO-POINTS-11-PB: Edit (disabled)\" \"Select a row of the points table first.\")");
  EXPECT_TRUE(test::input_tokens().empty());
  step("(set-point-selection-rows 2)");
  step("(modeler:pick \"KRO-POINTS-13-RA\" \"Export\")");
  step("(modeler:press \"KRO-POINTS-11-PB\")");
  EXPECT_EQ(errors(), (std::vector<std::string>{"Select a row of the points table first.",
                                                "Must select at least 2 rows to export a curve"}));
  EXPECT_EQ(run("(kro-num-table-rows)"), "5");
}

// With cell editing on, a typed X is inches, kept as millimetres, and the
// dialog is told; the "#" cell is never edited.
TEST_F(PointsPanel, AnEditedCellIsReadInTheUsersUnits) {
  step("(setq *kro-enable-cell-editing* t) (kro-create-dt) (show-cable-points-table)");
  step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :x_coor 5)");
  EXPECT_EQ(run("(list (xyz (get-cable-point 2)) (get-cable-var :need_build) (get-kro-var :edit-cell))"),
            "((127.0 0.0 0.0) T NIL)");
  step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 2 :num 7)");
  EXPECT_EQ(run("(kro-read-from-ltab 2 :num)"), "0");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A cell value the table refuses (a point beyond the working extent, as
// 40000 in is where 40000 mm would not be, a point not finite, no number, an
// emptied cell) is told as a typed point is and changes nothing: the cell
// shows its old value, the path keeps its length and its preview. The cell then takes a
// good value, which is built, kept by OK and opened again.
TEST_F(PointsPanel, ACellTheTableRefusesChangesNothing) {
  step("(setq *kro-enable-cell-editing* t) (kro-create-dt) (show-cable-points-table)");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
  const char* path = "(list (rows) (get-cable-length) (host-inq-obj-pathname (get-kro-var-wire-feedback)))";
  const std::string far =
      " lies outside the modeler's working extent: the modeler works within 39370 in of the origin; enter a "
      "point nearer the origin";
  const struct {
    const char* column;
    const char* value;
    std::string told;
  } cases[] = {
      {":x_coor", "40000", "The point 40000,0,0" + far},
      {":y_coor", "1d300", "The point 4,1e300,0" + far},
      {":z_coor", "-40000", "The point 4,0,-40000" + far},
      {":x_coor", "ext:double-float-negative-infinity",
       "The point -infinity,0,0 is not a point with finite coordinates"},
      {":y_coor", "\"abc\"", "Y of point 2 must be a number: \"abc\" was not taken"},
      // An emptied cell is told as one.
      {":z_coor", "nil", "Z of point 2 must be a number: the cell is empty"},
      {":x_coor", "\"\"", "X of point 2 must be a number: the cell is empty"},
      {":y_coor", "\"  \"", "Y of point 2 must be a number: the cell is empty"},
  };
  for (const auto& c : cases) expect_edit_refused(c.column, c.value, c.told, path);
  // Mended: 5 in is built, kept by OK and read back when the cable opens again.
  host::message_log().clear();
  step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :x_coor 5)");
  runtime().feed(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  const std::string mended = "((0.0 0.0 0.0) (127.0 0.0 0.0) (101.6 101.6 0.0) (203.2 101.6 0.0) (203.2 203.2 0.0))";
  EXPECT_EQ(run("(list (rows) (swept-p \"/p1\") (stored \"/p1\"))"), "(" + mended + " T " + mended + ")");
  runtime().feed("complete");
  ASSERT_TRUE(runtime().running().empty());
  runtime().feed("rigid_cable :cable_part \"/p1\"");
  EXPECT_EQ(run("(rows)"), mended);
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// With a radius at each point, a radius cell the bend radius field would
// refuse (below 0, beyond the working extent, no number) is refused in the
// field's words, an emptied one as empty, and nothing changes; a good one
// (1 in) is then taken, in the person's units, and built.
TEST_F(PointsPanel, ARadiusCellTheFieldWouldRefuseChangesNothing) {
  // The panel works in inches: the least radius is named in them.
  const char* kTight =
      "The bend radius must be 0 (a sharp corner) or at least 3.93700787401575e-5 in, the narrowest section a "
      "cable is drawn with: enter 0 or a larger radius";
  step("(setq *kro-enable-cell-editing* t) (kro-create-dt) (show-cable-points-table)");
  runtime().feed(":cable_points :enable-multi-rad");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
  const char* path = "(list (kro-read-from-ltab 1 :rad) (get-cable-length) (get-cable-var :need_build))";
  const struct {
    const char* value;
    const char* told;
  } cases[] = {
      {"-1", "The bend radius is below 0: enter a positive radius"},
      {"1d300",
       "The bend radius reaches beyond the modeler's working extent: the modeler works within 39370 in of the "
       "origin; enter a smaller radius"},
      {"\"abc\"", "The bend radius is not a number: enter a positive radius"},
      {"1d-6", kTight},
      {"1d-300", kTight},
      {"nil", "The bend radius of point 2 must be a number: the cell is empty"},
      {"\"\"", "The bend radius of point 2 must be a number: the cell is empty"},
  };
  for (const auto& c : cases) expect_edit_refused(":rad", c.value, c.told, path);
  host::message_log().clear();
  step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :rad 1)");
  EXPECT_EQ(run("(kro-read-from-ltab 1 :rad)"), "25.4");
  runtime().feed(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(swept-p \"/p1\")"), "T");
}

// The panel rebuilt for multiple bends shows the entry mode the cable is in,
// and keeps it.
TEST_F(PointsPanel, ARebuiltPanelShowsTheSplineMode) {
  runtime().feed(":cable_points :spline-mode 10,6,0");
  step("(kro-set-multi-bend-mode t)");
  EXPECT_EQ(run("(list (get-kro-var :spline-mode) (look \"14-TB\") (look \"15-TB\") (look \"16-RA\"))"),
            "(1 \"      Toggle KRO-POINTS-14-TB: Poly Line [off]\" \"      Toggle KRO-POINTS-15-TB: Spline [on]\""
            " \"      Range KRO-POINTS-16-RA [CREATE | *APPEND]\")");
  // A shape without splines takes polyline entry.
  step("(set-cable-var :shape-uid \"Flat\") (kro-set-multi-bend-mode nil)");
  EXPECT_EQ(run("(list (get-kro-var :spline-mode) (look \"15-TB\") (look \"16-RA\"))"),
            "(NIL \"      Toggle KRO-POINTS-15-TB: Spline [off]\" \"      Range KRO-POINTS-16-RA [] (hidden)\")");
}

// The duplicate-point question shows the point as it was typed.
TEST_F(PointsPanel, TheDuplicatePointQuestionShowsThePointInUserUnits) {
  step("(set-point-selection-rows 0)");
  runtime().feed(":insert_point 4,4,0 :no");
  EXPECT_EQ(warnings(), std::vector<std::string>{"The point 4,4,0 already exists at row 3"});
  EXPECT_EQ(run("(kro-num-table-rows)"), "5");
}

}  // namespace
