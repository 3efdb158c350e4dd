// Questions of the main cable dialog and of its build, typed as a person
// types: the build's question about a component too close to a bend refuses
// what is no answer and asks again, and no leaves the cable and what is
// stored of it without the components it did not build; a point dropped at
// its question is named whatever ended the question, and a change made
// meanwhile is never called not carried out.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun vol (name) (let ((o (host-pathname-to-obj name))) (and o (round (host-inq-part-volume o)))))
(defun stored-comps (name)
  (mapcar (lambda (e) (getf e :dist_len))
          (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :comp-list)))
(defun comp-rows () (host-get-logical-table-number-of-rows *kro-comps-table*))
(defun rows () (mapcar #'xyz (kro-get-points-list nil)))
(defun stored-rows (name) (length (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
)LISP";

constexpr const char* kPath = " 0,0,0 200,0,0 200,150,0";
// A clip 5 mm from the start: too close to the end of the first straight.
constexpr const char* kClipAt5 =
    ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5 :yes :accept";
constexpr const char* kTooClose = "The component COMP1(Type=clip) is too close (< 10) to the end of a straight segment";

class QuestionEndings : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
  static bool running() { return !runtime().running().empty(); }
  static std::string prompt() {
    std::vector<std::string> p = host::message_log().texts(host::MessageKind::prompt);
    return p.empty() ? "" : p.back();
  }
};

// The build's question, asked at Build Cable or at OK, takes only :yes or
// :no: a point, a word, an option or a pick typed there is refused in words
// and the question asked again. Yes builds the clip and stores it; no
// builds the cable bare, and neither the stored cable nor the components
// table lists the clip. The next cable is then built as usual.
TEST_F(QuestionEndings, TheBuildsQuestionRefusesWhatIsNoAnswer) {
  runtime().feed(std::string("rigid_cable \"/bare\"") + kPath + " complete");
  ASSERT_FALSE(running());
  const std::string bare = run("(vol \"/bare\")");
  struct Case {
    const char* builds;  // what starts the build
    const char* typed;   // typed at its question first
    std::vector<std::string> refused;
    const char* answer;
  };
  const std::string again = ": it is no answer to the question. Answer :yes or :no";
  const Case cases[] = {
      {":build_cbl", "50,50,0", {"50,50,0 was not added" + again + ", then enter it again"}, ":yes"},
      {":build_cbl", "50,50,0", {"50,50,0 was not added" + again + ", then enter it again"}, ":no"},
      {"complete", "yse", {"yse was not taken" + again}, ":no"},
      {"complete", "yse", {"yse was not taken" + again}, ":yes"},
      {":build_cbl", ":bend_rad 20", {":bend_rad was not taken" + again, "20 was not taken" + again}, ":no"},
      {"complete", "pick 100,0,0", {"The pick at 100,0,0 was not taken" + again + ", then pick again"}, ":no"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/w" + std::to_string(++n);
    SCOPED_TRACE(name + " " + c.builds + " " + c.typed + " " + c.answer);
    host::message_log().clear();
    runtime().feed("rigid_cable \"" + name + "\"" + kPath);
    runtime().feed(kClipAt5);
    ASSERT_TRUE(errors().empty()) << errors().front();
    host::message_log().clear();
    runtime().feed(std::string(c.builds) + " " + c.typed + " " + c.answer);
    EXPECT_EQ(errors(), c.refused);
    EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
    bool yes = std::string(c.answer) == ":yes";
    EXPECT_EQ(run("(list (get-cable-var :need_build) (comp-rows))"), yes ? "(NIL 1)" : "(NIL 0)");
    if (running()) runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-comps \"" + name + "\")"), yes ? "(5.0)" : "NIL");
    if (yes)
      EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
    else
      EXPECT_EQ(run("(vol \"" + name + "\")"), bare);
    EXPECT_TRUE(test::input_tokens().empty());
  }
  // Opened again, a cable built bare lists no component and builds as it is.
  host::message_log().clear();
  runtime().feed("rigid_cable \"/w2\" :build_cbl complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_TRUE(warnings().empty()) << warnings().front();
  EXPECT_EQ(run("(list (vol \"/w2\") (stored-comps \"/w2\"))"), "(" + bare + " NIL)");
}

// In an assembly built before with the clip where it fits, a later build
// with the clip moved too close answered no keeps the clip of the earlier
// build, and the stored cable lists that one.
TEST_F(QuestionEndings, NoKeepsTheComponentsAnEarlierBuildLeft) {
  runtime().feed(std::string("rigid_cable \"/a1\"") + kPath + " :build_method :assy");
  runtime().feed(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 "
      ":accept :build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string members = "(length (host-inq-obj-children (host-pathname-to-obj \"/a1\")))";
  ASSERT_EQ(run(members), "2");
  runtime().feed(":comp_edit '(:action :edit :row (0)) :comp_distance 5 :yes :accept :build_cbl :no");
  EXPECT_EQ(run(members), "2");
  EXPECT_EQ(run("(list (comp-rows) (getf (car (get-cable-var :comp-list)) :dist_len))"), "(1 50.0)");
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(stored-comps \"/a1\")"), "(50.0)");
}

// The point 100,40,0 opens the question about the minimum straight. Every
// way the question can end: an answer after a refused word, point or pick
// keeps the point; an option (with its value, one that opens a sub-dialog, a
// button's) names the point as not added and the option as not carried out;
// a cell edited meanwhile names the point only, and the edit stands; OK
// names it; cancel ends the dialog. Each is followed by the person's next
// step: the point typed again and answered, then OK builds what the table
// holds.
TEST_F(QuestionEndings, APointDroppedAtItsQuestionIsNamedWhateverEndedIt) {
  const std::string again = ": it is no answer to the question. Answer :yes or :no";
  const std::string dropped = "100,40,0 was not added: ";
  auto not_carried_out = [&](const std::string& command) {
    return dropped + "a question about it was open when " + command + " was typed, and " + command +
           " was not carried out. Enter both again";
  };
  struct Case {
    const char* ends;  // typed at the question, or a form (a person's act in a panel)
    std::vector<std::string> told;
    const char* rows;  // the path afterwards
    bool open;         // the question is still open
  };
  const char* two = "((0.0 0.0 0.0) (100.0 0.0 0.0))";
  const char* three = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 40.0 0.0))";
  const char* edited = "((0.0 0.0 0.0) (100.0 5.0 0.0))";
  const Case cases[] = {
      {"keep", {"keep was not taken" + again}, two, true},
      {"100,20,0", {"100,20,0 was not added" + again + ", then enter it again"}, two, true},
      {"pick 100,0,0", {"The pick at 100,0,0 was not taken" + again + ", then pick again"}, two, true},
      {":bend_rad 20", {not_carried_out(":bend_rad 20")}, two, false},
      {":insert_point 100,40,0", {not_carried_out(":insert_point 100,40,0")}, two, false},
      {":comp_edit '(:action :add :row nil)", {not_carried_out(":comp_edit '(:action :add :row nil)")}, two, false},
      {"(progn (modeler:click-rows \"KRO-POINTS-21-DT\" '(1)) (modeler:press \"KRO-POINTS-11-PB\"))",
       {dropped + "a question about it was open when Edit was pressed, and Edit was not carried out. Enter it "
                  "again, then press Edit again"},
       two,
       false},
      {"(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :y_coor 5)",
       {dropped + "the points table was changed while its question was open. Enter it again"},
       edited,
       false},
      {"complete", {dropped + "OK answered its open question :no"}, two, false},
      {"cancel", {}, two, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/c" + std::to_string(++n);
    SCOPED_TRACE(c.ends);
    step("(setq *kro-enable-cell-editing* t)");
    runtime().feed("rigid_cable \"" + name + "\" 0,0,0 100,0,0 100,40,0");
    ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u) << prompt();
    host::message_log().clear();
    if (c.ends[0] == '(')
      step(c.ends);
    else
      runtime().feed(c.ends);
    EXPECT_EQ(errors(), c.told);
    EXPECT_EQ(run("(rows)"), c.rows);
    EXPECT_TRUE(test::input_tokens().empty());
    bool ended = std::string(c.ends) == "complete" || std::string(c.ends) == "cancel";
    EXPECT_EQ(running(), !ended);
    // The next step: answered, or the point typed again and answered; then OK.
    host::message_log().clear();
    if (ended) {
      EXPECT_EQ(run("(and (host-pathname-to-obj \"" + name + "\") (stored-rows \"" + name + "\"))"),
                std::string(c.ends) == "complete" ? "2" : "NIL");
      continue;
    }
    runtime().feed(c.open ? ":yes" : "100,40,0 :yes");
    EXPECT_TRUE(errors().empty()) << errors().front();
    const std::string added = c.rows == edited ? "((0.0 0.0 0.0) (100.0 5.0 0.0) (100.0 40.0 0.0))" : three;
    EXPECT_EQ(run("(rows)"), added);
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-rows \"" + name + "\")"), "3");
  }
  // The next cable starts as any does.
  runtime().feed("rigid_cable \"/next\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-rows \"/next\")"), "3");
}

}  // namespace
