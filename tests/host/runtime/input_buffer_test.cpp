// The host's input buffer: how typed text splits into tokens, the order in
// which queued text is read, and what a person sees when typed text does not
// follow the grammar (an unterminated string or list, a stray parenthesis, a
// malformed point or number, a reader macro).
#include "host/runtime/input_buffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"
#include "tests/host/dialogs/test_dialogs.h"
#include "tests/support/lisp_eval.h"

namespace {

using V = std::vector<std::string>;

TEST(InputBuffer, TokensOfTheGrammar) {
  EXPECT_EQ(host::InputBuffer::tokenize("rigid_cable_offset_point :offset_pnt 1,2,3 complete"),
            (V{"rigid_cable_offset_point", ":offset_pnt", "1,2,3", "complete"}));
  EXPECT_EQ(host::InputBuffer::tokenize(":name \"a b \\\"c\\\"\"  :x -1.5e2"),
            (V{":name", "\"a b \\\"c\\\"\"", ":x", "-1.5e2"}));
  EXPECT_EQ(host::InputBuffer::tokenize(":comp_edit '(:action :edit :row (1 2)) next"),
            (V{":comp_edit", "'(:action :edit :row (1 2))", "next"}));
  // A parenthesis inside a string of a list does not end the list.
  EXPECT_EQ(host::InputBuffer::tokenize(":notes '(\"a)\" \"\\\")\") x"), (V{":notes", "'(\"a)\" \"\\\")\")", "x"}));
  EXPECT_EQ(host::InputBuffer::tokenize("   "), V{});
}

// Text that breaks the grammar still splits into tokens; what cannot be
// closed runs to the end of the text it came with, never into later text.
TEST(InputBuffer, UnclosedTextRunsToTheEndOfItsLine) {
  struct Case {
    const char* text;
    V tokens;
  };
  const Case cases[] = {
      {":name \"abc :count 3", {":name", "\"abc :count 3"}},
      {":name \"abc\\\" def", {":name", "\"abc\\\" def"}},  // an escaped quote does not close
      {":name \"abc\\", {":name", "\"abc\\"}},              // nor does a final backslash
      {":notes '(1 (2 3) :count 3", {":notes", "'(1 (2 3) :count 3"}},
      {":notes '(1 \"2)\" complete", {":notes", "'(1 \"2)\" complete"}},
      {":notes '(1 2)) next", {":notes", "'(1 2)", ")", "next"}},  // a stray ")" is a word
  };
  for (const Case& c : cases) EXPECT_EQ(host::InputBuffer::tokenize(c.text), c.tokens) << c.text;
  host::InputBuffer b;
  b.put(":name \"abc");
  b.put("complete");
  EXPECT_EQ(b.size(), 3u);
  b.take();
  EXPECT_EQ(*b.take(), "\"abc");
  EXPECT_EQ(*b.take(), "complete");
}

TEST(InputBuffer, QueueOrder) {
  host::InputBuffer b;
  b.put("a b");
  b.put_front("x");
  b.put("c");
  EXPECT_EQ(*b.take(), "x");
  EXPECT_EQ(*b.peek(), "a");
  EXPECT_EQ(b.size(), 3u);
}

TEST(InputBuffer, WordsCompareIgnoringLetterCase) {
  EXPECT_TRUE(host::same_word(":YES", ":yes"));
  EXPECT_TRUE(host::same_word("Complete", "cOMPLETE"));
  EXPECT_FALSE(host::same_word(":yes", ":ye"));
  EXPECT_FALSE(host::same_word(":no", ":on"));
}

TEST(InputBuffer, TextPutByActionsIsReadNextInOrderAndCanBeDropped) {
  host::InputBuffer b;
  b.put("typed later");
  b.put_next(":done");  // two puts in one step keep their order, before typed text
  b.put_next(":cable_points :update-shape");
  std::vector<std::string> order;
  while (auto t = b.peek()) {
    order.push_back(*b.take());
    if (order.size() == 1) b.put_next("again");  // a new step: in front again
  }
  EXPECT_EQ(order, (std::vector<std::string>{":done", "again", ":cable_points", ":update-shape", "typed", "later"}));
  b.put("x");
  b.put_next(":y :z");
  EXPECT_EQ(b.drop_action_text(), (std::vector<std::string>{":y", ":z"}));
  EXPECT_EQ(*b.take(), "x");
}

// The rest of a command that is not carried out goes with it: only what came
// with the token taken last (one typed line, one action's text), wherever it
// stands in the queue, never the lines before or after it.
TEST(InputBuffer, TheRestOfTheLineTakenLastCanBeDropped) {
  host::InputBuffer b;
  EXPECT_EQ(b.drop_rest_of_line(), V{});  // nothing taken yet
  b.put(":cable_points :spline-mode 1,2,3");
  b.put("10,0,0 20,0,0");
  EXPECT_EQ(*b.take(), ":cable_points");
  b.put_next(":done");  // an action's text, read first, is another line
  EXPECT_EQ(b.drop_rest_of_line(), (V{":spline-mode", "1,2,3"}));
  EXPECT_EQ(*b.take(), ":done");
  EXPECT_EQ(b.drop_rest_of_line(), V{});
  EXPECT_EQ(*b.take(), "10,0,0");
  EXPECT_EQ(b.rest_of_line(), (V{"20,0,0"}));  // read, and left queued
  b.put_next(":x");                            // put_next still goes in front after a drop
  EXPECT_EQ(b.rest_of_line(), V{});            // the next token is of another line
  EXPECT_EQ(b.drop_rest_of_line(), (V{"20,0,0"}));
  EXPECT_EQ(*b.take(), ":x");
  EXPECT_TRUE(b.empty());
}

// The queue's removals walk only as far as they must (actions' text sits in
// front, a line's tokens together). On random runs of every operation they
// leave exactly what removing every matching token from the whole queue
// leaves, and put_next goes where it went.
TEST(InputBuffer, RemovalsAnswerAsAWalkOverTheWholeQueue) {
  struct Token {
    std::string text;
    bool from_action;
    int line;
  };
  std::mt19937 rng(7);
  for (int run = 0; run < 400; ++run) {
    host::InputBuffer b;
    std::vector<Token> model;  // the whole queue, walked in full
    std::size_t next_pos = 0;
    int line = 0, taken_line = 0, word = 0;
    auto words = [&](int n) {
      std::string text;
      for (int i = 0; i < n; ++i) text += "w" + std::to_string(word++) + " ";
      return text;
    };
    for (int step = 0; step < 60; ++step) {
      int n = 1 + static_cast<int>(rng() % 4);
      std::string text = words(n);
      std::vector<Token> put;
      for (const std::string& t : host::InputBuffer::tokenize(text)) put.push_back({t, false, line + 1});
      switch (rng() % 7) {
        case 0:
          b.put(text);
          ++line;
          model.insert(model.end(), put.begin(), put.end());
          break;
        case 1:
          b.put_front(text);
          ++line;
          model.insert(model.begin(), put.begin(), put.end());
          next_pos += put.size();
          break;
        case 2: {
          b.put_next(text);
          ++line;
          for (Token& t : put) t.from_action = true;
          std::size_t at = std::min(next_pos, model.size());
          model.insert(model.begin() + static_cast<long>(at), put.begin(), put.end());
          next_pos = at + put.size();
          break;
        }
        case 3:
        case 4: {
          std::optional<std::string> got = b.take();
          next_pos = 0;
          ASSERT_EQ(got.has_value(), !model.empty());
          if (!got) break;
          ASSERT_EQ(*got, model.front().text);
          taken_line = model.front().line;
          model.erase(model.begin());
          break;
        }
        case 5: {
          V want;
          std::vector<Token> kept;
          for (Token& t : model) (t.from_action ? want.push_back(t.text) : kept.push_back(t));
          model = kept;
          next_pos = 0;
          ASSERT_EQ(b.drop_action_text(), want);
          break;
        }
        case 6: {
          V want;
          std::vector<Token> kept;
          std::size_t np = next_pos;
          for (std::size_t i = 0; i < model.size(); ++i) {
            if (taken_line != 0 && model[i].line == taken_line) {
              want.push_back(model[i].text);
              if (i < next_pos) --np;
            } else {
              kept.push_back(model[i]);
            }
          }
          model = kept;
          next_pos = np;
          ASSERT_EQ(b.drop_rest_of_line(), want);
          break;
        }
      }
      std::optional<std::string> next = b.next_of_line();
      bool of_line = !model.empty() && taken_line != 0 && model.front().line == taken_line;
      ASSERT_EQ(next.has_value(), of_line);
      if (next) {
        ASSERT_EQ(*next, model.front().text);
      }
    }
    V rest;
    while (std::optional<std::string> t = b.take()) rest.push_back(*t);
    V want;
    for (const Token& t : model) want.push_back(t.text);
    ASSERT_EQ(rest, want) << "run " << run;
  }
}

// ------------------------------------------------------------------ what a person sees

using namespace host::dialogs;

// A dialog with a value of each kind the grammar reads: a string, a list, a
// point and an integer.
class TypedText : public ::testing::Test {
 protected:
  void SetUp() override {
    lisp::make_package("INPUT-BUFFER-TEST", {}, {"LISP"});
    dialog_tests::declare_typing("tst_typing", "INPUT-BUFFER-TEST");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }

  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
  static DialogRun& running() {
    for (const Action* a : runtime().running())
      if (a->is_dialog()) return *const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
    throw std::runtime_error("no dialog runs");
  }
};

TEST_F(TypedText, EachBreakOfTheGrammarIsRefusedWithAMessageAndChangesNothing) {
  struct Case {
    const char* line;
    V messages;
  };
  const Case cases[] = {
      {":label \"abc", {"Invalid input for Label: \"abc"}},
      {":label \"abc :count 3", {"Invalid input for Label: \"abc :count 3"}},
      {":notes '(1 (2 3)", {"Invalid input for Notes: '(1 (2 3)"}},
      // A list is quoted to be one token: unquoted, its parts come one by one.
      {":notes (1 2)", {"Invalid input for Notes: (1; the rest of the line was not carried out: 2)"}},
      {":notes '(1 \"2)", {"Invalid input for Notes: '(1 \"2)"}},
      {":at 1,2", {"Invalid input for At: 1,2"}},
      {":at 1,,2", {"Invalid input for At: 1,,2"}},
      {":at 1,2,z", {"Invalid input for At: 1,2,z"}},
      {":count 1.2.3", {"Invalid input for Count: 1.2.3"}},
      {":count 1e", {"Invalid input for Count: 1e"}},
      {":tint 256,0,0", {"Invalid input for Tint: 256,0,0"}},
      {":tint 1,2", {"Invalid input for Tint: 1,2"}},
      {":tint 16777216", {"Invalid input for Tint: 16777216"}},
      {":width 2mm", {"Invalid input for Width: 2mm"}},
      {":nosuch", {"Unknown option: :nosuch"}},
  };
  ASSERT_TRUE(runtime().feed("tst_typing"));
  for (const Case& c : cases) {
    host::message_log().clear();
    runtime().feed(c.line);
    EXPECT_EQ(errors(), c.messages) << c.line;
    DialogRun& run = running();
    for (const char* var : {"label", "notes", "at", "count", "width", "tint"})
      EXPECT_TRUE(lisp::is_nil(run.get(var))) << c.line << ": " << var << " = " << lisp::prin1(run.get(var));
    runtime().feed("cancel");  // leaves a variable's prompt
    if (runtime().running().empty()) {
      ASSERT_TRUE(runtime().feed("tst_typing"));
    }
  }
}

// Numbers that name no finite value ("nan", "inf", one too large for a
// double) are no input a person means: refused as lengths, numbers, point
// coordinates and colours, with nothing stored.
TEST_F(TypedText, NumbersThatAreNotFiniteAreRefused) {
  ASSERT_TRUE(runtime().feed("tst_typing"));
  for (const char* line :
       {":at nan,0,0", ":at 1,inf,0", ":width 1e999", ":width -inf", ":count inf", ":count nan", ":tint nan"}) {
    host::message_log().clear();
    runtime().feed(line);
    EXPECT_EQ(errors().size(), 1u) << line;
    for (const char* var : {"at", "width", "count", "tint"})
      EXPECT_TRUE(lisp::is_nil(running().get(var))) << line << ": " << var << " = " << lisp::prin1(running().get(var));
    runtime().feed("cancel");
    if (runtime().running().empty()) {
      ASSERT_TRUE(runtime().feed("tst_typing"));
    }
  }
}

// A list that closes early leaves a stray ")": the list is taken, the ")" is
// refused.
TEST_F(TypedText, AStrayParenthesisAfterAListIsRefusedOnItsOwn) {
  runtime().feed("tst_typing :notes '(1 2)) :count 3");
  EXPECT_EQ(errors(), V{"Unknown option: ); the rest of the line was not carried out: :count 3"});
  EXPECT_EQ(lisp::prin1(running().get("notes")), "(1 2)");
}

// Typed text is read with the reader's evaluation off: "#." in a list is
// refused, and nothing it names runs.
TEST_F(TypedText, ReaderEvaluationInTypedListsIsRefused) {
  runtime().feed("tst_typing :notes '(#.(setq cl-user::*typed* 1))");
  EXPECT_EQ(errors(), V{"Invalid input for Notes: '(#.(setq cl-user::*typed* 1))"});
  EXPECT_EQ(test::printed("(boundp 'cl-user::*typed*)"), "NIL");
  EXPECT_TRUE(lisp::is_nil(running().get("notes")));
}

// Outside any dialog a token that is no command name is refused by name,
// an unterminated string with the rest of its line.
TEST_F(TypedText, TextNoCommandReadsIsRefusedByName) {
  runtime().feed("\"tst_typing :label");
  runtime().feed("'(tst_typing");
  runtime().feed("no_such_dialog");
  EXPECT_EQ(errors(), (V{"Unknown command: \"tst_typing :label", "Unknown command: '(tst_typing",
                         "Unknown command: no_such_dialog"}));
  EXPECT_TRUE(runtime().running().empty());
}

// The rest of a line whose command is unknown is dropped, named in the same
// message; the next line is carried out.
TEST_F(TypedText, TheRestOfALineNoCommandReadsIsNamed) {
  runtime().feed("no_such_dialog tst_typing :count 3");
  EXPECT_EQ(errors(),
            V{"Unknown command: no_such_dialog; the rest of the line was not carried out: tst_typing :count 3"});
  EXPECT_TRUE(runtime().running().empty());
  runtime().feed("tst_typing :count 3");
  EXPECT_EQ(lisp::prin1(running().get("count")), "3");
}

}  // namespace
