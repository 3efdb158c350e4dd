// Numbers a person reads are written one way in every text that shows them:
// a size's value as typed, a point's coordinates (a duplicate point, the
// place a failed face lift names), a design rule's measure (to four places).
// 1e300 reads "1e300", never 301 digits; 1e-300 keeps its digits where the
// text is a value as typed; what is typed reads as typed.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "tests/cables/cable_model_fixture.h"

namespace {

using Numbers = test::CableModel;

struct Value {
  const char* lisp;   // the value as Lisp reads it (mm)
  const char* typed;  // a size's value as typed
  const char* point;  // as a point's coordinate (ten places)
  const char* rule;   // as a rule's measure (four places)
};

TEST_F(Numbers, EveryTextWritesANumberOneWay) {
  const Value values[] = {
      {"1d300", "1e300", "1e300", "1e300"},
      {"-1d300", "-1e300", "-1e300", "-1e300"},
      {"1d-300", "1e-300", "0", "0"},
      {"2000000", "2000000", "2000000", "2000000"},
      {"-1", "-1", "-1", "-1"},
      {"0.0005d0", "0.0005", "0.0005", "0.0005"},
      {"387.12d0", "387.12", "387.12", "387.12"},
      {"10", "10", "10", "10"},
      {"0", "0", "0", "0"},
      {"1d15", "1e15", "1e15", "1e15"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.lisp);
    EXPECT_EQ(test::eval(std::string("(kro::shape-params-display '(:diameter ") + v.lisp + "))"),
              std::string("\"") + v.typed + "\"");
    EXPECT_EQ(
        test::eval(std::string("(second (kro::get-conf-message :duplicated_point (list (pt ") + v.lisp + " 0 0) 2)))"),
        std::string("\"The point ") + v.point + ",0,0 already exists at row 2\"");
    host::message_log().clear();
    test::eval(std::string("(kro::kro-lift-face :linear :pnt (pt ") + v.lisp + " 0 0))");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("No face was given to lift at ") + v.point + ",0,0."});
    test::step(std::string("(host-write-logical-table-cell \"Round-components\" :row 0 :column :min_str :value ") +
               v.lisp + ")");
    EXPECT_EQ(test::eval("(second (kro::get-conf-message :comp-min-str-dist '(\"Clip\" \"c1\")))"),
              std::string("\"The component c1(Type=Clip) is too close (< ") + v.rule +
                  ") to the end of a straight segment\"");
  }
}

// In inches the same writers show the user's unit: 25.4 mm is 1 in, 1e300 mm
// no number of hundreds of digits.
TEST_F(Numbers, TheUsersUnitIsWrittenTheSameWay) {
  test::step("(host-set-user-units :length :inch)");
  EXPECT_EQ(test::eval("(second (kro::get-conf-message :duplicated_point (list (pt 25.4d0 254d297 0.0127d0) 2)))"),
            "\"The point 1,1e298,0.0005 already exists at row 2\"");
}

}  // namespace

namespace {

// A path's refusal reads its lengths as measures: a bend radius the cable's
// state holds, however large, in a few digits. Segments longer than the
// modeler's working extent are not asked for.
TEST_F(Numbers, APathRefusalReadsItsLengthsAsMeasures) {
  // No cable dialog runs: the path is a caller's, whose build checks no
  // design rule, so the bend needs only its segments (the fillet takes a
  // segment within the path's fit tolerance of what it needs as the exact
  // fit), whatever straight the size keeps while the rules are checked.
  const std::string within = " long, or the bend radius at most 100.0001";
  struct Case {
    const char* radius;
    const char* read;
    std::string advice;
  };
  const Case radii[] = {
      {"1d300", "1e300", "make the bend radius at most 100.0001"},
      {"1d15", "1e15", "make the bend radius at most 100.0001"},
      {"2000000", "2000000", "make the bend radius at most 100.0001"},
      {"387.12d0", "387.12",
       "make the segment from point 1 to point 2 at least 387.12 long and the segment from point 2 to point 3 at "
       "least 387.12" +
           within},
  };
  for (const Case& c : radii) {
    SCOPED_TRACE(c.radius);
    test::step("(path '((0 0 0) (100 0 0) (100 100 0)))");
    test::step(std::string("(kro::set-cable-var :bend_rad ") + c.radius + ")");
    host::message_log().clear();
    test::eval("(kro::kro-update-cable-feedback)");
    EXPECT_EQ(errors(),
              std::vector<std::string>{std::string("Segment too small or radius is too large at point 2: "
                                                   "the bend of radius ") +
                                       c.read + " needs " + c.read + " of each segment at the point; " + c.advice});
  }
}

}  // namespace

namespace {

// A value as typed reads back as the value, in a few characters, at every
// magnitude: random values from 1e-300 to 1e300 and the writer's boundaries
// (where the exponent begins and ends, and a value that rounds up to it).
TEST_F(Numbers, AValueAsTypedReadsBackAsTheValue) {
  std::vector<double> values = {1e15,
                                std::nextafter(1e15, 0.0),
                                999999999999999.9,
                                1e-4,
                                std::nextafter(1e-4, 0.0),
                                std::nextafter(1e-4, 1.0),
                                0.00049999999999999,
                                123456789.123456789,
                                -0.0};
  std::mt19937_64 random(58);
  std::uniform_real_distribution<double> exponent(-300, 300), sign(-1, 1);
  for (int i = 0; i < 300; ++i) values.push_back(std::copysign(std::pow(10.0, exponent(random)), sign(random)));
  for (double v : values) {
    char lisp[40];
    std::snprintf(lisp, sizeof lisp, "%.17e", v);
    *std::strchr(lisp, 'e') = 'd';  // a double float as Lisp reads it
    std::string form = std::string("(kro::shape-params-display '(:diameter ") + lisp + "))";
    std::string shown = test::eval(form);
    ASSERT_GE(shown.size(), 2u) << form;
    std::string text = shown.substr(1, shown.size() - 2);
    EXPECT_LE(text.size(), 22u) << form << " -> " << text;
    EXPECT_EQ(text.find_first_not_of("0123456789.e-"), std::string::npos) << form << " -> " << text;
    char* end = nullptr;
    double back = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << form << " -> " << text;
    // Fifteen significant digits (or ten places without an exponent).
    double margin = text.find('e') != std::string::npos ? 1e-14 * std::fabs(v) : std::max(1e-14 * std::fabs(v), 5e-11);
    EXPECT_LE(std::fabs(back - v), margin) << form << " -> " << text;
  }
}

}  // namespace

namespace {

// An exact number too large for a double (an integer or a ratio of hundreds
// of digits) reads with its exponent wherever a number is written: a size as
// typed, a caller's refused cell; never "inf", never its hundreds of digits.
TEST_F(Numbers, AnExactNumberBeyondADoubleKeepsItsExponent) {
  const std::pair<const char*, const char*> values[] = {
      {"(expt 10 400)", "1e400"},
      {"(- (expt 10 400))", "-1e400"},
      {"(/ (expt 10 400) 3)", "3.33333333333333e399"},
      {"(1- (expt 10 400))", "1e400"},  // nine hundred nines round up to the next power
      {"(* 25 (expt 10 399))", "2.5e400"},
      {"(expt 10 15)", "1e15"},
      {"(1- (expt 10 15))", "999999999999999"},
  };
  for (const auto& [lisp, typed] : values) {
    SCOPED_TRACE(lisp);
    EXPECT_EQ(test::eval(std::string("(kro::shape-params-display (list :diameter ") + lisp + "))"),
              std::string("\"") + typed + "\"");
  }
  test::step("(path '((0 0 0) (100 0 0) (100 100 0)))");
  std::string refused = test::eval_error("(kro::kro-write-to-ltab 1 :rad (expt 10 400))");
  EXPECT_NE(refused.find("1e400 is not a finite number"), std::string::npos) << refused;
  EXPECT_LT(refused.size(), 80u) << refused;
}

}  // namespace
