// Texts of definitions whose functions and macros are made on first use: a
// text evaluated so answers everything as the same text evaluated form by
// form does, before and after the first calls, and a definition that cannot
// be made is found by making all of them at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

std::string in_package(std::string text, const std::string& package) {
  for (std::size_t at; (at = text.find("~A")) != std::string::npos;) text.replace(at, 2, package);
  return text;
}

// Each text is evaluated both ways into a package of its own; then the probe
// (~A the package) must print the same in both, but for the package's name. The texts carry what the
// scanner must step over: strings, characters and escaped symbols holding
// parentheses, both kinds of comment, documentation strings, a name that is a
// potential number, a body that is a string, macros used by later functions,
// plain and computed globals, a global already bound, IN-PACKAGE between.
TEST(DefinitionsOnFirstUse, AnswerAsTheTextEvaluatedFormByForm) {
  struct Case {
    const char* text;
    const char* probe;
    std::vector<const char*> waiting;  // what waits for its first use
  };
  const Case cases[] = {
      {"(defun twice (x) (* 2 x)) (defun use () (twice 21))", "(list (~A::use) (~A::twice 1))", {"TWICE", "USE"}},
      {"(defun parens () \"((\\\"(\") ; a comment (\n(defun chars () (list #\\( #\\) #\\; #\\\"))",
       "(list (~A::parens) (~A::chars))",
       {"PARENS", "CHARS"}},
      {"(defun |odd name| () 'odd) #| block (( #| nested |# |# (defun after () (|odd name|))",
       "(~A::after)",
       {"AFTER"}},
      {"(defun documented (x) \"Doubles x.\" (* 2 x))",
       "(list (documentation '~A::documented 'function) (~A::documented 4))",
       {}},
      {"(defun only-a-string () \"just text\")",
       "(list (~A::only-a-string) (documentation '~A::only-a-string 'function))",
       {"ONLY-A-STRING"}},
      {"(defmacro swap-args (f a b) `(,f ,b ,a)) (defun minus () (swap-args - 1 10))",
       "(list (~A::minus) (macroexpand-1 '(~A::swap-args list 1 2)))",
       {"SWAP-ARGS", "MINUS"}},
      {"(defvar *plain* :kept) (defvar *count* -12) (defvar *none* nil) (defvar *computed* (list 1 2))",
       "(list ~A::*plain* ~A::*count* ~A::*none* ~A::*computed* (boundp '~A::*unbound*))",
       {}},
      {"(defvar *special* 1) (defun read-special () *special*)",
       "(let ((~A::*special* 5)) (~A::read-special))",
       {"READ-SPECIAL"}},
      {"(in-package \"CL-USER\") (defun ~A::qualified () 'q) (in-package \"~A\") (defun plain-after () 'p)",
       "(list (~A::qualified) (~A::plain-after) (package-name (symbol-package '~A::plain-after)))",
       {"PLAIN-AFTER"}},
      {"(defun recur (n) (if (< n 2) 1 (* n (recur (1- n)))))", "(~A::recur 10)", {"RECUR"}},
      {"(defun keys (&key (a 1) (b (+ a 1))) (list a b))", "(list (~A::keys) (~A::keys :a 5))", {"KEYS"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string lazy = "LAZY-" + std::to_string(n), eager = "EAGER-" + std::to_string(n);
    ++n;
    for (const std::string& p : {lazy, eager}) lisp::make_package(p, {}, {"LISP"});
    auto text = [&](const std::string& p) { return "(in-package \"" + p + "\") " + in_package(c.text, p); };
    lisp::Result made = lisp::eval_definitions(text(lazy));
    ASSERT_TRUE(made.ok) << c.text << ": " << made.error;
    ASSERT_TRUE(lisp::eval_string(text(eager), false).ok) << c.text;
    lisp::eval_string("(in-package \"CL-USER\")", false);
    auto waiting = [&](bool expected) {
      for (const char* name : c.waiting) {
        LAOBJ* s = lisp::symbol(name, lazy);
        LAOBJ* fn = lisp::call_checked(lisp::symbol("MACRO-FUNCTION", "CL"), {s}).value();
        if (lisp::is_nil(fn)) fn = lisp::call_checked(lisp::symbol("FDEFINITION", "CL"), {s}).value();
        EXPECT_EQ(lisp::is_waiting_definition(fn), expected) << name << " in " << c.text;
      }
    };
    waiting(true);
    // Printed with the package's name as ~A; a second time through the definitions made.
    auto answer = [&](const std::string& p) {
      std::string out = test::eval(in_package(c.probe, p));
      for (std::size_t at; (at = out.find(p)) != std::string::npos;) out.replace(at, p.size(), "~A");
      return out;
    };
    EXPECT_EQ(answer(lazy), answer(eager)) << c.text;
    waiting(false);
    EXPECT_EQ(answer(lazy), answer(eager)) << c.text;
  }
}

// A global that is already bound keeps its value, as DEFVAR keeps it.
TEST(DefinitionsOnFirstUse, AGlobalAlreadyBoundKeepsItsValue) {
  lisp::make_package("BOUND-TEST", {}, {"LISP"});
  ASSERT_TRUE(lisp::eval_string("(defvar bound-test::*v* 7)", false).ok);
  ASSERT_TRUE(lisp::eval_definitions("(in-package \"BOUND-TEST\") (defvar *v* :new) (in-package \"CL-USER\")").ok);
  EXPECT_EQ(test::eval("bound-test::*v*"), "7");
}

// Redefined before its first call, a function is the redefinition; a stand-in
// someone kept from before still does what the text's definition does, and
// the name keeps the redefinition.
TEST(DefinitionsOnFirstUse, ARedefinitionBeforeTheFirstCallStays) {
  lisp::make_package("REDEFINED-TEST", {}, {"LISP"});
  ASSERT_TRUE(lisp::eval_definitions("(in-package \"REDEFINED-TEST\") (defun f () :text) (defmacro m () :text) "
                                     "(defvar *kept* #'f) (in-package \"CL-USER\")")
                  .ok);
  EXPECT_EQ(test::eval("(progn (defun redefined-test::f () :mine) (defmacro redefined-test::m () :mine) "
                       "(list (redefined-test::f) (funcall redefined-test::*kept*) (redefined-test::f) "
                       "(macroexpand-1 '(redefined-test::m)) (eq #'redefined-test::f redefined-test::*kept*)))"),
            "(:MINE :TEXT :MINE :MINE NIL)");
  // Removed before its first call: a kept stand-in still works, and the name stays unbound.
  ASSERT_TRUE(lisp::eval_definitions("(defun redefined-test::g () :text)").ok);
  EXPECT_EQ(test::eval("(let ((g #'redefined-test::g)) (fmakunbound 'redefined-test::g) "
                       "(list (funcall g) (fboundp 'redefined-test::g)))"),
            "(:TEXT NIL)");
}

// A definition is read at its first call as the whole text was read: in base
// 10 and with the float format and readtable of then, whatever the caller's.
TEST(DefinitionsOnFirstUse, TheFirstCallReadsAsTheTextWasRead) {
  lisp::make_package("READING-TEST", {}, {"LISP"});
  lisp::Result made;
  lisp::with_bindings({{lisp::symbol("*READ-DEFAULT-FLOAT-FORMAT*", "CL"), lisp::symbol("SINGLE-FLOAT", "CL")}}, [&] {
    made = lisp::eval_definitions(
        "(in-package \"READING-TEST\") (defun half () 0.5) (defun ten () 10) "
        "(in-package \"CL-USER\")");
  });
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(
      test::eval("(let ((*read-base* 16) (*read-default-float-format* 'double-float) (*readtable* (copy-readtable)))"
                 "  (set-macro-character #\\1 (lambda (s c) (declare (ignore s c)) 99))"
                 "  (list (type-of (reading-test::half)) (reading-test::ten)))"),
      "(SINGLE-FLOAT 10)");
}

TEST(DefinitionsOnFirstUse, AFaultyTextFailsWithTheReadersText) {
  lisp::make_package("FAULTY-TEST", {}, {"LISP"});
  lisp::Result r = lisp::eval_definitions("(in-package \"FAULTY-TEST\") (defun fine () 1) (defun broken (");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  lisp::eval_string("(in-package \"CL-USER\")", false);
  // A body that cannot be made fails at its first call, and making all at once names it.
  ASSERT_TRUE(
      lisp::eval_definitions("(in-package \"FAULTY-TEST\") (defun bad (&key &key) 1) (in-package \"CL-USER\")").ok);
  EXPECT_NE(test::eval_error("(faulty-test::bad)"), "");
  try {
    lisp::make_waiting_definitions();
    ADD_FAILURE() << "the faulty definition was made";
  } catch (const lisp::Error& e) {
    EXPECT_NE(std::string(e.text()).find("FAULTY-TEST::BAD"), std::string::npos) << e.text();
  }
}

// Every function and macro of the host's and the plug-ins' own texts reads
// and compiles: those a session never calls are made here.
TEST(DefinitionsOnFirstUse, EveryOwnDefinitionCanBeMade) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  EXPECT_EQ(test::eval("(fboundp 'pers::get-dialog-title)"), "T");
  EXPECT_NO_THROW(lisp::make_waiting_definitions());
  EXPECT_EQ(test::eval("(host-bridge::read-whole \"(1 2)\")"), "(1 2)");
}

}  // namespace
