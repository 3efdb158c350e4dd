// A dialog written as a plug-in writes one: with the host/plugin/ headers
// alone, its own code reaching the run only through the DialogRun face, and
// called as a customization file calls it (the dialog function's arguments
// are the input).
#include <gtest/gtest.h>

#include <string>

#include "host/plugin/dialog_decl.h"
#include "host/plugin/lisp.h"

namespace {

using namespace host::dialogs;

constexpr const char* kPackage = "FACE-TESTS";

std::string printed(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  return r.ok ? lisp::prin1(r.value()) : "ERROR: " + r.error;
}

// face_counter: counts the values entered; a count over 10 disables the
// extra field and goes on to the step; the lenient button lets OK through
// without the must values.
void declare_counter() {
  DialogDecl d;
  d.name = "face_counter";
  d.package = kPackage;
  VarDecl& count = d.add("count", UiType::toggle_data, ValueType::integer);
  count.must = true;
  count.after_input = [](DialogRun& run) {
    LAOBJ* inputs = run.local("inputs");
    run.set_local("inputs", lisp::integer(lisp::is_nil(inputs) ? 1 : lisp::to_integer(inputs) + 1));
    run.set("history", lisp::cons(run.get("count"), run.get("history")));
    if (lisp::to_integer(run.get("count")) > 10) {
      run.value_to_gui("extra", {.enable = false});
      run.set_next_variable("step");
    }
  };
  d.add("step", UiType::toggle_data, ValueType::integer);
  VarDecl& extra = d.add("extra", UiType::toggle_data, ValueType::number);
  extra.dynamic_enable = true;
  d.add("history", UiType::none, ValueType::none);
  VarDecl& lenient = d.add("lenient", UiType::push_action, ValueType::none);
  lenient.push = [](DialogRun& run) { run.enable_must_variable_check(false); };
  d.ok_action = [](DialogRun& run) {
    return lisp::Ref(
        lisp::list({run.values_plist(), run.local("inputs"), run.enabled("extra") ? lisp::t() : lisp::nil(),
                    run.programmatic() ? lisp::t() : lisp::nil()}));
  };
  declare_dialog(std::move(d));
}

// face_rows: a sub-action answering its start data and its caller's exit inputs.
void declare_rows() {
  DialogDecl d;
  d.name = "face_rows";
  d.package = kPackage;
  d.kind = DialogKind::subaction;
  d.add("first", UiType::toggle_data, ValueType::integer);
  d.start = [](DialogRun& run) { run.set("first", lisp::plist_get(run.start_data(), lisp::keyword("FIRST"))); };
  d.ok_action = [](DialogRun& run) { return lisp::Ref(lisp::list({run.get("first"), run.exit_state_inputs()})); };
  declare_dialog(std::move(d));
}

class PluginFace : public ::testing::Test {
 protected:
  void SetUp() override {
    lisp::make_package(kPackage, {}, {"LISP", "OLI"});
    declare_counter();
    declare_rows();
  }
};

}  // namespace

TEST_F(PluginFace, TheDialogsOwnCodeReadsSetsAndShowsThroughTheRun) {
  // After 12 the step is entered at once and takes the next input.
  EXPECT_EQ(printed("(face-tests::face_counter :count 3 :count 12 5)"),
            "((:COUNT 12 :STEP 5 :EXTRA NIL :HISTORY (12 3) :LENIENT NIL) 2 NIL T)");
  EXPECT_EQ(printed("(face-tests::face_counter :count 4)"),
            "((:COUNT 4 :STEP NIL :EXTRA NIL :HISTORY (4) :LENIENT NIL) 1 T T)");
}

TEST_F(PluginFace, TheDialogSwitchesTheMustCheckOff) {
  // Missing must values refuse OK, and a refused programmatic run answers NIL.
  EXPECT_EQ(printed("(face-tests::face_counter :step 1)"), "NIL");
  EXPECT_EQ(printed("(face-tests::face_counter :step 1 :lenient)"),
            "((:COUNT NIL :STEP 1 :EXTRA NIL :HISTORY NIL :LENIENT NIL) NIL T T)");
}

TEST_F(PluginFace, ASubActionReadsItsStartDataAndExitInputs) {
  EXPECT_EQ(printed("(face-tests::face_rows nil :default '(:first 7) :exit-state-inputs '(:width))"),
            "(NIL (7 (:WIDTH)))");
}
