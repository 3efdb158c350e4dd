#include "host/app/shell.h"

#include "host/runtime/message_log.h"

#include <gtest/gtest.h>

#include <sstream>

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

TEST(Shell, InputLinesGoToTheDialogRuntimeByDefault) {
  // No dialog of that name: the runtime says so and the line fails.
  host::message_log().clear();
  std::istringstream in("no_such_command :x 1\n");
  std::ostringstream out;
  host::Shell shell;
  EXPECT_EQ(shell.run(in, out), 1);
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error),
            std::vector<std::string>{"Unknown command: no_such_command"});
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
