// What a dialog declaration registers: the generated names, the GUI-update
// hook keys, the action lists, the UI data and the install function.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/dialogs/panel.h"
#include "host/lisp/bridge.h"
#include "host/plugin/dialog_decl.h"
#include "tests/host/dialogs/test_dialogs.h"
#include "tests/support/lisp_eval.h"

namespace {

using namespace host::dialogs;

// The printed keys of frame2::*gui-update-table* that belong to a dialog.
std::set<std::string> hook_keys(const std::string& dialog) {
  // Keys are printed with prin1 so that symbol keys and list keys both become comparable text. The
  // package prefixes in the expected strings appear only if this is evaluated in a package where
  // those symbols are not accessible.
  std::string form =
      "(let (keys) (maphash (lambda (k v) (declare (ignore v)) (push (prin1-to-string k) keys)) "
      "frame2::*gui-update-table*) keys)";
  lisp::Result r = lisp::eval_string(form, false);
  // A set gives the keys a fixed order, since maphash visits the table in no particular one.
  std::set<std::string> out;
  for (const lisp::Ref& k : lisp::to_vector(r.value())) {
    std::string s = lisp::to_utf8(k);
    // Three spellings tie a key to its dialog: NAME- as in TST_VALUES-TOP-OPT->WIDTH, NAME_ as in
    // TST_OFFSET_POINT_ENTRY, and "::NAME " inside a list key. The first two match anywhere, so
    // ON- and DUMMY- prefixed keys are found as well. It also means that asking for TST_OFFSET
    // would collect the keys of TST_OFFSET_POINT, so no test dialog's name should extend another's
    // with a dash or underscore.
    if (s.find(dialog + "-") != std::string::npos || s.find(dialog + "_") != std::string::npos ||
        s.find("::" + dialog + " ") != std::string::npos)
      out.insert(s);
  }
  return out;
}

// Declares the shared test dialogs before each test. There is no matching teardown, so a test that
// adds a dialog of its own should give it a name no other test counts on.
class Declaration : public ::testing::Test {
 protected:
  void SetUp() override { dialog_tests::declare_all(); }
};

}  // namespace

TEST_F(Declaration, TheInterruptDialogHasTheFullHookSetAndNothingElse) {
  // Nine of these keys belong to the dialog itself, two of them lists that pair the action symbol
  // with a FRAME2 marker. The other four name OFFSET_PNT: its way in from the top options, and its
  // accepted, not-ok and cancelled ways out.
  std::set<std::string> expected = {
      "PERS::TST_OFFSET_POINT_ENTRY",
      "PERS::TST_OFFSET_POINT_EXIT",
      "PERS::TST_OFFSET_POINT-END->TOP-PROMPT",
      "(DIALOG-TESTS::TST_OFFSET_POINT FRAME2::ACTION-INTERRUPT-BY-IACTION)",
      "(DIALOG-TESTS::TST_OFFSET_POINT FRAME2::ACTION-CONTINUE-FROM-IACTION)",
      "PERS::TST_OFFSET_POINT-INIT->TOP-PROMPT",
      "PERS::TST_OFFSET_POINT->COMPLETE-BUTTON-FOCUS",
      "PERS::TST_OFFSET_POINT-TOP-PROMPT->TOP-OPT",
      "PERS::TST_OFFSET_POINT-TOP-OPT->TOP-OPT-ERROR",
      "PERS::TST_OFFSET_POINT-TOP-OPT->OFFSET_PNT",
      "PERS::TST_OFFSET_POINT-OFFSET_PNT->TOP-PROMPT",
      "PERS::TST_OFFSET_POINT-OFFSET_PNT->TOP-PROMPT-NOT-OK",
      "PERS::TST_OFFSET_POINT-OFFSET_PNT-CANCELLED->TOP-OPT",
  };
  // Whole sets are compared, so a surplus hook fails the test just as a missing one does.
  EXPECT_EQ(hook_keys("TST_OFFSET_POINT"), expected);
}

TEST_F(Declaration, PerVariableHookKeysFollowTheVariableKind) {
  std::set<std::string> keys = hook_keys("TST_VALUES");
  // Adds the PERS:: prefix, so only symbol keys can be looked up here, not the list keys. A
  // misspelt name counts as absent, so a row expecting false proves something only if its key is
  // spelled exactly as a declaration would generate it.
  auto has = [&](const std::string& k) { return keys.count("PERS::" + k) > 0; };
  struct Case {
    const char* key;
    bool stored;
  } cases[] = {
      // A checked value with a dependant: accepted, not ok, cancelled, repeat.
      {"TST_VALUES-TOP-OPT->WIDTH", true},
      {"TST_VALUES-WIDTH->TOP-PROMPT", true},
      {"TST_VALUES-WIDTH->TOP-PROMPT-NOT-OK", true},
      {"TST_VALUES-WIDTH-CANCELLED->TOP-OPT", true},
      {"TST_VALUES-CHECK-WIDTH->REPEAT", true},
      {"DUMMY-TST_VALUES-WIDTH->CHECK", false},  // no input tool
      // Checked without dependants: no repeat hook.
      {"TST_VALUES-CHECK-NAME->REPEAT", false},
      // Booleans: on/off instead of ->top-prompt.
      {"ON-TST_VALUES-MIRROR->TOP-PROMPT", true},
      {"OFF-TST_VALUES-MIRROR->TOP-PROMPT", true},
      {"TST_VALUES-MIRROR->TOP-PROMPT", false},
      {"TST_VALUES-MIRROR->TOP-PROMPT-NOT-OK", true},
      // A member of the exclusion group has no state of its own.
      {"ON-TST_VALUES-MODE_A->TOP-PROMPT", true},
      {"TST_VALUES-MODE_A->TOP-PROMPT-NOT-OK", false},
      {"TST_VALUES-MODE_A-CANCELLED->TOP-OPT", false},
      // Push action: only its top-opt hook. Subtitles, separators, labels, cells: none.
      {"TST_VALUES-TOP-OPT->RESET", true},
      {"TST_VALUES-RESET->TOP-PROMPT", false},
      {"TST_VALUES-TOP-OPT->OPTIONS", false},
      {"TST_VALUES-TOP-OPT->SEP_1", false},
      {"TST_VALUES-TOP-OPT->AREA", false},
      {"TST_VALUES-TOP-OPT->SCRATCH", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has(c.key), c.stored) << c.key;
  // CONN is an indicator field and START a plain toggle with data, so only the first gets the
  // extra indicator hook.
  std::set<std::string> picks = hook_keys("TST_PICKS");
  EXPECT_TRUE(picks.count("PERS::TST_PICKS-CONN->INDICATOR-DATA-INPUT"));
  EXPECT_FALSE(picks.count("PERS::TST_PICKS-START->INDICATOR-DATA-INPUT"));
}

TEST_F(Declaration, GeneratedFunctionsPropertiesAndActionLists) {
  // The reader upcases these names and dt:: leads to the package that prints as DIALOG-TESTS,
  // hence the difference between form and result. The member forms end in t because member returns
  // the rest of the list, which would change with every dialog added. In the last row handler-case
  // turns the ECASE error into its message, and printing that string adds the escaped quotes.
  struct Case {
    const char* form;
    const char* printed;
  } cases[] = {
      {"(fboundp 'dt::tst_rows)", "T"},
      {"(fboundp 'pers::tst_rows-install-function)", "T"},
      {"(fboundp 'pers::tst_rows-update-dependent-variables)", "T"},
      {"(get 'dt::tst_rows 'frame2::action-eval)", "(FRAME2::SUBACTION 0)"},
      {"(get 'dt::tst_offset_point 'frame2::action-eval)", "(FRAME2::INTERRUPT 0)"},
      {"(get 'dt::tst_values 'frame2::action-eval)", "(FRAME2::TERMINATEAL 0)"},
      {"(get 'dt::tst_rows 'frame2::action-frame-type)", ":NO-FRAME"},
      {"(get 'dt::tst_values 'frame2::action-frame-type)", ":USER-FRAME"},
      {"(and (member 'dt::tst_rows pers::*subactions*) (not (member 'dt::tst_rows pers::*actions*)) t)", "T"},
      {"(and (member 'dt::tst_offset_point pers::*actions*) t)", "T"},
      {"(get 'dt::tst_values 'pers::toolbox-attachment)", "(:TOOLBOX-DIALOG-TITLE \"Value Test\" :TOOLBOX-BUTTON NIL)"},
      {"(get 'dt::tst_rows 'pers::toolbox-attachment)", "NIL"},
      {"(handler-case (pers::tst_rows-update-dependent-variables :nope) (error (c) (princ-to-string c)))",
       "\"The ECASE key value :NOPE is illegal.\""},
  };
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.printed) << c.form;
}

TEST_F(Declaration, LoadingTwiceKeepsOneEntryPerListAndOneHookPerKey) {
  std::string count_form = "(hash-table-count frame2::*gui-update-table*)";
  // SetUp has declared everything once already, so the call below is the second load and must
  // leave this count as it is.
  std::string before = test::printed(count_form);
  dialog_tests::declare_all();
  EXPECT_EQ(test::printed(count_form), before);
  // Counts the symbol's occurrences in the list; a second load that pushed without looking would
  // give 2.
  EXPECT_EQ(test::printed("(count 'dt::tst_values pers::*actions*)"), "1");
  EXPECT_EQ(test::printed("(count 'dt::tst_rows pers::*subactions*)"), "1");
  // The key count cannot show a hook added twice under the same key, so each value is checked too:
  // it must be a list of exactly one function. A load that appended would make the length 2 and
  // turn ok to NIL.
  EXPECT_EQ(test::printed(
                "(let ((ok t)) (maphash (lambda (k v) (declare (ignore k)) "
                "(unless (and (= (length v) 1) (functionp (car v))) (setq ok nil))) frame2::*gui-update-table*) ok)"),
            "T");
}

TEST_F(Declaration, DefaultTitlesAndTheDialogUiData) {
  // Each word between underscores gets a capital and the underscores stay, so start_row becomes
  // Start_Row and not "Start Row".
  EXPECT_EQ(default_title("rigid_cable_offset_point"), "Rigid_Cable_Offset_Point");
  EXPECT_EQ(default_title("start_row"), "Start_Row");
  EXPECT_EQ(test::printed("(pers::get-dialog-title 'dt::tst_offset_point)"), "\"Tst_Offset_Point\"");
  // A dialog whose variables never change state at run time hands only the
  // value type, value symbol and type per variable.
  EXPECT_EQ(test::printed("(getf (getf (pers::get-dialog-ui-data 'dt::tst_rows) :variables-ui) :start_row)"),
            "(:VALUE-TYPE :INTEGER :VALUE-SYMBOL PERS::EXT-TST_ROWS-START_ROW :TYPE :TOGGLE-DATA)");
  // Stepping by cddr collects just the property names, which pins both the sections and their
  // order. This dialog has no :mutual-exclusion or :range-plist section, unlike tst_values below.
  EXPECT_EQ(test::printed("(loop for (k v) on (pers::get-dialog-ui-data 'dt::tst_offset_point) by #'cddr collect k)"),
            "(:DIALOG-TITLE :DIALOG-SHELL :MUST-VARIABLE-CHECK-SYMBOL :HELP-ACTION :VARIABLES-UI)");
  EXPECT_EQ(test::printed("(getf (pers::get-dialog-ui-data 'dt::tst_values) :mutual-exclusion)"), "(:MODE_A :MODE_B)");
  EXPECT_EQ(test::printed("(getf (pers::get-dialog-ui-data 'dt::tst_values) :range-plist)"),
            "(:SPEED ((:FAST :LABEL \"Fast\") (:SLOW :LABEL \"Slow\")))");
  // An invisible variable still has UI data, which carries the sub-dialog it runs and the variable
  // it refers to.
  EXPECT_EQ(test::printed("(getf (getf (pers::get-dialog-ui-data 'dt::tst_picks) :variables-ui) :rows)"),
            "(:VALUE-TYPE :LIST :VALUE-SYMBOL PERS::EXT-TST_PICKS-ROWS :TYPE :INVISIBLE "
            ":SUBACTION-FUNCTION DIALOG-TESTS::TST_ROWS :REF-VARIABLE :EDGES)");
  // The install function builds the panel with the default variable titles.
  ASSERT_EQ(test::printed("(pers::tst_rows-install-function)"), "T");
  // The panel is found by its upper-case name, and only after the install function has run; the
  // null check must come before the fields are read.
  PanelState* p = panels().find("TST_ROWS");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->title, "Choose Rows");
  ASSERT_NE(p->field("START_ROW"), nullptr);
  EXPECT_EQ(p->field("START_ROW")->title, "Start_Row");
  EXPECT_EQ(p->field("ACCEPT")->title, "Accept");
}

TEST_F(Declaration, InputToolPairsShowOnceUntilHidden) {
  int shown = 0, hidden = 0;
  DialogDecl d;
  d.name = "tst_tools";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  // The reference points into d, so both callbacks have to be set before d is moved into
  // declare_dialog.
  VarDecl& v = d.add("comp_name", UiType::toggle_data, ValueType::string);
  v.show_tool = [&shown] { ++shown; };
  v.hide_tool = [&hidden] { ++hidden; };
  declare_dialog(std::move(d));
  // Lisp evaluates the arguments from left to right: the first call shows the tool and answers T,
  // the second finds it shown, answers NIL and does not run show_tool again.
  EXPECT_EQ(
      test::printed("(list (pers::tst_tools-comp_name-show-input-tool) (pers::tst_tools-comp_name-show-input-tool))"),
      "(T NIL)");
  EXPECT_EQ(shown, 1);
  // Hiding resets the shown state, so the next show runs the callback again: shown goes from 1 to
  // 2, with hidden at 1.
  test::step("(pers::tst_tools-comp_name-hide-input-tool)");
  test::step("(pers::tst_tools-comp_name-show-input-tool)");
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(test::printed("(getf (getf (getf (pers::get-dialog-ui-data 'dt::tst_tools) :variables-ui) :comp_name) "
                          ":show-input-tool-function-name)"),
            "PERS::TST_TOOLS-COMP_NAME-SHOW-INPUT-TOOL");
  // comp_name has neither a check nor dependants, so this hook and the repeat hook below come from
  // its pair of tool callbacks.
  EXPECT_TRUE(hook_keys("TST_TOOLS").count("PERS::DUMMY-TST_TOOLS-COMP_NAME->CHECK"));
  EXPECT_TRUE(hook_keys("TST_TOOLS").count("PERS::TST_TOOLS-CHECK-COMP_NAME->REPEAT"));
}

TEST_F(Declaration, BrokenDeclarationsAreRefusedWithTheirReason) {
  // Takes the declaration by value, so the caller's copy is left intact by the move. Only
  // lisp::Error counts as a refusal; another exception would escape and fail the test.
  auto refused = [](DialogDecl d) {
    try {
      declare_dialog(std::move(d));
    } catch (const lisp::Error& e) {
      return std::string(e.what());
    }
    // Reached when nothing was thrown, so that a wrongly accepted declaration shows up as readable
    // text in the comparison.
    return std::string("accepted");
  };
  DialogDecl no_package;
  no_package.name = "tst_broken";
  no_package.package = "NO-SUCH-PACKAGE";
  EXPECT_EQ(refused(no_package), "Dialog tst_broken: there is no package NO-SUCH-PACKAGE");
  DialogDecl twice;
  twice.name = "tst_broken";
  twice.package = "DIALOG-TESTS";
  twice.add("a", UiType::toggle_data, ValueType::string);
  // The value type differs from the first "a" on purpose: the name alone makes it a duplicate.
  twice.add("a", UiType::toggle_data, ValueType::number);
  EXPECT_EQ(refused(twice), "Dialog tst_broken declares a twice");
  DialogDecl group;
  group.name = "tst_broken";
  group.package = "DIALOG-TESTS";
  group.exclusion = {"x"};
  EXPECT_EQ(refused(group), "Dialog tst_broken: the exclusion group names no variable x");
  // All three declarations share this name, so one lookup shows that none of the refusals left a
  // dialog registered.
  EXPECT_EQ(find_dialog("tst_broken"), nullptr);
}

TEST_F(Declaration, EachKindOfVariableGetsItsPanelEntryAndUiData) {
  struct Field {
    const char* dialog;
    const char* keyword;
    const char* toggle_type;
    const char* value_type;  // the data field's type; empty: none
  } fields[] = {
      {"TST_VALUES", "NAME", "toggle-data", "string"},
      {"TST_VALUES", "WIDTH", "toggle-data", "length"},
      {"TST_VALUES", "ANGLE", "toggle-data", "angle"},
      {"TST_VALUES", "COUNT", "toggle-data", "number"},
      {"TST_VALUES", "RATIO", "toggle-data", "number"},
      {"TST_VALUES", "MORE", "wide-toggle", ""},
      {"TST_VALUES", "SPEED", "toggle-data", ""},  // a range: its choices, no field type
      {"TST_VALUES", "OPTIONS", "subtitle", ""},
      {"TST_VALUES", "MIRROR", "left-toggle", "boolean"},
      {"TST_VALUES", "MODE_A", "grouped-toggle", "boolean"},
      {"TST_VALUES", "SEP_1", "separator", ""},
      {"TST_VALUES", "NOTES", "toggle-data", "list"},
      {"TST_VALUES", "LEVEL", "scale", ""},
      {"TST_VALUES", "AREA", "label-text", "info"},
      {"TST_VALUES", "RESET", "wide-toggle", ""},
      {"TST_PICKS", "PART", "toggle-data", "part"},
      {"TST_PICKS", "START", "toggle-data", "point"},
      {"TST_PICKS", "OFFSET", "toggle-data", "point"},
      {"TST_PICKS", "COLOUR", "toggle-data", "rgb"},
      {"TST_PICKS", "EDGES", "toggle-data", "defundef"},
      {"TST_PICKS", "FILE", "toggle-data", "filename"},
      {"TST_PICKS", "CONN", "indicator-toggle-data", "string"},
      {"TST_ROWS", "ACCEPT", "grouped-toggle", ""},
  };
  // Panels exist only once installed, and the loops below use the result of find without a null
  // check, so a failed install has to stop the test here.
  for (const char* dialog : {"tst_values", "tst_picks", "tst_rows"})
    ASSERT_EQ(test::printed("(pers::" + std::string(dialog) + "-install-function)"), "T");
  for (const Field& f : fields) {
    const FieldState* field = panels().find(f.dialog)->field(f.keyword);
    ASSERT_NE(field, nullptr) << f.keyword;
    // The field pointer was asserted above; these two only expect, so a wrong type in one row does
    // not hide the rows after it.
    EXPECT_EQ(field->toggle_type, f.toggle_type) << f.keyword;
    EXPECT_EQ(field->value_type, f.value_type) << f.keyword;
  }
  // Value cells and invisible variables have no field.
  EXPECT_EQ(panels().find("TST_VALUES")->field("SCRATCH"), nullptr);
  EXPECT_EQ(panels().find("TST_PICKS")->field("DRAG"), nullptr);
  // Lengths, angles and points convert between user and internal units;
  // input functions are the host's own.
  struct Ui {
    // Lower case is fine here because these names pass through the Lisp reader, while the table
    // above is looked up directly and needs upper case.
    const char* dialog;
    const char* variable;
    const char* key;
    const char* printed;
  } ui[] = {
      {"tst_values", ":width", ":converter", ":LENGTH"},
      {"tst_values", ":angle", ":converter", ":ANGLE"},
      {"tst_values", ":count", ":converter", "NIL"},
      {"tst_values", ":area", ":value-type", ":DISPLAY-ONLY"},
      {"tst_values", ":more", ":type", ":EXPAND-SHRINK"},
      {"tst_values", ":scratch", ":type", "NIL"},
      {"tst_picks", ":start", ":converter", ":3D-CRD"},
      {"tst_picks", ":offset", ":converter", "NIL"},
      {"tst_picks", ":start", ":subaction-function", "ELAN::POINT_DECODER_SA"},
      {"tst_picks", ":colour", ":subaction-function", "FRAME2-UI::GET_RGB_COLOR"},
      {"tst_picks", ":edges", ":selection", ":EDGE_3D"},
      {"tst_picks", ":drag", ":subaction-function", "NX::DRAG"},
  };
  // The nested getf calls go from the dialog's data to :variables-ui, then to the variable, then
  // to the key. getf also gives NIL for a missing key, so a NIL row does not tell an absent
  // property from an empty one.
  for (const Ui& u : ui)
    EXPECT_EQ(test::printed(std::string("(getf (getf (getf (pers::get-dialog-ui-data 'dt::") + u.dialog +
                            ") :variables-ui) " + u.variable + ") " + u.key + ")"),
              u.printed)
        << u.variable << " " << u.key;
}
