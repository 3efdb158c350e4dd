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
)LISP";

class PointsPanel : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers, "(host-set-user-units :length :inch)");
    runtime().feed("rigid_cable \"/p1\" 0,0,0 4,0,0 4,4,0 8,4,0 8,8,0");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }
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
