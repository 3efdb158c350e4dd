// A point's question in the main cable dialog, with the person acting in the
// points panel while it is open: a control pressed there is named by the
// act, never by the option it puts; the answer places the point it asked
// about where it was checked, whatever offset or row was chosen meanwhile;
// a point dropped at its question leaves the rows selected, so entering it
// again puts it where it was meant to go.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun no-offset () (set-kro-var :pick_offset (make-gpnt3d :x 0 :y 0 :z 0)) :ok)
)LISP";

class QuestionPlaces : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(kHelpers); }
  // Opens a cable whose last point asks the minimum-straight question.
  static void open_question(const std::string& name, const std::string& path) {
    step("(no-offset)");
    runtime().feed("rigid_cable \"" + name + "\" " + path);
    ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u) << prompt();
  }
  static void end_dialogs() {
    for (int i = 0; i < 3 && running(); ++i) runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
};

constexpr const char* kViolating = "0,0,0 100,0,0 100,40,0";
constexpr const char* kTwo = "((0.0 0.0 0.0) (100.0 0.0 0.0))";
constexpr const char* kThree = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 40.0 0.0))";

// Every control of the points panel that puts an option, used while the
// point's question is open: the point is named as not added and the act in
// the person's words (its label, pressed or chosen), never an option token
// nor "typed". The toggle pressed is up again. Then the point entered again
// and answered, the same act is carried out.
TEST_F(QuestionPlaces, AControlUsedAtAQuestionIsNamedByItsLabel) {
  struct Case {
    const char* act;  // the person's act, as a form
    const char* event;
    const char* subject;
    const char* redo;
  };
  const Case cases[] = {
      {"(progn (modeler:click-rows \"KRO-POINTS-21-DT\" '(1)) (modeler:press \"KRO-POINTS-11-PB\"))",
       "Edit was pressed", "Edit", "press Edit again"},
      {"(progn (modeler:click-rows \"KRO-POINTS-21-DT\" '(1)) (modeler:press \"KRO-POINTS-12-PB\"))",
       "Delete was pressed", "Delete", "press Delete again"},
      {"(modeler:double-click-row \"KRO-POINTS-21-DT\" 1)", "a row of the table was double-clicked", "the double-click",
       "double-click the row again"},
      {"(modeler:pick \"KRO-POINTS-13-RA\" :clear)", "Clear was chosen", "Clear", "choose Clear again"},
      {"(modeler:pick \"KRO-POINTS-13-RA\" :import)", "Import was chosen", "Import", "choose Import again"},
      {"(modeler:pick \"KRO-POINTS-13-RA\" :merge)", "Merge was chosen", "Merge", "choose Merge again"},
      {"(modeler:pick \"KRO-POINTS-13-RA\" :export)", "Export was chosen", "Export", "choose Export again"},
      {"(modeler:press \"KRO-POINTS-15-TB\")", "Spline was pressed", "Spline", "press Spline again"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    std::string name = "/b" + std::to_string(++n);
    open_question(name, kViolating);
    host::message_log().clear();
    step(c.act);
    EXPECT_EQ(errors(), std::vector<std::string>{"100,40,0 was not added: a question about it was open when " +
                                                 std::string(c.event) + ", and " + c.subject +
                                                 " was not carried out. Enter it again, then " + c.redo});
    EXPECT_EQ(run("(rows)"), kTwo);
    EXPECT_TRUE(running());
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_EQ(run("(list (host-togglebutton-set-p \"KRO-POINTS-14-TB\") (host-togglebutton-set-p "
                  "\"KRO-POINTS-15-TB\"))"),
              "(T NIL)");
    // The advice followed: the point again, answered, then the act.
    host::message_log().clear();
    runtime().feed("100,40,0 :yes");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(rows)"), kThree);
    step(c.act);
    for (const std::string& e : errors()) EXPECT_EQ(e.find("not carried out"), std::string::npos) << e;
    end_dialogs();
  }
  // The next cable starts as any does.
  host::message_log().clear();
  runtime().feed("rigid_cable \"/next\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-rows \"/next\")"), "3");
}

// While the question about a point is open the person sets a pick offset
// (the Offset by button, the offset field) or clicks a row; yes adds the
// point asked about, where it was checked (the offset holds for the next
// point).
TEST_F(QuestionPlaces, TheAnswerPlacesThePointItAskedAbout) {
  struct Case {
    const char* path;
    const char* before;  // typed after the path, before the question (a form when it starts with "(")
    const char* form;    // the person's act while the question is open
    const char* typed;   // typed after it, still at the question
    const char* rows;    // the path after :yes
    const char* offset;  // the pick offset then
  };
  const char* none = "(0.0 0.0 0.0)";
  const char* five = "(5.0 5.0 5.0)";
  const Case cases[] = {
      {"0,0,0 100,0,0 100,10,0", "", "(modeler:press \"KRO-POINTS-31-PB\")", "5,5,5 complete",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 10.0 0.0))", five},
      {"0,0,0 100,0,0 100,10,0", "", "(modeler:enter-text \"KRO-POINTS-32-TX\" \"5,5,5\")", "",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 10.0 0.0))", five},
      {"0,0,0 100,0,0 200,0,0 200,10,0", "", "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))", "",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (200.0 0.0 0.0) (200.0 10.0 0.0))", none},
      {"0,0,0 100,0,0 100,100,0", ":insert_point 100,-10,0", "(modeler:click-rows \"KRO-POINTS-21-DT\" '(0))", "",
       "((0.0 0.0 0.0) (100.0 -10.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0))", none},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.before);
    std::string name = "/p" + std::to_string(++n);
    if (c.before[0]) {
      step("(no-offset)");
      runtime().feed("rigid_cable \"" + name + "\" " + c.path);
      step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
      runtime().feed(c.before);
      ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u)
          << prompt();
    } else {
      open_question(name, c.path);
    }
    step(c.form);
    if (c.typed[0]) runtime().feed(c.typed);
    ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u) << prompt();
    runtime().feed(":yes");
    EXPECT_EQ(run("(rows)"), c.rows);
    EXPECT_EQ(run("(xyz (get-kro-var :pick_offset))"), c.offset);
    end_dialogs();
  }
  step("(no-offset)");
}

// A point entered with a row selected, to go above it, and dropped at its
// question (answered no, an option typed, a control used): the row is still
// selected, so the point entered again, as the message says, goes above it.
TEST_F(QuestionPlaces, ThePointEnteredAgainGoesWhereItWasMeantTo) {
  struct Case {
    const char* point;  // how the point is entered
    const char* ends;   // what ends its question (a form when it starts with "(")
  };
  const Case cases[] = {
      {":insert_point 100,-10,0", ":bend_rad 20"},
      {":insert_point 100,-10,0", "(modeler:pick \"KRO-POINTS-13-RA\" :import)"},
      {"100,-10,0", ":no"},
      {"100,-10,0", ":bend_rad 20"},
      {"100,-10,0", "(modeler:pick \"KRO-POINTS-13-RA\" :merge)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " " + c.ends);
    std::string name = "/s" + std::to_string(++n);
    step("(no-offset)");
    runtime().feed("rigid_cable \"" + name + "\" 0,0,0 100,0,0 100,100,0");
    step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
    runtime().feed(c.point);
    ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u) << prompt();
    if (c.ends[0] == '(')
      step(c.ends);
    else
      runtime().feed(c.ends);
    EXPECT_EQ(run("(rows)"), "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0))");
    EXPECT_EQ(run("(kro-get-selected-row-nums)"), "(1)");
    host::message_log().clear();
    runtime().feed(std::string(c.point) + " :yes");
    EXPECT_TRUE(errors().empty() || errors().front().find("no row is selected") == std::string::npos)
        << errors().front();
    EXPECT_EQ(run("(rows)"), "((0.0 0.0 0.0) (100.0 -10.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0))");
    end_dialogs();
  }
}

}  // namespace
