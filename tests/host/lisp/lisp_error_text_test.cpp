// The text of a formatted lisp::Error is the message its Lisp error shows.
#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

TEST(LispErrorText, FormatArgumentsAreSpread) {
  try {
    lisp::error("~A: no item is named ~S", {lisp::string("DELETE_3D"), lisp::string("/a")});
    FAIL() << "no error";
  } catch (const lisp::Error& e) {
    EXPECT_STREQ(e.what(), "DELETE_3D: no item is named \"/a\"");
  }
}

namespace {

// A list whose tail is itself, one nested 10000 levels deep, one of 100000
// elements.
constexpr const char* kCircular = "(let ((l (list 1 2 3))) (setf (cdr (last l)) l) l)";
constexpr const char* kDeep = "(let ((x nil)) (dotimes (i 10000 x) (setq x (list x))))";
constexpr const char* kLong = "(make-list 100000 :initial-element 7)";

LAOBJ* value_of(const char* source) {
  lisp::Result r = lisp::eval_string(source, false);
  EXPECT_TRUE(r.ok) << r.error;
  return r.ok ? r.value() : lisp::nil();
}

}  // namespace

// Every way a value reaches an error text or a message prints it bounded: a
// circular list ends in a #n# mark, a deep or long one is cut short.
TEST(LispErrorText, ValuesAreShownBounded) {
  struct Case {
    const char* value;
    const char* mark;  // what the bounded text shows in place of the rest
  };
  const Case values[] = {{kCircular, "#1#"}, {kDeep, "#"}, {kLong, "..."}};
  for (const Case& c : values) {
    SCOPED_TRACE(c.value);
    lisp::Ref x = value_of(c.value);
    lisp::define_special(lisp::symbol("*SHOWN*", "CL-USER"), x, lisp::Definition::every_load);
    std::vector<std::string> texts;
    // An error of the bridge's own, formatted from C++.
    try {
      lisp::error("no item is named ~S", {x});
    } catch (const lisp::Error& e) {
      texts.push_back(e.what());
    }
    // A type error raised from C++.
    try {
      lisp::type_error(x, "STRING");
    } catch (const lisp::Error& e) {
      texts.push_back(e.what());
    }
    // Lisp's own errors, one formatted by the program, one by the system.
    texts.push_back(test::eval_error("(error \"Bad value ~S\" *shown*)"));
    texts.push_back(test::eval_error("(char-upcase *shown*)"));
    // A message box given the value.
    host::message_log().clear();
    test::eval("(oli::host-display-error *shown*)");
    ASSERT_FALSE(host::message_log().entries().empty());
    texts.push_back(host::message_log().entries().back().text);
    for (const std::string& text : texts) {
      EXPECT_NE(text.find(c.mark), std::string::npos) << text;
      EXPECT_LT(text.size(), 1000u) << text;
    }
  }
}
