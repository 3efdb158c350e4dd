// The main dialog's dependent-variable updates and input tools, checked
// against the panel calls they make: a stand-in declaration with the main
// dialog's 39 variables gets the plug-in's rows and tools, and the engine's
// generated updater and tool pairs run them.
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"
#include "tests/cables/dialogs/main/plugin_entry.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

using namespace host::dialogs;

// Each name must be spelled as the updater's keyword for it. The Lisp reader upcases what it
// reads, so tot_length here is called as :tot_length and recorded as :TOT_LENGTH.
const char* const kVariables[] = {"mtbar_mode",
                                  "check_rules",
                                  "call_export_points",
                                  "call_import_points",
                                  "call_merge_points",
                                  "call_edit_point",
                                  "call_edit_i_point",
                                  "cable_points",
                                  "cable_part",
                                  "creator",
                                  "create_date",
                                  "part_number",
                                  "part_rev",
                                  "cable_dia_vals",
                                  "bend_rad",
                                  "conn1",
                                  "conn2",
                                  "cable_material",
                                  "length_mode",
                                  "tot_length",
                                  "ref_cable",
                                  "bnd_file",
                                  "insert_point",
                                  "insert_interpolation_point",
                                  "points",
                                  "build_method",
                                  "build_cbl",
                                  "write_bnd",
                                  "col_rot_exp",
                                  "components",
                                  "comp_edit",
                                  "cable_col",
                                  "conn1_col",
                                  "conn1_rot",
                                  "conn2_col",
                                  "conn2_rot",
                                  "shape_rot",
                                  "copilot_autodir",
                                  "cable_feedback"};

using test::plugin_entry;

// SetUp builds a dialog tst_main from the plug-in's own rows and tools, then puts a recorder in
// place of the panel refresh function. calls_for runs the generated updater for one variable and
// answers what the recorder caught, so the tests compare refresh calls and need no real panel.
class MainDialogPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    DialogDecl d;
    d.name = "tst_main";
    d.package = "LUMO-CABLES";
    // One type serves for all the variables, as the tests look at refresh calls and tool state and
    // not at the variables' values.
    for (const char* v : kVariables) d.add(v, UiType::toggle_data, ValueType::string);
    // The symbol is the mangled name, in which 26 is the length of attach_main_dialog_updates.
    // Renaming the function or changing its parameter makes the lookup give null. The return type
    // is not part of the name, so the cast has to state it correctly.
    auto attach =
        plugin_entry<void (*)(DialogDecl&)>("_ZN6cables26attach_main_dialog_updatesERN4host7dialogs10DialogDeclE");
    auto tools =
        plugin_entry<void (*)(DialogDecl&)>("_ZN6cables30attach_main_dialog_input_toolsERN4host7dialogs10DialogDeclE");
    // Stops SetUp before a null entry is called.
    ASSERT_TRUE(attach && tools);
    // Both entries fill d in place, so they must run before it is moved into declare_dialog.
    attach(d);
    tools(d);
    declare_dialog(std::move(d));
    // Every panel refresh recorded as (variable flags...).
    test::eval(
        "(progn (defvar *calls* nil)"
        " (setf (fdefinition 'pers::update-variable-ui)"
        "       (lambda (dialog keyword &rest flags) (declare (ignore dialog))"
        "         (push (cons keyword flags) *calls*) t)))");
  }
  // The keyword is pasted into the Lisp form as source, so it needs its colon. The recorder pushes
  // each call to the front, and reverse restores the order in which they were made.
  static std::string calls_for(const char* keyword) {
    return test::eval(std::string("(progn (setf *calls* nil) (pers::tst_main-update-dependent-variables ") + keyword +
                      ") (reverse *calls*))");
  }
};

TEST_F(MainDialogPanel, TheUpdaterRefreshesTheRowsOfTheChangedVariable) {
  // The printed lists are compared whole, so the order of calls and of flags counts. A refresh
  // without flags is a list of one: :tot_length refreshes only the reference cable's row and gives
  // ((:REF_CABLE)).
  const std::pair<const char*, const char*> cases[] = {
      {":tot_length", "((:REF_CABLE))"},
      {":call_export_points", "((:CALL_EXPORT_POINTS))"},
      {":ref_cable", "((:REF_CABLE :SENSITIVITYP T :OPTIONALP T :TITLEP T))"},
      {":col_rot_exp",
       "((:CABLE_MATERIAL :SENSITIVITYP T :VISIBILITYP T :TITLEP T) (:COL_ROT_EXP :SENSITIVITYP T :MANAGEP T :TITLEP "
       "T) (:COMPONENTS))"},
      {":length_mode", "((:LENGTH_MODE :SENSITIVITYP T :TITLEP T) (:REF_CABLE))"},
  };
  for (const auto& [keyword, expected] : cases) EXPECT_EQ(calls_for(keyword), expected) << keyword;
  // The part and the build button refresh all 28 panel entries; only the
  // build button's own value is refreshed by the build.
  std::string part = calls_for(":cable_part");
  std::string build = calls_for(":build_cbl");
  // The printed list is read back inside a Lisp string to count its calls, which works as long as
  // it holds no double quote.
  EXPECT_EQ(test::eval("(length (read-from-string \"" + part + "\"))"), "28");
  // With both parentheses in the pattern, only a whole call matches: the part's carries :VALUEP
  // NIL, the build's does not.
  EXPECT_NE(part.find("(:BUILD_CBL :VALUEP NIL :SENSITIVITYP T :TITLEP T)"), std::string::npos) << part;
  EXPECT_NE(build.find("(:BUILD_CBL :SENSITIVITYP T :TITLEP T)"), std::string::npos) << build;
  // An unknown variable signals an error instead of refreshing nothing.
  EXPECT_NE(test::eval_error("(pers::tst_main-update-dependent-variables :nope)").find("ECASE key value :NOPE"),
            std::string::npos);
}

TEST_F(MainDialogPanel, AnInputToolShowsOnceUntilHidden) {
  // The file browser of bnd_file: a second show while it is up does nothing.
  EXPECT_EQ(test::eval("(pers::tst_main-bnd_file-show-input-tool)"), "T");
  // This text is the reference for the later steps: it must differ after the hide and come back
  // the same after the next show.
  std::string shown = test::eval("(modeler:file-browser)");
  EXPECT_NE(shown.find("*.BND"), std::string::npos) << shown;
  EXPECT_EQ(test::eval("(pers::tst_main-bnd_file-show-input-tool)"), "NIL");
  test::eval("(pers::tst_main-bnd_file-hide-input-tool)");
  EXPECT_NE(test::eval("(modeler:file-browser)"), shown);
  // T again shows that the hide also cleared the mark that made the second show answer NIL.
  EXPECT_EQ(test::eval("(pers::tst_main-bnd_file-show-input-tool)"), "T");
  EXPECT_EQ(test::eval("(modeler:file-browser)"), shown);
  // The part field's hide hides the dialog shell in mini-toolbar mode, even
  // when its show never ran.
  test::eval(
      "(oli:host-create-dialog-shell \"RIGID_CABLE\" :title \"Cable\") (oli:host-show-dialog-shell "
      "\"RIGID_CABLE-DS\")");
  // The shell was shown just before, so the NIL below comes from this hide.
  test::eval("(setf lumo-cables::*kro-mtbar-mode* t) (pers::tst_main-cable_part-hide-input-tool)");
  EXPECT_EQ(test::eval("(oli:host-control-visible-p \"RIGID_CABLE-DS\")"), "NIL");
  EXPECT_TRUE(host::message_log().texts(host::MessageKind::error).empty());
}

}  // namespace
