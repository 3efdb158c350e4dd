// The user's units from Lisp: conversions, the length-unit setting that a
// catalog registration saves, changes and restores, and bad input.
#include "host/tables/units.h"

#include <gtest/gtest.h>
#include "tests/support/lisp_eval.h"

namespace {

TEST(UserUnits, ConversionsFollowTheUsersSetting) {
  struct Case {
    const char* setting;
    const char* form;
    const char* expected;
  };
  // A setting names only the unit its case needs; the other one stays as an earlier case left it.
  // Quantities without a user unit, such as :mass, keep their value but come back as doubles, and
  // :3d-crd takes a point or a list of three and answers a point. The last z is 3 * 25.4 in double
  // arithmetic, which prints as 76.19999999999999 and not 76.2.
  const Case cases[] = {
      {"(oli:host-set-user-units :length :mm :angle :deg)", "(oli:host-sys-to-user-units :length 25.4d0)", "25.4"},
      {"(oli:host-set-user-units :length :inch)", "(oli:host-sys-to-user-units :length 25.4d0)", "1.0"},
      {"(oli:host-set-user-units :length :inch)", "(oli:host-user-to-sys-units :length 0.25d0)", "6.35"},
      {"(oli:host-set-user-units :angle :deg)", "(oli:host-sys-to-user-units :angle pi)", "180.0"},
      {"(oli:host-set-user-units :angle :rad)", "(oli:host-user-to-sys-units :angle 2)", "2.0"},
      {"(oli:host-set-user-units :length :inch)", "(oli:host-user-to-sys-units :mass 3)", "3.0"},
      {"(oli:host-set-user-units :length :inch)",
       "(oli:host-sys-to-user-units :3d-crd (oli:make-gpnt3d :x 25.4d0 :z -50.8d0))",
       "#S(GPNT3D :X 1.0 :Y 0.0 :Z -2.0)"},
      {"(oli:host-set-user-units :length :inch)", "(oli:host-user-to-sys-units :3d-crd '(1 2 3))",
       "#S(GPNT3D :X 25.4 :Y 50.8 :Z 76.19999999999999)"},
  };
  for (const Case& c : cases) {
    test::eval(c.setting);
    EXPECT_EQ(test::eval(c.form), c.expected) << c.setting << " " << c.form;
  }
}

TEST(UserUnits, LengthUnitsSavedChangedAndRestored) {
  // Starting from millimetres makes the saved unit known. In the form below prog1 builds its list
  // while inches are in force and restores the unit afterwards, so the list says 25.4 and :INCH
  // although the setting is back at millimetres.
  test::eval("(oli:host-set-user-units :length :mm)");
  // What a connector catalog registration does with an offset given in inches.
  EXPECT_EQ(test::eval(R"((let ((saved (frame2::length_units)))
                     (frame2::length_units :inch 1.0)
                     (prog1 (list (frame2::to_mm 1) (frame2::length_units))
                       (frame2::length_units saved))))"),
            "(25.4 :INCH)");
  EXPECT_EQ(host::units().length(), host::LengthUnit::mm);
  // A nil unit keeps the setting.
  EXPECT_EQ(test::eval("(frame2::length_units nil 1.0)"), ":MM");
  // The call returns two values, and multiple-value-list is needed to see the second.
  EXPECT_EQ(test::eval("(multiple-value-list (frame2::length_units))"), "(:MM 1.0)");
}

// A number that is not finite, or that a conversion makes infinite, is
// refused at the conversion.
TEST(UserUnits, NumbersThatAreNotFiniteAreRefused) {
  // Inches and degrees are needed for the finite cases to overflow: 1d308 * 25.4 and 1d307 *
  // 180/pi both pass the largest double, about 1.8e308. In millimetres or radians they would stay
  // finite.
  test::eval("(oli:host-set-user-units :length :inch :angle :deg)");
  const char* forms[] = {
      "(oli:host-user-to-sys-units :length ext:double-float-positive-infinity)",
      "(oli:host-sys-to-user-units :angle (- ext:double-float-positive-infinity ext:double-float-positive-infinity))",
      "(oli:host-user-to-sys-units :mass ext:double-float-negative-infinity)",
      "(oli:host-user-to-sys-units :3d-crd (list 1 ext:double-float-negative-infinity 0))",
      "(oli:host-sys-to-user-units :length (expt 10 400))",
      "(oli:host-user-to-sys-units :length 1d308)",
      "(oli:host-sys-to-user-units :angle 1d307)",
      "(frame2::to_mm ext:double-float-positive-infinity)",
      "(frame2::to_mm 1d308)",
  };
  for (const char* form : forms) {
    lisp::Result r = lisp::eval_string(form, false);
    ASSERT_FALSE(r.ok) << form << " answered " << lisp::prin1(r.value());
    EXPECT_NE(r.error.find("not a finite number"), std::string::npos) << form << " -> " << r.error;
  }
  // Puts back millimetres and degrees, which the closing checks of the next test expect without
  // setting them.
  test::eval("(oli:host-set-user-units :length :mm :angle :deg)");
}

TEST(UserUnits, BadInputIsAnErrorNamingTheCall) {
  const char* forms[] = {
      "(oli:host-sys-to-user-units :volume 1)", "(oli:host-sys-to-user-units :length \"1\")",
      "(oli:host-sys-to-user-units :3d-crd 1)", "(oli:host-set-user-units :length :cm)",
      "(oli:host-set-user-units :angle :grad)", "(frame2::length_units :feet)",
      "(frame2::length_units :mm 2.0)",         "(frame2::to_mm 'a)",
  };
  for (const char* form : forms) {
    lisp::Result r = lisp::eval_string(form, false);
    ASSERT_FALSE(r.ok) << form;
    // Cuts the function's name out of the form: "(oli:host-set-user-units :length :cm)" gives
    // "host-set-user-units". After a double colon, as in frame2::to_mm, one colon is left in front
    // and is erased.
    std::string call = std::string(form).substr(1, std::string(form).find(' ') - 1);
    call = call.substr(call.find(':') + 1);
    if (call.front() == ':') call.erase(0, 1);
    EXPECT_NE(r.error.find(call), std::string::npos) << form << " -> " << r.error;
  }
  // Several of the forms try to set a unit; a refused one must leave the earlier setting in force.
  EXPECT_EQ(host::units().length(), host::LengthUnit::mm);
  EXPECT_EQ(host::units().angle(), host::AngleUnit::degree);
}

}  // namespace
