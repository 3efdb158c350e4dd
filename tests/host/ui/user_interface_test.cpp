// The recorded user interface as the modules' calls and a person's clicks
// change it: forms evaluated as a customization file would.
#include "host/ui/user_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/lisp/bridge.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/host/ui/kept_input.h"
#include "tests/support/lisp_eval.h"

namespace {

// Two commands of an application "APP", one a dialog name and one a form.
void define_commands() {
  // A string action is text for the input buffer. Running APP-DIA answers T and leaves SOME_DIALOG
  // there.
  test::step(
      "(oli::host-define-available-command \"APP\" \"HOSTEXTENSION\" \"APP-DIA\" :commandtitle \"Dialog\""
      " :action \"SOME_DIALOG\")");
  // defvar keeps the value of a variable that is already bound, so the counts expected in the
  // tests hold only if *pressed* starts out unbound.
  test::step("(defvar cl-user::*pressed* 0)");
  // The quoted form is evaluated on each run, and its value, the new count, is what the run
  // answers. The tests read that number to tell which press they are seeing.
  test::step(
      "(oli::host-define-available-command \"APP\" \"HOSTEXTENSION\" \"APP-FORM\" :commandtitle \"Form\""
      " :action '(incf cl-user::*pressed*) :update-unknown-commands t)");
}

TEST(UserInterface, CommandsRunTheirActionOnlyWhileTheApplicationIsEnabled) {
  define_commands();
  // The lookup takes the same three names as the definition: application, group and command.
  const host::AvailableCommand* form = host::user_interface().find_command({"APP", "HOSTEXTENSION", "APP-FORM"});
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->update_unknown_commands);
  // define_commands gives no UI behavior, so this is the value recorded when the keyword is left
  // out.
  EXPECT_EQ(lisp::prin1(form->ui_behavior), ":DEFAULT");
  EXPECT_EQ(test::printed("(getf (oli::host-inq-available-command-data \"APP\" \"HOSTEXTENSION\" \"APP-DIA\") :title)"),
            "\"Dialog\"");
  // Asking about an unknown command answers NIL, whereas running one throws, as the end of this
  // test shows.
  EXPECT_EQ(test::printed("(oli::host-inq-available-command-data \"APP\" \"HOSTEXTENSION\" \"NONE\")"), "NIL");

  // Disabled: nothing runs.
  EXPECT_EQ(lisp::prin1(host::run_command({"APP", "HOSTEXTENSION", "APP-FORM"})), "NIL");
  // The counter proves the form was not evaluated; the NIL answer alone would not.
  EXPECT_EQ(test::printed("cl-user::*pressed*"), "0");

  test::step("(oli::host-enable-application-commands \"APP\")");
  // The answer is the value of the incf form, 0 + 1.
  EXPECT_EQ(lisp::prin1(host::run_command({"APP", "HOSTEXTENSION", "APP-FORM"})), "1");
  // Emptied first so that the take below can find only what APP-DIA puts in.
  host::input_buffer().clear();
  test::KeptInput kept;  // the command's text is read here
  EXPECT_EQ(lisp::prin1(host::run_command({"APP", "HOSTEXTENSION", "APP-DIA"})), "T");
  // An empty buffer becomes an empty string here, so a missing text fails the comparison instead
  // of reading an empty optional.
  EXPECT_EQ(host::input_buffer().take().value_or(""), "SOME_DIALOG");

  test::step("(oli::host-disable-application-commands \"APP\")");
  EXPECT_EQ(lisp::prin1(host::run_command({"APP", "HOSTEXTENSION", "APP-FORM"})), "NIL");
  // Still 1: the enabled run counted, the two disabled ones did not.
  EXPECT_EQ(test::printed("cl-user::*pressed*"), "1");
  // An unknown command is an error even while the application is disabled, so a misspelt name is
  // not mistaken for a disabled command.
  EXPECT_THROW(host::run_command({"APP", "HOSTEXTENSION", "NONE"}), lisp::Error);
}

TEST(UserInterface, RibbonGroupsButtonsAndPressing) {
  define_commands();
  test::step("(oli::host-enable-application-commands \"APP\")");
  EXPECT_EQ(test::printed("(oli::host-fluentui-ribbon-tab-exist-p \"TAB\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-fluentui-add-ribbon-tab \"TAB\" :title \"Tab\" :position :end)"), "T");
  EXPECT_EQ(test::printed("(oli::host-fluentui-ribbon-tab-exist-p \"TAB\")"), "T");
  // The launch button belongs to the group itself and is given as a command triple, not added as a
  // control.
  EXPECT_EQ(test::printed("(oli::host-fluentui-add-ribbon-group \"G\" :title \"Group\" :parent \"TAB\""
                          " :launchbuttonavailcmd '(\"APP\" \"HOSTEXTENSION\" \"APP-FORM\"))"),
            "T");
  EXPECT_EQ(test::printed("(ui::fluentui-ribbon-group-exist-p \"G\" :parent \"TAB\")"), "T");
  // No label is given, so the listing below names the button after its command, APP-DIA. The
  // parent is a path of tab and group.
  test::step(
      "(oli::host-fluentui-add-ribbon-button :parent '(\"TAB\" \"G\") :largeimage t"
      " :availcmd '(\"APP\" \"HOSTEXTENSION\" \"APP-DIA\"))");
  // Each entry of the contents is a property list of its own, hence the doubled parentheses.
  test::step(
      "(oli::host-fluentui-add-ribbon-button :parent '(\"TAB\" \"G\") :splitbutton t :label \"More\""
      " :contents '((:availcmd (\"APP\" \"HOSTEXTENSION\" \"APP-FORM\"))))");
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon)"),
            "((:TAB \"TAB\" \"Tab\" (:GROUP \"G\" \"Group\" :LAUNCH \"APP-FORM\" (:LARGE-BUTTON \"APP-DIA\")"
            " (:SPLIT-BUTTON \"More\" \"APP-FORM\"))))");
  EXPECT_EQ(test::printed("(ui::fluentui-ribbon-control-exist-p \"More\" :parent '(\"TAB\" \"G\"))"), "T");

  // None of the group's direct buttons is called APP-FORM; the name stands inside the split button
  // and as the launch command.
  EXPECT_EQ(test::printed("(oli::host-ui-press-ribbon-button \"APP-FORM\")"), "1");
  // The launch button is pressed by its group's name and runs the same form, so the count goes
  // from 1 to 2.
  EXPECT_EQ(test::printed("(oli::host-ui-press-launch-button \"G\")"), "2");
  EXPECT_EQ(test::printed("(handler-case (oli::host-ui-press-ribbon-button \"NONE\") (error (c) (princ-to-string c)))"),
            "\"No ribbon control NONE\"");
  EXPECT_EQ(
      test::printed("(handler-case (oli::host-fluentui-add-ribbon-group \"H\" :parent \"NO-TAB\") (error () :error))"),
      ":ERROR");
  // The parent is a bare string instead of a path, and the command has one name instead of three.
  // The handler accepts only a type-error, so another kind of error would not pass.
  EXPECT_EQ(test::printed("(handler-case (oli::host-fluentui-add-ribbon-button :parent \"TAB\" :availcmd '(\"APP\"))"
                          " (type-error () :type-error))"),
            ":TYPE-ERROR");

  // The answer tells whether a group was removed, so repeating the call gives NIL and no error.
  EXPECT_EQ(test::printed("(ui::fluentui-destroy-ribbon-group \"G\" :parent \"TAB\")"), "T");
  EXPECT_EQ(test::printed("(ui::fluentui-destroy-ribbon-group \"G\" :parent \"TAB\")"), "NIL");
  // The controls went with their group, while the tab stays.
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon)"), "((:TAB \"TAB\" \"Tab\"))");
}

TEST(UserInterface, SettingsSubMenuHelpMenuAndToolbox) {
  define_commands();
  test::step("(oli::host-enable-application-commands \"APP\")");
  // Kept as quoted Lisp text because it is pasted into several forms below. A button placed inside
  // the sub-menu needs a fourth name, EXT, at the end of this path.
  const char* location = "'(\"MAIN\" \"MAIN\" \"REGISTERED-SETTINGS\")";
  EXPECT_EQ(test::printed(std::string("(ui::fluentui-ribbon-control-exist-p \"EXT\" :parent ") + location + ")"),
            "NIL");
  // Registering makes the sub-menu as well as its first item, so nothing has to create EXT
  // beforehand.
  test::step(
      "(oli::host-register-settings \"EXT\" :submenutitle \"Extensions\""
      " :settings '((:itemname \"APP-FORM\" :application \"APP\" :group \"HOSTEXTENSION\" :cmd \"APP-FORM\")))");
  EXPECT_EQ(test::printed(std::string("(ui::fluentui-ribbon-control-exist-p \"EXT\" :parent ") + location + ")"), "T");
  test::step(
      "(oli::host-fluentui-add-ribbon-button :name \"APP-DIA\""
      " :parent '(\"MAIN\" \"MAIN\" \"REGISTERED-SETTINGS\" \"EXT\") :availcmd '(\"APP\" \"HOSTEXTENSION\" "
      "\"APP-DIA\"))");
  // With a path after :ribbon the listing answers just that element, not a list of tabs. Both ways
  // of adding an entry end up as an :ITEM, in the order added.
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon \"MAIN\" \"MAIN\" \"REGISTERED-SETTINGS\" \"EXT\")"),
            "(:MENU \"EXT\" \"Extensions\" (:ITEM \"APP-FORM\" \"APP-FORM\") (:ITEM \"APP-DIA\" \"APP-DIA\"))");
  EXPECT_EQ(test::printed("(oli::host-ui-press-ribbon-button \"APP-FORM\")"), "1");
  EXPECT_EQ(test::printed("(oli::host-unregister-settings \"EXT\" :itemname \"APP-FORM\")"), "T");
  EXPECT_EQ(test::printed("(oli::host-unregister-settings \"EXT\" :itemname \"APP-FORM\")"), "NIL");
  // The sub-menu stays once made.
  EXPECT_EQ(test::printed(std::string("(ui::fluentui-ribbon-control-exist-p \"EXT\" :parent ") + location + ")"), "T");

  EXPECT_EQ(test::printed("(oli::host-fluentui-add-help-button :availcmd '(\"APP\" \"HOSTEXTENSION\" \"APP-FORM\"))"),
            "T");
  // The same command is not entered twice: the second add answers NIL and the list below shows one
  // entry.
  EXPECT_EQ(test::printed("(oli::host-fluentui-add-help-button :availcmd '(\"APP\" \"HOSTEXTENSION\" \"APP-FORM\"))"),
            "NIL");
  EXPECT_EQ(test::printed("(oli::host-ui-list :help-menu)"), "(\"APP-FORM\")");
  EXPECT_EQ(test::printed("(oli::host-ui-press-help-menu-entry \"APP-FORM\")"), "2");
  EXPECT_EQ(
      test::printed("(oli::host-fluentui-remove-help-button :availcmd '(\"APP\" \"HOSTEXTENSION\" \"APP-FORM\"))"),
      "T");
  EXPECT_EQ(test::printed("(oli::host-fluentui-remove-help-button :availcmd nil)"), "NIL");

  // A toolbox button holds a form directly, without an available command. The step of 10 sets its
  // press apart: 2 from the earlier presses + 10 = 12.
  EXPECT_EQ(test::printed("(ui::add-mfc-toolbox-button \"Form\" '(incf cl-user::*pressed* 10))"), "T");
  EXPECT_EQ(test::printed("(oli::host-ui-list :toolbox)"), "((\"Form\" (INCF *PRESSED* 10)))");
  EXPECT_EQ(test::printed("(oli::host-ui-press-toolbox-button \"Form\")"), "12");
  EXPECT_EQ(test::printed("(ui::remove-mfc-toolbox-button \"Form\")"), "T");
  EXPECT_EQ(test::printed("(ui::remove-mfc-toolbox-button \"Form\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-ui-list :toolbox)"), "NIL");
}

TEST(UserInterface, ModuleControllerToggleRunsItsFunctionsOnlyWhenAsked) {
  // push answers the whole new list with the latest entry first, so the logs expected below read
  // from right to left.
  test::step("(defvar cl-user::*log* nil)");
  test::step(
      "(oli::host-insert-module-controller-button \"MOD\" \"PAGE\" :moduletitle \"Module\" :pagetitle \"Modules\""
      " :activationfunction '(push :on cl-user::*log*) :deactivationfunction '(push :off cl-user::*log*))");
  EXPECT_EQ(test::printed("(oli::host-get-module-controller-button \"OTHER\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
            "((\"PAGE\" \"Modules\" (\"MOD\" \"Module\" :OFF)))");

  // Without running the functions.
  test::step("(oli::host-set-togglebutton (oli::host-get-module-controller-button \"MOD\") :callaction nil)");
  // The state changes although the function is skipped; the empty log below confirms that neither
  // form ran.
  EXPECT_EQ(test::printed("(oli::host-togglebutton-set-p (oli::host-get-module-controller-button \"MOD\"))"), "T");
  test::step("(oli::host-reset-togglebutton (oli::host-get-module-controller-button \"MOD\") :callaction nil)");
  EXPECT_EQ(test::printed("cl-user::*log*"), "NIL");

  // Running them.
  test::step("(oli::host-set-togglebutton (oli::host-get-module-controller-button \"MOD\"))");
  // Setting a button that is already on runs nothing; otherwise the log would hold :ON twice.
  test::step("(oli::host-set-togglebutton (oli::host-get-module-controller-button \"MOD\"))");  // already on
  test::step("(oli::host-reset-togglebutton (oli::host-get-module-controller-button \"MOD\") :callaction t)");
  // The set above without :callaction ran its function too, so running is the default and nil has
  // to be asked for.
  EXPECT_EQ(test::printed("cl-user::*log*"), "(:OFF :ON)");

  // A person's click switches and runs.
  EXPECT_EQ(test::printed("(oli::host-ui-press-togglebutton \"MOD\")"), "(:ON :OFF :ON)");
  EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
            "((\"PAGE\" \"Modules\" (\"MOD\" \"Module\" :ON)))");
  EXPECT_EQ(test::printed("(oli::host-ui-press-togglebutton \"MOD\")"), "(:OFF :ON :OFF :ON)");

  // A second insert leaves the button alone.
  test::step("(oli::host-insert-module-controller-button \"MOD\" \"PAGE\" :moduletitle \"Other\")");
  // Title and state are both kept: Module rather than Other, and :OFF from the last press.
  EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
            "((\"PAGE\" \"Modules\" (\"MOD\" \"Module\" :OFF)))");
  // The toggle calls take the button object that the lookup returns, not the module's name.
  EXPECT_EQ(test::printed("(handler-case (oli::host-set-togglebutton \"MOD\") (error () :error))"), ":ERROR");
}

TEST(UserInterface, AFailingActionShowsItsErrorAndAnswersNil) {
  test::step(
      "(oli::host-insert-module-controller-button \"MOD\" \"PAGE\" :activationfunction '(error \"broken ~A\" 1))");
  // Emptied so that the count of one below covers this press alone.
  host::message_log().clear();
  EXPECT_EQ(test::printed("(oli::host-ui-press-togglebutton \"MOD\")"), "NIL");
  // Asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error)[0], "broken 1");
}

TEST(UserInterface, ApplicationDataAndDisplayedUrls) {
  test::step("(oli::host-add-application-data \"APP\" \"app\" \"ap\" \"Application\")");
  // The same three leading values replace the earlier entry, so the listing shows one line with
  // the new title.
  test::step("(oli::host-add-application-data \"APP\" \"app\" \"ap\" \"Renamed\")");
  EXPECT_EQ(test::printed("(oli::host-ui-list :application-data)"), "((\"APP\" \"app\" \"ap\" \"Renamed\"))");

  std::filesystem::path page = std::filesystem::temp_directory_path() / "ui_test_page.html";
  // The temporary stream closes at the end of this statement, so the page is complete on disk
  // before it is displayed.
  std::ofstream(page) << "<html></html>";
  std::string url = "file://" + page.string();
  // The anchor is cut off before the file is looked up: the recorded file below equals the plain
  // path.
  EXPECT_EQ(test::printed("(oli::host-display-url \"" + url + "#anchor\")"), "T");
  EXPECT_EQ(test::printed("(oli::host-display-url \"" + url + ".missing\")"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-display-url \"http://example.org/\")"), "NIL");
  const auto& shown = host::user_interface().displayed_urls;
  // Failed requests are recorded too, the http one included, so three calls leave three entries.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].file, page.string());
  EXPECT_TRUE(shown[0].found);
  EXPECT_FALSE(shown[1].found);
  std::filesystem::remove(page);
  EXPECT_EQ(test::printed("(handler-case (oli::host-ui-list :nothing) (error () :error))"), ":ERROR");
}

}  // namespace
