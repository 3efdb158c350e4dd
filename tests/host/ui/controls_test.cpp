// Dialog shells, grid areas and controls, driven by Lisp as the plug-ins and
// customization files drive them, and clicked as a person would.
#include "host/ui/controls.h"

#include <gtest/gtest.h>

#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/host/ui/kept_input.h"
#include "tests/support/lisp_eval.h"

namespace {

// The components panel: buttons on one line, a framed area on the next.
const char* kCompsPanel = R"LISP(
(oli::host-create-dialog-shell "KRO-COMPS" :title "Cable Comps" :bottomline :help
                               :cancelaction '(oli::host-hide-dialog-shell "KRO-COMPS"))
(oli::host-append-grid-area "KRO-COMPS-AA" "KRO-COMPS-1-GA" :frame nil :width 250 :height 30
                            :spacing 1 :margin 0 :cellsize '(10.0 12.0))
(oli::host-create-pushbutton-control "KRO-COMPS-11-PB" "KRO-COMPS-1-GA" 0 0 6 2 :title "Add"
                                     :action ":comp_edit '(:action :add :row nil)")
(oli::host-create-pushbutton-control "KRO-COMPS-12-PB" "KRO-COMPS-1-GA" 6 0 6 2 :title "Edit"
                                     :action '(setq cl-user::*edit-pressed* t))
(oli::host-create-pushbutton-control "KRO-COMPS-13-PB" "KRO-COMPS-1-GA" 12 0 7 2 :title "Delete")
(oli::host-append-newline "KRO-COMPS-AA")
(oli::host-append-grid-area "KRO-COMPS-AA" "KRO-COMPS-2-GA" :frame t :title "Comps" :width 250 :height 170)
(oli::host-create-togglebutton-control "KRO-COMPS-21-TB" "KRO-COMPS-2-GA" :x 0 :y 0 :width 6 :height 2
                                       :title "Marks" :indicator :check
                                       :pushaction ":marks :on" :releaseaction ":marks :off")
(oli::host-create-text-control "KRO-COMPS-22-TX" "KRO-COMPS-2-GA" 6 0 10 2 :editable t :text "0,0,0"
  :enteraction '(oli::host-set-control-title "KRO-COMPS-13-PB"
                  :title (oli::host-get-text-control-value "KRO-COMPS-22-TX")))
(oli::host-disable-control "KRO-COMPS-13-PB")
)LISP";

class Controls : public ::testing::Test {
 protected:
  test::KeptInput kept_input_;  // the text a control types is read by the test
  void SetUp() override {
    host::controls().clear();
    host::input_buffer().clear();
    host::message_log().clear();
    ASSERT_NE(test::printed("(defvar cl-user::*edit-pressed* nil)").rfind("ERROR", 0), 0u);
    ASSERT_EQ(test::printed(kCompsPanel).rfind("ERROR", 0), std::string::npos) << test::printed(kCompsPanel);
  }
};

TEST_F(Controls, PanelListedAsAPersonSeesIt) {
  EXPECT_EQ(test::printed("(oli::host-show-dialog-shell \"KRO-COMPS-DS\" :position '(\"RIGID_CABLE-DS\" :lefttop))"),
            "T");
  using V = std::vector<std::string>;
  EXPECT_EQ(host::controls().describe("KRO-COMPS"),
            (V{"Shell KRO-COMPS: Cable Comps (shown)", "  Area KRO-COMPS-AA", "    Grid area KRO-COMPS-1-GA",
               "      Button KRO-COMPS-11-PB: Add", "      Button KRO-COMPS-12-PB: Edit",
               "      Button KRO-COMPS-13-PB: Delete (disabled)", "    --", "    Grid area KRO-COMPS-2-GA: Comps",
               "      Toggle KRO-COMPS-21-TB: Marks [off]", "      Text KRO-COMPS-22-TX [0,0,0]"}));
  // The same listing reaches scripts, line by line.
  EXPECT_EQ(test::printed("(length (modeler:panel \"KRO-COMPS-DS\"))"), "10");
  EXPECT_EQ(test::printed("(modeler:panels)"), "(\"KRO-COMPS\")");
}

TEST_F(Controls, ShellsShowHidePinAndVisibility) {
  EXPECT_EQ(test::printed("(oli::host-control-visible-p \"KRO-COMPS-DS\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-show-dialog-shell \"KRO-COMPS\")"), "T");
  EXPECT_EQ(test::printed("(list (oli::host-control-visible-p \"KRO-COMPS-DS\") "
                          "(oli::host-control-visible-p \"KRO-COMPS-11-PB\"))"),
            "(T T)");
  // A control hidden by its caller, or inside a hidden shell, is not visible.
  EXPECT_EQ(test::printed("(progn (oli::host-hide-control \"KRO-COMPS-1-GA\") "
                          "(oli::host-control-visible-p \"KRO-COMPS-11-PB\"))"),
            "NIL");
  test::step("(oli::host-show-control \"KRO-COMPS-1-GA\")");
  // A pinned shell stays open unless the caller ignores the pin.
  test::step("(modeler:pin \"KRO-COMPS\")");
  EXPECT_EQ(test::printed("(oli::host-hide-dialog-shell \"KRO-COMPS\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-control-visible-p \"KRO-COMPS-DS\")"), "T");
  EXPECT_EQ(test::printed("(oli::host-hide-dialog-shell \"KRO-COMPS\" :ignorepin t)"), "T");
  EXPECT_EQ(test::printed("(oli::host-control-visible-p \"KRO-COMPS-DS\")"), "NIL");
  // Unknown names: the existence tests answer NIL, the rest complain.
  EXPECT_EQ(
      test::printed("(list (oli::host-control-visible-p \"NO-SUCH-DS\") (oli::host-hide-dialog-shell \"NO-SUCH\"))"),
      "(NIL NIL)");
  EXPECT_NE(test::printed("(oli::host-show-dialog-shell \"NO-SUCH\")").find("HOST-SHOW-DIALOG-SHELL"),
            std::string::npos);
  // The shell's title is set through its widget name.
  test::step("(oli::host-set-control-title \"KRO-COMPS-DS\" :title \"Flat Comps\")");
  EXPECT_EQ(host::controls().find("KRO-COMPS")->title, "Flat Comps");
}

TEST_F(Controls, RecreatingAShellKeepsItShownAndDropsItsOldControls) {
  test::step("(oli::host-show-dialog-shell \"KRO-COMPS-DS\")");
  test::step("(oli::host-create-dialog-shell \"KRO-COMPS\" :title \"Cable Comps\")");
  EXPECT_EQ(host::controls().describe("KRO-COMPS"),
            (std::vector<std::string>{"Shell KRO-COMPS: Cable Comps (shown)", "  Area KRO-COMPS-AA"}));
  EXPECT_EQ(host::controls().find("KRO-COMPS-11-PB"), nullptr);
}

TEST_F(Controls, PressingRunsEachKindOfAction) {
  test::step("(oli::host-show-dialog-shell \"KRO-COMPS-DS\")");
  // A string is typed into the input buffer; a form is evaluated.
  test::step("(modeler:press \"KRO-COMPS-11-PB\")");
  EXPECT_EQ(test::input_tokens(), (std::vector<std::string>{":comp_edit", "'(:action :add :row nil)"}));
  test::step("(modeler:press \"KRO-COMPS-12-PB\")");
  EXPECT_EQ(test::printed("cl-user::*edit-pressed*"), "T");
  // A toggle switches and runs its push, then its release action.
  test::step("(modeler:press \"KRO-COMPS-21-TB\")");
  EXPECT_EQ(test::printed("(oli::host-togglebutton-set-p \"KRO-COMPS-21-TB\")"), "T");
  test::step("(modeler:press \"KRO-COMPS-21-TB\")");
  EXPECT_EQ(test::input_tokens(), (std::vector<std::string>{":marks", ":on", ":marks", ":off"}));
  // Set and reset by the program: with :callaction nil nothing runs.
  test::step("(oli::host-set-togglebutton \"KRO-COMPS-21-TB\" :callaction nil)");
  EXPECT_TRUE(host::input_buffer().empty());
  test::step("(oli::host-reset-togglebutton \"KRO-COMPS-21-TB\")");
  EXPECT_EQ(test::printed("(oli::host-togglebutton-set-p \"KRO-COMPS-21-TB\")"), "NIL");
  EXPECT_EQ(test::input_tokens(), (std::vector<std::string>{":marks", ":off"}));
  // Typing into the text and pressing Enter runs its enter action.
  test::step("(modeler:enter-text \"KRO-COMPS-22-TX\" \"1,2,3\")");
  EXPECT_EQ(test::printed("(oli::host-get-text-control-value \"KRO-COMPS-22-TX\")"), "\"1,2,3\"");
  EXPECT_EQ(host::controls().find("KRO-COMPS-13-PB")->title, "1,2,3");
  // A disabled button cannot be pressed; enabled again it runs its (empty) action.
  EXPECT_NE(test::printed("(modeler:press \"KRO-COMPS-13-PB\")").find("disabled"), std::string::npos);
  test::step("(oli::host-enable-control \"KRO-COMPS-13-PB\")");
  EXPECT_EQ(test::printed("(modeler:press \"KRO-COMPS-13-PB\")"), "NIL");
  // The actions can be replaced after creation.
  test::step(
      "(oli::host-set-control-action \"KRO-COMPS-13-PB\" :pushaction \":comp_edit '(:action :delete :row :all)\")");
  test::step("(modeler:press \"KRO-COMPS-13-PB\")");
  EXPECT_EQ(test::input_tokens(), (std::vector<std::string>{":comp_edit", "'(:action :delete :row :all)"}));
  // Shell buttons run the shell's actions.
  test::step("(modeler:press-shell-button \"KRO-COMPS\" :cancel)");
  EXPECT_FALSE(host::controls().visible("KRO-COMPS-DS"));
}

TEST_F(Controls, AFailingActionShowsItsErrorAndKeepsTheHostRunning) {
  test::step("(oli::host-show-dialog-shell \"KRO-COMPS-DS\")");
  test::step("(oli::host-set-control-action \"KRO-COMPS-12-PB\" :pushaction '(error \"Edit broke\"))");
  EXPECT_EQ(test::printed("(modeler:press \"KRO-COMPS-12-PB\")"), "NIL");
  ASSERT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
  EXPECT_NE(host::message_log().texts(host::MessageKind::error)[0].find("Edit broke"), std::string::npos);
  // A function name that names nothing is reported the same way.
  test::step("(oli::host-set-control-action \"KRO-COMPS-12-PB\" :pushaction 'cl-user::no-such-function)");
  test::step("(modeler:press \"KRO-COMPS-12-PB\")");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error).size(), 2u);
}

TEST_F(Controls, RangeSelectionRunsItsActionOnlyWhenAsked) {
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (defvar cl-user::*picked* nil)
      (defun cl-user::pick-shape (uid) (push uid cl-user::*picked*) t)
      (oli::host-create-range-control "KRO-SHAPE-RA" "KRO-COMPS-1-GA" :x 4 :y 10 :width 150 :height 23
                                      :alignment :left :selectionaction 'cl-user::pick-shape)
      (oli::host-set-range-control-items "KRO-SHAPE-RA"
        :range '(("Round" :title "Round cable") ("Flat" :title "Flat cable") :other)))
  )LISP"),
            "T");
  // Selected without :callaction: the range shows it, nothing runs.
  EXPECT_EQ(test::printed("(oli::host-set-range-control-selected-item \"KRO-SHAPE-RA\" :item \"Flat\")"), "T");
  EXPECT_EQ(test::printed("cl-user::*picked*"), "NIL");
  // With :callaction t the selection action gets the item's value.
  EXPECT_EQ(test::printed("(oli::host-set-range-control-selected-item \"KRO-SHAPE-RA\" :item \"Round\" :callaction t)"),
            "T");
  EXPECT_EQ(test::printed("cl-user::*picked*"), "(\"Round\")");
  // An item the range does not offer changes nothing and runs nothing.
  EXPECT_EQ(test::printed("(oli::host-set-range-control-selected-item \"KRO-SHAPE-RA\" :item \"Oval\" :callaction t)"),
            "NIL");
  EXPECT_EQ(host::controls().find("KRO-SHAPE-RA")->selected, 0);
  // New items keep the selection when its value is still offered.
  test::step("(oli::host-set-range-control-items \"KRO-SHAPE-RA\" :range '(\"Flat\" \"Round\"))");
  EXPECT_EQ(host::controls().find("KRO-SHAPE-RA")->selected, 1);
  test::step("(oli::host-set-range-control-items \"KRO-SHAPE-RA\" :range '(\"Flat\"))");
  EXPECT_EQ(host::controls().find("KRO-SHAPE-RA")->selected, -1);
  // :item nil clears the selection.
  test::step("(oli::host-set-range-control-selected-item \"KRO-SHAPE-RA\" :item \"Flat\")");
  test::step("(oli::host-set-range-control-selected-item \"KRO-SHAPE-RA\" :item nil)");
  EXPECT_EQ(host::controls().find("KRO-SHAPE-RA")->selected, -1);
  // A person picking an item (by its text) runs the action.
  test::step("(oli::host-show-dialog-shell \"KRO-COMPS\")");
  test::step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat\")");
  EXPECT_EQ(test::printed("cl-user::*picked*"), "(\"Flat\" \"Round\")");
  EXPECT_EQ(host::controls().describe("KRO-SHAPE-RA"), (std::vector<std::string>{"Range KRO-SHAPE-RA [*Flat]"}));
}

TEST_F(Controls, LabelsShowImagesThatExist) {
  EXPECT_EQ(test::printed("(oli::host-create-image \"Flat\" :filename \"/x/bitmaps/flat.bmp\" :foreground \"black\")"),
            "\"Flat\"");
  EXPECT_EQ(test::printed("(oli::host-create-label-control \"KRO-SHAPE-LA\" \"KRO-COMPS-2-GA\" :x 160 :y 0 :width 200 "
                          ":height 64 :image \"Flat\" :alignment :centre)"),
            "\"KRO-SHAPE-LA\"");
  EXPECT_EQ(host::controls().describe("KRO-SHAPE-LA"), (std::vector<std::string>{"Label KRO-SHAPE-LA [image Flat]"}));
  EXPECT_EQ(host::controls().find_image("flat")->filename, "/x/bitmaps/flat.bmp");
  // Created again under its name, the label keeps its place in the area.
  test::step("(oli::host-create-label-control \"KRO-SHAPE-LA\" \"KRO-COMPS-2-GA\" :x 160 :y 0 :image \"Flat\")");
  EXPECT_EQ(host::controls().find("KRO-COMPS-2-GA")->children.size(), 3u);
  EXPECT_NE(test::printed("(oli::host-create-label-control \"L\" \"KRO-COMPS-2-GA\" :image \"Oval\")").find("no image"),
            std::string::npos);
}

TEST_F(Controls, BadInputNamesTheCall) {
  struct Case {
    const char* form;
    const char* expected;  // parts of the error text
  };
  for (const Case& c : {
           Case{"(oli::host-create-pushbutton-control \"B\" \"KRO-COMPS-1-GA\" 0 0 6 2 :colour 3)",
                "HOST-CREATE-PUSHBUTTON-CONTROL: unknown keyword"},
           Case{"(oli::host-create-pushbutton-control \"B\" \"KRO-COMPS-1-GA\" :x \"0\")",
                "HOST-CREATE-PUSHBUTTON-CONTROL: X must be a number"},
           Case{"(oli::host-create-pushbutton-control \"B\" \"NO-SUCH-GA\" 0 0 6 2)",
                "HOST-CREATE-PUSHBUTTON-CONTROL: no shell or area"},
           Case{"(oli::host-create-pushbutton-control \"B\" \"KRO-COMPS-1-GA\" :action :oops)",
                "HOST-CREATE-PUSHBUTTON-CONTROL: the action must be"},
           Case{"(oli::host-create-dialog-shell 42)", "HOST-CREATE-DIALOG-SHELL: the shell name must be a string"},
           Case{"(oli::host-create-dialog-shell \"S\" :tittle \"x\")", "Unknown keyword :TITTLE"},
           Case{"(oli::host-append-grid-area \"KRO-COMPS-AA\" \"G\" :width \"wide\")",
                "HOST-APPEND-GRID-AREA: width must be a number"},
           Case{"(oli::host-set-control-title \"NO-SUCH\" :title \"x\")", "HOST-SET-CONTROL-TITLE: no control"},
           Case{"(oli::host-set-text-control-value \"KRO-COMPS-22-TX\" :text 12)",
                "HOST-SET-TEXT-CONTROL-VALUE: the text must be a string"},
           Case{"(oli::host-togglebutton-set-p \"KRO-COMPS-11-PB\")", "HOST-TOGGLEBUTTON-SET-P: the control is no"},
           Case{"(oli::host-set-togglebutton \"NO-SUCH-TB\")", "HOST-SET-TOGGLEBUTTON: no toggle button"},
           Case{"(oli::host-set-range-control-items \"KRO-COMPS-11-PB\" :range '(1))", "is no range control"},
       }) {
    std::string got = test::printed(c.form);
    EXPECT_EQ(got.rfind("ERROR", 0), 0u) << c.form << " -> " << got;
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.form << " -> " << got;
  }
  // Nothing half-made stays behind.
  EXPECT_EQ(host::controls().find("B"), nullptr);
}

}  // namespace
