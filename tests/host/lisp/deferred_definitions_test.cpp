// Structure definitions made on first use: before it, every function the
// definitions make is there by its name; the first call makes them and
// answers what the real function answers; afterwards the functions are the
// structures' own, exactly as if the text had been evaluated at start.
#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "tests/support/lisp_eval.h"

namespace {

// Structure forms with the options whose names a definition derives: a
// conc-name, constructors by keyword and by position, none or a renamed
// copier and predicate, an included structure, slot defaults, a
// documentation string.
constexpr const char* kForms = R"LISP(
(in-package "~A")
(defstruct (edge (:constructor %edge (start end s0 s1))) start end s0 s1)
(defstruct (spline-edge (:include edge) (:constructor %spline-edge (start end s0 s1))))
(defstruct (mark (:conc-name m-) (:copier nil) (:predicate is-mark)
                 (:constructor) (:constructor %mark (pos)))
  "A mark at a position." (pos 0) (size 1))
(defstruct plain a (b 2))
(in-package "CL-USER")
)LISP";

std::string forms_in(const std::string& package) {
  std::string text = kForms;
  text.replace(text.find("~A"), 2, package);
  return text;
}

// The names of the package's own fbound symbols, sorted.
std::string fbound_names(const char* package) {
  return test::eval(std::string("(let ((names '())) (do-symbols (s \"") + package +
                    "\") (when (and (eq (symbol-package s) (find-package \"" + package +
                    "\")) (fboundp s)) (push (symbol-name s) names))) (sort names #'string<))");
}

TEST(DeferredDefinitions, StandInsNameEveryFunctionAndTheFirstCallMakesTheStructures) {
  lisp::make_package("DEFERRED-TEST", {}, {"LISP"});
  lisp::make_package("EVALUATED-TEST", {}, {"LISP"});
  lisp::DeferredDefinitions deferred(forms_in("DEFERRED-TEST"));
  ASSERT_TRUE(lisp::eval_string(forms_in("EVALUATED-TEST"), false).ok);

  // The same functions by name as the evaluated text makes, and no type yet.
  EXPECT_EQ(fbound_names("DEFERRED-TEST"), fbound_names("EVALUATED-TEST"));
  EXPECT_EQ(deferred.stand_ins().size(), 24u);
  EXPECT_EQ(test::eval("(find-class 'deferred-test::edge nil)"), "NIL");

  // Each kind of function, called first, answers as the evaluated one does.
  struct Case {
    const char* form;
    const char* answer;
  };
  const Case cases[] = {
      {"(~A::spline-edge-s1 (~A::%spline-edge 1 2 3 4))", "4"},
      {"(~A::edge-p 5)", "NIL"},
      {"(~A::edge-p (~A::%spline-edge 1 2 3 4))", "T"},
      {"(~A::m-size (~A::make-mark :pos 3))", "1"},
      {"(~A::m-pos (~A::%mark 7))", "7"},
      {"(~A::is-mark (~A::%mark 7))", "T"},
      {"(~A::plain-b (~A::copy-plain (~A::make-plain :a 1)))", "2"},
      {"(let ((e (~A::%edge 1 2 3 4))) (setf (~A::edge-end e) 9) (~A::edge-end e))", "9"},
  };
  for (const Case& c : cases) {
    for (const char* package : {"DEFERRED-TEST", "EVALUATED-TEST"}) {
      std::string form = c.form;
      for (std::size_t at; (at = form.find("~A")) != std::string::npos;) form.replace(at, 2, package);
      EXPECT_EQ(test::eval(form), c.answer) << form;
    }
  }
  // Made once: the functions are now the structures' own, the type exists,
  // and a second making changes nothing.
  EXPECT_EQ(test::eval("(typep (deferred-test::%mark 1) 'deferred-test::mark)"), "T");
  EXPECT_EQ(fbound_names("DEFERRED-TEST"), fbound_names("EVALUATED-TEST"));
  deferred.make();
  EXPECT_EQ(test::eval("(deferred-test::edge-s0 (deferred-test::%edge 1 2 3 4))"), "3");
}

// Before the first use the structure names are types already: TYPEP answers
// as it will afterwards (a first TYPEP makes the definitions), and then the
// names are the structures' own types.
TEST(DeferredDefinitions, TheNamesAreTypesBeforeTheFirstUse) {
  lisp::make_package("TYPES-TEST", {}, {"LISP"});
  lisp::DeferredDefinitions deferred(forms_in("TYPES-TEST"));
  EXPECT_EQ(test::eval("(list (typep 5 'types-test::edge) (typep \"x\" 'types-test::mark) "
                       "(typep nil 'types-test::plain))"),
            "(NIL NIL NIL)");
  EXPECT_EQ(test::eval("(list (and (typep (types-test::%spline-edge 1 2 3 4) 'types-test::edge) t) "
                       "(typep (types-test::make-plain) 'types-test::edge) "
                       "(subtypep 'types-test::spline-edge 'types-test::edge) "
                       "(not (find-class 'types-test::mark nil)) "
                       "(si:get-sysprop 'types-test::edge 'si::deftype-definition))"),
            "(T NIL T NIL NIL)");
}

TEST(DeferredDefinitions, TheFirstCallLeavesTheCallersPackage) {
  lisp::make_package("PACKAGE-TEST", {}, {"LISP"});
  lisp::make_package("CALLER-TEST", {}, {"LISP"});
  lisp::DeferredDefinitions deferred(forms_in("PACKAGE-TEST"));
  // The forms end in CL-USER; a caller in another package stays there.
  EXPECT_EQ(test::printed("(in-package \"CALLER-TEST\") "
                          "(list (package-test::plain-a (package-test::make-plain :a 1)) (package-name *package*))"),
            "(1 \"CALLER-TEST\")");
  EXPECT_EQ(test::printed("(package-name *package*)"), "\"CALLER-TEST\"");
  lisp::eval_string("(in-package \"CL-USER\")", false);
}

TEST(DeferredDefinitions, MakeFromCxxMakesTheTypesForNativeInstances) {
  lisp::make_package("NATIVE-TEST", {}, {"LISP"});
  lisp::DeferredDefinitions deferred(forms_in("NATIVE-TEST"));
  deferred.make();
  LAOBJ* edge = lisp::make_structure(lisp::symbol("EDGE", "NATIVE-TEST"),
                                     {lisp::integer(1), lisp::integer(2), lisp::integer(3), lisp::integer(4)});
  EXPECT_TRUE(lisp::is_structure(edge, lisp::symbol("EDGE", "NATIVE-TEST")));
  lisp::Result r = lisp::call(lisp::symbol("EDGE-S0", "NATIVE-TEST"), {edge});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::to_integer(r.value()), 3);
}

TEST(DeferredDefinitions, OnlyStructureDefinitionsWait) {
  EXPECT_THROW(lisp::DeferredDefinitions("(defun not-a-structure () 1)"), lisp::Error);
  EXPECT_EQ(test::eval("(fboundp 'not-a-structure)"), "NIL");
}

}  // namespace
