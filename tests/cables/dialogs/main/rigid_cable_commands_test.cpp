// The main cable dialog's commands typed as a person types them: the point
// editor's answer choosing what comes next, the delete question answered
// with another option, an option typed with its value at any question,
// bend-data files named empty, refused, overwritten and read over a stale
// size field, and point input's live preview.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace host::dialogs;

std::string temp_file(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("rigid_cable_commands_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

class RigidCableCommands : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load("(defun rows () (mapcar #'xyz (mapcar #'car (create-points-rad-list))))");
    runtime().feed("rigid_cable \"/c1\" 0,0,0 100,0,0 100,100,0");
    host::message_log().clear();
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(fs::path(temp_file("x")).parent_path(), ec);
  }
  static std::string prompt() {
    std::vector<std::string> p = host::message_log().texts(host::MessageKind::prompt);
    return p.empty() ? "" : p.back();
  }
};

constexpr const char* kPointPrompt =
    "Select 3D points to append to the table. Insert above a point by first selecting its row.";

// A stand-in point editor: OK answers the variable its caller enters next
// (a Lisp form typed as its one input), cancel answers nothing; "fail"
// as the form makes its start fail.
int g_editor_runs = 0;
void declare_point_editor() {
  DialogDecl d;
  d.name = "rigid_cable_edit_point";
  d.package = "LUMO-CABLES";
  d.kind = DialogKind::subaction;
  VarDecl& next = d.add("next", UiType::toggle_data, ValueType::keyword);
  next.prompt = "Next";
  next.keyword_takes_any = true;
  d.start = [](DialogRun& run) {
    ++g_editor_runs;
    if (lisp::is_nil(run.start_data())) lisp::error("no start data");
    run.set_next_variable("next");
  };
  d.ok_action = [](DialogRun& run) {
    LAOBJ* v = run.get("next");
    if (lisp::is_keyword(v) && lisp::symbol_name(v) == "FAIL") lisp::error("The editor failed");
    return lisp::Ref(lisp::is_keyword(v) ? lisp::symbol(lisp::symbol_name(v), "LUMO-CABLES") : lisp::nil());
  };
  declare_dialog(std::move(d));
}

// The editor answering call_edit_point opens again at once; one that ends
// without a result (cancelled, or failing) leads to point input, never
// back into itself.
TEST_F(RigidCableCommands, ThePointEditorsAnswerChoosesWhatComesNext) {
  declare_point_editor();
  g_editor_runs = 0;
  runtime().feed(":call_edit_point :call_edit_point complete");
  EXPECT_EQ(g_editor_runs, 2);
  runtime().feed("cancel");
  EXPECT_EQ(g_editor_runs, 2);
  EXPECT_EQ(prompt(), kPointPrompt);
  // A failed run gives no result: point input, not the stale answer.
  runtime().feed(":call_edit_point :call_edit_point complete");
  runtime().feed(":fail complete");
  EXPECT_EQ(g_editor_runs, 4);
  EXPECT_EQ(prompt(), kPointPrompt);
  runtime().feed("200,100,0");
  EXPECT_EQ(run("(length (rows))"), "4");
  // No editor declared at all: the message, and point input goes on.
  runtime().feed("cancel");
}

// An editor that refuses its start is told once, with what was typed after
// it on its line, which is dropped; point input goes on with the next line.
TEST_F(RigidCableCommands, AnEditorThatRefusesToStartIsToldAndPointInputGoesOn) {
  runtime().feed(":call_edit_i_point 200,100,0");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(),
            "Pick an interpolation point of a spline segment to edit it; the rest of the line was not carried out: "
            "200,100,0");
  EXPECT_EQ(run("(length (rows))"), "3");
  runtime().feed("200,100,0");
  EXPECT_EQ(run("(length (rows))"), "4");
  runtime().feed("cancel");
}

// The delete question of a spline row answered with another option: nothing
// deleted, nothing queued, the option not entered; point input again.
TEST_F(RigidCableCommands, AnOptionTypedAtTheDeleteQuestionDeletesNothingAndQueuesNothing) {
  step("(kro-write-subpoints-to-ltab 2 (list (pt 100 50 0)) :s-type :spline-arc)");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))");
  runtime().feed(":cable_points :delete");
  EXPECT_EQ(prompt().rfind("Deleting the selected point(s), will delete the associated bspline as well", 0), 0u)
      << prompt();
  runtime().feed(":bend_rad");
  EXPECT_EQ(run("(kro-num-table-rows)"), "3");
  EXPECT_TRUE(test::input_tokens().empty());
  EXPECT_EQ(prompt(), kPointPrompt);
  // Answered yes, the row goes.
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))");
  runtime().feed(":cable_points :delete :yes");
  EXPECT_EQ(run("(kro-num-table-rows)"), "2");
  runtime().feed("cancel");
}

// An option typed with its value at one of the dialog's questions: the
// question ends, the option is not acted on, and what was typed with it on
// its line goes too, with a word why, so the value cannot answer the point
// input that follows; what the question was about is named as dropped.
// Every question of the dialog alike.
TEST_F(RigidCableCommands, AnOptionTypedAtAQuestionIsNotCarriedOutNorIsTheRestOfItsLine) {
  struct Case {
    const char* setup;     // a form run first
    const char* opens;     // the line that opens the question
    const char* question;  // how the question starts
    const char* typed;     // an option and its value, on one line
    const char* dropped;   // what the question was about, as told
  };
  const Case cases[] = {
      {"nil", "120,100,0", "The minimum straight distance between bends (30) has been violated",
       ":cable_points :spline-mode", "120,100,0 was not added"},
      {"(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))", ":insert_point 100,0,0",
       "The point 100,0,0 already exists at row 2", ":bend_rad 20", "100,0,0 was not added"},
      {"nil", ":cable_part \"/k2\"", "Do you want to use the existing data", ":creator \"typed after\"",
       "\"/k2\" was not taken"},
      {"(progn (kro-write-subpoints-to-ltab 2 (list (pt 100 50 0)) :s-type :spline-arc)"
       " (modeler:click-rows \"KRO-POINTS-21-DT\" '(2)))",
       ":cable_points :delete", "Deleting the selected point(s)", ":part_rev \"B\" 300,0,0", ":delete was not taken"},
  };
  const std::string state =
      "(list (rows) (get-kro-var :spline-mode) (get-cable-var :bend_rad) (get-cable-var :creator)"
      " (get-cable-var :part_rev) (host-pathname-to-obj \"/k2\"))";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    step(c.setup);
    std::string before = run(state);
    host::message_log().clear();
    runtime().feed(c.opens);
    ASSERT_EQ(prompt().rfind(c.question, 0), 0u) << prompt();
    runtime().feed(c.typed);
    const std::vector<host::Message>& log = host::message_log().entries();
    auto asked = std::find_if(log.begin(), log.end(),
                              [](const host::Message& m) { return m.kind == host::MessageKind::warning; });
    ASSERT_NE(asked, log.end());
    EXPECT_EQ(asked->answer, host::InputBuffer::tokenize(c.typed).front());
    EXPECT_EQ(errors(),
              std::vector<std::string>{std::string(c.dropped) + ": a question about it was open when " + c.typed +
                                       " was typed, and " + c.typed + " was not carried out. Enter both again"});
    EXPECT_EQ(prompt(), kPointPrompt);
    EXPECT_EQ(run(state), before);
    EXPECT_TRUE(test::input_tokens().empty());
  }
  // Typed again, the option is carried out.
  runtime().feed(":creator \"typed after\"");
  EXPECT_EQ(run("(get-cable-var :creator)"), "\"typed after\"");
  EXPECT_EQ(prompt(), kPointPrompt);
  runtime().feed("cancel");
}

// An empty file name is no file: nothing read, nothing written. No name to
// read is no file chosen; no name to write is refused in words, and the
// field keeps the name it had.
TEST_F(RigidCableCommands, AnEmptyFileNameReadsAndWritesNothing) {
  std::string before = run("(list *cable-vars* (rows))");
  std::string name = field("write_bnd");
  // A name of blanks alone is no name: refused in words, and no file of
  // that name is written.
  for (const char* empty : {"\"\"", "\"   \""}) {
    SCOPED_TRACE(empty);
    host::message_log().clear();
    runtime().feed(std::string(":bnd_file ") + empty);
    if (std::string(empty) == "\"\"")
      EXPECT_TRUE(errors().empty()) << errors().front();
    else
      EXPECT_EQ(errors(), std::vector<std::string>{"No file name was given: enter the name of a file"});
    host::message_log().clear();
    runtime().feed(std::string(":write_bnd ") + empty);
    EXPECT_EQ(errors(), std::vector<std::string>{"No BND file name was given: enter the name of the file to write"});
    EXPECT_EQ(field("write_bnd"), name);
    EXPECT_EQ(run("(list *cable-vars* (rows))"), before);
    EXPECT_FALSE(fs::exists("   "));
  }
  // The file fields end at the top prompt; point input is chosen again.
  runtime().feed(":points 200,100,0");
  EXPECT_EQ(run("(length (rows))"), "4");
  runtime().feed("cancel");
}

// A name with a blank at either end or a control character in it is a slip
// of the keyboard: refused in words to read and to write, and no file of
// that name is made (the folder holds only the good file written first).
TEST_F(RigidCableCommands, ASlippedFileNameIsRefusedAndWritesNothing) {
  std::string good = temp_file("good.BND");
  runtime().feed(":write_bnd " + in_quotes(good));
  ASSERT_TRUE(fs::exists(good)) << (errors().empty() ? "" : errors().front());
  std::string folder = fs::path(good).parent_path().string();
  const std::string names[] = {good + "   ", "   " + good, folder + "/  ", folder + "/a\tb.BND"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (const char* field : {":bnd_file ", ":write_bnd "}) {
      host::message_log().clear();
      runtime().feed(field + in_quotes(name));
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find("enter the name"), std::string::npos) << errors().front();
      EXPECT_TRUE(running());
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"good.BND"});
  runtime().feed("cancel");
}

// A file that is no bend-data file is refused before anything changes: the
// colours, the build state and the fields stay.
TEST_F(RigidCableCommands, ARefusedFileChangesNeitherModelNorFields) {
  std::string bad = temp_file("bad.BND");
  std::ofstream(bad) << "not a bend-data file\n";
  runtime().feed(":cable_col 255");
  std::string before = run("(list *cable-vars* (rows) (host-model-digest))");
  runtime().feed(":bnd_file " + in_quotes(bad));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(
      errors().front(),
      bad + ":1: not a BND file: the first line is not exactly 52 asterisks (the file was not read; nothing changed)");
  EXPECT_EQ(run("(list *cable-vars* (rows) (host-model-digest))"), before);
  runtime().feed("cancel");
}

// The file's size wins over the size field, and the preview and length are
// rebuilt with the file's radius.
TEST_F(RigidCableCommands, AFileReadsOverAStaleSizeAndRadius) {
  std::string file = temp_file("c1.BND");
  runtime().feed(":bend_rad 20 :write_bnd " + in_quotes(file));
  ASSERT_TRUE(fs::exists(file)) << (errors().empty() ? "" : errors().front());
  std::string written = run("(list (get-cable-var :cable_dia) (get-cable-var :bend_rad) (get-cable-var :tot_length))");
  runtime().feed(":cable_dia_vals \"8\" :bend_rad 40");
  ASSERT_NE(run("(list (get-cable-var :cable_dia) (get-cable-var :bend_rad) (get-cable-var :tot_length))"), written);
  runtime().feed(":bnd_file " + in_quotes(file));
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (get-cable-var :cable_dia) (get-cable-var :bend_rad) (get-cable-var :tot_length))"), written);
  runtime().feed("cancel");
}

// The profile's angle a file carries is the one the dialog shows after the
// read, and the one OK keeps: build, OK, open again says nothing.
TEST_F(RigidCableCommands, AFilesProfileAngleIsShownAndKept) {
  std::string file = temp_file("turned.BND");
  auto shown = [] { return run("(round pers::ext-rigid_cable-shape_rot)"); };
  runtime().feed(":shape_rot 30 :write_bnd " + in_quotes(file));
  ASSERT_TRUE(fs::exists(file)) << (errors().empty() ? "" : errors().front());
  runtime().feed(":shape_rot 0");
  ASSERT_EQ(shown(), "0");
  runtime().feed(":bnd_file " + in_quotes(file));
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(shown(), "30");
  EXPECT_EQ(run("(round (* 180 (/ (get-cable-var :shape_rot) pi)))"), "30");
  runtime().feed("complete");
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(round (* 180 (/ (getf (getf (get-kro-cable-attr (host-pathname-to-obj \"/c1\") :xform nil) "
                ":prop_list) :shape_rot) pi)))"),
            "30");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/c1\"");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(shown(), "30");
  runtime().feed("cancel");
}

// An existing file is overwritten only when the person says so.
TEST_F(RigidCableCommands, AnExistingFileIsOverwrittenOnlyWhenAsked) {
  std::string file = temp_file("old.BND");
  std::ofstream(file) << "old\n";
  runtime().feed(":write_bnd " + in_quotes(file) + " :abort");
  std::ifstream kept(file);
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "old");
  runtime().feed(in_quotes(file) + " :overwrite");
  std::ifstream written(file);
  std::getline(written, first);
  EXPECT_EQ(first, std::string(52, '*'));
  runtime().feed("cancel");
}

// Every cursor move while a point is awaited leaves one preview polyline.
TEST_F(RigidCableCommands, EveryCursorMoveLeavesOnePreview) {
  for (const char* at : {"hover 120,100,0", "hover 130,110,0", "hover 140,120,5"}) runtime().feed(at);
  std::string feedback = run("(modeler:viewport :feedback)");
  std::size_t first = feedback.find("CALCULATE-CURVE-FEEDBACK");
  ASSERT_NE(first, std::string::npos) << feedback;
  EXPECT_EQ(feedback.find("CALCULATE-CURVE-FEEDBACK", first + 1), std::string::npos) << feedback;
  EXPECT_NE(feedback.find("(140,120,5)"), std::string::npos) << feedback;
  runtime().feed("cancel");
  EXPECT_EQ(run("(modeler:viewport :feedback)").find("CALCULATE-CURVE-FEEDBACK"), std::string::npos);
}

// While a spline is being appended the preview starts at the point before
// it and runs through the spline's points to the cursor.
TEST_F(RigidCableCommands, ThePreviewOfAnOpenSplineStartsBeforeIt) {
  step(
      "(progn (kro-write-subpoints-to-ltab 2 (list (pt 150 100 0) (pt 100 100 0)) :s-type :spline-arc)"
      " (set-kro-var :spline-mode 2))");
  runtime().feed(":points hover 250,150,0");
  std::string feedback = run("(modeler:viewport :feedback)");
  std::size_t at = feedback.find("CALCULATE-CURVE-FEEDBACK");
  ASSERT_NE(at, std::string::npos) << feedback;
  std::string curve = feedback.substr(at);
  EXPECT_NE(curve.find("(100,0,0)"), std::string::npos) << curve;
  EXPECT_NE(curve.find("(250,150,0)"), std::string::npos) << curve;
  runtime().feed("cancel");
}

// Every points command ends with the mini toolbar's defaults: the entries a
// pick offered go, also after an unknown option and after No to the delete
// question; point input goes on.
TEST_F(RigidCableCommands, EveryPointsCommandPutsTheMiniToolbarBack) {
  auto offers_insert = [] {
    return run("(modeler:mtbar \"rigid_cable\")").find("\"Insert Point\"") != std::string::npos;
  };
  runtime().feed(":mtbar_mode :on pick 50,0,0");
  ASSERT_TRUE(offers_insert());
  runtime().feed(":cable_points :no-such");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(),
            "The option :no-such was not taken: the points table has no command :no-such (it takes :delete, :clear, "
            ":edit, :convert-to-polyline and the like); point input goes on: type a point as x,y,z");
  EXPECT_FALSE(offers_insert());
  // The last point picked selects its row, the end of a spline.
  step("(kro-write-subpoints-to-ltab 2 (list (pt 150 50 0) (pt 100 100 0)) :s-type :spline-arc)");
  runtime().feed("pick 100,100,0");
  ASSERT_EQ(run("(kro-get-selected-row-nums)"), "(2)");
  runtime().feed(":cable_points :delete :no");
  EXPECT_EQ(run("(kro-num-table-rows)"), "3");
  EXPECT_EQ(run("(modeler:mtbar \"rigid_cable\")").find("\"Edit Point\""), std::string::npos);
  EXPECT_EQ(prompt(), "Select 3D points to add to cable or pick on existing path to modify cable");
  EXPECT_TRUE(test::input_tokens().empty());
  runtime().feed("cancel");
}

// Each option typed alone prompts with what to give, never with its field's
// name; the switches say what on and off do.
TEST_F(RigidCableCommands, OptionsPromptWithWhatToGiveNotTheirNames) {
  const std::pair<const char*, const char*> cases[] = {
      {":mtbar_mode", "Use the mini toolbar in place of the dialog (on), or the dialog (off)"},
      {":check_rules", "Check the points against the manufacturing rules (on), or not (off)"},
      {":copilot_autodir", "Specify global copilot mode"},
      {":cable_feedback", "Show only the cable's path while editing (on), or the built cable as well (off)"},
      {":insert_point", "Enter the point to insert above the selected row"},
      {":insert_interpolation_point", "Enter a point on a spline segment to add it there as an interpolation point"},
      {":cable_points", "Enter a points table command, such as :delete, :clear or :edit"},
  };
  for (const auto& [typed, text] : cases) {
    runtime().feed(typed);
    EXPECT_EQ(prompt(), text) << typed;
  }
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

}  // namespace
