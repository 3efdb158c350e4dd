// The message boxes: questions answered from the input buffer, the output
// box, and the error box with its hook.
#include "host/runtime/messages.h"

#include <gtest/gtest.h>

#include "host/lisp/bridge.h"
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
  EXPECT_EQ(transcript(), V{"Warning: Shape invalid.  Continue? -> :yes"});
}

// A question box refuses, in words, each input that answers nothing and asks
// again, until it is answered; a viewport pick is one input, a cursor move
// none. OK and cancel answer it no and are taken with it, told as not
// carried out: read again after it, they would end what was not meant.
TEST_F(Messages, AQuestionRefusesWhatIsNoAnswerAndAsksAgain) {
  const char* const question = "(oli::host-display-question \"Shape invalid.  Continue?\")";
  const std::string asked = "Prompt: Shape invalid.  Continue?";
  const std::string yes = "Warning: Shape invalid.  Continue? -> :yes";
  struct Case {
    const char* buffer;
    const char* answer;
    std::size_t left;  // tokens still queued afterwards
    V transcript;
  } cases[] = {
      {":keep :yes",
       ":YES",
       0,
       {"Error: :keep was not taken: it is no answer to the question. Answer :yes or :no", asked, yes}},
      {"100,10,0 :yes complete",
       ":YES",
       1,
       {"Error: 100,10,0 was not added: it is no answer to the question. Answer :yes or :no, then enter it again",
        asked, yes}},
      {"pick 100,10,0 :yes",
       ":YES",
       0,
       {"Error: The pick at 100,10,0 was not taken: it is no answer to the question. Answer :yes or :no, then pick "
        "again",
        asked, yes}},
      // A pick without a position: the pick alone is refused, the answer taken.
      {"pick :yes",
       ":YES",
       0,
       {"Error: pick was not taken: it is no answer to the question. Answer :yes or :no", asked, yes}},
      {"hover 5,5,0 :yes", ":YES", 0, {yes}},
      {"complete :yes",
       ":NO",
       1,
       {"Warning: Shape invalid.  Continue? -> :no",
        "Error: complete was not carried out: it answered its open question :no"}},
      {"cancel",
       ":NO",
       0,
       {"Warning: Shape invalid.  Continue? -> :no",
        "Error: cancel was not carried out: it answered its open question :no"}},
      {"", ":NO", 0, {"Warning: Shape invalid.  Continue? -> :no"}},
      {":keep",
       ":NO",
       0,
       {"Error: :keep was not taken: it is no answer to the question. Answer :yes or :no", asked,
        "Warning: Shape invalid.  Continue? -> :no"}},
  };
  for (const Case& c : cases) {
    host::message_log().clear();
    host::input_buffer().clear();
    host::input_buffer().put(c.buffer);
    EXPECT_EQ(test::eval(question), c.answer) << c.buffer;
    EXPECT_EQ(host::input_buffer().size(), c.left) << c.buffer;
    EXPECT_EQ(transcript(), c.transcript) << c.buffer;
  }
  // A warning is no question: the input stays for whoever reads next.
  host::input_buffer().clear();
  host::input_buffer().put(":keep :yes");
  EXPECT_EQ(test::eval("(oli::host-display-warning \"The component lies off the cable\")"), ":NO");
  EXPECT_EQ(host::input_buffer().size(), 2u);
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
  EXPECT_EQ(transcript(), (V{"Prompt: Do you want to continue",
                             "Warning: Deleting the selected point(s) -> :CABLE_POINTS", "Warning: Again? -> :no"}));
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
