// The safe data reader: plain data reads as the standard reader would read
// it; everything else (the texts that crashed or hung the Lisp reader among
// them) is refused with its position, at once.
#include "host/plugin/data_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"

namespace {

// Checks plain_data::read and plain_data::problem with tables of small cases. Two of the tests go
// from text to value: accepted texts are compared by how Lisp prints the result, refused ones by
// the start of the error. The third goes the other way: it builds values with the full Lisp
// evaluator, which can make loops and infinities, and asks problem about them. read_printed folds
// a result into one string, so an unexpected refusal shows its reason in the failed comparison.
std::string read_printed(const std::string& text) {
  plain_data::ReadResult r = plain_data::read(text, "CL-USER");
  return r.ok ? lisp::prin1(r.value()) : "ERROR " + r.error;
}

TEST(DataReader, ReadsPlainDataAsTheStandardReader) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // The printed form also tells the type: "+12." is an integer but "1.e2" a float, -4/2 is reduced
  // to -2, and 0.1f0 prints without an exponent marker because it is read as a double.
  const Case cases[] = {
      {"42", "42"},
      {"-7", "-7"},
      {"+12.", "12"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {"2/3", "2/3"},
      {"-4/2", "-2"},
      {"12.5", "12.5"},
      {"12.5d0", "12.5"},
      {"1e3", "1000.0"},
      {".5", "0.5"},
      {"-1.5d-7", "-1.5e-7"},
      // A negative zero is zero: no "-0.0" is kept.
      {"-0.0", "0.0"},
      {"-0d0", "0.0"},
      {"0.1f0", "0.1"},
      {"1.e2", "100.0"},
      {"\"Cable \\\"A\\\" ä\"", "\"Cable \\\"A\\\" ä\""},
      {"\"a\\b\"", "\"ab\""},
      {":check_rules", ":CHECK_RULES"},
      {"kro-cable", "KRO-CABLE"},
      {"nil", "NIL"},
      {"()", "NIL"},
      {"t", "T"},
      {" ; a comment\n ( :a 1 (2 (\"x\" nil)) ) ; another\n", "(:A 1 (2 (\"x\" NIL)))"},
      {"(:kro_cable_dia 12.5d0 :count 3)", "(:KRO_CABLE_DIA 12.5 :COUNT 3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_printed(c.text), c.printed) << c.text;
  // Symbols land in the package asked for, floats are doubles.
  plain_data::ReadResult r = plain_data::read("(a-new-symbol 0.1)", "KEYWORD");
  // Fatal on failure, since the lines below take the value apart.
  ASSERT_TRUE(r.ok) << r.error;
  // The text has no colon, so being eq to the keyword shows that the package argument alone
  // decided where the symbol went.
  EXPECT_TRUE(lisp::eq(lisp::car(r.value()), lisp::keyword("A-NEW-SYMBOL")));
  EXPECT_TRUE(lisp::equal(lisp::nth(r.value(), 1), lisp::real(0.1)));
  // Whatever a session did to the Lisp reader's state.
  ASSERT_TRUE(lisp::eval_string("(setq *read-base* 16 *read-default-float-format* 'single-float)", false).ok);
  // Under these settings the Lisp reader would take 10 as sixteen and 1.5 as a single float. The
  // d0 comes from the printer, which marks a double when the default format is another one.
  EXPECT_EQ(read_printed("(10 1.5)"), "(10 1.5d0)");
  // The settings are global and would leak into later tests. The dot in "10." forces decimal; a
  // bare 10 would be read in base 16 and leave the base at sixteen.
  ASSERT_TRUE(lisp::eval_string("(setq *read-base* 10. *read-default-float-format* 'double-float)", false).ok);
}

TEST(DataReader, RefusesEverythingElseWithItsPosition) {
  struct Case {
    std::string text;
    const char* error;  // the start of the answer's error
  };
  // Columns count from 1. In "(a\n b))" the second line holds a space, b and the closing
  // parenthesis, so the surplus one is at column 4. An unclosed list or string is reported where
  // it opens, missing data just past the end.
  const Case cases[] = {
      // Texts that crashed or hung the Lisp reader.
      {"(a b #P", "line 1, column 6: # syntax"},
      {"(1 #1=", "line 1, column 4: # syntax"},
      {"'(#1=(a . #1#))", "line 1, column 1: unexpected '"},
      {"(#1=(a . #1#))", "line 1, column 2: # syntax"},
      {"(1l999999999)", "line 1, column 2: a decimal whose exponent is out of range"},
      {"1e999", "line 1, column 1: a decimal out of the range"},
      {"(#$)", "line 1, column 2: # syntax"},
      {"(\"\xF4\x90\x80\x80\")", "line 1, column 3: invalid UTF-8"},
      {"(\xC0\xAF)", "line 1, column 2: invalid UTF-8"},
      {std::string(30000, '(') + std::string(30000, ')'), "line 1, column 65: lists nested deeper than 64"},
      {std::string(1000000, '7'), "line 1, column 1: an integer of more than 100 digits"},
      // Everything that is not plain data.
      {"(a . b)", "line 1, column 4: a dot"},
      {"(a\n b))", "line 2, column 4: there is more text"},
      {"(a b", "line 1, column 1: this ( is never closed"},
      {"\"abc", "line 1, column 1: this string is never closed"},
      {")", "line 1, column 1: unexpected )"},
      {"", "line 1, column 1: there is no data"},
      {"  ; only a comment", "line 1, column 19: there is no data"},
      {"cl-user::x", "line 1, column 1: package prefixes"},
      {":a:b", "line 1, column 1: a keyword with a second :"},
      {"|x|", "line 1, column 1: unexpected |"},
      {"a\\b", "line 1, column 2: unexpected \\"},
      {"(`a ,b)", "line 1, column 2: unexpected `"},
      {"...", "line 1, column 1: a name of dots only"},
      {"1/0", "line 1, column 1: a ratio over zero"},
      {"a\x01", "line 1, column 2: a control character"},
      // Names the printer would write escaped: read, they could not be stored.
      {"(1+ x)", "line 1, column 2: \"1+\" is neither a number nor a plain name"},
      {"(:a 0.e)", "line 1, column 5: \"0.e\" is neither a number nor a plain name"},
      {":1", "line 1, column 1: \"1\" is neither a number nor a plain name"},
      {"k\xC3\xA4se", "line 1, column 1: \"k\xC3\xA4se\" is neither a number nor a plain name"},
  };
  for (const Case& c : cases) {
    plain_data::ReadResult r = plain_data::read(c.text, "CL-USER");
    EXPECT_FALSE(r.ok) << c.text.substr(0, 40);
    // rfind from position 0 can match only at the start, so a row may leave out the rest of the
    // message.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.text.substr(0, 40) << " -> " << r.error;
  }
  // The text has 13 bytes; the error points at column 11, the first byte over the limit of 10.
  plain_data::Limits small;
  small.max_bytes = 10;
  EXPECT_EQ(plain_data::read("(1 2 3 4 5 6)", "CL-USER", small).error,
            "line 1, column 11: the text is longer than 10 bytes");
}

TEST(DataReader, ProblemNamesWhatWouldNotReadBackEqual) {
  auto problem = [](const char* form) {
    lisp::Result r = lisp::eval_string(form, false);
    EXPECT_TRUE(r.ok) << form << r.error;
    return plain_data::problem(r.value(), lisp::find_package("CL-USER"));
  };
  // The prefix in cl-user::x is no obstacle here: the Lisp reader has already resolved it, and
  // problem sees only the symbol.
  for (const char* plain : {"'(:a 1 \"x\" (2/3 -4.5d0 t nil) 123456789012345678901234567890)", "nil", "'cl-user::x"})
    EXPECT_EQ(problem(plain), "") << plain;
  struct Case {
    const char* form;
    const char* problem;
  };
  // The first two lists contain themselves, one through its cdr and one through its car, so the
  // check must end on a length or depth limit. Infinity minus infinity gives a NaN, and (expt 10
  // 200) has 201 digits.
  const Case cases[] = {
      {"(let ((l (list :check_rules nil))) (setf (cdr (last l)) l) l)", "more than"},
      {"(let ((l (list 1))) (setf (car l) l) l)", "lists nested deeper than"},
      {"'(a . b)", "a dotted list"},
      {"(list ext:double-float-positive-infinity)", "a number that is not finite"},
      {"(list (- ext:double-float-positive-infinity ext:double-float-positive-infinity))",
       "a number that is not finite"},
      {"1.5f0", "the number 1.5f0 is no double float"},
      {"(vector 1 2)", "a value of type"},
      {"#'car", "a value of type"},
      {"'host-bridge::reexport", "the symbol HOST-BRIDGE::REEXPORT is not a plain symbol"},
      {"'|lower|", "the symbol"},
      {"(expt 10 200)", "an integer of more than 100 digits"},
  };
  // An empty answer fails here too, since a non-empty prefix is not found in it.
  for (const Case& c : cases) EXPECT_EQ(problem(c.form).rfind(c.problem, 0), 0u) << c.form << " -> " << problem(c.form);
}

}  // namespace
