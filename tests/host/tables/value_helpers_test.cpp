// The host's number, string, vector and colour helpers, called from Lisp as
// the plug-ins call them: a table of forms and their printed answers, then
// the errors bad input gets.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

#include "host/tables/numbers.h"
#include "host/tables/vectors.h"
#include "tests/support/lisp_eval.h"

namespace {

// Calls the host's value helpers through the Lisp evaluator and compares printed results, with
// direct C++ calls where a property is checked instead of a text. The fixture defines and enters a
// package that uses LISP and OLI, so the forms can name the helpers without a prefix. Table rows
// pair a form with its whole printed answer or, for bad input, with a part of the error text.
// VecEqual needs no Lisp, so it stands outside the fixture. The part-space test installs a
// resolver in the host and must take it out again before it ends.
class ValueHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so a broken package shows as one
    // failure and not as one for each table row.
    ASSERT_TRUE(lisp::eval_string(R"((defpackage "VAL-TEST" (:use "LISP" "OLI")) (in-package "VAL-TEST"))", false).ok);
  }
};

// In the success tables the expected text is the complete printed form, so a string result carries
// its own quotes. In the bad-input table it is a substring.
struct Case {
  const char* form;
  const char* expected;
};

TEST_F(ValueHelpers, Numbers) {
  // The first rows bracket the default tolerance: a difference of 1e-7 is equal, 1e-5 is not. In
  // the printing rows, trailing zeros go, a tiny negative loses its sign, and halves round away
  // from zero, so -2.5 gives -3. The double nearest 1.005 lies just below it, yet two places must
  // give 1.01.
  const Case cases[] = {
      {"(host-num-equal-p 1 1.0000001)", "T"},
      {"(host-num-equal-p 1 1.00001)", "NIL"},
      {"(host-num-equal-p 1d-3 1.0000005d-3 :resolution 1d-6)", "T"},
      {"(host-num-equal-p 1d-3 1d-2 :resolution 1d-6)", "NIL"},
      {"(host-num-equal-p 0 1d-12)", "T"},
      {"(host-num-to-string 7)", "\"7\""},
      {"(host-num-to-string 7.0)", "\"7\""},
      {"(host-num-to-string 5.5)", "\"5.5\""},
      {"(host-num-to-string -0.25)", "\"-0.25\""},
      {"(host-num-to-string (/ 6.35 25.4))", "\"0.25\""},
      {"(host-num-to-string (/ 5 25.4))", "\"0.1968503937\""},
      {"(host-num-to-string 1d-12)", "\"0\""},
      {"(host-num-to-string -1d-12 2)", "\"0\""},
      {"(host-num-to-string 1.23456 3)", "\"1.235\""},
      {"(host-num-to-string 20 4)", "\"20\""},
      {"(host-num-to-string (- 15.00005 12) 4)", "\"3.0001\""},
      {"(host-num-to-string -2.5 0)", "\"-3\""},
      {"(host-num-to-string 1.005 2)", "\"1.01\""},
      {"(host-num-to-string 2/3 2)", "\"0.67\""},
      // Large values to many places: the places the double does not hold
      // stay zero (not 2000000.00000001).
      {"(host-num-to-string 2000000d0 8)", "\"2000000\""},
      {"(host-num-to-string -2000000d0 8)", "\"-2000000\""},
      {"(host-num-to-string 123456789.25d0 5)", "\"123456789.25\""},
      {"(host-num-to-string 1d9 5)", "\"1000000000\""},
  };
  for (const Case& c : cases) EXPECT_EQ(test::eval(c.form), c.expected) << c.form;
  // The size text of inches reads back to the row's millimetres within the tolerance.
  double inches = 5.0 / 25.4;
  // Ten places of 5/25.4 are 0.1968503937, which times 25.4 is 4.99999999998. That is about 2e-11
  // short of 5, so an exact comparison would fail here.
  EXPECT_TRUE(host::num_equal(std::stod(host::num_to_string(inches)) * 25.4, 5.0));
}

TEST_F(ValueHelpers, Strings) {
  // A symbol counts as its name, so 'abc, read as ABC, equals "ABC" but not by way of ignoring
  // case. Splitting keeps empty pieces: "a##b#" has three separators and so four pieces. To match
  // "abXcdYcd" against "a*cd" to its end, the star must run past the first "cd" and take "bXcdY".
  const Case cases[] = {
      {"(host-string= \"0000-0000\" \"0000-0000\")", "T"},
      {"(host-string= \"abc\" \"ABC\")", "NIL"},
      {"(host-string= 'abc \"ABC\")", "T"},
      {"(list (host-string-p \"a\") (host-string-p 'a) (host-string-p nil))", "(T NIL NIL)"},
      {"(host-string-downcase :COMP1)", "\"comp1\""},
      {"(host-string-upcase \"ärger\")", "\"ÄRGER\""},
      {"(host-string-split \"Round#5.5 7\" \"#\")", "(\"Round\" \"5.5 7\")"},
      {"(host-string-split \"5.5\" \"#\")", "(\"5.5\")"},
      {"(host-string-split \"a##b#\" \"#\")", "(\"a\" \"\" \"b\" \"\")"},
      {"(host-string-split \"a, b\" \", \")", "(\"a\" \"b\")"},
      {"(host-string-replace \"1234-5678\" \"-\" \"0\")", "\"123405678\""},
      {"(host-string-replace \"a-b-c\" \"-\" \"\")", "\"abc\""},
      {"(host-string-match-pattern-p \"comp12\" \"comp*\")", "T"},
      {"(host-string-match-pattern-p \"cable\" \"comp*\")", "NIL"},
      {"(host-string-match-pattern-p \"comp\" \"comp*\")", "T"},
      {"(host-string-match-pattern-p \"abXcdYcd\" \"a*cd\")", "T"},
      {"(host-string-match-pattern-p \"ab\" \"a?\")", "T"},
      {"(host-string-match-pattern-p \"COMP1\" \"comp*\")", "NIL"},
      {"(host-write-to-string '(:a \"b\" 1.5))", "\"(:A \\\"b\\\" 1.5)\""},
      {"(host-read-from-string \"(1 :two \\\"3\\\")\")", "(1 :TWO \"3\")"},
      {"(host-read-from-string \"20\")", "20"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::eval(c.form), c.expected) << c.form;
  // Reading never evaluates: #. is refused and nothing runs.
  test::eval("(defvar *ran* nil)");
  lisp::Result r = lisp::eval_string("(host-read-from-string \"#.(setq *ran* t)\")", false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("host-read-from-string"), std::string::npos) << r.error;
  // The error alone would not prove this, since the setq could have run before the read failed.
  EXPECT_EQ(test::eval("*ran*"), "NIL");
}

TEST_F(ValueHelpers, VectorsAndColours) {
  // Vectors go in as lists or as gpnt3d structures and come back as gpnt3d with float coordinates.
  // A colour integer holds red in the highest byte: 255*65536 + 206*256 + 0 = 16764416. The row
  // with 1d-9 guards small angles: the cosine of such an angle rounds to 1 in a double, so an arc
  // cosine would answer 0.
  const Case cases[] = {
      {"(host-vec-add (make-gpnt3d :x 1 :y 2 :z 3) '(1 1 1))", "#S(GPNT3D :X 2.0 :Y 3.0 :Z 4.0)"},
      {"(host-vec-subtract '(1 2 3) '(1 2 3))", "#S(GPNT3D :X 0.0 :Y 0.0 :Z 0.0)"},
      {"(host-vec-scale '(1 -2 0.5) -1)", "#S(GPNT3D :X -1.0 :Y 2.0 :Z -0.5)"},
      {"(host-vec-length '(3 4 12))", "13.0"},
      {"(host-vec-normalize '(0 0 5))", "#S(GPNT3D :X 0.0 :Y 0.0 :Z 1.0)"},
      {"(host-vec-cross-product '(1 0 0) '(0 1 0))", "#S(GPNT3D :X 0.0 :Y 0.0 :Z 1.0)"},
      {"(host-vec-angle-between '(1 0 0) '(0 3 0))", "1.5707963267948966"},
      {"(host-vec-angle-between '(1 0 0) '(-2 0 0))", "3.141592653589793"},
      {"(< (abs (- (host-vec-angle-between '(1 0 0) '(1 1d-9 0)) 1d-9)) 1d-20)", "T"},
      {"(host-vec-equal-p '(1 2 3) (make-gpnt3d :x 1 :y 2 :z 3.0000001))", "T"},
      {"(host-vec-equal-p '(1 2 3) '(1 2 3.001))", "NIL"},
      {"(host-vec-equal-p '(1 2 3) '(1 2 3.001) 0.01)", "T"},
      {"(list (host-vec-null-p '(0 0 1d-9)) (host-vec-null-p '(0 0 1d-3)))", "(T NIL)"},
      {"(host-rgb-to-color (make-gpnt3d :x 1 :y (/ 206 255) :z 0))", "16764416"},
      {"(host-rgb-to-color '(0.8 0.8 0.8))", "13421772"},
      {"(host-color-to-rgb 65280)", "#S(GPNT3D :X 0.0 :Y 1.0 :Z 0.0)"},
      {"(host-rgb-to-color (host-color-to-rgb 16764416))", "16764416"},
      {"(host-vec-xform '(1 2 3) :source-space :global :dest-space :global)", "#S(GPNT3D :X 1.0 :Y 2.0 :Z 3.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::eval(c.form), c.expected) << c.form;
  // Rotations and the perpendicular, checked against what they must satisfy.
  EXPECT_EQ(test::eval("(let ((p (host-vec-rotate '(2 0 5) (/ pi 2) :point '(1 0 0) :direction '(0 0 2))))"
                       " (host-vec-equal-p p '(1 1 5)))"),
            "T");
  // With no :point the axis runs through the origin. The comparison uses the tolerance because pi
  // is rounded, and a printed result could show tiny leftovers in place of zeros.
  EXPECT_EQ(test::eval("(let ((p (host-vec-rotate '(1 0 0) pi :direction '(0 1 0)))) (host-vec-equal-p p '(-1 0 0)))"),
            "T");
  // A vector has endlessly many perpendiculars, so only the right angle and the unit length are
  // checked, not a particular answer. The inputs lie on an axis, in a plane, off all axes and
  // close to zero length.
  for (const host::Vec3& v :
       {host::Vec3{0, 0, 1}, host::Vec3{1, 1, 0}, host::Vec3{-3, 0.1, 7}, host::Vec3{1e-3, 0, 0}}) {
    host::Vec3 o = host::vec_ortho(v);
    EXPECT_NEAR(host::vec_dot(o, v), 0.0, 1e-12);
    EXPECT_NEAR(host::vec_length(o), 1.0, 1e-12);
  }
  EXPECT_EQ(test::eval("(host-vec-length (frame2::vec-ortho '(0 0 3)))"), "1.0");
}

// vec_equal settles points a coordinate clearly apart without the length:
// on random points near and far from the tolerance, tiny, huge, infinite
// and not-a-number differences, and odd tolerances, it answers what the
// length compared with the tolerance answers.
TEST(VecEqual, AnswersWhatTheLengthAnswers) {
  // The fixed seed lets a failing point come up again when the same build is run again.
  std::mt19937 random(4663);
  // The sizes are picked for what squaring does to them: 1e-160 squared is almost lost, 1e150
  // squared still fits, 1e300 squared overflows. Those from 1e-7 to 3e-6 lie around the tolerance
  // of 1e-6.
  const double scales[] = {0,
                           1e-310,
                           1e-160,
                           1e-12,
                           1e-7,
                           5e-7,
                           1e-6,
                           2e-6,
                           3e-6,
                           1,
                           1e150,
                           1e300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  // No length is at most -1, and a comparison with not-a-number is false, so with these two
  // tolerances even identical points must come out as unequal.
  const double tolerances[] = {
      1e-6, 0, 1e-300, 1, -1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  // The array is taken by reference so that std::size still knows its length.
  auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
  auto sign = [&] { return random() % 2 ? 1.0 : -1.0; };
  for (int i = 0; i < 20000; ++i) {
    host::Vec3 a{}, b{};
    for (std::size_t c = 0; c < 3; ++c) {
      a[c] = sign() * pick(scales) * (1 + static_cast<double>(random() % 1000) / 1000);
      // The factor runs from 0 to 2.999, so a scale of 1e-6 gives offsets on both sides of the
      // 1e-6 tolerance. Next to a much larger a[c] the offset is lost in rounding and the
      // coordinates stay equal.
      b[c] = a[c] + sign() * pick(scales) * static_cast<double>(random() % 3000) / 1000;
    }
    const double tolerance = pick(tolerances);
    SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2] << " / " << b[0] << " " << b[1] << " " << b[2]
                                    << " at " << tolerance);
    // This checks that two host functions agree. It would not notice a wrong vec_length, which the
    // tables cover.
    EXPECT_EQ(host::vec_equal(a, b, tolerance), host::vec_length(host::vec_subtract(a, b)) <= tolerance);
  }
}

TEST_F(ValueHelpers, PartSpacesComeFromTheModel) {
  // A space one unit along x, turned a quarter about z: what the model answers for a part.
  host::set_space_resolver([](LAOBJ* space) -> std::optional<host::Placement> {
    // Only :part is known here. The empty answer for other spaces is what leads to the error for
    // :face below.
    if (!lisp::eq(space, lisp::keyword("PART"))) return std::nullopt;
    // Origin first, then the directions of the space's x, y and z axes. The point (1 0 0) goes to
    // (1 0 0) + 1*(0 1 0) = (1 1 0).
    return host::Placement{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  });
  EXPECT_EQ(test::eval("(host-vec-xform '(1 0 0) :source-space :part :dest-space :global)"),
            "#S(GPNT3D :X 1.0 :Y 1.0 :Z 0.0)");
  // A direction is turned but not shifted by the origin, hence (0 1 0) where the point gave (1 1
  // 0).
  EXPECT_EQ(test::eval("(host-dir-xform '(1 0 0) :source-space :part :dest-space :global)"),
            "#S(GPNT3D :X 0.0 :Y 1.0 :Z 0.0)");
  // A space left out means global. On the way in, (3 4 5) less the origin is (2 4 5), which along
  // the part's axes is (4 -2 5); the way out must undo this.
  EXPECT_EQ(
      test::eval("(host-vec-equal-p (host-vec-xform (host-vec-xform '(3 4 5) :dest-space :part) :source-space :part)"
                 " '(3 4 5))"),
      "T");
  lisp::Result r = lisp::eval_string("(host-vec-xform '(1 0 0) :dest-space :face)", false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("host-vec-xform: unknown coordinate space :FACE"), std::string::npos) << r.error;
  // The checks above are EXPECTs, so this line is reached even when one fails. An ASSERT would
  // return early and leave the resolver in place for later tests.
  host::set_space_resolver({});
}

TEST_F(ValueHelpers, BadInputIsAnErrorNamingTheCall) {
  // Each message starts with the Lisp name of the call and most quote the offending value as Lisp
  // prints it. Columns count from 1: in "(1 #1=" the # is at column 4. A number too large for a
  // double is refused while reading.
  const Case cases[] = {
      {"(host-vec-add '(1 2) '(1 2 3))", "host-vec-add: (1 2) is not a 3D vector"},
      {"(host-vec-scale '(1 2 3) \"2\")", "host-vec-scale: \"2\" is not a number"},
      {"(host-vec-normalize '(0 0 0))", "host-vec-normalize: (0 0 0) is a null vector"},
      {"(host-vec-angle-between '(0 0 0) '(1 0 0))", "host-vec-angle-between: (0 0 0) is a null vector"},
      {"(host-vec-rotate '(1 0 0) 1)", "host-vec-rotate: no :direction given"},
      {"(host-vec-rotate '(1 0 0) 1 :direction '(0 0 0))", "host-vec-rotate: (0 0 0) is a null vector"},
      {"(host-vec-equal-p '(1 2 3) '(1 2 3) -1)", "host-vec-equal-p: the tolerance -1 is negative"},
      {"(frame2::vec-ortho '(0 0 0))", "frame2::vec-ortho: (0 0 0) is a null vector"},
      {"(host-rgb-to-color '(1.5 0 0))", "host-rgb-to-color: the colour (1.5 0 0) has a component outside 0..1"},
      {"(host-color-to-rgb -1)", "host-color-to-rgb: -1 is not a colour integer"},
      {"(host-color-to-rgb 1.5)", "host-color-to-rgb: 1.5 is not an integer"},
      {"(host-num-equal-p 1 nil)", "host-num-equal-p: NIL is not a number"},
      {"(host-num-to-string \"1\")", "host-num-to-string: \"1\" is not a number"},
      {"(host-num-to-string 1 -2)", "host-num-to-string: the number of digits -2"},
      {"(host-string-split \"a\" \"\")", "host-string-split: the separator is empty"},
      {"(host-string-split 5 \"#\")", "host-string-split: 5 is not a string"},
      {"(host-string-replace \"a\" \"\" \"b\")", "host-string-replace: the text to replace is empty"},
      {"(host-string= 1 \"1\")", "host-string=: 1 is not a string"},
      {"(host-read-from-string \"(1 2\")", "host-read-from-string: cannot read \"(1 2\""},
      {"(host-read-from-string \"(1 #1=\")", "host-read-from-string: cannot read \"(1 #1=\": line 1, column 4"},
      {"(host-read-from-string \"1d999999999\")", "host-read-from-string: cannot read \"1d999999999\""},
      {"(host-read-from-string nil)", "host-read-from-string: NIL is not a string"},
  };
  for (const Case& c : cases) {
    lisp::Result r = lisp::eval_string(c.form, false);
    // A form that succeeds has no error text to search, so the test stops here.
    ASSERT_FALSE(r.ok) << c.form;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.form << "\n -> " << r.error;
  }
}

}  // namespace
