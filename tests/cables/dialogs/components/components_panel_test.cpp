// The components panel "KRO-COMPS" as a person sees and uses it: the table
// with its row numbers, Edit and Delete on only with a selection, the
// selection marking its components, and each button's command text as the
// main dialog reads it; the component catalog window of the cable's shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defvar *put* nil)
;; The text a button puts into the input buffer, kept instead of read.
(defun put-texts (form)
  (let ((put (symbol-function 'oli:host-put-buffer)) (*put* nil))
    (unwind-protect
      (progn (setf (symbol-function 'oli:host-put-buffer) (lambda (text) (push text *put*) t))
             (eval form))
      (setf (symbol-function 'oli:host-put-buffer) put))
    (reverse *put*)))
(defun comp-row (dist) (list 0 "clip" 0 #x00FF00 dist nil :distance :start))
)LISP";

class ComponentsPanel : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers,
         "(init-cable-vars) (lay-out '((0 0 0) (400 0 0)))"
         "(host-change-logical-table-contents *kro-comps-table* :contents (list (comp-row 50) (comp-row 150) "
         "(comp-row 250)) :units '(nil nil :rad nil :mm nil nil nil))"
         "(show-cable-comps-table)");
  }
};

TEST_F(ComponentsPanel, ButtonsSendTheStartListOfTheirRows) {
  EXPECT_EQ(run("(modeler:panel \"KRO-COMPS\")"),
            "(\"Shell KRO-COMPS: Cable Comps (shown)\" \"  Area KRO-COMPS-AA\" \"    Grid area KRO-COMPS-1-GA\" "
            "\"      Button KRO-COMPS-11-PB: Add\" \"      Button KRO-COMPS-12-PB: Edit (disabled)\" "
            "\"      Button KRO-COMPS-13-PB: Delete (disabled)\" \"      Button KRO-COMPS-14-PB: Clear\" \"    --\" "
            "\"    Grid area KRO-COMPS-2-GA: Comps\" \"      Table KRO-COMPS-21-DT\" \"          NUM | COMPONENT\" "
            "\"          1 | clip\" \"          2 | clip\" \"          3 | clip\")");
  EXPECT_EQ(run("(put-texts '(modeler:press \"KRO-COMPS-11-PB\"))"), "(\":comp_edit '(:action :add :row nil)\")");

  // A selection marks its rows' components and lets Edit and Delete act on
  // it; the host answers the selected rows in the order they were clicked.
  step("(modeler:click-rows \"KRO-COMPS-21-DT\" '(0 2))");
  EXPECT_EQ(run("(modeler:viewport :markers)"), "(\"Point 1 #00FF00: (50,0,0)\" \"Point 2 #00FF00: (250,0,0)\")");
  EXPECT_EQ(run("(put-texts '(modeler:press \"KRO-COMPS-12-PB\"))"), "(\":comp_edit '(:action :edit :row (0 2))\")");
  EXPECT_EQ(run("(put-texts '(modeler:press \"KRO-COMPS-13-PB\"))"), "(\":comp_edit '(:action :delete :row (0 2))\")");
  EXPECT_EQ(run("(put-texts '(modeler:double-click-row \"KRO-COMPS-21-DT\" 1))"),
            "(\":comp_edit '(:action :edit :row (1))\")");
  // Clear names every row with the keyword the dialog reads as all.
  EXPECT_EQ(run("(put-texts '(modeler:press \"KRO-COMPS-14-PB\"))"), "(\":comp_edit '(:action :delete :row :all)\")");

  // Shown again, the panel starts with no selection, no marks, Edit and Delete off.
  step("(show-cable-comps-table)");
  EXPECT_EQ(run("(list (modeler:viewport :markers) (fifth (modeler:panel \"KRO-COMPS\")))"),
            "(NIL \"      Button KRO-COMPS-12-PB: Edit (disabled)\")");
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
}

// The component catalog window of the cable's shape; a shape without one
// shows the placeholder catalog and answers why, without a message.
TEST_F(ComponentsPanel, ComponentCatalogWindowOfTheShape) {
  EXPECT_EQ(run("(show-comp-table \"Round\")"), "T");
  EXPECT_EQ(run("(first (modeler:panel \"Round-components\"))").find("(shown)") != std::string::npos, true);
  EXPECT_EQ(run("(multiple-value-list (show-comp-table \"Flat\"))").rfind("(:ERROR ", 0), 0u);
  EXPECT_NE(run("(first (modeler:panel \"Rigid-Cable-No-connectors\"))").find("No registered items"),
            std::string::npos);
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
}

}  // namespace
