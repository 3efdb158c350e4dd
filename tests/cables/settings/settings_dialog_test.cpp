// The settings dialogs of both modules, typed as a person types them: what
// OK applies and stores, what Cancel leaves, the label size's range, a store
// that refuses the entry, and the tools dialog's own name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/ui/user_interface.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"
#include "tests/support/restore.h"

namespace fs = std::filesystem;

namespace {

// The settings store and the user customization folder of this test process
// only (set before the host starts), removed at exit.
const fs::path& home() {
  static const fs::path* h = new fs::path("/tmp/settings_dialog_test_" + std::to_string(getpid()));
  return *h;
}
const bool kIsolated = [] {
  setenv("MODELER_HOME", (home() / "store").c_str(), 1);
  for (const char* v : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) unsetenv(v);
  std::atexit([] { fs::remove_all(home()); });
  return true;
}();

// A user customization file of the cable module with the given forms.
void user_customization(const std::string& forms) {
  fs::path dir = home() / "user";
  fs::create_directories(dir / "lumo_cables");
  std::ofstream(dir / "lumo_cables" / "customize.lsp") << "(in-package \"LUMO-CABLES\")\n" << forms << "\n";
  setenv("MODELER_USER_DIR", dir.c_str(), 1);
}

std::string cable_entry() {
  return test::printed("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)");
}

constexpr const char* kSome =
    "(list kro::*kro-check-illegal-cond* kro::*kro-lbl-rel-size* kro::*kro-cable-color* kro::*kro-keep-current-part*)";

class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    host::message_log().clear();
  }
  // Each test starts from an empty store, as its own process would.
  void TearDown() override {
    host::dialogs::runtime().reset();
    unsetenv("MODELER_USER_DIR");
    fs::remove_all(home());
  }
  static void type(const std::string& text) { host::dialogs::runtime().feed(text); }
  static bool running() { return !host::dialogs::runtime().running().empty(); }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
};

TEST_F(SettingsDialog, OkAppliesAndStoresEverySettingAndKeepsForeignKeys) {
  test::step(
      "(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:site_note \"kept\" :check_rules t) "
      ":subkey :values)");
  type("KRO_SETTINGS :check_rules :off :rel_lbl_size 2.5");
  // An input changes only the dialog: the setting waits for OK.
  EXPECT_EQ(test::printed(kSome), "(T 0.015 13421772 T)");
  type("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(test::printed(kSome), "(NIL 0.025 13421772 T)");
  EXPECT_EQ(cable_entry(),
            "(:SITE_NOTE \"kept\" :CHECK_RULES NIL :MODEL_TIP_DIST NIL :CONN1_COLOR 16764416 :CONN2_COLOR "
            "16764416 :CABLE_COLOR 13421772 :COMP_COLOR 65280 :LBL_COMP_FEEDBACK T :REL_LBL_SIZE 2.5 "
            ":USE_PREVIOUS_CABLEDATA T :CLEAR_OFFSET_POINTS T :CABLE_PATH_ONLY T :ENABLE_CELL_EDITING NIL "
            ":KEEP_CURRENT_PART T)");
  // A stored entry that is no property list is replaced, with a warning.
  test::step("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" 5 :subkey :values)");
  type("KRO_SETTINGS complete");
  EXPECT_EQ(test::printed("(getf (oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values) "
                          ":check_rules '?)"),
            "NIL");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output).back(),
            "Warning: the stored settings 5 are not a property list; they are replaced.");
  // The last input counts: off and on again before OK ends on.
  type("KRO_SETTINGS :check_rules :off :check_rules :on complete");
  EXPECT_EQ(test::printed("kro::*kro-check-illegal-cond*"), "T");
}

// The label size's scale, dragged as a person drags it: the slider stands
// at the field's value, each move types the value it stands at into the
// field, it stops at its ends, and OK applies the last position. A typed
// value moves the slider too.
TEST_F(SettingsDialog, TheLabelSizeScaleFollowsADrag) {
  auto slider = [] {
    return test::printed(
        "(string-left-trim \" \" (find-if (lambda (l) (search \"REL_LBL_SIZE-SC\" l)) (modeler:panel "
        "\"KRO_SETTINGS\")))");
  };
  auto drag = [](const char* to) {
    return test::printed(std::string("(modeler:drag-scale \"KRO_SETTINGS-OPTIONS-REL_LBL_SIZE-SC\" ") + to + ")");
  };
  type("KRO_SETTINGS");
  EXPECT_EQ(slider(), "\"Scale KRO_SETTINGS-OPTIONS-REL_LBL_SIZE-SC: Label Size (% of length) [1.50]\"");
  EXPECT_EQ(drag("2.754"), "T");
  EXPECT_EQ(test::printed("pers::ext-kro_settings-rel_lbl_size"), "2.75");
  EXPECT_EQ(slider(), "\"Scale KRO_SETTINGS-OPTIONS-REL_LBL_SIZE-SC: Label Size (% of length) [2.75]\"");
  drag("250");
  EXPECT_EQ(test::printed("pers::ext-kro_settings-rel_lbl_size"), "100.0");
  type(":rel_lbl_size 4");
  EXPECT_EQ(slider(), "\"Scale KRO_SETTINGS-OPTIONS-REL_LBL_SIZE-SC: Label Size (% of length) [4.00]\"");
  drag("3.5");
  EXPECT_TRUE(errors().empty()) << errors().front();
  type("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(test::printed("kro::*kro-lbl-rel-size*"), "0.035");
}

// The scale's callback called by name with no settings panel open (before
// the first run and after one ended) reads no slider and types nothing; it
// answers quietly.
TEST_F(SettingsDialog, TheLabelSizeCallbackWithNoPanelOpenIsQuiet) {
  const std::string callback = "(pers::kro_settings-rel_lbl_size-value-change-callback-function)";
  for (const char* before : {"", "KRO_SETTINGS cancel"}) {
    type(before);
    host::message_log().clear();
    EXPECT_EQ(test::printed(callback).rfind("ERROR", 0), std::string::npos) << before;
    EXPECT_TRUE(errors().empty()) << before << ": " << errors().front();
    EXPECT_TRUE(test::input_tokens().empty()) << before;
    EXPECT_FALSE(running()) << before;
  }
}

// The panel the settings dialog asks for declares the scale as a slider
// (its ends, step, decimals, labels and the call each move makes), and the
// install function answers what the host's panel maker answered.
TEST_F(SettingsDialog, TheLabelSizeScaleIsDeclaredAsASlider) {
  test::Restore keep;
  keep.function("PERS", "CREATE-DIALOG-UI");
  test::step(
      "(defvar cl-user::*entries* nil) (let ((real (fdefinition 'pers::create-dialog-ui))) (setf (fdefinition "
      "'pers::create-dialog-ui) "
      "(lambda (plist entries) (funcall real plist entries) (setq cl-user::*entries* entries) :made)))");
  type("KRO_SETTINGS");
  EXPECT_EQ(test::printed("(let ((e (find :rel_lbl_size cl-user::*entries* :key (lambda (e) (getf e :keyword)))))"
                          "  (loop for k in '(:toggle-type :label-placement :minimum :maximum :increment "
                          ":decimal-points :show-scale-value :minimum-label :maximum-label "
                          ":value-change-callback-function-call) collect k collect (getf e k)))"),
            "(:TOGGLE-TYPE :SCALE :LABEL-PLACEMENT :TOP :MINIMUM 0 :MAXIMUM 100 :INCREMENT 0.1 :DECIMAL-POINTS 2 "
            ":SHOW-SCALE-VALUE T :MINIMUM-LABEL \"0\" :MAXIMUM-LABEL \"1\" :VALUE-CHANGE-CALLBACK-FUNCTION-CALL "
            "(PERS::KRO_SETTINGS-REL_LBL_SIZE-VALUE-CHANGE-CALLBACK-FUNCTION))");
  EXPECT_EQ(test::printed("(list (pers::kro_settings-install-function) (pers::rigid_cable-install-function))"),
            "(:MADE :MADE)");
  type("cancel");
}

TEST_F(SettingsDialog, CancelAfterResetLeavesSettingsModelAndEntryAsTheyWere) {
  user_customization("(setq *kro-cable-color* 255 *kro-keep-current-part* nil)");
  test::step("(setq kro::*kro-cable-color* 7)");
  std::string digest = test::printed("(oli::host-model-digest)");
  type("KRO_SETTINGS :rel_lbl_size 4 :reset");
  // Reset shows the reloaded customization in the dialog ...
  EXPECT_EQ(test::printed("(list pers::ext-kro_settings-cable_color pers::ext-kro_settings-rel_lbl_size)"),
            "(255 1.5)");
  test::step("(progn (create_part :name \"scratch\") t)");
  type("cancel");
  EXPECT_FALSE(running());
  // ... and Cancel puts back every setting, and the model, as they were.
  EXPECT_EQ(test::printed(kSome), "(T 0.015 7 T)");
  EXPECT_EQ(test::printed("(oli::host-model-digest)"), digest);
  EXPECT_EQ(cable_entry(), "NIL");
  // Reset, then OK, applies what the customization set.
  type("KRO_SETTINGS :rel_lbl_size 4 :reset complete");
  EXPECT_EQ(test::printed(kSome), "(T 0.015 255 NIL)");
}

TEST_F(SettingsDialog, AResetThatFailsHalfwayPutsTheSettingsBack) {
  // A factory customization that sets a setting and then fails: the run ends
  // in its exception path, and the setting is as it was before the dialog.
  fs::path factory = home() / "factory";
  fs::create_directories(factory);
  std::ofstream(factory / "kro_customize.lsp") << "(in-package \"LUMO-CABLES\")\n(setq *kro-cable-color* 9)\n"
                                                  "(error \"broken factory file\")\n";
  std::string directory = "(:ABSOLUTE";
  for (const auto& part : factory.relative_path()) directory += " " + lisp::prin1(lisp::string(part.string()));
  test::step("(setq kro::+home+ '" + directory + "))");
  type("KRO_SETTINGS :check_rules :off :reset");
  EXPECT_FALSE(running());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("broken factory file"), std::string::npos) << errors()[0];
  EXPECT_EQ(test::printed(kSome), "(T 0.015 13421772 T)");
  EXPECT_EQ(cable_entry(), "NIL");
}

TEST_F(SettingsDialog, LabelSizeOutsideTheScaleIsRefused) {
  // Typed values outside 0..100 or not finite are refused and the field keeps
  // its value; the edges of the scale are taken.
  struct Case {
    const char* typed;
    const char* setting_after_ok;
  };
  for (const Case& c :
       {Case{"-0.5", "0.015"}, Case{"100.5", "0.015"}, Case{"1e999", "0.015"}, Case{"0", "0.0"}, Case{"100", "1.0"}}) {
    host::message_log().clear();
    type(std::string("KRO_SETTINGS :rel_lbl_size ") + c.typed + " complete");
    if (running()) type(":check_rules complete");  // still prompting after a refusal: leave the field
    EXPECT_FALSE(running()) << c.typed;
    EXPECT_EQ(test::printed("kro::*kro-lbl-rel-size*"), c.setting_after_ok) << c.typed;
    test::step("(setq kro::*kro-lbl-rel-size* 0.015)");
  }
}

TEST_F(SettingsDialog, ASettingOutOfRangeAtStartIsNeverStored) {
  // A customization left a label size the scale cannot show: the field stays
  // empty, OK is refused until one is given, and nothing is applied before.
  for (const char* bad : {"-2", "(/ 0d0 0d0)", "5", "\"big\""}) {
    test::step(std::string("(setq kro::*kro-lbl-rel-size* ") + bad + " kro::*kro-cable-color* 1)");
    host::message_log().clear();
    type("KRO_SETTINGS :cable_color 3 complete");
    EXPECT_TRUE(running()) << bad;
    EXPECT_FALSE(errors().empty()) << bad;
    EXPECT_EQ(test::printed("kro::*kro-cable-color*"), "1") << bad;
    EXPECT_EQ(cable_entry(), "NIL") << bad;
    type(":rel_lbl_size 2 complete");
    EXPECT_FALSE(running()) << bad;
    EXPECT_EQ(test::printed("(list kro::*kro-lbl-rel-size* kro::*kro-cable-color*)"), "(0.02 3)") << bad;
    test::step("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" nil :subkey :values)");
  }
}

TEST_F(SettingsDialog, AStoreThatRefusesTheEntryChangesNoSetting) {
  test::step(
      "(setf (symbol-function 'oli::host-set-persistent-data) "
      "(let ((real (symbol-function 'oli::host-set-persistent-data))) "
      "(setf (get 'oli::host-set-persistent-data 'real) real) (lambda (&rest args) (declare (ignore args)) nil)))");
  type("KRO_SETTINGS :check_rules :off complete");
  EXPECT_TRUE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{"The settings could not be stored."});
  EXPECT_EQ(test::printed("kro::*kro-check-illegal-cond*"), "T");
  test::step("(setf (symbol-function 'oli::host-set-persistent-data) (get 'oli::host-set-persistent-data 'real))");
  type("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(test::printed("kro::*kro-check-illegal-cond*"), "NIL");
}

TEST(ToolsSettingsDialog, NamedMitlSettingsForItsEntryAndHelpPage) {
  test::load_module("mirt_tools");
  EXPECT_EQ(test::printed("(list mitl::+module-settings-dialog+ (mitl::module-settings))"), "(\"MITL_SETTINGS\" NIL)");
  // Help opens the dialog's own page.
  EXPECT_EQ(test::printed("(eval (getf (pers::get-dialog-ui-data 'mitl::mitl_settings) :help-action))"), "T");
  ASSERT_EQ(host::user_interface().displayed_urls.size(), 1u);
  EXPECT_EQ(host::user_interface().displayed_urls[0].url,
            "file://" + (fs::path(MODULE_ROOT) / "share/mirt_tools/documentation/pub/html").string() +
                "/MIRT-TOOLS/MITL_SETTINGS.dia.html");
  test::step(
      "(oli::host-set-persistent-data \"MIRT_TOOLS\" \"MITL_SETTINGS\" '(:site_note (1 \"two\")) :subkey :values)");
  host::dialogs::runtime().feed("MITL_SETTINGS :reset complete");
  EXPECT_TRUE(host::dialogs::runtime().running().empty());
  EXPECT_EQ(test::printed("(oli::host-get-persistent-data \"MIRT_TOOLS\" \"MITL_SETTINGS\" :subkey :values)"),
            "(:SITE_NOTE (1 \"two\"))");
  EXPECT_EQ(test::printed("(oli::host-get-persistent-data \"MIRT_TOOLS\" nil :subkey :values)"), "NIL");
}

}  // namespace
