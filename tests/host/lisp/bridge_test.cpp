/*
 * Exercises the C++ side of an embedded Common Lisp: evaluation, functions written in C++, errors
 * crossing the border in both directions, dynamic bindings, garbage collection, conversions,
 * packages, structures and wrapped pointers. A typical test registers a lambda with lisp::defun in
 * the package BRIDGE-TEST, calls it from Lisp source through test::printed, and compares the
 * printed result; others call the bridge directly and catch lisp::Error. Nothing removes what a
 * test defines, so tests keep to distinct symbol names. Tests about unwinding share one counter of
 * live C++ objects and expect it back at zero after each failure.
 */
#include "host/lisp/bridge.h"

#include <gtest/gtest.h>
#include <Standard_ConstructionError.hxx>

#include <cmath>
#include <map>
#include "host/plugin/fixnums.h"
#include "tests/support/lisp_eval.h"

namespace {

// Shows whether C++ destructors ran when an error or a throw left a function body. Copies would
// lower the count without having raised it, so use it as a plain local object.
struct Counted {
  static int alive;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

class Bridge : public ::testing::Test {
 protected:
  // Runs before each test, so make_package has to accept a package that already exists. The
  // nickname BT is what lets the Lisp forms below write bt::name.
  void SetUp() override { lisp::make_package("BRIDGE-TEST", {"BT"}, {"LISP"}); }
};

}  // namespace

TEST_F(Bridge, ProtectedCallAnswersValuesOrTheConditionText) {
  // The three values arrive in r.values in the order Lisp returned them, each still a Lisp object
  // that has to be converted or printed.
  lisp::Result r = lisp::eval_string("(values 1 :two \"three\")", false);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.values.size(), 3u);
  EXPECT_EQ(lisp::to_integer(r.values[0]), 1);
  EXPECT_EQ(lisp::prin1(r.values[1]), ":TWO");
  EXPECT_EQ(lisp::to_utf8(r.values[2]), "three");

  lisp::Result e = lisp::eval_string("(error \"Bad ~A\" 42)", false);
  EXPECT_FALSE(e.ok);
  // The error text is the condition's report with its arguments filled in: "Bad ~A" with 42 gives
  // "Bad 42".
  EXPECT_EQ(e.error, "Bad 42");
  // rfind with start position 0 can match at the very beginning or not at all, so this checks the
  // prefix and leaves the implementation's own wording of the error open.
  EXPECT_EQ(test::printed("(car 5)").rfind("ERROR: ", 0), 0u);
  // A stopped error leaves the environment sound for the next one.
  EXPECT_EQ(test::printed("(+ 1 2)"), "3");
}

TEST_F(Bridge, ReaderEvaluationIsOffUnlessAsked) {
  // #. runs its form while the text is being read, so merely reading a string could execute code.
  // The default therefore fails instead of answering 3.
  EXPECT_FALSE(lisp::read_from_string("#.(+ 1 2)").ok);
  lisp::Result r = lisp::read_from_string("#.(+ 1 2)", true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(lisp::to_integer(r.value()), 3);
  // The call to list is never reached: the failure comes from reading its argument.
  EXPECT_FALSE(lisp::eval_string("(list #.(+ 1 2))", false).ok);
}

TEST_F(Bridge, LambdaListsAreParsedAsLispWould) {
  lisp::defun("BRIDGE-TEST", "SHOW", "(a &optional b &key (k nil k-p) other &rest more)", [](const lisp::Args& a) {
    // supplied tells an explicit :k nil from a missing :k, since a["k"] is NIL in both cases.
    // rest() holds everything after the optional argument, keywords included, so (show 1 2 :k nil)
    // ends in (:K NIL).
    return lisp::Values{a["a"], a["b"], a["k"], a.supplied("k") ? lisp::t() : lisp::nil(), a["other"], a.rest()};
  });
  // Reads its arguments by position and returns them swapped, so a mix-up of at(0) and at(1) would
  // show in the result.
  lisp::defun("BRIDGE-TEST", "TWO", "(x y)", [](const lisp::Args& a) { return lisp::Values{a.at(1), a.at(0)}; });
  // When a keyword is repeated the leftmost wins: :k 4 :k 5 binds k to 4, while the rest list
  // keeps both pairs. Too few or too many arguments, a keyword without a value and an unknown
  // keyword are each a program-error, unless :allow-other-keys t admits the unknown one.
  struct Case {
    const char* form;
    const char* printed;
  } cases[] = {
      {"(multiple-value-list (bt::show 1))", "(1 NIL NIL NIL NIL NIL)"},
      {"(multiple-value-list (bt::show 1 2 :k nil))", "(1 2 NIL T NIL (:K NIL))"},
      {"(multiple-value-list (bt::show 1 2 :other 3 :k 4 :k 5))", "(1 2 4 T 3 (:OTHER 3 :K 4 :K 5))"},
      {"(multiple-value-list (bt::two 1 2))", "(2 1)"},
      {"(handler-case (bt::two 1) (program-error () :program-error))", ":PROGRAM-ERROR"},
      {"(handler-case (bt::two 1 2 3) (program-error () :program-error))", ":PROGRAM-ERROR"},
      {"(handler-case (bt::show 1 2 :k) (program-error () :program-error))", ":PROGRAM-ERROR"},
      {"(handler-case (bt::show 1 2 :nope 1) (program-error () :program-error))", ":PROGRAM-ERROR"},
      {"(multiple-value-list (bt::show 1 2 :nope 1 :allow-other-keys t))",
       "(1 2 NIL NIL NIL (:NOPE 1 :ALLOW-OTHER-KEYS T))"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.printed) << c.form;
}

TEST_F(Bridge, AnonymousFunctionsAreGuardedClosures) {
  int calls = 0;
  // The closure refers to the local variable calls and stays reachable through *FN* after the
  // test, so no later test may call that function.
  lisp::Ref fn = lisp::function("hook", "(x &key (scale 1))", [&calls](const lisp::Args& a) -> lisp::Values {
    ++calls;
    // type_error throws, so the conversions below see an integer x.
    if (!lisp::is_integer(a["x"])) lisp::type_error(a["x"], "INTEGER");
    // With :scale 3 the call on 4 gives 12; without it the factor is 1.
    long long s = a.supplied("scale") ? lisp::to_integer(a["scale"]) : 1;
    return lisp::integer(lisp::to_integer(a["x"]) * s);
  });
  ASSERT_TRUE(lisp::is_function(fn));
  lisp::set_symbol_value(lisp::symbol("*FN*", "BRIDGE-TEST"), fn);
  EXPECT_EQ(test::printed("(funcall bt::*fn* 4 :scale 3)"), "12");
  EXPECT_EQ(test::printed("(handler-case (funcall bt::*fn* :a) (type-error () :type-error))"), ":TYPE-ERROR");
  // Collecting between the calls shows that the native closure behind the function object lives as
  // long as the object does.
  lisp::collect_garbage();
  EXPECT_EQ(test::printed("(mapcar bt::*fn* '(1 2))"), "(1 2)");
  // One call with :scale, one with :a, which is counted before its type is checked, and two from
  // mapcar make 4.
  EXPECT_EQ(calls, 4);
}

TEST_F(Bridge, CppExceptionsBecomeLispErrorsAfterTheBodysObjectsAreGone) {
  // The symbol's name picks the way to fail. The reader upcases :std, so the comparisons use
  // "STD". Any other name reaches throw 17, an exception with no std::exception base, which must
  // still arrive in Lisp as an error.
  lisp::defun("BRIDGE-TEST", "FAIL", "(how)", [](const lisp::Args& a) -> lisp::Values {
    Counted guard;
    std::string how = lisp::symbol_name(a["how"]);
    if (how == "STD") throw std::runtime_error("plain failure");
    // The geometry kernel's exceptions get a message prefix of their own, which tells them from a
    // plain std::exception.
    if (how == "KERNEL") throw Standard_ConstructionError("bad curve");
    if (how == "TYPE") lisp::type_error(a["how"], "STRING");
    if (how == "COUNT") lisp::wrong_argument_count("FAIL");
    // ~A prints a string without quotes, hence "Found 3 of x"; the ~S used further down keeps
    // them.
    if (how == "FORMAT") lisp::error("Found ~A of ~A", {lisp::integer(3), lisp::string("x")});
    throw 17;
  });
  struct Case {
    const char* form;
    const char* printed;
  } cases[] = {
      {"(handler-case (bt::fail :std) (error (c) (princ-to-string c)))",
       "\"Internal error in BRIDGE-TEST::FAIL: plain failure\""},
      {"(handler-case (bt::fail :kernel) (error (c) (princ-to-string c)))",
       "\"Geometry kernel error in BRIDGE-TEST::FAIL: bad curve\""},
      {"(handler-case (bt::fail :type) (type-error (c) (list (type-error-datum c) (type-error-expected-type c))))",
       "(:TYPE STRING)"},
      {"(handler-case (bt::fail :count) (program-error () :program-error))", ":PROGRAM-ERROR"},
      {"(handler-case (bt::fail :format) (simple-error (c) (princ-to-string c)))", "\"Found 3 of x\""},
      {"(handler-case (bt::fail :other) (error () :error))", ":ERROR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::printed(c.form), c.printed) << c.form;
    // By now handler-case has taken control in Lisp. A count above zero would mean that the jump
    // skipped the destructor of guard.
    EXPECT_EQ(Counted::alive, 0) << c.form;
  }
  // Caught in C++, a formatted error reads as its formatted text.
  try {
    lisp::error("Found ~A of ~S", {lisp::integer(3), lisp::string("x")});
  } catch (const lisp::Error& e) {
    EXPECT_STREQ(e.what(), "Found 3 of \"x\"");
    // text() keeps the control string with its directives, while what() has the arguments filled
    // in.
    EXPECT_EQ(e.text(), "Found ~A of ~S");
  }
}

TEST_F(Bridge, LispErrorsUnderRegisteredFunctionsLeaveTheProcessSound) {
  // A registered function calls back into Lisp, which fails; the body then
  // fails too. Many rounds, then ordinary work goes on.
  lisp::defun("BRIDGE-TEST", "CALL-BACK", "(fn)", [](const lisp::Args& a) -> lisp::Values {
    Counted guard;
    // Gives the unwinding heap memory to release, besides the counter.
    std::vector<std::string> keep(3, "alive");
    // call reports a Lisp error as a failed Result instead of throwing, so the body goes on and
    // can raise an error of its own.
    lisp::Result r = lisp::call(a["fn"], {});
    // The inner message goes in as an argument, not as part of the control string, so a tilde in
    // it is not taken for a directive.
    if (!r.ok) lisp::error("callback failed: ~A", {lisp::string(r.error)});
    return r.value();
  });
  // Each round crosses the border twice with an error: out of the lambda into C++, then out of the
  // C++ body into Lisp. Damage to either side's stack of handlers may show only after many rounds.
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(
        test::printed("(handler-case (bt::call-back (lambda () (error \"inner\"))) (error (c) (princ-to-string c)))"),
        "\"callback failed: inner\"");
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(test::printed("(bt::call-back (lambda () (* 6 7)))"), "42");
  EXPECT_EQ(test::printed("(handler-case (error \"late\") (error () :caught))"), ":CAUGHT");
}

TEST_F(Bridge, NonLocalExitsStopAtTheNativeFrame) {
  lisp::defun("BRIDGE-TEST", "RUN-THUNK", "(fn)", [](const lisp::Args& a) -> lisp::Values {
    Counted guard;
    // A throw to a tag outside the native frame also comes back as a failed Result, so the C++
    // body returns normally.
    lisp::Result r = lisp::call(a["fn"], {});
    return r.ok ? r.value() : lisp::keyword("STOPPED");
  });
  // Had the throw gone through to its catch, the form would give 1 and the frame of run-thunk
  // would be gone without its destructors having run.
  EXPECT_EQ(test::printed("(catch 'tag (bt::run-thunk (lambda () (throw 'tag 1))))"), ":STOPPED");
  EXPECT_EQ(Counted::alive, 0);
  // An error from a Lisp handler that runs outside the native frame's own
  // handler, while that frame is still on the stack, ends at that frame too.
  EXPECT_EQ(test::printed("(handler-bind ((warning (lambda (w) (error \"from the handler of ~A\" w))))"
                          "  (bt::run-thunk (lambda () (warn \"late\") :not-reached)))"),
            ":STOPPED");
  EXPECT_EQ(Counted::alive, 0);
  // Catch and throw with no native frame between them still work as usual.
  EXPECT_EQ(test::printed("(catch 'tag (throw 'tag 2))"), "2");
}

// A binding made from C++ holds while the body runs, for Lisp called from it,
// and ends however the body ends: nothing is left for a destructor to restore.
TEST_F(Bridge, BindingsEndHoweverTheBodyEnds) {
  LAOBJ* depth = lisp::symbol("*DEPTH*", "BRIDGE-TEST");
  LAOBJ* fixed = lisp::symbol("+DEPTH-LIMIT+", "BRIDGE-TEST");
  lisp::define_special(depth, lisp::integer(0), lisp::Definition::every_load);
  lisp::define_special(fixed, lisp::integer(9), lisp::Definition::constant);
  // With *PRINT-BASE* bound to 2 the number 5 prints as "101", which shows that Lisp's own printer
  // sees the binding too. Outside it prints as "5" again.
  lisp::with_bindings({{depth, lisp::integer(1)}, {lisp::symbol("*PRINT-BASE*", "CL"), lisp::integer(2)}}, [&] {
    EXPECT_EQ(test::printed("(list bt::*depth* (prin1-to-string 5))"), "(1 \"101\")");
    lisp::set_symbol_value(depth, lisp::integer(2));  // changes the binding, not the global value
    EXPECT_EQ(lisp::to_integer(lisp::symbol_value(depth)), 2);
  });
  EXPECT_EQ(test::printed("(list bt::*depth* (prin1-to-string 5))"), "(0 \"5\")");

  // A failed body: its exception is thrown on once the binding is undone.
  EXPECT_THROW(lisp::with_bindings({{depth, lisp::integer(3)}}, [] { throw std::runtime_error("body failed"); }),
               std::runtime_error);
  EXPECT_EQ(test::printed("bt::*depth*"), "0");
  try {
    lisp::with_bindings({{depth, lisp::integer(4)}}, [] {
      Counted guard;
      // call_checked turns the Lisp condition into a lisp::Error. Formatting happens once: ~~
      // becomes a single ~, and what() must not treat that ~ as a new directive.
      lisp::call_checked(lisp::symbol("ERROR", "CL"),
                         {lisp::string("failed at depth ~A, ~~ in text"), lisp::integer(4)});
    });
    // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const lisp::Error& e) {
    EXPECT_STREQ(e.what(), "failed at depth 4, ~ in text");
  }
  EXPECT_EQ(test::printed("bt::*depth*"), "0");
  EXPECT_EQ(Counted::alive, 0);

  // Under a registered function called from Lisp, the failure reaches the
  // Lisp caller as the body's error, with the binding already undone.
  lisp::defun("BRIDGE-TEST", "DEEPER", "()", [depth](const lisp::Args&) -> lisp::Values {
    lisp::with_bindings({{depth, lisp::integer(5)}}, [] { lisp::error("too deep at ~A", {lisp::integer(5)}); });
    return lisp::nil();
  });
  // The handler-case clause runs after the stack has unwound, so it reads the global 0 and not the
  // 5 of the binding.
  EXPECT_EQ(test::printed("(handler-case (bt::deeper) (error (c) (list bt::*depth* (princ-to-string c))))"),
            "(0 \"too deep at 5\")");

  // A binding that cannot be made is refused before the body runs.
  bool ran = false;
  // The first pair is valid and the second names a constant. The whole request is refused, and
  // *DEPTH* must still be 0 afterwards.
  EXPECT_THROW(lisp::with_bindings({{depth, lisp::integer(6)}, {fixed, lisp::integer(1)}}, [&] { ran = true; }),
               lisp::Error);
  EXPECT_THROW(lisp::with_bindings({{lisp::nil(), lisp::t()}}, [&] { ran = true; }), lisp::Error);
  EXPECT_FALSE(ran);
  EXPECT_EQ(test::printed("(list bt::*depth* bt::+depth-limit+)"), "(0 9)");
}

TEST_F(Bridge, HeldValuesSurviveCollections) {
  // Pins are compared with this starting count, since other code in the process may hold values of
  // its own.
  std::size_t before = lisp::pinned_count();
  {
    std::vector<lisp::Ref> held;
    std::map<int, lisp::Ref> by_number;
    for (int i = 0; i < 2000; ++i) {
      held.emplace_back(lisp::string("value-" + std::to_string(i)));
      // Together with the string above, each number holds two values, so 2000 rounds add 4000
      // pins.
      by_number.emplace(i, lisp::list({lisp::integer(i), lisp::real(i * 0.5)}));
    }
    for (int round = 0; round < 3; ++round) {
      // The results are dropped at once, giving the collector garbage to reclaim and chances to
      // reuse the memory of any held value it wrongly freed.
      for (int i = 0; i < 20000; ++i) lisp::cons(lisp::string("garbage"), lisp::nil());
      lisp::collect_garbage();
    }
    for (int i = 0; i < 2000; i += 97) {
      EXPECT_EQ(lisp::to_utf8(held[i]), "value-" + std::to_string(i));
      // The index is always present in the map, so operator[] adds no empty entry. Printing i *
      // 0.5 through lisp::real keeps the expected text in Lisp's own float format.
      EXPECT_EQ(lisp::prin1(by_number[i]), "(" + std::to_string(i) + " " + lisp::prin1(lisp::real(i * 0.5)) + ")");
    }
    EXPECT_EQ(lisp::pinned_count(), before + 4000);
  }
  // Leaving the block destroyed both containers, and each Ref gave up its pin.
  EXPECT_EQ(lisp::pinned_count(), before);
}

// Lists made from a batch are ordinary lists, and the cells the batch has
// not yet handed out survive collections in between.
TEST_F(Bridge, BatchedConsesAreListsThatSurviveCollections) {
  std::vector<lisp::Ref> lists;
  {
    lisp::ConsBatch batch;
    for (int i = 0; i < 3000; ++i) {
      // A null tail ends the list, so this builds (:SEGMENT i) from the inside out; the next line
      // puts the row's string in front.
      LAOBJ* l = batch.cons(lisp::keyword("SEGMENT"), batch.cons(lisp::integer(i), nullptr));
      lists.emplace_back(batch.cons(lisp::string("row " + std::to_string(i)), l));
      // Collects after rows 999, 1999 and 2999 while the batch is still alive, so cells it has set
      // aside but not handed out are exposed to the collector.
      if (i % 1000 == 999) {
        for (int k = 0; k < 20000; ++k) lisp::cons(lisp::string("garbage"), lisp::nil());
        lisp::collect_garbage();
      }
    }
  }
  // The batch is gone now, so the lists must stand on their own references.
  lisp::collect_garbage();
  for (int i = 0; i < 3000; i += 7)
    ASSERT_EQ(lisp::prin1(lists[i]), "(\"row " + std::to_string(i) + "\" :SEGMENT " + std::to_string(i) + ")");
  // Row 42 is ("row 42" :SEGMENT 42): three elements, and getf on its tail finds 42.
  lisp::define_special(lisp::symbol("*BATCHED*", "BRIDGE-TEST"), lists[42], lisp::Definition::every_load);
  EXPECT_EQ(test::printed("(list (length bt::*batched*) (getf (cdr bt::*batched*) :segment) (listp bt::*batched*))"),
            "(3 42 T)");
}

TEST_F(Bridge, ConvertersRoundTrip) {
  // Mixes characters of one, two, three and four bytes in UTF-8; the escaped bytes at the end form
  // the single four-byte one.
  const std::string text = "Grüße € \xF0\x9D\x84\x9E";
  EXPECT_EQ(lisp::to_utf8(lisp::string(text)), text);
  // The source text holds seven bytes for these five characters, so a length of 5 shows that it
  // was decoded and not copied byte by byte.
  EXPECT_EQ(test::printed("(length \"Grüße\")"), "5");
  // Strings as Lisp makes them: a base string of Latin-1 characters, a string
  // with a fill pointer, one displaced into another, and a symbol's name.
  const std::pair<const char*, const char*> made[] = {
      {"(coerce (list #\\G (code-char 252) #\\! ) 'base-string)", "Gü!"},
      {"(let ((s (make-array 8 :element-type 'character :initial-element #\\x :fill-pointer 3))) (setf (char s 0) "
       "(code-char 8364)) s)",
       "€xx"},
      {"(make-array 3 :element-type 'base-char :displaced-to (coerce \"abcdef\" 'base-string) "
       ":displaced-index-offset 2)",
       "cde"},
      {"'bridge-test::|Mixed Case|", "Mixed Case"}};
  // In the second case the fill pointer cuts eight characters to three; in the third, three
  // characters from offset 2 of "abcdef" give "cde". A reader that ignored either would return the
  // wrong text.
  for (const auto& [form, utf8] : made) {
    lisp::Result r = lisp::eval_string(form, false);
    ASSERT_TRUE(r.ok) << form << ": " << r.error;
    EXPECT_EQ(lisp::to_utf8(r.value()), utf8) << form;
  }
  EXPECT_EQ(lisp::to_wide(lisp::wstring(L"\u00e9t\u00e9")), L"\u00e9t\u00e9");
  EXPECT_EQ(lisp::to_integer(lisp::integer(-1234567890123LL)), -1234567890123LL);
  EXPECT_DOUBLE_EQ(lisp::to_double(lisp::real(2.5)), 2.5);
  EXPECT_DOUBLE_EQ(lisp::to_double(lisp::integer(3)), 3.0);
  // A string of digits is not parsed as a number.
  EXPECT_THROW(lisp::to_double(lisp::string("3")), lisp::Error);
  EXPECT_TRUE(lisp::is_keyword(lisp::keyword("ABC")));
  EXPECT_TRUE(lisp::eq(lisp::keyword("ABC"), lisp::keyword("ABC")));
  EXPECT_EQ(lisp::prin1(lisp::symbol("FOO", "BRIDGE-TEST")), "BRIDGE-TEST::FOO");

  LAOBJ* plist = lisp::list({lisp::keyword("A"), lisp::integer(1), lisp::keyword("B"), lisp::integer(2)});
  LAOBJ* changed = lisp::plist_put(plist, lisp::keyword("B"), lisp::integer(3));
  EXPECT_EQ(lisp::prin1(changed), "(:A 1 :B 3)");
  EXPECT_EQ(lisp::prin1(plist), "(:A 1 :B 2)");  // the original is untouched
  // An absent key is added at the end, even with the value NIL. As plist_get answers NIL for a
  // missing key too, its result alone cannot tell the two apart.
  EXPECT_EQ(lisp::prin1(lisp::plist_put(plist, lisp::keyword("C"), lisp::nil())), "(:A 1 :B 2 :C NIL)");
  EXPECT_EQ(lisp::to_integer(lisp::plist_get(plist, lisp::keyword("B"))), 2);
  EXPECT_TRUE(lisp::is_nil(lisp::plist_get(plist, lisp::keyword("Z"))));

  // A fixnum read from its pointer is what to_integer reads; nothing else is one.
  for (const char* form : {"0", "7", "-7", "most-positive-fixnum", "most-negative-fixnum"}) {
    lisp::Result r = lisp::eval_string(form, false);
    ASSERT_TRUE(r.ok) << form;
    std::optional<long long> n = lisp::fixnum_value(r.value());
    ASSERT_TRUE(n) << form;
    EXPECT_EQ(*n, lisp::to_integer(r.value())) << form;
  }
  // One above most-positive-fixnum is still an integer but no longer a fixnum, so the answer is
  // empty rather than a truncated number.
  for (const char* form : {"nil", "(1+ most-positive-fixnum)", "2.0d0", "#\\a", ":a", "\"7\"", "'(7)"}) {
    lisp::Result r = lisp::eval_string(form, false);
    ASSERT_TRUE(r.ok) << form;
    EXPECT_FALSE(lisp::fixnum_value(r.value())) << form;
  }
}

TEST_F(Bridge, PackagesAndTheThreeKindsOfDefinition) {
  lisp::make_package("BRIDGE-PKG", {"BP1"}, {"LISP"});
  // Calling make_package again on an existing package adds the nickname and the used package; BP1
  // stays valid beside BP2.
  lisp::make_package("BRIDGE-PKG", {"BP2"}, {"BRIDGE-TEST"});
  EXPECT_EQ(test::printed("(sort (copy-list (package-nicknames \"BRIDGE-PKG\")) #'string<)"), "(\"BP1\" \"BP2\")");
  EXPECT_EQ(test::printed("(not (null (member (find-package \"BRIDGE-TEST\") (package-use-list \"BP1\"))))"), "T");

  LAOBJ* every = lisp::symbol("*EVERY*", "BRIDGE-PKG");
  LAOBJ* unbound = lisp::symbol("*ONCE*", "BRIDGE-PKG");
  LAOBJ* constant = lisp::symbol("+FIXED+", "BRIDGE-PKG");
  // Two passes stand for loading the same definitions twice. The constant gets a newly made string
  // each time, so redefining it with an equal but distinct object has to be accepted.
  for (int load = 0; load < 2; ++load) {
    lisp::define_special(every, lisp::integer(1), lisp::Definition::every_load);
    lisp::define_special(unbound, lisp::integer(1), lisp::Definition::when_unbound);
    lisp::define_special(constant, lisp::string("fixed"), lisp::Definition::constant);
    // The user changes both variables between loads.
    lisp::set_symbol_value(every, lisp::integer(9));
    lisp::set_symbol_value(unbound, lisp::integer(9));
  }
  // Both variables hold 9 at this point. The third definition resets the every_load one to 1 and
  // leaves the when_unbound one at 9.
  lisp::define_special(every, lisp::integer(1), lisp::Definition::every_load);
  lisp::define_special(unbound, lisp::integer(1), lisp::Definition::when_unbound);
  EXPECT_EQ(test::printed("bp1::*every*"), "1");
  EXPECT_EQ(test::printed("bp1::*once*"), "9");
  EXPECT_EQ(test::printed("(list (constantp 'bp1::+fixed+) bp1::+fixed+)"), "(T \"fixed\")");
  EXPECT_EQ(test::printed("(let ((bp1::*every* 5)) (funcall (lambda () bp1::*every*)))"), "5");  // special binding
  // Constants, NIL and keywords are refused, as SET refuses them, and keep their values.
  for (LAOBJ* fixed : {constant, lisp::nil(), lisp::keyword("FIXED")}) {
    try {
      lisp::set_symbol_value(fixed, lisp::integer(3));
      ADD_FAILURE() << "assigned a constant";
    } catch (const lisp::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot assign to the constant ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(test::printed("(list bp1::+fixed+ :fixed)"), "(\"fixed\" :FIXED)");
}

// A package sized for many symbols finds, exports and lists every one of
// them, and sizing a package that already holds symbols loses none.
TEST_F(Bridge, ReservedSymbolTablesKeepEverySymbol) {
  LAOBJ* fresh = lisp::make_package("BRIDGE-MANY", {}, {"LISP"});
  lisp::reserve_symbols(fresh, 4096);
  lisp::eval_string(
      "(dotimes (i 3000) (export (intern (format nil \"S~D\" i) \"BRIDGE-MANY\") \"BRIDGE-MANY\"))"
      "(dotimes (i 3000) (intern (format nil \"I~D\" i) \"BRIDGE-MANY\"))",
      false);
  EXPECT_EQ(test::printed("(let ((n 0)) (do-symbols (s \"BRIDGE-MANY\") (when (eq (symbol-package s) (find-package "
                          "\"BRIDGE-MANY\")) (incf n))) n)"),
            "6000");
  EXPECT_EQ(test::printed("(list (nth-value 1 (find-symbol \"S2999\" \"BRIDGE-MANY\")) "
                          "(nth-value 1 (find-symbol \"I0\" \"BRIDGE-MANY\")) (find-symbol \"CAR\" \"BRIDGE-MANY\"))"),
            "(:EXTERNAL :INTERNAL CAR)");

  LAOBJ* kept = lisp::symbol("ALREADY-HERE", "BRIDGE-TEST");
  lisp::reserve_symbols(lisp::find_package("BRIDGE-TEST"), 4096);
  // Comparing identity and not names shows that resizing kept the very symbol other code may
  // already point to.
  EXPECT_TRUE(lisp::eq(lisp::symbol("ALREADY-HERE", "BRIDGE-TEST"), kept));
  EXPECT_EQ(test::printed("(nth-value 1 (find-symbol \"ALREADY-HERE\" \"BRIDGE-TEST\"))"), ":INTERNAL");
  EXPECT_THROW(lisp::reserve_symbols(lisp::nil(), 10), lisp::Error);
}

TEST_F(Bridge, KeptSymbolsAreTheInternedOnes) {
  LAOBJ* kept = lisp::kept_symbol("KEPT", "BRIDGE-TEST");
  EXPECT_TRUE(lisp::eq(kept, lisp::symbol("KEPT", "BRIDGE-TEST")));
  EXPECT_TRUE(lisp::eq(lisp::kept_symbol("KEPT", "BRIDGE-TEST"), kept));
  EXPECT_TRUE(lisp::eq(lisp::kept_symbol("KEPT", "BT"), kept));  // a nickname names the same package
  EXPECT_FALSE(lisp::eq(lisp::kept_symbol("KEPT", "CL-USER"), kept));
  // The name is taken as given, without upcasing.
  EXPECT_TRUE(lisp::eq(lisp::kept_symbol("lower", "KEYWORD"), lisp::symbol("lower", "KEYWORD")));
  EXPECT_EQ(test::printed("(list (keywordp :abc) (symbol-value :abc))"), "(T :ABC)");
  EXPECT_TRUE(lisp::eq(lisp::keyword("ABC"), lisp::read_from_string(":abc").value()));
  EXPECT_THROW(lisp::kept_symbol("X", "NO-SUCH-PACKAGE"), lisp::Error);
  // A buffer that holds another name the next time names that other symbol.
  std::string buffer = "FIRST";
  LAOBJ* first = lisp::kept_symbol(buffer, "BRIDGE-TEST");
  // Replacing five characters by five leaves the buffer's address and length as they were, so a
  // lookup has to compare the text itself.
  buffer.replace(0, 5, "OTHER");
  EXPECT_TRUE(lisp::eq(lisp::kept_symbol(buffer, "BRIDGE-TEST"), lisp::symbol("OTHER", "BRIDGE-TEST")));
  buffer.replace(0, 5, "FIRST");
  EXPECT_TRUE(lisp::eq(lisp::kept_symbol(buffer, "BRIDGE-TEST"), first));
}

// The natively made and read structures are the ones the structure's own
// constructor, predicate and accessors make and read.
TEST_F(Bridge, StructuresAreMadeAndReadAsTheirOwnFunctionsWould) {
  // Switching package first puts the structure names and their accessors into BRIDGE-TEST;
  // switching back keeps later forms reading in CL-USER.
  ASSERT_EQ(test::printed("(in-package \"BRIDGE-TEST\")"
                          "(defstruct (base (:constructor make-base (a b))) a b)"
                          "(defstruct (more (:include base) (:constructor make-more (a b c))) c)"
                          "(defclass plain () ((a :initarg :a)))"
                          "(in-package \"CL-USER\") t"),
            "T");
  LAOBJ* base = lisp::symbol("BASE", "BRIDGE-TEST");
  LAOBJ* more = lisp::symbol("MORE", "BRIDGE-TEST");
  lisp::Ref made = lisp::make_structure(base, {lisp::integer(1), lisp::string("two")});
  EXPECT_EQ(lisp::prin1(made), "#S(BRIDGE-TEST::BASE :A 1 :B \"two\")");
  EXPECT_TRUE(lisp::equal(lisp::call(lisp::symbol("BASE-B", "BRIDGE-TEST"), {made}).value(), lisp::string("two")));
  EXPECT_TRUE(lisp::is_structure(made, base));
  EXPECT_FALSE(lisp::is_structure(made, more));

  lisp::Ref derived = lisp::make_structure(more, {lisp::integer(1), lisp::integer(2), lisp::integer(3)});
  EXPECT_EQ(test::printed("(bt::base-p (bt::make-more 1 2 3))"), "T");
  EXPECT_TRUE(lisp::is_structure(derived, base));  // an included type counts, as for BASE-P
  // Slots count from zero with the included ones first: in a MORE, a is 0, b is 1 and c is 2.
  EXPECT_EQ(lisp::to_integer(lisp::structure_slot(derived, base, 1)), 2);
  EXPECT_EQ(lisp::to_integer(lisp::structure_slot(derived, more, 2)), 3);
  EXPECT_EQ(test::printed("(bt::more-c (bt::make-more 1 2 3))"), "3");

  // None of these is a BASE, not even the symbol that names the type or an instance of an ordinary
  // class. Each must be refused without reading a slot from foreign memory.
  for (LAOBJ* other : {lisp::nil(), lisp::integer(1), lisp::list({lisp::integer(1)}), lisp::string("base"), base,
                       lisp::eval_string("(make-instance 'bt::plain :a 1)", false).value()}) {
    EXPECT_FALSE(lisp::is_structure(other, base)) << lisp::prin1(other);
    EXPECT_THROW(lisp::structure_slot(other, base, 0), lisp::Error) << lisp::prin1(other);
  }
  // BASE has slots 0 and 1, so index 2 lies just past the end.
  EXPECT_THROW(lisp::structure_slot(made, base, 2), lisp::Error);
  // Only a structure type, with one value per slot.
  EXPECT_THROW(lisp::make_structure(base, {lisp::integer(1)}), lisp::Error);
  EXPECT_THROW(lisp::make_structure(lisp::symbol("PLAIN", "BRIDGE-TEST"), {lisp::integer(1)}), lisp::Error);
  EXPECT_THROW(lisp::make_structure(lisp::symbol("NOTHING", "BRIDGE-TEST"), {}), lisp::Error);
  lisp::collect_garbage();
  EXPECT_EQ(lisp::prin1(made), "#S(BRIDGE-TEST::BASE :A 1 :B \"two\")");
}

TEST_F(Bridge, WrappedObjectsAreTypeChecked) {
  // The payload outlives the process's last collection: the deleter only counts.
  static int deleted = 0;
  static int payload = 7;
  // The tag string is the type check: unwrap gives the pointer back only when asked with the same
  // tag.
  lisp::Ref wrapped(lisp::wrap(&payload, "TEST-PAYLOAD", [](void*) { ++deleted; }));
  EXPECT_EQ(*static_cast<int*>(lisp::unwrap(wrapped, "TEST-PAYLOAD")), 7);
  EXPECT_FALSE(lisp::is_wrapped(wrapped, "OTHER"));
  EXPECT_THROW(lisp::unwrap(wrapped, "OTHER"), lisp::Error);
  EXPECT_THROW(lisp::unwrap(lisp::integer(1), "TEST-PAYLOAD"), lisp::Error);
  // wrapped still holds the object, so its deleter must not have run yet.
  EXPECT_EQ(deleted, 0);
}

TEST_F(Bridge, NativeArithmeticKeepsIeeeSemantics) {
  // volatile keeps the compiler from working out the divisions in advance, so they run under the
  // floating-point settings of the live process. If the Lisp runtime had left traps enabled, they
  // would raise a signal instead of giving infinity and NaN.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
  EXPECT_EQ(test::printed("(+ 1 2)"), "3");
}
