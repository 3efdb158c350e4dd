// A value of the wrong type given to the bridge's readers and conversions is
// the host's type error, raised in C++: the registered function that read it
// unwinds as C++ does (its held values released), and the Lisp caller gets the
// host's condition, not the Lisp implementation's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

struct Case {
  const char* reader;
  const char* argument;  // a Lisp form
  const char* expected;  // the expected type, as the condition prints it
  std::function<void(LAOBJ*)> read;
};

LAOBJ* rt(const char* name) { return lisp::symbol(name, "READER-TEST"); }

}  // namespace

TEST(BridgeTypeErrors, EveryReaderRaisesTheHostsTypeErrorAndLeaksNoPin) {
  lisp::make_package("READER-TEST", {}, {"LISP"});
  ASSERT_EQ(test::printed("(defstruct (reader-test::spot (:constructor reader-test::make-spot (x))) x)"),
            "READER-TEST::SPOT");
  const std::vector<Case> cases = {
      {"symbol_name", "\"x\"", "SYMBOL", [](LAOBJ* x) { lisp::symbol_name(x); }},
      {"package_name", ":cl-user", "PACKAGE", [](LAOBJ* x) { lisp::package_name(x); }},
      {"to_utf8", "42", "(OR STRING SYMBOL)", [](LAOBJ* x) { lisp::to_utf8(x); }},
      {"to_wide", "'(1)", "(OR STRING SYMBOL)", [](LAOBJ* x) { lisp::to_wide(x); }},
      {"to_integer", "\"7\"", "INTEGER", [](LAOBJ* x) { lisp::to_integer(x); }},
      {"to_integer", "(expt 2 70)", "(SIGNED-BYTE 64)", [](LAOBJ* x) { lisp::to_integer(x); }},
      {"to_double", "#\\a", "REAL", [](LAOBJ* x) { lisp::to_double(x); }},
      {"length", "5", "LIST", [](LAOBJ* x) { lisp::length(x); }},
      {"length", "'(1 2 . 3)", "LIST", [](LAOBJ* x) { lisp::length(x); }},
      {"nth", ":k", "LIST", [](LAOBJ* x) { lisp::nth(x, 0); }},
      {"to_vector", "\"abc\"", "LIST", [](LAOBJ* x) { lisp::to_vector(x); }},
      {"to_vector", "'(1 . 2)", "LIST", [](LAOBJ* x) { lisp::to_vector(x); }},
      {"reverse", "1.5", "LIST", [](LAOBJ* x) { lisp::reverse(x); }},
      {"plist_get", "7", "LIST", [](LAOBJ* x) { lisp::plist_get(x, lisp::keyword("A")); }},
      {"plist_has", "7", "LIST", [](LAOBJ* x) { lisp::plist_has(x, lisp::keyword("A")); }},
      {"plist_put", "7", "LIST", [](LAOBJ* x) { lisp::plist_put(x, lisp::keyword("A"), lisp::t()); }},
      {"plist_set", "7", "LIST", [](LAOBJ* x) { lisp::plist_set(x, lisp::keyword("A"), lisp::t()); }},
      {"set_car", "nil", "CONS", [](LAOBJ* x) { lisp::set_car(x, lisp::t()); }},
      {"set_cdr", "\"pair\"", "CONS", [](LAOBJ* x) { lisp::set_cdr(x, lisp::t()); }},
      {"find_symbol", "\"CL-USER\"", "PACKAGE", [](LAOBJ* x) { lisp::find_symbol("CAR", x); }},
      {"export_symbol", "3", "SYMBOL", [](LAOBJ* x) { lisp::export_symbol(x); }},
      {"set_current_package", "\"CL-USER\"", "PACKAGE", [](LAOBJ* x) { lisp::set_current_package(x); }},
      {"define_special", "\"*X*\"", "SYMBOL",
       [](LAOBJ* x) { lisp::define_special(x, lisp::t(), lisp::Definition::every_load); }},
      {"symbol_value", "3", "SYMBOL", [](LAOBJ* x) { lisp::symbol_value(x); }},
      {"set_symbol_value", "3", "SYMBOL", [](LAOBJ* x) { lisp::set_symbol_value(x, lisp::t()); }},
      {"with_bindings", "3", "SYMBOL",
       [](LAOBJ* x) {
         lisp::with_bindings({{x, lisp::t()}}, [] {});
       }},
      {"structure_slot", "'(1)", "READER-TEST::SPOT", [](LAOBJ* x) { lisp::structure_slot(x, rt("SPOT"), 0); }},
      {"make_structure", "\"SPOT\"", "SYMBOL", [](LAOBJ* x) { lisp::make_structure(x, {lisp::nil()}); }},
      {"unwrap", "(reader-test::make-spot 1)", "SI:FOREIGN-DATA",
       [](LAOBJ* x) { lisp::unwrap(x, "READER-TEST-PAYLOAD"); }},
  };
  // The body holds values across the read, as real bodies do: they are
  // released only when its frame unwinds as C++.
  lisp::defun("READER-TEST", "PROBE", "(index argument)", [&cases](const lisp::Args& a) -> lisp::Values {
    lisp::Ref held(lisp::list({a["argument"], lisp::string("held")}));
    std::vector<lisp::Ref> more{lisp::string("one"), lisp::string("two")};
    cases[static_cast<std::size_t>(lisp::to_integer(a["index"]))].read(a["argument"]);
    return lisp::keyword("READ");
  });
  // The condition's expected type and text, as the Lisp caller sees them.
  auto probe = [&](std::size_t i) {
    return lisp::eval_string("(handler-case (progn (reader-test::probe " + std::to_string(i) + " " + cases[i].argument +
                                 ") nil)"
                                 "  (type-error (c) (list (prin1-to-string (type-error-expected-type c))"
                                 "                        (princ-to-string c)))"
                                 "  (error (c) (list \"not a type error\" (princ-to-string c))))",
                             false);
  };
  for (std::size_t i = 0; i < cases.size(); ++i) probe(i);  // first calls may keep symbols for the process
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string where = std::string(c.reader) + " of " + c.argument;
    const std::size_t pinned = lisp::pinned_count();
    for (int round = 0; round < 20; ++round) probe(i);
    EXPECT_EQ(lisp::pinned_count(), pinned) << where;
    lisp::Result r = probe(i);
    ASSERT_TRUE(r.ok && lisp::is_cons(r.value())) << where << ": " << (r.ok ? "no error" : r.error);
    const std::string datum = lisp::prin1(lisp::eval_string(c.argument, false).value());
    EXPECT_EQ(lisp::to_utf8(lisp::nth(r.value(), 0)), c.expected) << where;
    EXPECT_EQ(lisp::to_utf8(lisp::nth(r.value(), 1)), datum + " is not of type " + c.expected + ".") << where;
  }
}

// Interning refuses a locked package with the host's error, and leaks nothing.
TEST(BridgeTypeErrors, InterningIntoALockedPackageIsRefused) {
  lisp::make_package("READER-TEST", {}, {"LISP"});
  lisp::defun("READER-TEST", "INTERN-IN", "(name package)", [](const lisp::Args& a) -> lisp::Values {
    lisp::Ref held(lisp::list({a["name"], a["package"]}));
    return lisp::symbol(lisp::to_utf8(a["name"]), lisp::to_utf8(a["package"]));
  });
  const char* form =
      "(handler-case (reader-test::intern-in \"NO-SUCH-NAME-HERE\" \"CL\") (error (c) (princ-to-string c)))";
  EXPECT_EQ(test::printed(form), "\"Cannot intern NO-SUCH-NAME-HERE in the locked package COMMON-LISP\"");
  const std::size_t pinned = lisp::pinned_count();
  for (int i = 0; i < 20; ++i) test::printed(form);
  EXPECT_EQ(lisp::pinned_count(), pinned);
  EXPECT_EQ(test::printed("(find-symbol \"NO-SUCH-NAME-HERE\" \"CL\")"), "NIL");
  // A symbol the locked package has is answered, and other packages still intern.
  EXPECT_TRUE(lisp::eq(lisp::symbol("CAR", "CL"), lisp::read_from_string("car").value()));
  EXPECT_EQ(test::printed("(reader-test::intern-in \"NEW-NAME\" \"READER-TEST\")"), "READER-TEST::NEW-NAME");
  EXPECT_EQ(test::printed("(reader-test::intern-in \"fresh-keyword\" \"KEYWORD\")"), ":|fresh-keyword|");
}

// A string among a connector catalog's columns: the column check reads it as
// a symbol. The customization file's handler catches the host's type error,
// and nothing the plug-in held stays pinned, however often it is tried.
TEST(BridgeTypeErrors, AStringColumnOfAConnectorCatalogLeaksNothing) {
  test::load_module("lumo_cables");
  lisp::set_current_package(lisp::find_package("LUMO-CABLES"));
  const std::string form =
      "(handler-case (kro-register-connectors \"Round\" :dir \"parts\""
      "   :columns '(:con_num :part_num :part_desc :cable_dia :pref :strip_len :tip_dist :min_str"
      "              :ref_plane_offset \"EXTRA\")"
      "   :columnnames (make-list 10 :initial-element \"c\") :types (make-list 10) :units (make-list 10)"
      "   :contents (list (list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 \"extra\")))"
      "  (type-error (c) (princ-to-string c)))";
  const std::string caught = R"("\"EXTRA\" is not of type SYMBOL.")";
  EXPECT_EQ(test::printed(form), caught);
  const std::size_t pinned = lisp::pinned_count();
  for (int i = 0; i < 100; ++i) test::printed(form);
  EXPECT_EQ(lisp::pinned_count(), pinned);
  EXPECT_EQ(test::printed(form), caught);
}
