// Every question of the dialogs, typed at as a person types, line by line at
// the modeler: an input that answers nothing is refused at once, the refusal
// the first thing shown after the line (before the question is asked again,
// and before anything the person types next), and what was typed after it on
// its line is dropped with it, named in the same message; the next line is
// taken as its own and answers the question. That holds for the questions the
// dialogs ask (a point, a connector, a component's place ...) and for those
// asked inside a step that holds its messages back (Build and OK), or from a
// sub-dialog's step (the import's preview).
#include <fstream>
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/typed_lines.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun stored-comps (name)
  (mapcar (lambda (e) (getf e :dist_len))
          (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :comp-list)))
(defun running () (oli::host-inq-curr-cmds))
)LISP";

constexpr const char* kAgain = ": it is no answer to the question. ";
constexpr const char* kYesNo = "Answer :yes or :no";
constexpr const char* kRest = "; the rest of the line was not carried out: ";

constexpr const char* kClip =
    ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5";
constexpr const char* kTooClose = "The component Comp1(Type=clip) is too close (< 10) to the end of a straight segment";
constexpr const char* kMinStraight = "The minimum straight distance between bends (30) has been violated at segment 2.";
constexpr const char* kDeleteSpline =
    "Deleting the selected point(s), will delete the associated bspline as well. Do you want to continue";

struct Row {
  const char* what;
  std::string setup;     // lines typed first, separated by '|'; a line "(...)" is a form run as a step
  std::string opens;     // the line that asks the question
  std::string question;  // as asked again, and as answered
  std::string refused;   // a line with an input that answers nothing, and more after it
  std::string told;      // the one message shown for it
  std::string next;      // the next line: it answers the question
  std::string answer;    // the answer logged
  const char* probe;     // afterwards: a form showing the answer was taken and nothing dropped ran
  std::string after;
};

class QuestionRefusals : public test::MainDialog {
 protected:
  void SetUp() override {
    // The import takes its edges through the tools module: both load before
    // the test changes anything.
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load_helpers(kHelpers);
  }
  void set_up(const std::string& setup) {
    std::size_t from = 0;
    while (from <= setup.size()) {
      std::size_t at = setup.find('|', from);
      if (at == std::string::npos) at = setup.size();
      std::string line = setup.substr(from, at - from);
      if (!line.empty() && line.front() == '(')
        step(line);
      else if (!line.empty())
        runtime().feed(line);
      from = at + 1;
    }
  }
};

TEST_F(QuestionRefusals, ARefusalIsToldFirstAndTheRestOfItsLineIsDropped) {
  const std::string ell = "rigid_cable \"/t\" 0,0,0 200,0,0 200,150,0";
  // A path whose second row ends a spline.
  const std::string spline_row =
      "rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0 200,100,0|"
      "(kro-write-subpoints-to-ltab 2 (list (pt 100 50 0)) :s-type :spline-arc)|"
      "(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))";
  const std::string bnd = testing::TempDir() + "question_refusals.BND";
  std::ofstream(bnd) << "kept\n";
  const std::string point_no = std::string(kAgain) + kYesNo + ", then enter it again";
  const std::string no = std::string(kAgain) + kYesNo;
  const std::string ask = std::string(kTooClose) + ". Do you want to continue";
  const Row rows[] = {
      // Asked inside Build and OK, whose messages are held while they run.
      {"the build's question at Build Cable", ell + "|" + kClip + " :yes :accept", ":build_cbl", kTooClose,
       "50,50,0 :yes complete", "50,50,0 was not added" + point_no + kRest + ":yes complete", ":yes", ":yes",
       "(list (length (running)) (get-cable-var :need_build))", "(1 NIL)"},
      {"the build's question at OK", ell + "|" + kClip + " :yes :accept", "complete", kTooClose,
       "yse :bend_rad 20 cancel", "yse was not taken" + no + kRest + ":bend_rad 20 cancel", ":yes", ":yes",
       "(list (running) (stored-comps \"/t\") (get-cable-var :bend_rad))", "(NIL (5.0) 30)"},
      // Asked by the import's preview, from the sub-dialog's step.
      {"the import's design-rule question",
       "(wire \"short\" '((300 0 0) (300 20 0) (400 20 0)))|(current_part \"/\")|"
       "rigid_cable \"/t\" :bend_rad 10 0,0,0 300,0,0 :call_import_points :import_curves pick 300,10,0 pick "
       "350,20,0",
       ":accept", std::string(kMinStraight) + "  Continue?", "maybe :yes complete",
       "maybe was not taken" + no + kRest + ":yes complete", ":yes", ":yes", "(list (running) (length (rows)))",
       "((\"RIGID_CABLE\") 4)"},
      // The dialogs' own questions.
      {"the point question", "rigid_cable \"/t\" 0,0,0 100,0,0", "100,40,0", kMinStraight, "100,20,0 :yes complete",
       "100,20,0 was not added" + point_no + kRest + ":yes complete", ":yes", ":yes",
       "(list (length (running)) (length (rows)))", "(1 3)"},
      {"the inserted point's question",
       "rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))",
       ":insert_point 90,0,0", kMinStraight, "maybe :yes complete",
       "maybe was not taken" + no + kRest + ":yes complete", ":no", ":no", "(list (length (running)) (length (rows)))",
       "(1 3)"},
      {"the cable part's question", "rigid_cable \"/t\" 0,0,0 100,0,0", ":cable_part \"/t2\"",
       "Do you want to use the existing data to start the new cable or clear the data", "maybe :yes complete",
       std::string("maybe was not taken") + kAgain +
           "Answer :yes (Keep) to start the new cable from the data in the dialog, :other (Clear) to start it with "
           "that data cleared, or :no (Cancel) to enter another cable part" +
           kRest + ":yes complete",
       ":yes", ":yes", "(list (length (running)) (length (rows)))", "(1 2)"},
      {"the connector's question", "rigid_cable \"/t\" :check_rules :off 0,0,0 32,0,0 32,100,0|:check_rules :on",
       ":conn1 \"plug\"",
       "The minimum straight distance for connector 1 has been violated.\nThe first straight segment must be 13 "
       "longer to use this connector.",
       "maybe :yes complete", "maybe was not taken" + no + kRest + ":yes complete", ":yes", ":yes",
       "(list (length (running)) (get-cable-var :conn1))", "(1 \"plug\")"},
      {"the size's question about splines",
       "rigid_cable \"/t\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0|"
       "(progn (modeler:click-polestar '(0 1)) t)|:cable_points :polyline-mode|(set-cable-var :shape-uid \"Flat\")",
       ":cable_dia_vals \"10 2 15\"",
       "The new shape only supports linear segments, but the current cable has splines/arcs.  Select Continue to "
       "convert path to polyline approximations",
       "maybe :yes complete", "maybe was not taken" + no + kRest + ":yes complete", ":no", ":no",
       "(list (length (running)) (get-cable-var :current-shape-params))", "(1 (:DIAMETER 6 :MIN_STR_DIST 30))"},
      {"the points table's delete question", spline_row, ":cable_points :delete", kDeleteSpline, "maybe :yes complete",
       "maybe was not taken" + no + kRest + ":yes complete", ":no", ":no", "(list (length (running)) (length (rows)))",
       "(1 4)"},
      {"the BND file's overwrite question", "rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0", ":write_bnd \"" + bnd + "\"",
       "The file " + bnd + " exists already", "maybe :overwrite complete",
       std::string("maybe was not taken") + kAgain + "Answer :overwrite or :abort" + kRest + ":overwrite complete",
       ":abort", ":abort", "(list (length (running)) (probe-file-text))", "(1 \"kept\")"},
      {"the point editor's delete question", spline_row + "|:call_edit_point",
       ":delete_mode :point_sel pick 100,100,0 :next", kDeleteSpline, "maybe :yes :accept_it",
       "maybe was not taken" + no + kRest + ":yes :accept_it", ":no", ":no", "(list (running) (length (rows)))",
       "((\"RIGID_CABLE_EDIT_POINT\" \"RIGID_CABLE\") 4)"},
      {"the component dialog's distance question", ell, kClip, ask, "50,50,0 :yes :accept",
       "50,50,0 was not added" + point_no + kRest + ":yes :accept", ":yes", ":yes",
       "(list (running) (get-cable-var :comp-list))", "((\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\") NIL)"},
      {"the component dialog's percentage question", ell,
       ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :percentage :comp_percent 1", ask,
       "maybe :yes :accept", "maybe was not taken" + no + kRest + ":yes :accept", ":no", ":no",
       "(list (running) (get-cable-var :comp-list))", "((\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\") NIL)"},
      {"the component dialog's end question", ell + "|" + kClip + "|:yes", ":comp_dist_end", ask, "maybe :yes :accept",
       "maybe was not taken" + no + kRest + ":yes :accept", ":no", ":no", "(list (running) (get-cable-var :comp-list))",
       "((\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\") NIL)"},
  };
  step("(defun probe-file-text () (with-open-file (s \"" + bnd + "\") (read-line s)))");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runtime().reset();
    step("(current_part \"/\")");
    step("(let ((o (host-pathname-to-obj \"/t\"))) (when o (delete_3d o)))");
    set_up(r.setup);
    host::message_log().clear();
    const std::string shown = test::typed_lines({r.opens, r.refused, r.next});
    // The refusal first, then the question asked again, then the next line,
    // which answers it.
    const std::string told = "> " + r.refused + "\nError: " + r.told + "\nPrompt: " + r.question + "\n> " + r.next +
                             "\nWarning: " + r.question + " -> " + r.answer + "\n";
    EXPECT_NE(shown.find(told), std::string::npos) << shown;
    // The question was asked once, and answered by that line alone.
    EXPECT_EQ(host::message_log().texts(host::MessageKind::warning), std::vector<std::string>{r.question});
    EXPECT_EQ(errors(), std::vector<std::string>{r.told});
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_EQ(run(r.probe), r.after);
  }
}

// The build's question typed at slowly, an input to a line, as a person
// answers what is shown: each refusal comes before the question is asked
// again, never after the next input. At Build Cable the clip is built and
// the dialog goes on; at OK the cable is stored with it.
TEST_F(QuestionRefusals, TheBuildsQuestionTellsEachRefusalBeforeAskingAgain) {
  for (const char* builds : {":build_cbl", "complete"}) {
    SCOPED_TRACE(builds);
    runtime().reset();
    step("(let ((o (host-pathname-to-obj \"/q1\"))) (when o (delete_3d o)))");
    host::message_log().clear();
    runtime().feed("rigid_cable \"/q1\" 0,0,0 200,0,0 200,150,0");
    test::typed_lines({kClip, ":yes", ":accept"});
    ASSERT_TRUE(errors().empty()) << errors().front();
    host::message_log().clear();
    const std::string shown = test::typed_lines({builds, "50,50,0", "yse", ":yes"});
    const std::string asked = std::string("Prompt: ") + kTooClose + "\n";
    // The question is shown as soon as it is asked, before the next input.
    EXPECT_NE(shown.find(std::string("> ") + builds + "\n" + asked + "> 50,50,0\nError: 50,50,0 was not added" +
                         kAgain + kYesNo + ", then enter it again\n" + asked + "> yse\nError: yse was not taken" +
                         kAgain + kYesNo + "\n" + asked + "> :yes\nWarning: " + kTooClose + " -> :yes\n"),
              std::string::npos)
        << shown;
    bool at_ok = std::string(builds) == "complete";
    EXPECT_EQ(run("(list (length (running)) (get-cable-var :need_build))"), at_ok ? "(0 NIL)" : "(1 NIL)");
    if (!at_ok) runtime().feed("complete");
    EXPECT_EQ(run("(stored-comps \"/q1\")"), "(5.0)");
  }
}

}  // namespace
