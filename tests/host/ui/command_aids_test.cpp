// The mini toolbar, the structure browser's popup entries, the file browser
// and the values dialogs send to their panel.
#include <gtest/gtest.h>

#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/ui/browsers.h"
#include "host/ui/gui_values.h"
#include "host/ui/mini_toolbar.h"
#include "tests/host/ui/kept_input.h"
#include "tests/support/lisp_eval.h"

namespace {

// Sets up the mini toolbar, popup entries, file browser and panel values with the Lisp calls a
// plug-in makes, then works them through modeler calls that list, press and choose. Results are
// read back as printed values, as tokens waiting in the input buffer, or from the host's own store
// of values. That state lives in host objects shared by the tests, so each test starts by emptying
// them. Within a test the order of steps matters, since later checks build on values sent earlier.
class CommandAids : public ::testing::Test {
 protected:
  test::KeptInput kept_input_;  // the text a control types is read by the test
  // Lisp definitions are not undone here, and defvar leaves a variable that already has a value
  // alone.
  void SetUp() override {
    host::mini_toolbar().clear();
    host::browsers().clear();
    host::gui_values().clear();
    host::input_buffer().clear();
    host::message_log().clear();
  }
};

// A command's options with rule forms over a mode table the dialog sends to
// its panel, plus the current command's post-options.
TEST_F(CommandAids, MiniToolbarRefreshesItsRulesAndPresses) {
  // The helper mode looks up a button's entry in the sent table and evaluates it when it is a list
  // headed by a symbol; other values come back as they are. The entries are quoted and their rules
  // run when the toolbar is used, which is why they may name *spline* and *shown* before the
  // defvars below.
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (defvar cl-user::*points-active* nil)
      (defun cl-user::mode (mode key)
        (let ((v (getf (getf (ui::receive-from-dialog 'cl-user::mtbar-options 'cl-user::rigid_cable) mode) key)))
          (if (and (consp v) (symbolp (car v))) (eval v) v)))
      (oli::host-set-cmd-specific-option-mtbar-entries "rigid_cable"
        '(:options
          (:pushbutton :title "Create/Modify Cable" :pushaction ":points" :description "Edit Cable"
                       :isvisible (not (ui::receive-from-dialog 'cl-user::points-active 'cl-user::rigid_cable)))
          (:pushbutton :title "Insert Point" :pushaction (cl-user::mode :insert_point :push-action)
                       :enable (cl-user::mode :insert_point :is-enabled)
                       :isvisible (cl-user::mode :insert_point :is-visible))
          (:radiobutton :title "Point Mode" :pushaction ":cable_points :spline-mode"
                        :releaseaction ":cable_points :polyline-mode" :isset (identity cl-user::*spline*))
          (:togglebutton :title (format nil "~A" "Show Table") :pushaction (setq cl-user::*shown* t)
                         :releaseaction (setq cl-user::*shown* nil) :isset (identity cl-user::*shown*))))
      (oli::host-set-curr-cmd-additional-option-mtbar-entries
        '(:post-options (:pushbutton :title "Clear Pts" :pushaction ":cable_points :clear")))
      (defvar cl-user::*spline* nil)
      (defvar cl-user::*shown* nil)
      t)
  )LISP"),
            "T");
  // Before the dialog sends its mode table the insert button is hidden.
  EXPECT_EQ(test::printed("(modeler:mtbar \"RIGID_CABLE\")"),
            "((:PUSHBUTTON \"Create/Modify Cable\") (:RADIOBUTTON \"Point Mode\") "
            "(:TOGGLEBUTTON \"Show Table\") (:PUSHBUTTON \"Clear Pts\"))");
  // The push action is stored as a plain list inside the quoted table, so it does not run when it
  // is sent.
  test::step(R"LISP(
    (ui::send-to-gui :var-symbol 'cl-user::mtbar-options
                     :var-value '(:insert_point (:is-visible t :is-enabled t
                                                 :push-action (oli::host-set-control-title "none" :title "x"))))
  )LISP");
  // The first button is visible while this value is NIL, so sending T hides it.
  test::step("(ui::send-to-gui :var-symbol 'cl-user::points-active :var-value t)");
  // The command was registered in lower case and listed above in upper case; both spellings must
  // find the same entries.
  EXPECT_EQ(test::printed("(modeler:mtbar \"rigid_cable\")"),
            "((:PUSHBUTTON \"Insert Point\") (:RADIOBUTTON \"Point Mode\") "
            "(:TOGGLEBUTTON \"Show Table\") (:PUSHBUTTON \"Clear Pts\"))");
  // A string action is typed; a set radio button is released.
  test::step("(modeler:press-mtbar \"rigid_cable\" \"Point Mode\")");
  // Pressing does not change *spline*; the button's state comes from its :isset rule. The test
  // sets the variable itself, so the next press types the release action.
  test::step("(setq cl-user::*spline* t)");
  test::step("(modeler:press-mtbar \"rigid_cable\" \"Point Mode\")");
  // A button can also be named by number: Clear Pts is the fourth in the list just checked.
  test::step("(modeler:press-mtbar \"rigid_cable\" 4)");
  // Tokens stand in the order of the presses, two for each action. They are only typed here, not
  // carried out as commands.
  EXPECT_EQ(test::input_tokens(), (std::vector<std::string>{":cable_points", ":spline-mode", ":cable_points",
                                                            ":polyline-mode", ":cable_points", ":clear"}));
  // A form action is evaluated; the toggle follows its rule (a form; a bare
  // symbol is plain data).
  test::step("(modeler:press-mtbar \"rigid_cable\" \"Show Table\")");
  EXPECT_EQ(test::printed("cl-user::*shown*"), "T");
  // The press ran the setq, so the :isset rule now answers T and the listing adds :SET. The next
  // press therefore takes the release action.
  EXPECT_EQ(test::printed("(third (modeler:mtbar \"rigid_cable\"))"), "(:TOGGLEBUTTON \"Show Table\" :SET)");
  test::step("(modeler:press-mtbar \"rigid_cable\" \"Show Table\")");
  EXPECT_EQ(test::printed("cl-user::*shown*"), "NIL");
  // Disabled by its rule: it cannot be pressed.
  test::step("(ui::send-to-gui :var-symbol 'cl-user::mtbar-options :var-value '(:insert_point (:is-visible t)))");
  EXPECT_EQ(test::printed("(first (modeler:mtbar \"rigid_cable\"))"), "(:PUSHBUTTON \"Insert Point\" :DISABLED)");
  // The error comes back as text from test::printed, so it can be searched like an answer.
  EXPECT_NE(test::printed("(modeler:press-mtbar \"rigid_cable\" \"Insert Point\")").find("disabled"),
            std::string::npos);
  // Bad entries are refused with the call's name.
  EXPECT_NE(test::printed("(oli::host-set-cmd-specific-option-mtbar-entries \"x\" '(:options (:pushbutton :colour 1)))")
                .find("HOST-SET-CMD-SPECIFIC-OPTION-MTBAR-ENTRIES: a button's key must be one of"),
            std::string::npos);
  EXPECT_NE(test::printed("(oli::host-set-curr-cmd-additional-option-mtbar-entries '(:options))")
                .find("must be a list headed by :POST-OPTIONS"),
            std::string::npos);
}

TEST_F(CommandAids, BrowserPopupEntryForCableParts) {
  // The visibility function and the menu action both receive the browser node and read its path.
  // search answers a position, and the closing t in cable-p turns that into a plain T. The entry
  // for "Other" has no visibility function and so is shown for every path tried here.
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (defun cl-user::cable-p (node ignore)
        (declare (ignore ignore))
        (and node (search "cable" (g-browser::browsernode-objpath node)) t))
      (defun cl-user::modify (node ignore)
        (declare (ignore ignore))
        (oli::host-set-control-title "none" :title "x")
        t)
      (defun cl-user::modify-cable (node ignore)
        (declare (ignore ignore))
        (setq cl-user::*typed* (format nil "rigid_cable :cable_part ~S" (g-browser::browsernode-objpath node))))
      (defvar cl-user::*typed* nil)
      (g-browser::host-browser-add-popup-entry "parcel-gbrowser" :label "Other" :menu-action 'cl-user::modify)
      (g-browser::host-browser-add-popup-entry "parcel-gbrowser" :label "Modify Cable"
        :is-entry-visible 'cl-user::cable-p :menu-action 'cl-user::modify-cable :place-at-top t))
  )LISP"),
            "T");
  // "Other" was added first, so "Modify Cable" leads only because of :place-at-top.
  EXPECT_EQ(test::printed("(modeler:browser-popup \"parcel-gbrowser\" \"/cable1\")"), "(\"Modify Cable\" \"Other\")");
  EXPECT_EQ(test::printed("(modeler:browser-popup \"parcel-gbrowser\" \"/bracket\")"), "(\"Other\")");
  test::step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/asm/cable1\" \"Modify Cable\")");
  // ~S prints the path with its quotes, which a typed command needs to read it as one string. They
  // appear escaped because the whole value is a string printed again.
  EXPECT_EQ(test::printed("cl-user::*typed*"), "\"rigid_cable :cable_part \\\"/asm/cable1\\\"\"");
  // An entry hidden for this node cannot be chosen by its label either.
  EXPECT_NE(test::printed("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/bracket\" \"Modify Cable\")")
                .find("shows no such entry"),
            std::string::npos);
  // A bare path string is not a node, and the accessor must say so.
  EXPECT_NE(test::printed("(g-browser::browsernode-objpath \"/cable1\")").find("BROWSERNODE-OBJPATH: the node must be"),
            std::string::npos);
}

TEST_F(CommandAids, FileBrowserOffersTheChosenNameAsInput) {
  EXPECT_EQ(test::printed("(modeler:file-browser)"), "NIL");
  // Choosing needs a browser on show, so before the first show call it is an error.
  EXPECT_NE(test::printed("(modeler:choose-file \"a.BND\")").find("no file browser is shown"), std::string::npos);
  // Showing answers at once with T and does not wait for a file; the name arrives later through
  // the input buffer.
  EXPECT_EQ(
      test::printed("(frame2-ui::show-file-browser :initialdirectory nil :initialselection \"old.BND\" :filetype nil "
                    ":initialpattern \"*.BND\" :shell-position '(nil :bottomleft -450 -250) :abort nil :ok nil "
                    ":direction :output :add-suffix t :canonical-file-names nil)"),
      "T");
  EXPECT_EQ(test::printed("(getf (modeler:file-browser) :direction)"), ":OUTPUT");
  // Written without extension: the pattern's suffix is added.
  EXPECT_EQ(test::printed("(modeler:choose-file \"/tmp/cable one\")"), "\"/tmp/cable one.BND\"");
  // The name is typed in quotes, so the blank in "cable one" does not split it into two tokens.
  EXPECT_EQ(test::input_tokens(), std::vector<std::string>{"\"/tmp/cable one.BND\""});
  // Choosing a file also closes the browser.
  EXPECT_EQ(test::printed("(modeler:file-browser)"), "NIL");
  // Reading: the name as chosen, relative to the initial directory.
  test::step("(frame2-ui::show-file-browser :initialdirectory \"/data\" :initialpattern \"*.BND\" :direction :input)");
  // "in.bnd" is joined to "/data" and keeps its lower-case suffix, although the pattern is written
  // "*.BND".
  test::step("(modeler:choose-file \"in.bnd\")");
  EXPECT_EQ(test::input_tokens(), std::vector<std::string>{"\"/data/in.bnd\""});
  test::step("(frame2-ui::show-file-browser :direction :input)");
  // Hiding closes the browser without a choice having been made.
  EXPECT_EQ(test::printed("(frame2-ui::hide-file-browser)"), "T");
  EXPECT_EQ(test::printed("(modeler:file-browser)"), "NIL");
  EXPECT_NE(
      test::printed("(frame2-ui::show-file-browser :direction :sideways)").find("SHOW-FILE-BROWSER: the direction"),
      std::string::npos);
}

TEST_F(CommandAids, ValuesSentToThePanelAreKeptPerVariable) {
  // Sending answers with the value sent, and the variable may be a symbol of a package or a
  // keyword.
  EXPECT_EQ(test::printed("(ui::send-to-gui :var-symbol 'pers::ext-rigid_cable-dialog-title :var-value \"Flat\")"),
            "\"Flat\"");
  test::step("(ui::send-to-gui :var-symbol :dynamic-variables-visibility :var-value '(:comp_distance t))");
  // A second value for the same variable takes the place of "Flat"; the keyword's value sent in
  // between stays untouched.
  test::step("(ui::send-to-gui :var-symbol 'pers::ext-rigid_cable-dialog-title :var-value \"Round\")");
  EXPECT_EQ(test::printed("(ui::receive-from-dialog 'pers::ext-rigid_cable-dialog-title 'cl-user::rigid_cable)"),
            "\"Round\"");
  // The dialog name may be left out when reading.
  EXPECT_EQ(test::printed("(ui::receive-from-dialog :dynamic-variables-visibility)"), "(:COMP_DISTANCE T)");
  // A variable that was never sent reads as NIL and is no error, which lets rules ask before the
  // dialog has sent anything.
  EXPECT_EQ(test::printed("(ui::receive-from-dialog 'cl-user::never-sent)"), "NIL");
  // On the C++ side the key is the symbol's full name with its package, in upper case.
  EXPECT_EQ(host::gui_values().all().count("PERS::EXT-RIGID_CABLE-DIALOG-TITLE"), 1u);
  EXPECT_NE(test::printed("(ui::send-to-gui :var-symbol \"title\" :var-value 1)").find("SEND-TO-GUI: the variable"),
            std::string::npos);
}

}  // namespace
