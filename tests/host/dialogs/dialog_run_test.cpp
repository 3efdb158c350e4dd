// Runs of declared dialogs driven through the input buffer: units, the
// action stack, interrupts, programmatic calls, failures inside a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/geometry/points.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"
#include "tests/host/dialogs/test_dialogs.h"
#include "tests/support/lisp_eval.h"

namespace {

using namespace host::dialogs;

std::vector<std::string> texts(host::MessageKind kind) { return host::message_log().texts(kind); }

const FieldState& field(const std::string& dialog, const std::string& name) {
  PanelState* p = panels().find(dialog);
  if (!p || !p->field(name)) throw std::runtime_error("no field " + name + " in " + dialog);
  return *p->field(name);
}

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_tests::declare_all();
    dialog_tests::install_test_model();
    host::message_log().clear();
  }
  void TearDown() override {
    runtime().reset();
    host::units().set_length(host::LengthUnit::mm);
    host::units().set_angle(host::AngleUnit::degree);
  }
  // The innermost running dialog.
  static DialogRun& running() {
    for (const Action* a : runtime().running())
      if (a->is_dialog()) return *const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
    throw std::runtime_error("no dialog runs");
  }
};

}  // namespace

TEST_F(Run, TypedValuesAreReadInUserUnitsAndKeptInternal) {
  host::units().set_length(host::LengthUnit::inch);
  host::units().set_angle(host::AngleUnit::degree);
  ASSERT_TRUE(runtime().feed("tst_values :width 2 90"));
  DialogRun& run = running();
  EXPECT_DOUBLE_EQ(lisp::to_double(run.get("width")), 50.8);
  EXPECT_DOUBLE_EQ(lisp::to_double(run.get("angle")), std::numbers::pi / 2);
  EXPECT_EQ(field("TST_VALUES", "WIDTH").value, "2");
  EXPECT_EQ(field("TST_VALUES", "ANGLE").value, "90");
  EXPECT_EQ(field("TST_VALUES", "AREA").value, "4 sq inch");
  // A failed check leaves the value as it was.
  runtime().feed(":width -1");
  EXPECT_EQ(texts(host::MessageKind::error).back(), "The width must be positive");
  EXPECT_DOUBLE_EQ(lisp::to_double(run.get("width")), 50.8);
  runtime().feed("cancel");
  ASSERT_TRUE(runtime().feed("tst_picks :start 1,0,0 :offset 0,0,-2"));
  host::Point3 start = host::point_of(running().get("start"), "test");
  host::Point3 offset = host::point_of(running().get("offset"), "test");
  EXPECT_DOUBLE_EQ(start[0], 25.4);
  EXPECT_DOUBLE_EQ(offset[2], -50.8);
  EXPECT_EQ(field("TST_PICKS", "OFFSET").value, "0,0,-2");
}

TEST_F(Run, ValuesSurviveCollectionsBetweenSteps) {
  runtime().feed("tst_values :name \"Kept\" :notes '(1 (2 \"three\"))");
  for (int i = 0; i < 3; ++i) {
    std::vector<lisp::Ref> garbage;
    for (int j = 0; j < 20000; ++j) garbage.emplace_back(lisp::cons(lisp::integer(j), lisp::nil()));
    garbage.clear();
    lisp::collect_garbage();
  }
  runtime().feed(":width 4");
  lisp::collect_garbage();
  DialogRun& run = running();
  EXPECT_EQ(lisp::prin1(run.get("name")), "\"Kept\"");
  EXPECT_EQ(lisp::prin1(run.get("notes")), "(1 (2 \"three\"))");
  EXPECT_EQ(field("TST_VALUES", "NOTES").value, "(1 (2 \"three\"))");
}

TEST_F(Run, TheStackOfRunningActionsAsTheHostAnswersIt) {
  runtime().feed("tst_picks :rows");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_ROWS\" \"TST_PICKS\")");
  EXPECT_EQ(test::printed("(frame2::input-buffer-is-empty-p)"), "T");
  EXPECT_EQ(test::printed("(frame2::host-call-action-active-p)"), "NIL");
  // A panel button of the caller puts text: it goes to the innermost run.
  test::step("(oli::host-put-buffer \":end_row 7\")");
  EXPECT_EQ(lisp::to_integer(running().get("end_row")), 7);
  runtime().feed(":accept");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_PICKS\")");
  EXPECT_EQ(lisp::prin1(running().get("rows")), "(1 7)");
  runtime().feed("cancel");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_TRUE(panels().all().empty());
}

TEST_F(Run, AnInterruptActionRunsOverTheWaitingDialogAndItsPanel) {
  runtime().feed("tst_values :width");
  test::step("(oli::host-call-dialog \"tst_offset_point :offset_pnt\")");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_OFFSET_POINT\" \"TST_VALUES\")");
  EXPECT_FALSE(panels().find("TST_VALUES")->active);
  EXPECT_EQ(panels().find("TST_OFFSET_POINT")->shell, "TST_OFFSET_POINT");
  runtime().feed("1,2,3 complete");
  EXPECT_TRUE(panels().find("TST_VALUES")->active);
  EXPECT_EQ(panels().find("TST_OFFSET_POINT"), nullptr);
  EXPECT_EQ(texts(host::MessageKind::output).back(), "Offset by 1,2,3");
  // The width prompt is shown again and takes the next value.
  EXPECT_EQ(panels().prompt(), "Enter the width");
  runtime().feed("3");
  EXPECT_DOUBLE_EQ(lisp::to_double(running().get("width")), 3.0);
}

TEST_F(Run, ANewTerminatingActionEndsTheRunningOne) {
  runtime().feed("tst_values :name \"First\"");
  runtime().feed("tst_picks");
  EXPECT_EQ(texts(host::MessageKind::output), std::vector<std::string>{"Value Test cancelled"});
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_PICKS\")");
  EXPECT_EQ(panels().find("TST_VALUES"), nullptr);
}

namespace {

// A terminating dialog with a note and a button, and an interrupt dialog with
// a memo, a vector and a button of its own, each saying in its own words
// what a run ended by a new command did not keep.
void declare_under_and_over() {
  DialogDecl under;
  under.name = "tst_under";
  under.package = "DIALOG-TESTS";
  under.kind = DialogKind::terminating;
  under.title = "Under Test";
  under.add("note", UiType::toggle_data, ValueType::string).prompt = "Enter the note";
  under.add("count", UiType::toggle_data, ValueType::integer).prompt = "Enter the count";
  under.add("clear", UiType::push_action, ValueType::none).title = "Clear";
  under.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    if (lisp::is_nil(run.get("note"))) return {};
    return "The Under Test dialog was ended by " + command + ", and its note " + lisp::to_utf8(run.get("note")) +
           " was not kept";
  };
  declare_dialog(std::move(under));
  DialogDecl over;
  over.name = "tst_over";
  over.package = "DIALOG-TESTS";
  over.kind = DialogKind::interrupt;
  over.title = "Over Test";
  over.add("memo", UiType::toggle_data, ValueType::string).prompt = "Enter the memo";
  VarDecl& shift = over.add("shift", UiType::toggle_data, ValueType::measure_vector);
  shift.input.kind = InputKind::vector;
  shift.prompt = "Enter the shift";
  over.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    if (lisp::is_nil(run.get("memo"))) return {};
    return "The Over Test dialog was ended by " + command + ", and its memo " + lisp::to_utf8(run.get("memo")) +
           " was not kept";
  };
  declare_dialog(std::move(over));
}

}  // namespace

// A new command ends whatever runs; each dialog ended that held something
// says so in its own words, innermost first, once all are ended and before
// the new one prompts. One that holds nothing says nothing.
TEST_F(Run, ADialogEndedByANewCommandSaysWhatItDidNotKeep) {
  declare_under_and_over();
  const std::string under = "The Under Test dialog was ended by tst_picks, and its note First was not kept";
  const std::string over = "The Over Test dialog was ended by tst_picks, and its memo Second was not kept";
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // before the new command
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"nothing entered", {"tst_under"}, {}},
      {"a note entered", {"tst_under :note \"First\""}, {under}},
      {"at a field, a note entered", {"tst_under :note \"First\" :count"}, {under}},
      {"an interrupt over it holding nothing", {"tst_under :note \"First\"", "tst_over"}, {under}},
      {"both holding something", {"tst_under :note \"First\"", "tst_over :memo \"Second\""}, {over, under}},
      {"the interrupt alone", {"tst_over :memo \"Second\" :shift"}, {over}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& line : c.lines) runtime().feed(line);
    host::message_log().clear();
    runtime().feed("tst_picks");
    EXPECT_EQ(texts(host::MessageKind::message), c.said);
    EXPECT_TRUE(texts(host::MessageKind::error).empty()) << texts(host::MessageKind::error).front();
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_PICKS\")");
    // The words come before the new dialog's first prompt.
    const auto& log = host::message_log().entries();
    auto prompt = std::find_if(log.begin(), log.end(),
                               [](const host::Message& m) { return m.kind == host::MessageKind::prompt; });
    auto message = std::find_if(log.begin(), log.end(),
                                [](const host::Message& m) { return m.kind == host::MessageKind::message; });
    EXPECT_TRUE(message == log.end() || message < prompt);
    runtime().feed("cancel");
  }
}

// An option of the dialog an interrupt dialog runs over cannot be carried
// out while the interrupt runs: wherever the interrupt reads it (its top
// prompt, a typed field, an input function) it is refused in words, named
// by the act that put it or as typed with the rest of its line, and the
// interrupt goes on where it was.
TEST_F(Run, AnOptionOfTheDialogUnderAnInterruptIsRefusedInWords) {
  declare_under_and_over();
  // A panel of the dialog under it, with a button that puts its option.
  test::step(R"((progn (oli::host-create-dialog-shell "TST-TOOLS" :title "Tools")
  (oli::host-append-grid-area "TST-TOOLS-AA" "TST-TOOLS-1-GA" :frame nil :width 100 :height 30)
  (oli::host-create-pushbutton-control "TST-TOOLS-1-PB" "TST-TOOLS-1-GA" 0 0 6 2 :title "Clear" :action ":clear")
  (oli::host-show-dialog-shell "TST-TOOLS-DS")))");
  const std::string open =
      " is not available while the Over Test dialog is open: end the Over Test dialog with OK "
      "or cancel first, then ";
  struct Case {
    const char* what;
    const char* waits;  // what the interrupt waits at, typed after its start
    const char* input;  // a line typed, or a form run (a control pressed)
    std::string said;
    const char* prompt;  // shown again
  };
  const Case cases[] = {
      {"typed at its top prompt", "", ":count 3 :note", ":count 3 :note" + open + "enter it again",
       "Select an option or click OK"},
      {"typed at a typed field", ":memo", ":count 3", ":count 3" + open + "enter it again", "Enter the memo"},
      {"typed at its vector", ":shift", ":note \"x\"", ":note \"x\"" + open + "enter it again", "Enter the shift"},
      {"its button pressed at the top prompt", "", "(modeler:press \"TST-TOOLS-1-PB\")",
       "Clear was pressed, but Clear" + open + "press Clear again", "Select an option or click OK"},
      {"its button pressed at the vector", ":shift", "(modeler:press \"TST-TOOLS-1-PB\")",
       "Clear was pressed, but Clear" + open + "press Clear again", "Enter the shift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime().feed("tst_under :note \"Kept\"");
    runtime().feed(std::string("tst_over ") + c.waits);
    host::message_log().clear();
    if (c.input[0] == '(')
      test::step(c.input);
    else
      runtime().feed(c.input);
    EXPECT_EQ(texts(host::MessageKind::error), std::vector<std::string>{c.said});
    EXPECT_EQ(panels().prompt(), c.prompt);
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_OVER\" \"TST_UNDER\")");
    // The interrupt takes its own input next; the dialog under it kept its values.
    runtime().feed(":shift 1,2,3 complete");
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_UNDER\")");
    EXPECT_EQ(lisp::prin1(running().get("note")), "\"Kept\"");
    EXPECT_TRUE(lisp::is_nil(running().get("count")));
    runtime().feed("cancel");
  }
}

// A dialog already running is never started a second time. Its name read
// again, typed or put by a control, brings the open run back: its panel is
// shown again and what follows on the line is its input (one prompt per
// wait). A dialog declared to start anew ends the open run first. A
// program's call of it, and a caller's call of it as a sub-dialog, are
// refused in words, and the open run goes on.
TEST_F(Run, ADialogAlreadyRunningIsNeverStartedASecondTime) {
  auto runs = [] { return test::printed("(oli::host-inq-curr-cmds)"); };
  // An interrupt action named again at its field, by a button's text: the
  // field is entered again and takes the vector; OK ends the one run and
  // the dialog below it goes on.
  runtime().feed("tst_values :width");
  runtime().feed("tst_offset_point :offset_pnt 1,2");
  EXPECT_EQ(texts(host::MessageKind::error).back(), "Invalid vector: 1,2");
  host::message_log().clear();
  test::step("(oli::host-call-dialog \"tst_offset_point :offset_pnt\")");
  EXPECT_EQ(runs(), "(\"TST_OFFSET_POINT\" \"TST_VALUES\")");
  EXPECT_LE(texts(host::MessageKind::prompt).size(), 1u);
  EXPECT_EQ(panels().prompt(), "Enter the offset vector");
  // Its shell hidden meanwhile is shown again by its name alone.
  test::step("(oli::host-hide-dialog-shell \"TST_OFFSET_POINT\")");
  host::message_log().clear();
  runtime().feed("tst_offset_point");
  EXPECT_EQ(test::printed("(oli::host-control-visible-p \"TST_OFFSET_POINT\")"), "T");
  EXPECT_EQ(texts(host::MessageKind::prompt), std::vector<std::string>{"Enter the offset vector"});
  EXPECT_TRUE(texts(host::MessageKind::error).empty());
  runtime().feed("0,0,7 complete");
  EXPECT_EQ(texts(host::MessageKind::output).back(), "Offset by 0,0,7");
  EXPECT_EQ(runs(), "(\"TST_VALUES\")");
  EXPECT_EQ(panels().find("TST_OFFSET_POINT"), nullptr);
  EXPECT_TRUE(panels().find("TST_VALUES")->active);
  runtime().feed("3");
  EXPECT_DOUBLE_EQ(lisp::to_double(running().get("width")), 3.0);

  // A terminating dialog named again keeps what was entered in it.
  runtime().feed(":name \"Kept\"");
  host::message_log().clear();
  runtime().feed("tst_values :count 2");
  EXPECT_EQ(runs(), "(\"TST_VALUES\")");
  EXPECT_TRUE(texts(host::MessageKind::output).empty());  // nothing was cancelled
  EXPECT_EQ(lisp::prin1(running().get("name")), "\"Kept\"");
  EXPECT_EQ(lisp::to_integer(running().get("count")), 2);

  // A program's call of a dialog that runs: refused, the open run goes on.
  host::message_log().clear();
  EXPECT_EQ(test::printed("(dt::tst_values :name \"P\" :width 2 :count 3)"), "NIL");
  EXPECT_EQ(
      texts(host::MessageKind::error),
      std::vector<std::string>{"Value Test is open already and was not started again: end it with OK or cancel first"});
  EXPECT_EQ(lisp::prin1(running().get("name")), "\"Kept\"");
  runtime().feed("cancel");

  // A sub-dialog named while it runs is brought back; a sub-dialog that
  // calls itself is refused, and its field gets no value.
  runtime().feed("tst_picks :rows");
  host::message_log().clear();
  runtime().feed("tst_rows :start_row 2");
  EXPECT_EQ(runs(), "(\"TST_ROWS\" \"TST_PICKS\")");
  EXPECT_TRUE(texts(host::MessageKind::error).empty());
  EXPECT_EQ(lisp::to_integer(running().get("start_row")), 2);
  runtime().feed("cancel cancel");
  DialogDecl self;
  self.name = "tst_self_calling";
  self.package = "DIALOG-TESTS";
  self.kind = DialogKind::subaction;
  VarDecl& again = self.add("again", UiType::invisible, ValueType::list);
  again.input.kind = InputKind::subdialog;
  again.input.subdialog = "tst_self_calling";
  again.on_no_result = [](DialogRun&) { host::message_log().add(host::MessageKind::output, "No second run"); };
  declare_dialog(std::move(self));
  DialogDecl caller;
  caller.name = "tst_self_caller";
  caller.package = "DIALOG-TESTS";
  caller.kind = DialogKind::terminating;
  VarDecl& sub = caller.add("sub", UiType::invisible, ValueType::list);
  sub.input.kind = InputKind::subdialog;
  sub.input.subdialog = "tst_self_calling";
  declare_dialog(std::move(caller));
  host::message_log().clear();
  runtime().feed("tst_self_caller :sub :again :x");
  EXPECT_EQ(texts(host::MessageKind::error),
            std::vector<std::string>{"Tst_Self_Calling is open already and was not started again: end it with OK or "
                                     "cancel first; the rest of the line was not carried out: :x"});
  EXPECT_EQ(texts(host::MessageKind::output), std::vector<std::string>{"No second run"});
  EXPECT_EQ(runs(), "(\"TST_SELF_CALLING\" \"TST_SELF_CALLER\")");
  runtime().feed("cancel cancel");

  // A dialog declared to start anew ends the open run, which is cancelled.
  DialogDecl anew;
  anew.name = "tst_anew";
  anew.package = "DIALOG-TESTS";
  anew.kind = DialogKind::terminating;
  anew.starts_anew_when_named = true;
  anew.add("name", UiType::toggle_data, ValueType::string);
  anew.cancel_action = [](DialogRun&) {
    host::message_log().add(host::MessageKind::output, "Anew cancelled");
    return lisp::Ref();
  };
  declare_dialog(std::move(anew));
  runtime().feed("tst_anew :name \"First\"");
  host::message_log().clear();
  runtime().feed("tst_anew");
  EXPECT_EQ(texts(host::MessageKind::output), std::vector<std::string>{"Anew cancelled"});
  EXPECT_EQ(runs(), "(\"TST_ANEW\")");
  EXPECT_TRUE(lisp::is_nil(running().get("name")));
}

// A check that refuses without words of its own is told in the runtime's,
// which name what was refused as it was typed or picked and for which
// field, with what was typed after it on its line: a typed list, a number,
// a pick, a button and a switch.
TEST_F(Run, ACheckThatRefusesWithoutWordsIsToldWhatItRefused) {
  DialogDecl d;
  d.name = "tst_wordless";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  d.exclusion = {"left", "right"};
  auto refuse = [](DialogRun&, LAOBJ*) { return CheckResult::with_status(lisp::keyword("ERROR")); };
  d.add("start", UiType::toggle_data, ValueType::list).check = refuse;
  d.add("count", UiType::toggle_data, ValueType::number).check = refuse;
  VarDecl& part = d.add("part", UiType::toggle_data, ValueType::part_assembly);
  part.input.kind = InputKind::select;
  part.input.selection = {"*host-part-seltype*"};
  part.check = refuse;
  d.add("go", UiType::push_action, ValueType::none).check = refuse;
  d.add("left", UiType::boolean, ValueType::grouped_boolean).check = refuse;
  d.add("right", UiType::boolean, ValueType::grouped_boolean);
  declare_dialog(std::move(d));
  runtime().feed("tst_wordless");
  struct Case {
    const char* typed;
    const char* said;
  };
  const Case cases[] = {
      {":start '(:action :bogus) :count 2",
       "Invalid input for Start: '(:action :bogus); the rest of the line was not carried out: :count 2"},
      {":start '(:action :bogus)", "Invalid input for Start: '(:action :bogus)"},
      {":count 7 :go", "Invalid input for Count: 7; the rest of the line was not carried out: :go"},
      {":part pick 0,0,0 :count 2",
       "Invalid selection: pick 0,0,0; the rest of the line was not carried out: :count 2"},
      {":part \"/p2\"", "Invalid selection: \"/p2\""},
      {":go :count 2", "Go: This option is not available now; the rest of the line was not carried out: :count 2"},
      {":left", "Left: This option is not available now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    runtime().feed("cancel");
    runtime().feed("tst_wordless");
    host::message_log().clear();
    runtime().feed(c.typed);
    EXPECT_EQ(texts(host::MessageKind::error), std::vector<std::string>{c.said});
    EXPECT_TRUE(host::input_buffer().empty());
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_WORDLESS\")");
  }
}

TEST_F(Run, ExclusionConfirmationAndOkWhileTheQuestionIsOpen) {
  runtime().feed("tst_values :mode_b");
  DialogRun& run = running();
  EXPECT_TRUE(lisp::is_nil(run.get("mode_a")));
  EXPECT_EQ(field("TST_VALUES", "MODE_A").value, "off");
  EXPECT_EQ(field("TST_VALUES", "MODE_B").value, "on");
  runtime().feed(":name \"Q\" :width 1 :count 500");
  EXPECT_EQ(panels().prompt(), "Many copies take long. Do you want to continue");
  // An input that is no answer is named and dropped; the question stays.
  runtime().feed(":maybe");
  EXPECT_EQ(texts(host::MessageKind::error).back(),
            ":maybe was not taken: it is no answer to the question. Answer :yes or :no");
  EXPECT_EQ(panels().prompt(), "Many copies take long. Do you want to continue");
  runtime().feed("\"" + std::string(70, 'x') + "\"");
  EXPECT_EQ(texts(host::MessageKind::error).back(),
            "\"" + std::string(59, 'x') + "... was not taken: it is no answer to the question. Answer :yes or :no");
  // OK while the question is open answers it no and is used up: the
  // unconfirmed count is never applied (the person is told), and the dialog
  // goes on.
  std::size_t shown = texts(host::MessageKind::error).size();
  runtime().feed("complete");
  EXPECT_EQ(texts(host::MessageKind::error).at(shown),
            "500 was not taken: complete answered its open question :no, and complete was not carried out");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_VALUES\")");
  EXPECT_TRUE(lisp::is_nil(run.get("count")));
  runtime().feed(":count 5 complete");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_NE(texts(host::MessageKind::output).back().find("count=5"), std::string::npos);
}

TEST_F(Run, ProgrammaticCallsTakeTheirArgumentsAndNeverWait) {
  EXPECT_EQ(test::printed("(dt::tst_values :name \"P\" :width 2 :count 3)"), "\"P\"");
  // Missing must values: the refused OK ends the run without a result.
  EXPECT_EQ(test::printed("(dt::tst_values :name \"P\")"), "NIL");
  // A sub-action answers (exit-token value).
  EXPECT_EQ(test::printed("(dt::tst_rows nil :default '(:merge-rows (1 4)))"), "(NIL (2 5))");
  // A question with no input left is answered :no; the count stays empty.
  EXPECT_EQ(test::printed("(dt::tst_values :name \"Q\" :width 2 :count 900)"), "NIL");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_TRUE(host::input_buffer().empty());
}

TEST_F(Run, AFailureInsideAStepEndsTheRunCleanly) {
  DialogDecl d;
  d.name = "tst_failing";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  VarDecl& v = d.add("x", UiType::toggle_data, ValueType::number);
  v.after_input = [](DialogRun&) { lisp::error("broken handler for ~A", {lisp::keyword("X")}); };
  int cancelled = 0, cleaned = 0;
  d.cancel_action = [&cancelled](DialogRun&) {
    ++cancelled;
    return lisp::Ref();
  };
  d.cleanup = [&cleaned](DialogRun&) { ++cleaned; };
  declare_dialog(std::move(d));
  runtime().feed("tst_failing :x 1 :x 2");
  // The rest of the line was meant for the failed run: it is dropped, and
  // named in the failure's message.
  EXPECT_EQ(texts(host::MessageKind::error),
            std::vector<std::string>{
                "Exception in tst_failing: broken handler for X; what was typed after it was not carried out: :x 2"});
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_EQ(panels().find("TST_FAILING"), nullptr);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(cleaned, 1);
  EXPECT_TRUE(host::input_buffer().empty());
}

// Every way a run fails or does not start drops what was typed after it,
// named once, in the failure's own message: one message per ending.
TEST_F(Run, ARunThatFailsNamesWhatItDroppedInItsOwnMessage) {
  auto declare = [](const char* name, std::function<CheckResult(DialogRun&)> precondition, bool failing) {
    DialogDecl d;
    d.name = name;
    d.package = "DIALOG-TESTS";
    d.kind = DialogKind::terminating;
    d.precondition = std::move(precondition);
    VarDecl& v = d.add("x", UiType::toggle_data, ValueType::number);
    if (failing) v.after_input = [](DialogRun&) { lisp::error("broken handler for ~A", {lisp::keyword("X")}); };
    d.add("y", UiType::toggle_data, ValueType::number);
    declare_dialog(std::move(d));
  };
  declare(
      "tst_refused", [](DialogRun&) { return CheckResult::error("No part to work on"); }, false);
  // A refusal worded as a sentence: its full stop gives way to the rest.
  declare(
      "tst_refused_sentence", [](DialogRun&) { return CheckResult::error("No part to work on: make one first."); },
      false);
  declare(
      "tst_silent", [](DialogRun&) { return CheckResult::with_status(lisp::keyword("ERROR"), lisp::nil()); }, false);
  declare("tst_failing", nullptr, true);
  struct Case {
    std::vector<std::string> lines;  // typed, each a line, before any is read
    std::string said;                // the one error shown
  };
  const Case cases[] = {
      {{"tst_refused :x 1 :y 2"}, "No part to work on; what was typed after it was not carried out: :x 1 :y 2"},
      {{"tst_refused"}, "No part to work on"},
      {{"tst_refused_sentence :x 1"},
       "No part to work on: make one first; what was typed after it was not carried out: :x 1"},
      {{"tst_refused_sentence"}, "No part to work on: make one first."},
      {{"tst_silent :x 1"}, "What was typed after it was not carried out: :x 1"},
      {{"tst_failing :x 1 :x 2"},
       "Exception in tst_failing: broken handler for X; what was typed after it was not carried out: :x 2"},
      {{"tst_failing :x 1"}, "Exception in tst_failing: broken handler for X"},
      {{"tst_failing :x 1 :y 2", ":y 3", "complete"},
       "Exception in tst_failing: broken handler for X; what was typed after it was not carried out: :y 2 :y 3 "
       "complete"},
      // The refusals of input already say it in one message.
      {{"tst_no_such_command :x 1"},
       "Unknown command: tst_no_such_command; the rest of the line was not carried "
       "out: :x 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    host::message_log().clear();
    for (const std::string& line : c.lines) host::input_buffer().put(line);
    runtime().process();
    EXPECT_EQ(texts(host::MessageKind::error), std::vector<std::string>{c.said});
    EXPECT_TRUE(texts(host::MessageKind::status).empty());
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
    EXPECT_TRUE(host::input_buffer().empty());
  }
  // Inputs a failed run's clean-up puts are dropped with it, named in one line.
  DialogDecl d;
  d.name = "tst_failing_queue";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  d.add("x", UiType::toggle_data, ValueType::number).after_input = [](DialogRun&) { lisp::error("broken"); };
  d.cleanup = [](DialogRun&) { test::step("(frame2::put-buffer \":a\") (frame2::put-buffer \":b\")"); };
  declare_dialog(std::move(d));
  host::message_log().clear();
  runtime().feed("tst_failing_queue :x 1");
  EXPECT_EQ(texts(host::MessageKind::error), std::vector<std::string>{"Exception in tst_failing_queue: broken"});
  EXPECT_EQ(texts(host::MessageKind::status), std::vector<std::string>{"Input dropped (its dialog has ended): :a :b"});
  EXPECT_TRUE(host::input_buffer().empty());
}

TEST_F(Run, TextQueuedByARunThatEndsIsDropped) {
  DialogDecl d;
  d.name = "tst_queueing";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  VarDecl& v = d.add("x", UiType::toggle_data, ValueType::number);
  v.after_input = [](DialogRun&) {
    test::step("(frame2::put-buffer \":y\")");
    test::step("(frame2::put-buffer \"2\")");
  };
  d.add("y", UiType::toggle_data, ValueType::number);
  d.cancel_action = [](DialogRun&) {
    test::step("(frame2::put-buffer \":done\")");
    return lisp::Ref();
  };
  declare_dialog(std::move(d));
  // Text put by a step is read next, in order, before what was typed after.
  runtime().feed("tst_queueing :x 1 :x 5");
  DialogRun& run = running();
  EXPECT_EQ(lisp::to_integer(run.get("y")), 2);
  EXPECT_EQ(lisp::to_integer(run.get("x")), 5);
  runtime().feed("cancel");
  EXPECT_EQ(texts(host::MessageKind::status), std::vector<std::string>{"Input dropped (its dialog has ended): :done"});
  EXPECT_TRUE(host::input_buffer().empty());
}

TEST_F(Run, ModelItemsNeedTheModelsResolver) {
  set_model_resolvers({}, {});
  runtime().feed("tst_picks :part \"/p1\"");
  runtime().feed("pick 0,0,0");
  EXPECT_EQ(texts(host::MessageKind::error),
            (std::vector<std::string>{"No such item: /p1", "Nothing to pick at 0,0,0"}));
  EXPECT_TRUE(lisp::is_nil(running().get("part")));
}

TEST_F(Run, BadInputNeverLeavesADialogHalfEnded) {
  // Each line is refused with a message; the dialog keeps waiting.
  const char* lines[] = {":count 1.5", ":count \"x\"",  ":speed fast", ":mirror 3", ":notes '(unclosed",
                         "42",         ":locked \"x\"", ":colour",     "pick",      "\"no\""};
  runtime().feed("tst_values");
  for (const char* line : lines) {
    std::size_t before = texts(host::MessageKind::error).size();
    runtime().feed(line);
    EXPECT_GT(texts(host::MessageKind::error).size(), before) << line;
    EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_VALUES\")") << line;
  }
  runtime().feed("cancel");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_TRUE(host::input_buffer().empty());
}

TEST_F(Run, ListTextIsReadAsPlainDataNeverByTheLispReader) {
  // Texts that crashed or hung the modeler when they reached the Lisp reader.
  const std::string lines[] = {":notes '(a #P",
                               ":notes '(1 #1=",
                               ":notes '(#1=(a . #1#))",
                               ":notes (1l999999999)",
                               ":notes '(\"\xF4\x90\x80\x80\")",
                               ":notes '(#.(setq cl-user::*evaluated* t))",
                               ":notes '" + std::string(30000, '(') + std::string(30000, ')'),
                               ":notes '(a . b)"};
  runtime().feed("tst_values :notes '(1 (2 \"three\") :four)");
  for (const std::string& line : lines) {
    std::size_t before = texts(host::MessageKind::error).size();
    runtime().feed(line);
    EXPECT_GT(texts(host::MessageKind::error).size(), before) << line.substr(0, 40);
    EXPECT_EQ(lisp::prin1(running().get("notes")), "(1 (2 \"three\") :FOUR)") << line.substr(0, 40);
  }
  EXPECT_EQ(test::printed("(boundp 'cl-user::*evaluated*)"), "NIL");
  runtime().feed("cancel");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
}

TEST_F(Run, QuestionsOfEachKindAndWhatTheirAnswersDo) {
  runtime().feed("tst_values :clear");
  EXPECT_EQ(texts(host::MessageKind::error).back(), "Nothing to clear");
  runtime().feed(":name \"N\" :clear :no");
  EXPECT_EQ(lisp::prin1(running().get("name")), "\"N\"");
  runtime().feed(":clear :yes");
  EXPECT_TRUE(lisp::is_nil(running().get("name")));
  EXPECT_EQ(texts(host::MessageKind::warning),
            (std::vector<std::string>{"Clearing deletes the name. Do you want to continue",
                                      "Clearing deletes the name. Do you want to continue"}));
  runtime().feed("cancel");
  // Save mode: :overwrite or :abort, and an option keyword is no answer: it
  // is entered again once the question is answered.
  runtime().feed("tst_picks :file \"old.bnd\" :start");
  EXPECT_EQ(texts(host::MessageKind::error).back(),
            ":start was not taken: it is no answer to the question. Answer :overwrite or :abort, then enter it again");
  runtime().feed(":abort");
  EXPECT_TRUE(lisp::is_nil(running().get("file")));
  EXPECT_EQ(panels().prompt(), "Select an option or click OK");
  runtime().feed(":file \"old.bnd\" :overwrite");
  EXPECT_EQ(lisp::prin1(running().get("file")), "\"old.bnd\"");
}

TEST_F(Run, AKeywordOptionPromptTakesEveryKeyword) {
  runtime().feed("tst_picks :mode :start");
  EXPECT_EQ(texts(host::MessageKind::error).back(), "Unknown MODE option :START");
  runtime().feed(":arc");
  EXPECT_EQ(lisp::prin1(running().get("mode")), ":ARC");
}

TEST_F(Run, OkWorkMayKeepTheDialogOpen) {
  int oks = 0;
  DialogDecl d;
  d.name = "tst_deferring";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  d.add("x", UiType::toggle_data, ValueType::number);
  d.ok_action = [&oks](DialogRun& run) {
    ++oks;
    if (lisp::is_nil(run.get("x"))) return lisp::Ref(lisp::keyword("DEFER-DIALOG-TERMINATION"));
    return lisp::Ref(run.get("x"));
  };
  declare_dialog(std::move(d));
  runtime().feed("tst_deferring complete");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "(\"TST_DEFERRING\")");
  runtime().feed(":x 3 complete");
  EXPECT_EQ(test::printed("(oli::host-inq-curr-cmds)"), "NIL");
  EXPECT_EQ(oks, 2);
}

TEST_F(Run, TheInteractiveEventIsRaisedForEachNewCommand) {
  test::step(
      "(progn (defvar cl-user::*raised* nil)"
      " (oli::host-subscribe-event oli::*host-interactive-event* (lambda () (push :interactive cl-user::*raised*))))");
  runtime().feed("tst_values :name \"A\"");
  runtime().feed(":width 2");
  runtime().feed("cancel");
  runtime().feed("tst_values cancel");
  EXPECT_EQ(test::printed("cl-user::*raised*"), "(:INTERACTIVE :INTERACTIVE)");
}

TEST_F(Run, PdsValuesAreKeptForTheNextRunUnlessTheRunSwitchesStoringOff) {
  runtime().feed("tst_values :level 0.8 cancel");
  runtime().feed("tst_values");
  EXPECT_DOUBLE_EQ(lisp::to_double(running().get("level")), 0.8);
  EXPECT_EQ(field("TST_VALUES", "LEVEL").value, "0.8");
  // Lisp code inside the run switches the storing off for this run only.
  EXPECT_EQ(test::printed("(pers::host-disable-dialog-pds :store t)"), "T");
  runtime().feed(":level 0.3 cancel");
  runtime().feed("tst_values");
  EXPECT_DOUBLE_EQ(lisp::to_double(running().get("level")), 0.8);
  runtime().feed(":level 0.4 cancel");
  runtime().feed("tst_values");
  EXPECT_DOUBLE_EQ(lisp::to_double(running().get("level")), 0.4);
  runtime().feed("cancel");
  EXPECT_NE(test::printed("(pers::host-disable-dialog-pds :store t)").find("no dialog is running"), std::string::npos);
}

// ---- Values the engine refuses before they reach a field, and toggles of
// a disabled field.

// An integer beyond the field's integers, or a number that is not finite,
// is refused with the field's message, whether typed or set by a step, and
// the field keeps its value.
TEST_F(Run, NumbersAFieldCannotHoldAreRefusedBeforeAnyCast) {
  ASSERT_TRUE(runtime().feed("tst_values :count 99999999999999999999"));
  EXPECT_EQ(texts(host::MessageKind::error).back(), "Invalid input for Count: 99999999999999999999");
  runtime().feed("7");
  DialogRun& run = running();
  lisp::Ref huge = lisp::read_from_string("99999999999999999999").value();
  lisp::Ref nan = lisp::real(std::nan(""));
  struct Case {
    const char* var;
    LAOBJ* value;
  };
  const Case cases[] = {{"count", huge}, {"count", nan}, {"width", nan}};
  for (const Case& c : cases) {
    host::message_log().clear();
    run.set_value(c.var, c.value);
    ASSERT_EQ(texts(host::MessageKind::error).size(), 1u) << c.var;
    EXPECT_EQ(lisp::prin1(run.get("count")), "7");
    EXPECT_TRUE(lisp::is_nil(run.get("width")));
  }
  runtime().feed("cancel");
  ASSERT_TRUE(runtime().feed("tst_picks"));
  for (LAOBJ* colour : {huge.get(), nan.get(), lisp::integer(-1), lisp::integer(0x1000000)}) {
    host::message_log().clear();
    running().set_value("colour", colour);
    EXPECT_EQ(texts(host::MessageKind::error).size(), 1u) << lisp::prin1(colour);
    EXPECT_TRUE(lisp::is_nil(running().get("colour")));
  }
  running().set_value("colour", lisp::integer(0xFF0000));
  EXPECT_EQ(lisp::to_integer(running().get("colour")), 0xFF0000);
}

// A toggle switched while its field is disabled keeps its value; the panel
// and the handler are told either way.
TEST_F(Run, AToggleStoresOnlyWhenEnabled) {
  ASSERT_TRUE(runtime().feed("tst_engine :flag"));
  DialogRun& run = running();
  GuiOptions off;
  off.enable = false;
  run.value_to_gui("flag", off);
  host::message_log().clear();
  runtime().feed(":on");
  EXPECT_TRUE(lisp::is_nil(run.get("flag")));
  EXPECT_EQ(texts(host::MessageKind::output).size(), 1u);
  GuiOptions on;
  on.enable = true;
  run.value_to_gui("flag", on);
  runtime().feed(":flag :on");
  EXPECT_FALSE(lisp::is_nil(run.get("flag")));
}

// OK or cancel while a question is open answers it no and is used up, in
// every dialog, typed or given to a programmatic run: the value under
// question is named as dropped, the dialog goes on, and OK then ends it
// with the value it held.
TEST_F(Run, OkOrCancelDuringAQuestionAnswersItNo) {
  int handled = 0, noes = 0;
  DialogDecl d;
  d.name = "tst_ok_at_question";
  d.package = "DIALOG-TESTS";
  d.kind = DialogKind::terminating;
  VarDecl& x = d.add("x", UiType::toggle_data, ValueType::number);
  x.check = [](DialogRun&, LAOBJ* v) { return lisp::to_double(v) > 10 ? CheckResult::confirm() : CheckResult::ok(); };
  x.confirm = Confirmation{};
  x.confirm->message = "A large x";
  x.confirm->on_no = [&noes](DialogRun&) { ++noes; };
  x.after_input = [&handled](DialogRun&) { ++handled; };
  d.ok_action = [](DialogRun& run) { return lisp::Ref(run.get("x")); };
  declare_dialog(std::move(d));
  for (const char* ending : {"complete", "cancel"}) {
    SCOPED_TRACE(ending);
    const std::vector<std::string> told = {std::string("50 was not taken: ") + ending +
                                           " answered its open question :no, and " + ending + " was not carried out"};
    // Given to a programmatic run: OK follows once its input runs out.
    handled = noes = 0;
    host::message_log().clear();
    EXPECT_EQ(test::printed(std::string("(dt::tst_ok_at_question :x 1 :x 50 (quote ") + ending + "))"), "1");
    EXPECT_EQ(texts(host::MessageKind::error), told);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(noes, 1);
    // Typed: the dialog waits on; the value typed again is asked about again.
    handled = noes = 0;
    host::message_log().clear();
    runtime().feed(std::string("tst_ok_at_question :x 1 :x 50 ") + ending);
    EXPECT_EQ(texts(host::MessageKind::error), told);
    EXPECT_FALSE(runtime().running().empty());
    runtime().feed(":x 50 :yes complete");
    EXPECT_TRUE(runtime().running().empty());
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(noes, 1);
  }
}

// An option typed while a question about a typed value is open, by what the
// question does with options: carried out, or not (the dialog goes on with
// its next variable, or counts it a no), the rest of its line going with it.
// Either way the value under question is named as dropped; a line that
// reports a change made elsewhere is carried out whatever the question does,
// and never told as not carried out. The value typed again is then taken.
TEST_F(Run, AnOptionEndingAQuestionNamesTheValueItDropped) {
  using OnKeyword = Confirmation::OnKeyword;
  const std::string not_carried_out =
      "50 was not taken: a question about it was open when :y 7 was typed, and :y 7 was not carried out. Enter both "
      "again";
  struct Case {
    OnKeyword on_keyword;
    bool report;  // :y reports a change made elsewhere
    const char* y;
    std::vector<std::string> told;
    int noes;  // times the question's no step ran
  } const cases[] = {
      {OnKeyword::enter_option,
       false,
       "7",
       {"50 was not taken: :y was chosen while its question was open. Enter it again"},
       0},
      {OnKeyword::next_variable, false, "NIL", {not_carried_out}, 0},
      {OnKeyword::answer_no, false, "NIL", {not_carried_out}, 1},
      {OnKeyword::next_variable,
       true,
       "7",
       {"50 was not taken: the table was changed while its question was open. Enter it again"},
       0},
      {OnKeyword::answer_no,
       true,
       "7",
       {"50 was not taken: the table was changed while its question was open. Enter it again"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report ? "report " : "") + c.y);
    DialogDecl d;
    d.name = "tst_option_at_question";
    d.package = "DIALOG-TESTS";
    d.kind = DialogKind::terminating;
    VarDecl& x = d.add("x", UiType::toggle_data, ValueType::number);
    x.check = [](DialogRun&, LAOBJ* v) { return lisp::to_double(v) > 10 ? CheckResult::confirm() : CheckResult::ok(); };
    x.confirm = Confirmation{};
    x.confirm->message = "A large x";
    x.confirm->on_keyword = c.on_keyword;
    int noes = 0;
    x.confirm->on_no = [&noes](DialogRun&) { ++noes; };
    VarDecl& y = d.add("y", UiType::toggle_data, ValueType::number);
    if (c.report) y.reports_change = [](const std::string&) { return std::string("the table was changed"); };
    d.ok_action = [](DialogRun& run) { return lisp::Ref(run.get("x")); };
    declare_dialog(std::move(d));
    host::message_log().clear();
    ASSERT_TRUE(runtime().feed("tst_option_at_question :x 50"));
    runtime().feed(":y 7");
    EXPECT_EQ(texts(host::MessageKind::error), c.told);
    EXPECT_EQ(lisp::prin1(running().get("y")), c.y);
    EXPECT_EQ(lisp::prin1(running().get("x")), "NIL");
    EXPECT_EQ(noes, c.noes);
    EXPECT_TRUE(test::input_tokens().empty());
    host::message_log().clear();
    runtime().feed(":x 50 :yes");
    EXPECT_TRUE(texts(host::MessageKind::error).empty());
    EXPECT_EQ(lisp::prin1(running().get("x")), "50");
    runtime().feed("cancel");
    EXPECT_TRUE(runtime().running().empty());
  }
}
