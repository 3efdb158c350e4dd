// The rows of the variable kinds: what each value type reads from a typed
// token (in user units, kept internal) and what it refuses, and how a kept
// value shows in user units again.
#include "host/dialogs/variable_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/geometry/points.h"
#include "host/tables/units.h"

namespace {

using namespace host::dialogs;

// Units are state shared by the whole process, so each test sets them before it converts anything.
// Inch and degree differ from the units values are kept in, so a forgotten conversion shows up as
// a wrong number.
class Kinds : public ::testing::Test {
 protected:
  void SetUp() override {
    host::units().set_length(host::LengthUnit::inch);
    host::units().set_angle(host::AngleUnit::degree);
  }
  // Puts the length unit back to mm, so that a later test in the same process does not inherit
  // inches.
  void TearDown() override { host::units().set_length(host::LengthUnit::mm); }
};

// One row of the token table. Type and ui together decide the reading: a keyword under toggle_data
// takes :Any, while under range it must name one of the declared choices.
struct TokenCase {
  ValueType type;
  UiType ui;
  const char* token;
  const char* expected;  // the value read, as Lisp text; null: the token is refused
};

}  // namespace

// Typed values are turned into kept ones: 2 inches become 2 * 25.4 = 50.8, 90 degrees become pi/2,
// and the colour 255,0,1 is packed as 255 * 65536 + 0 * 256 + 1 = 16711681. A component of 256
// would not fit its eight bits and is refused.
TEST_F(Kinds, EachValueTypeReadsItsOwnTokensInUserUnits) {
  const TokenCase cases[] = {
      {ValueType::string, UiType::toggle_data, "abc", "\"abc\""},
      {ValueType::string, UiType::toggle_data, "\"two words\"", "\"two words\""},
      {ValueType::string, UiType::toggle_data, ":opt", nullptr},
      {ValueType::filename, UiType::toggle_data, "old.bnd", "\"old.bnd\""},
      {ValueType::part_assembly, UiType::toggle_data, "/p1", "\"/p1\""},
      {ValueType::length, UiType::toggle_data, "2", "50.8d0"},
      {ValueType::length, UiType::toggle_data, "two", nullptr},
      {ValueType::angle, UiType::toggle_data, "90", "1.5707963267948966d0"},
      {ValueType::integer, UiType::toggle_data, "3", "3"},
      // Written as a real it stays one (the integer check then refuses it).
      {ValueType::integer, UiType::toggle_data, "3.0", "3.0d0"},
      {ValueType::number, UiType::toggle_data, "2.5", "2.5d0"},
      {ValueType::scale, UiType::scale, "0.5", "0.5d0"},
      {ValueType::keyword, UiType::toggle_data, ":Any", ":ANY"},
      {ValueType::keyword, UiType::toggle_data, "any", nullptr},
      {ValueType::keyword, UiType::range, ":Fast", ":FAST"},
      {ValueType::keyword, UiType::range, ":medium", nullptr},
      {ValueType::list, UiType::toggle_data, "'(1 (2 \"three\"))", "(1 (2 \"three\"))"},
      {ValueType::list, UiType::toggle_data, "(1 2)", "(1 2)"},
      {ValueType::list, UiType::toggle_data, "'()", "()"},
      {ValueType::list, UiType::toggle_data, "()", nullptr},
      {ValueType::list, UiType::toggle_data, "word", nullptr},
      {ValueType::rgb_color, UiType::toggle_data, "255,0,1", "16711681"},
      {ValueType::rgb_color, UiType::toggle_data, "256,0,0", nullptr},
      // Toggles are entered :on / :off, labels not at all.
      {ValueType::boolean, UiType::boolean, ":on", nullptr},
      {ValueType::grouped_boolean, UiType::toggle_data, ":on", nullptr},
      {ValueType::display_only, UiType::label_text, "1", nullptr},
      {ValueType::none, UiType::none, "1", nullptr},
  };
  for (const TokenCase& c : cases) {
    DialogDecl d;
    VarDecl& v = d.add("v", c.ui, c.type);
    // Set for every row, though it is the range rows that test it: :Fast matches the choice "fast"
    // whatever its case, and :medium matches neither choice.
    v.range = {{"fast", "Fast"}, {"slow", ""}};
    lisp::Ref out;
    bool read = convert_token(v, c.token, out);
    // A kind's name can be null, and building a std::string from null is undefined, hence the
    // fallback to "none".
    SCOPED_TRACE(std::string(value_kind(c.type).name ? value_kind(c.type).name : "none") + " " + c.token);
    if (!c.expected) {
      EXPECT_FALSE(read);
      continue;
    }
    ASSERT_TRUE(read);
    // The expected text goes through the Lisp reader, so values are compared and not their printed
    // forms.
    lisp::Result expected = lisp::read_from_string(c.expected);
    ASSERT_TRUE(expected.ok);
    // Conversion can be off in the last bits, so reals get a tolerance. The type is checked first:
    // for the token 3.0 an integer 3 would be numerically equal and still wrong.
    if (lisp::is_real(expected.value()) && !lisp::is_integer(expected.value())) {
      ASSERT_TRUE(lisp::is_real(out) && !lisp::is_integer(out)) << lisp::prin1(out);
      EXPECT_NEAR(lisp::to_double(out), lisp::to_double(expected.value()), 1e-12);
    } else {
      EXPECT_TRUE(lisp::equal(out, expected.value())) << lisp::prin1(out);
    }
  }
}

TEST_F(Kinds, PointsAreReadAndShownInUserUnits) {
  for (ValueType type : {ValueType::point_3d, ValueType::measure_point, ValueType::measure_vector}) {
    DialogDecl d;
    VarDecl& v = d.add("v", UiType::toggle_data, type);
    lisp::Ref out;
    ASSERT_TRUE(convert_token(v, "1,0,-2", out));
    // Each coordinate is scaled on its own and keeps its sign: -2 inches are kept as -2 * 25.4 =
    // -50.8.
    host::Point3 kept = host::point_of(out, "test");
    EXPECT_DOUBLE_EQ(kept[0], 25.4);
    EXPECT_DOUBLE_EQ(kept[2], -50.8);
    host::Point3 shown = host::point_of(in_user_units(v, out), "test");
    EXPECT_DOUBLE_EQ(shown[0], 1.0);
    EXPECT_DOUBLE_EQ(shown[2], -2.0);
    // A point needs all three coordinates; two are refused and not filled up with a zero.
    EXPECT_FALSE(convert_token(v, "1,0", out));
  }
  // Lengths show in user units; numbers and NIL as they are.
  DialogDecl d;
  d.add("length", UiType::toggle_data, ValueType::length);
  d.add("number", UiType::toggle_data, ValueType::number);
  const VarDecl& length = *d.find("length");
  const VarDecl& number = *d.find("number");
  // The same kept 50.8 shows as 50.8 / 25.4 = 2 for a length and unchanged for a number, which has
  // no unit.
  EXPECT_DOUBLE_EQ(lisp::to_double(in_user_units(length, lisp::real(50.8))), 2.0);
  EXPECT_DOUBLE_EQ(lisp::to_double(in_user_units(number, lisp::real(50.8))), 50.8);
  EXPECT_TRUE(lisp::is_nil(in_user_units(length, lisp::nil())));
}

// A typed -0 is 0 in every kind that reads numbers, and in each coordinate
// of a point: no negative zero is kept (nor shown again as "-0").
TEST_F(Kinds, ATypedNegativeZeroIsZero) {
  const ValueType numeric[] = {ValueType::length,  ValueType::angle, ValueType::number,
                               ValueType::integer, ValueType::scale, ValueType::point_3d};
  for (ValueType type : numeric) {
    // The last spelling is not written as zero, but its magnitude lies below the smallest double
    // (about 4.9e-324), so it underflows to a zero that would carry the minus sign.
    for (const char* zero : {"-0", "-0.0", "-.0", "-0e7", "-1e-400"}) {
      const bool point = type == ValueType::point_3d;
      std::string token = point ? std::string(zero) + "," + zero + "," + zero : zero;
      SCOPED_TRACE(std::string(value_kind(type).name) + " " + token);
      DialogDecl d;
      VarDecl& v = d.add("v", type == ValueType::scale ? UiType::scale : UiType::toggle_data, type);
      lisp::Ref out;
      ASSERT_TRUE(convert_token(v, token, out));
      if (point) {
        // -0.0 == 0.0 is true, so comparing values cannot find a negative zero; the sign bit has
        // to be looked at.
        for (double c : host::point_of(out, "test")) EXPECT_FALSE(std::signbit(c)) << c;
        continue;
      }
      ASSERT_TRUE(lisp::is_real(out));
      EXPECT_EQ(lisp::to_double(out), 0.0);
      EXPECT_FALSE(std::signbit(lisp::to_double(out))) << lisp::prin1(out);
      // Scaling a negative zero keeps its sign, so the value shown again is checked as well as the
      // kept one.
      EXPECT_FALSE(std::signbit(lisp::to_double(in_user_units(v, out))));
    }
  }
}
