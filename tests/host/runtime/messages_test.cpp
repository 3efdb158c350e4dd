// The message boxes: questions answered from the input buffer, the output
// box, and the error box with its hook.
#include "host/runtime/messages.h"

#include <gtest/gtest.h>

#include "host/lisp/bridge.h"
#include "host/runtime/held_error.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

using V = std::vector<std::string>;

V transcript() {
  V lines;
  for (const host::Message& m : host::message_log().entries()) lines.push_back(host::format_message(m));
  return lines;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    host::message_log().clear();
    host::input_buffer().clear();
  }
};

TEST_F(Messages, WarningsTakeTheirAnswerFromTheInputBuffer) {
  struct Case {
    const char* buffer;
    const char* answer;
    std::size_t left;  // tokens still queued afterwards
  } cases[] = {
      {":YES complete", ":YES", 1}, {":yes", ":YES", 0}, {":No", ":NO", 0}, {"", ":NO", 0},
      {"complete", ":NO", 1},  // not an answer: stays for the dialog
  };
  for (const Case& c : cases) {
    host::input_buffer().clear();
    host::input_buffer().put(c.buffer);
    EXPECT_EQ(test::eval("(oli::host-display-warning \"The component lies off the cable\")"), c.answer) << c.buffer;
    EXPECT_EQ(host::input_buffer().size(), c.left) << c.buffer;
  }
  host::message_log().clear();
  host::input_buffer().clear();
  host::input_buffer().put(":yes");
  EXPECT_EQ(test::eval("(oli::host-display-question \"Shape invalid.  Continue?\")"), ":YES");
  EXPECT_EQ(transcript(), (V{"Prompt: Shape invalid.  Continue?", "Warning: Shape invalid.  Continue? -> :yes"}));
}

// A question box refuses, in words, each input that answers nothing and asks
// again, until it is answered; a viewport pick is one input, a cursor move
// none. What was typed after a refused input on its line is dropped with it
// and named in the same message, and the next line is read as its own. OK
// and cancel answer it no and are taken with it, told as not carried out:
// read again after it, they would end what was not meant.
TEST_F(Messages, AQuestionRefusesWhatIsNoAnswerAndAsksAgain) {
  const char* const question = "(oli::host-display-question \"Shape invalid.  Continue?\")";
  const std::string asked = "Prompt: Shape invalid.  Continue?";
  const std::string yes = "Warning: Shape invalid.  Continue? -> :yes";
  const std::string no = "Warning: Shape invalid.  Continue? -> :no";
  const std::string again = ": it is no answer to the question. Answer :yes or :no";
  const std::string rest = "; the rest of the line was not carried out: ";
  struct Case {
    V lines;  // each put as a line of its own
    const char* answer;
    std::size_t left;  // tokens still queued afterwards
    V transcript;
  } cases[] = {
      {{":keep", ":yes"}, ":YES", 0, {"Error: :keep was not taken" + again, asked, yes}},
      // The answer typed on the refused line is not taken: the person has
      // not read the refusal yet.
      {{":keep :yes"}, ":NO", 0, {"Error: :keep was not taken" + again + rest + ":yes", asked, no}},
      {{":keep more words", ":yes complete"},
       ":YES",
       1,
       {"Error: :keep was not taken" + again + rest + "more words", asked, yes}},
      {{"100,10,0", ":yes complete"},
       ":YES",
       1,
       {"Error: 100,10,0 was not added" + again + ", then enter it again", asked, yes}},
      {{"100,10,0 :yes complete"},
       ":NO",
       0,
       {"Error: 100,10,0 was not added" + again + ", then enter it again" + rest + ":yes complete", asked, no}},
      {{"pick 100,10,0", ":yes"},
       ":YES",
       0,
       {"Error: The pick at 100,10,0 was not taken" + again + ", then pick again", asked, yes}},
      {{"pick 100,10,0 :yes"},
       ":NO",
       0,
       {"Error: The pick at 100,10,0 was not taken" + again + ", then pick again" + rest + ":yes", asked, no}},
      // A pick without a position: the pick alone is refused, and the input
      // after it is read as its own (what follows that is dropped).
      {{"pick :yes"}, ":YES", 0, {"Error: pick was not taken" + again, asked, yes}},
      {{"pick :yes complete"}, ":YES", 0, {"Error: pick was not taken" + again + rest + "complete", asked, yes}},
      {{"hover 5,5,0 :yes"}, ":YES", 0, {yes}},
      {{"complete :yes"}, ":NO", 1, {no, "Error: complete was not carried out: it answered its open question :no"}},
      {{"cancel"}, ":NO", 0, {no, "Error: cancel was not carried out: it answered its open question :no"}},
      {{""}, ":NO", 0, {no}},
      {{":keep"}, ":NO", 0, {"Error: :keep was not taken" + again, asked, no}},
  };
  for (const Case& c : cases) {
    std::string typed;
    for (const std::string& line : c.lines) typed += "|" + line;
    SCOPED_TRACE(typed);
    host::message_log().clear();
    host::input_buffer().clear();
    for (const std::string& line : c.lines) host::input_buffer().put(line);
    EXPECT_EQ(test::eval(question), c.answer);
    EXPECT_EQ(host::input_buffer().size(), c.left);
    // The question is shown when it is asked, before anything is read.
    V told = c.transcript;
    told.insert(told.begin(), asked);
    EXPECT_EQ(transcript(), told);
  }
  // A warning is no question: the input stays for whoever reads next.
  host::input_buffer().clear();
  host::input_buffer().put(":keep :yes");
  EXPECT_EQ(test::eval("(oli::host-display-warning \"The component lies off the cable\")"), ":NO");
  EXPECT_EQ(host::input_buffer().size(), 2u);
}

// While a step holds its last error back (to name what it drops with it), a
// prompt shows the error first: an error is never shown after the input the
// prompt asks for. A question asked under the hold tells its refusal before
// it asks again; a status line does not show the error held.
TEST_F(Messages, AHeldErrorIsShownBeforeThePromptThatFollowsIt) {
  struct Hold {
    Hold() { host::hold_last_error(); }
    ~Hold() { host::end_error_hold(); }
  };
  {
    Hold hold;
    host::show_error("The build was refused");
    host::show_status("Building");
    EXPECT_EQ(transcript(), V{"Status: Building"});
    host::show_prompt("Enter a point");
    EXPECT_EQ(transcript(), (V{"Status: Building", "Error: The build was refused", "Prompt: Enter a point"}));
    // Held again after the prompt: the step may still name what it drops.
    host::show_error("The path was refused");
    EXPECT_EQ(host::take_held_error(), "The path was refused");
  }
  host::message_log().clear();
  host::input_buffer().put("50,50,0 :yes");
  host::input_buffer().put(":yes");
  {
    Hold hold;
    host::show_error("A component was moved");
    EXPECT_EQ(test::eval("(oli::host-display-question \"Too close.  Continue?\")"), ":YES");
  }
  EXPECT_EQ(transcript(), (V{"Error: A component was moved", "Prompt: Too close.  Continue?",
                             "Error: 50,50,0 was not added: it is no answer to the question. Answer :yes or :no, "
                             "then enter it again; the rest of the line was not carried out: :yes",
                             "Prompt: Too close.  Continue?", "Warning: Too close.  Continue? -> :yes"}));
}

TEST_F(Messages, WarningDecoderAnswersExitInputsWithTheCallersKeyword) {
  host::input_buffer().put(":CABLE_POINTS :delete");
  EXPECT_EQ(test::eval("(frame2-ui:warning-decoder nil :lola-prompt \"Deleting the selected point(s)\""
                       " :prompt-text \"Do you want to continue\" :severity :medium"
                       " :exit-state-inputs '(:conn1 :cable_points))"),
            ":CABLE_POINTS");
  EXPECT_EQ(*host::input_buffer().take(), ":delete");
  // With nothing typed, no.
  EXPECT_EQ(test::eval("(frame2-ui:warning-decoder nil :lola-prompt \"Again?\")"), ":NO");
  EXPECT_EQ(transcript(),
            (V{"Prompt: Do you want to continue", "Warning: Deleting the selected point(s) -> :CABLE_POINTS",
               "Prompt: Again?", "Warning: Again? -> :no"}));
}

TEST_F(Messages, OutputBoxLinesShowAndClear) {
  test::eval(
      "(progn (frame2-ui:display \"### About\") (frame2::display-value \"converting and updating cable\")"
      "       (oli::host-display-message \"Row 3 breaks a rule\"))");
  EXPECT_FALSE(host::message_log().output_visible());
  EXPECT_EQ(test::eval("(frame2-ui:display :show)"), "T");
  EXPECT_TRUE(host::message_log().output_visible());
  EXPECT_EQ(host::message_log().output_lines(), (V{"### About", "converting and updating cable"}));
  test::eval("(frame2-ui:display :clear-hide)");
  EXPECT_FALSE(host::message_log().output_visible());
  EXPECT_TRUE(host::message_log().output_lines().empty());
  EXPECT_EQ(transcript(),
            (V{"Output: ### About", "Output: converting and updating cable", "Message: Row 3 breaks a rule"}));
  EXPECT_FALSE(lisp::eval_string("(frame2-ui:display :shw)", false).ok) << "a mistyped request is an error";
}

TEST_F(Messages, ErrorBoxAndItsHook) {
  test::eval("(progn (oli::host-display-error \"Help page 'x' not found\") (frame2:display-error nil))");
  EXPECT_EQ(transcript(), V{"Error: Help page 'x' not found"}) << "NIL is no message";
  test::eval(
      "(progn (defvar cl-user::*caught* nil)"
      " (let ((frame2::*display-error-hook* (lambda (text) (push text *caught*))))"
      "   (frame2:display-error \"redirected\")))");
  EXPECT_EQ(test::eval("*caught*"), "(\"redirected\")");
  EXPECT_EQ(transcript().size(), 1u);
  host::show_prompt("Enter the start row");
  host::show_status("3 rows");
  EXPECT_EQ(transcript().back(), "Status: 3 rows");
}

}  // namespace

// A way on said goes, as its steps, with the message that shows its words:
// with a held error, when it is shown; a way said inside a longer one's
// words is that one's part, and each goes once; a way weighed and never
// shown is dropped with the log.
TEST_F(Messages, AWaySaidGoesAsItsStepsWithTheMessageThatShowsIt) {
  using host::WayOn;
  const auto ways_of_last = [] { return host::message_log().entries().back().ways; };
  WayOn off;
  off.step(":check_rules :off to stop checking the design rules", {":check_rules :off"}).type(":bend_rad 100");
  WayOn part;
  part.type(":bend_rad 100");
  WayOn weighed;
  weighed.type(":bend_rad 7");
  host::said(weighed);
  host::said(part);
  const std::string text = "The bend radius 100 was not taken: type " + host::said(off);
  EXPECT_EQ(text,
            "The bend radius 100 was not taken: type :check_rules :off to stop checking the design rules, "
            "then :bend_rad 100");
  {
    struct Hold {
      Hold() { host::hold_last_error(); }
      ~Hold() { host::end_error_hold(); }
    } hold;
    host::show_error(text);
    EXPECT_TRUE(host::message_log().entries().empty());
  }
  ASSERT_EQ(ways_of_last().size(), 1u);
  EXPECT_EQ(ways_of_last()[0].inputs(), (V{":check_rules :off", ":bend_rad 100"}));
  // The shorter way went with it as its part: shown again, the words hold none.
  host::show_error(text);
  EXPECT_TRUE(ways_of_last().empty());
  // A described step ends what is typed.
  WayOn back;
  back.type(":points").step("the point again", {}).type("complete");
  host::display_message("To go on adding points, type " + host::said(back));
  EXPECT_EQ(ways_of_last().at(0).inputs(), V{":points"});
  host::message_log().clear();
  host::show_error("Type :bend_rad 7 to go on");
  EXPECT_TRUE(ways_of_last().empty());
}
