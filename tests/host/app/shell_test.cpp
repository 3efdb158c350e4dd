#include "host/app/shell.h"

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(Shell, ParenDepthIgnoresStringsCommentsAndCharacters) {
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"(a (b)", 1}, {"(a \"(\" b)", 0}, {"(a ; (\n b)", 0}, {"(a #\\( b)", 0}, {"(a \"\\\"(\")", 0}, {"())", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(host::open_paren_depth(c.text), c.depth) << c.text;
}

TEST(Shell, EvaluatesFormsAcrossLinesAndGoesOnAfterAnError) {
  std::istringstream in(
      "; a comment\n"
      "(+ 1\n   2)\n"
      "(error \"boom ~A\" 7)\n"
      "(values :a \"b\")\n"
      "\n"
      "rigid_cable\n");
  std::ostringstream out;
  host::Shell shell;
  int failed = shell.run(in, out);
  EXPECT_EQ(out.str(),
            "3\n"
            "Error: boom 7\n"
            ":A\n\"b\"\n"
            "> rigid_cable\n");
  EXPECT_EQ(failed, 2);
}

// A result prints whole as READ would take it back, but never without end: a
// circular list is marked, a long or a deep one is cut far out.
TEST(Shell, ResultsPrintBounded) {
  std::istringstream in(
      "(list 1 \"two\" :three)\n"
      "(let ((l (list 1 2 3))) (setf (cdr (last l)) l) l)\n"
      "(make-list 20000 :initial-element 0)\n"
      "(let ((x 0)) (dotimes (i 200) (setq x (list x))) x)\n");
  std::ostringstream out;
  host::Shell shell;
  EXPECT_EQ(shell.run(in, out), 0);
  std::istringstream printed(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(printed, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "(1 \"two\" :THREE)");
  EXPECT_EQ(lines[1], "#1=(1 2 3 . #1#)");
  std::string zeros;
  for (int i = 0; i < 10000; ++i) zeros += "0 ";
  EXPECT_EQ(lines[2], "(" + zeros + "...)");
  EXPECT_EQ(lines[3], std::string(100, '(') + "#" + std::string(100, ')'));
}

TEST(Shell, InputLinesGoToTheDialogRuntimeByDefault) {
  // No dialog of that name: the runtime says so, with the rest of the line
  // it drops, and the line fails.
  host::message_log().clear();
  std::istringstream in("no_such_command :x 1\n");
  std::ostringstream out;
  host::Shell shell;
  EXPECT_EQ(shell.run(in, out), 1);
  EXPECT_EQ(
      host::message_log().texts(host::MessageKind::error),
      std::vector<std::string>{"Unknown command: no_such_command; the rest of the line was not carried out: :x 1"});
}

TEST(Shell, InputLinesGoToTheInputHandler) {
  std::istringstream in("rigid_cable :bend_rad 5\n");
  std::ostringstream out;
  std::string seen;
  host::Shell shell([&](const std::string& line, std::ostream&) {
    seen = line;
    return true;
  });
  EXPECT_EQ(shell.run(in, out), 0);
  EXPECT_EQ(seen, "rigid_cable :bend_rad 5");
}

// (quit [status]) ends the script at once with its status: from a typed
// form, through a cleanup form, and from Lisp called back by a native
// function that ignores the failure its call answered.
struct QuitCase {
  const char* name;
  const char* form;
  int status;
};

class ShellQuit : public testing::TestWithParam<QuitCase> {};

TEST_P(ShellQuit, EndsTheScriptWithItsStatus) {
  lisp::defun("CL-USER", "CALL-BACK", "(fn)", [](const lisp::Args& a) {
    lisp::call(a["fn"], {});
    return lisp::Values(lisp::keyword("BACK"));
  });
  std::istringstream in(std::string("(+ 1 2)\n(defvar *cleaned* nil)\n") + GetParam().form +
                        "\n(+ 3 4)\nrigid_cable\n");
  std::ostringstream out;
  host::Shell shell([](const std::string&, std::ostream& o) {
    o << "input line\n";
    return true;
  });
  EXPECT_EQ(shell.run(in, out), 0);
  ASSERT_TRUE(shell.exit_status().has_value());
  EXPECT_EQ(*shell.exit_status(), GetParam().status);
  EXPECT_EQ(out.str(), "3\n*CLEANED*\n");
  if (std::string(GetParam().form).find("unwind-protect") != std::string::npos) {
    EXPECT_EQ(lisp::prin1(lisp::eval_string("cl-user::*cleaned*", false).value()), "T");
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ShellQuit,
                         testing::Values(QuitCase{"Quit", "(quit)", 0}, QuitCase{"QuitWithStatus", "(quit 7)", 7},
                                         QuitCase{"ExtQuit", "(ext:quit 5)", 5},
                                         QuitCase{"ThroughCleanup", "(unwind-protect (quit 2) (setf *cleaned* t))", 2},
                                         QuitCase{"ThroughNativeCode", "(call-back (lambda () (quit 4)))", 4}),
                         [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });
