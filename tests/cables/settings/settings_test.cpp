// The cable settings: factory values, the settings list of the about output,
// and the persisted record applied over the customization.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/lisp/bridge.h"
#include "host/plugin/native.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

// The settings store of this test process only (set before the host starts),
// removed at exit; no customization folder of the user's.
const std::string& settings_home() {
  // The string is leaked on purpose: the exit handler below still reads it, when an ordinary
  // static object might already be destroyed. The process id in the name keeps two runs at the
  // same time apart.
  static const std::string* home = new std::string("/tmp/settings_test_" + std::to_string(getpid()));
  return *home;
}
// The constant matters only for its initializer, which runs before main and so before a test body
// can start the host. The last argument of setenv, 1, replaces a value inherited from the shell.
const bool kIsolated = [] {
  setenv("MODELER_HOME", settings_home().c_str(), 1);
  for (const char* v : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) unsetenv(v);
  std::atexit([] { std::filesystem::remove_all(settings_home()); });
  return true;
}();

// Each test starts with no persisted record: one an earlier test of the same
// process stored is gone.
class CableSettings : public ::testing::Test {
 protected:
  // A folder that does not exist yet is no error here. Lisp variables an earlier test changed are
  // not touched by this.
  void SetUp() override { std::filesystem::remove_all(settings_home()); }
};

// The record is spliced in behind a quote, so it is passed as the bare text of a property list and
// is not evaluated. Strings inside it need their own escaped quotes.
void persist(const std::string& record) {
  test::step("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '" + record + " :subkey :values)");
}

// One form prints the thirteen settings as one list, so a value is identified by its position. The
// order has to stay in step with kFactory and with the lists spelled out in the tests.
constexpr const char* kAll =
    "(list kro::*kro-model-tip-dist* kro::*kro-conn1-color* kro::*kro-conn2-color* kro::*kro-cable-color* "
    "kro::*kro-comp-color* kro::*kro-create-lbl-comp-feedback* kro::*kro-lbl-rel-size* "
    "kro::*kro-use-previous-cabledata* kro::*kro-auto-clear-offset-points* kro::*kro-display-cable-path-only* "
    "kro::*kro-check-illegal-cond* kro::*kro-enable-cell-editing* kro::*kro-keep-current-part*)";
// Positions as in kAll: the four colours come second to fifth, the label size is seventh, and the
// twelfth, cell editing, is the one switch that starts as NIL.
constexpr const char* kFactory = "(NIL 16764416 16764416 13421772 65280 T 0.015 T T T T NIL T)";

TEST_F(CableSettings, FactoryValuesAndTheSettingsList) {
  test::load_module("lumo_cables");
  EXPECT_EQ(test::printed(kAll), kFactory);
  EXPECT_EQ(test::printed("kro::+module-settings-dialog+"), "\"KRO_SETTINGS\"");
  EXPECT_EQ(test::printed("(let ((s (kro::module-settings))) (list (length s) (first s) (car (last s))))"),
            "(13 LUMO-CABLES:*KRO-MODEL-TIP-DIST* LUMO-CABLES:*KRO-KEEP-CURRENT-PART*)");
  // Each call conses a new list, so a caller that modifies its copy does not change what the next
  // caller gets.
  EXPECT_EQ(test::printed("(eq (kro::module-settings) (kro::module-settings))"), "NIL");
}

TEST_F(CableSettings, OffsetsStayWhenTheMiniToolbarKeepsThem) {
  test::load_module("lumo_cables");
  // A site that enters points through the mini toolbar keeps its offsets.
  test::step("(setq kro::*kro-mtbar-mode* t)");
  // The default is worked out while the file loads, so the mode has to be set first and the file
  // loaded again. The factory value would be T.
  hcl_load_and_compile_lisp("lumo_cables/lsp/dialogs/kro_settings_dia", "lumo_cables/l", false, true);
  EXPECT_EQ(test::printed("kro::*kro-auto-clear-offset-points*"), "NIL");
}

TEST_F(CableSettings, PersistedRecordIsAppliedPairByPair) {
  test::load_module("lumo_cables");
  EXPECT_EQ(test::printed("(kro::load-persisted-module-settings)"), "T");  // no record: nothing changes
  EXPECT_EQ(test::printed(kAll), kFactory);

  // The size is stored as a percentage: 2.5 becomes 0.025. The unknown key is passed over without
  // stopping the pairs behind it, and of the two cable colours the later one, 2, stays.
  persist("(:rel_lbl_size 2.5 :no_such_setting 1 :check_rules nil :cable_color 1 :cable_color 2)");
  EXPECT_EQ(test::printed("(kro::load-persisted-module-settings)"), "T");
  EXPECT_EQ(test::printed(kAll), "(NIL 16764416 16764416 2 65280 T 0.025 T T T NIL NIL T)");
}

TEST_F(CableSettings, ARecordValueOfTheWrongTypeIsSkippedWithAWarning) {
  test::load_module("lumo_cables");
  // Four bad values are mixed with two good ones, :conn1_color and :keep_current_part, which must
  // still arrive. For a switch 5 is refused, although Lisp would count it as true.
  persist(
      "(:cable_color \"red\" :check_rules 5 :rel_lbl_size :big :conn1_color 255 :comp_color -1"
      " :keep_current_part nil)");
  // Cleared after the record is stored, so the messages counted below come from applying it.
  host::message_log().clear();
  EXPECT_EQ(test::printed("(kro::load-persisted-module-settings)"), "T");
  EXPECT_EQ(test::printed(kAll), "(NIL 255 16764416 13421772 65280 T 0.015 T T T T NIL NIL)");
  std::vector<std::string> warnings = host::message_log().texts(host::MessageKind::output);
  // An assertion, because the lines below index the vector. The four are :cable_color,
  // :check_rules, :rel_lbl_size and :comp_color, in the order of the record.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0],
            "Warning: the persisted setting :CABLE_COLOR holds \"red\", which is not a colour; it is "
            "ignored.");
  EXPECT_EQ(warnings[1], "Warning: the persisted setting :CHECK_RULES holds 5, which is not T or NIL; it is ignored.");
}

// A value a person cannot have typed is named as a person reads numbers: an
// integer of 91 digits as 1e90, a list by its kind, never printed whole; a
// float where a colour belongs with its point (255.0 is no colour 255).
TEST_F(CableSettings, AWarningNamesAHugeOrListValueAsTyped) {
  test::load_module("lumo_cables");
  persist("(:rel_lbl_size 1" + std::string(90, '0') + " :cable_color (1 2) :conn1_color 255.0 :check_rules nil)");
  host::message_log().clear();
  EXPECT_EQ(test::printed("(kro::load-persisted-module-settings)"), "T");
  // Comparing the whole list also shows that the valid :check_rules at the end of the record is
  // applied without a message.
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output),
            (std::vector<std::string>{
                "Warning: the persisted setting :REL_LBL_SIZE holds 1e90, which is not a number from 0 to 100; it "
                "is ignored.",
                "Warning: the persisted setting :CABLE_COLOR holds a list, which is not a colour; it is ignored.",
                "Warning: the persisted setting :CONN1_COLOR holds 255.0, which is not a colour; it is ignored."}));
  EXPECT_EQ(test::printed("(list kro::*kro-lbl-rel-size* kro::*kro-check-illegal-cond*)"), "(0.015 NIL)");
}

TEST_F(CableSettings, APersistedLabelSizeOffTheScaleIsSkipped) {
  test::load_module("lumo_cables");
  // 250 is a number but lies above 100, so the size keeps 0.015, while the pair after it still
  // switches the check off.
  persist("(:rel_lbl_size 250 :check_rules nil)");
  host::message_log().clear();
  EXPECT_EQ(test::printed("(kro::load-persisted-module-settings)"), "T");
  EXPECT_EQ(test::printed("(list kro::*kro-lbl-rel-size* kro::*kro-check-illegal-cond*)"), "(0.015 NIL)");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output),
            std::vector<std::string>{"Warning: the persisted setting :REL_LBL_SIZE holds 250, which is not a number "
                                     "from 0 to 100; it is ignored."});
}

TEST_F(CableSettings, ALoadOfTheSettingsFileRestoresTheFactoryValues) {
  test::load_module("lumo_cables");
  persist("(:cable_color 7)");
  // The argument t asks for the persisted record as well, which is what brings in colour 7.
  test::step("(kro:load-module-customization t)");
  // Moves two more variables away from their factory values, so the reload has something to
  // restore besides the cable colour.
  test::step("(setq kro::+module-settings-dialog+ nil kro::*kro-comp-color* 9)");
  EXPECT_EQ(test::printed("kro::*kro-cable-color*"), "7");
  // Loading the file by itself does not apply the record: the cable colour is back at 13421772
  // until the customization is loaded again below.
  hcl_load_and_compile_lisp("lumo_cables/lsp/dialogs/kro_settings_dia", "lumo_cables/l", false, true);
  EXPECT_EQ(test::printed(kAll), kFactory);
  EXPECT_EQ(test::printed("kro::+module-settings-dialog+"), "\"KRO_SETTINGS\"");
  EXPECT_EQ(test::printed("(kro:load-module-customization t)"), "T");
  EXPECT_EQ(test::printed("kro::*kro-cable-color*"), "7");
}

// A plain TEST, so the fixture's clean-up does not run. The module names a dialog but lists no
// settings, and loading its persisted values still answers T.
TEST(ToolsSettings, NoSettingsButASettingsDialog) {
  test::load_module("mirt_tools");
  EXPECT_EQ(test::printed(
                "(list mitl::+module-settings-dialog+ (mitl::module-settings) (mitl::load-persisted-module-settings) "
                "(mitl:load-module-customization t))"),
            "(\"MITL_SETTINGS\" NIL T T)");
}

}  // namespace
