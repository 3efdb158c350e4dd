/*
 * Converts lengths and angles between the system's own millimetres and radians and the units the
 * user has chosen, and lets Lisp read and change that choice. The choice lives in one shared Units
 * object, which the conversions consult at each call, so a change affects later conversions but no
 * number already converted. The Lisp conversions go through to_user and to_internal or straight to
 * Units, and refuse a result that is not finite.
 */
#include "host/tables/units.h"

#include <cmath>
#include <numbers>

#include "host/runtime/startup.h"
#include "host/tables/arguments.h"

namespace host {

// Made at the first call, so startup steps can use it in any order, and never deleted, so it stays
// valid while the program shuts down.
Units& units() {
  static Units* u = new Units();
  return *u;
}

// Both factors lead to the internal unit: going in multiplies, coming out divides. With inches, 2
// goes in as 50.8 and 50.8 comes out as 2.
double millimetres_per(LengthUnit u) { return u == LengthUnit::inch ? 25.4 : 1.0; }
double radians_per(AngleUnit u) { return u == AngleUnit::degree ? std::numbers::pi / 180.0 : 1.0; }

// The name must match exactly, in capitals and without the colon. An unknown name gives nothing,
// which leaves the caller to report it with the value it was given.
std::optional<LengthUnit> length_unit_named(std::string_view name) {
  if (name == "MM") return LengthUnit::mm;
  if (name == "INCH") return LengthUnit::inch;
  return std::nullopt;
}

std::optional<AngleUnit> angle_unit_named(std::string_view name) {
  if (name == "RAD") return AngleUnit::radian;
  if (name == "DEG") return AngleUnit::degree;
  return std::nullopt;
}

LAOBJ* length_unit_keyword(LengthUnit u) { return lisp::keyword(u == LengthUnit::inch ? "INCH" : "MM"); }
LAOBJ* angle_unit_keyword(AngleUnit u) { return lisp::keyword(u == AngleUnit::degree ? "DEG" : "RAD"); }

// The unit is the one set at the time of the call, so a number converted under one setting must be
// converted back under the same one.
double to_user(Quantity q, double internal) {
  switch (q) {
    case Quantity::length:
      return units().length_to_user(internal);
    case Quantity::angle:
      return units().angle_to_user(internal);
    case Quantity::mass:
      return internal;
  }
  // Every quantity returns inside the switch; this is for a value outside the enumeration, which
  // passes unchanged.
  return internal;
}

double to_internal(Quantity q, double user) {
  switch (q) {
    case Quantity::length:
      return units().length_to_internal(user);
    case Quantity::angle:
      return units().angle_to_internal(user);
    case Quantity::mass:
      return user;
  }
  return user;
}

namespace {

// One conversion call: kind :length, :angle, :mass (a number) or :3d-crd (a
// point, each coordinate a length).
// A value that is not finite, given or once converted, is refused.
LAOBJ* convert(const lisp::Args& a, const char* call, bool to_user_units) {
  std::string kind = args::keyword_name(a["kind"], call);
  auto one = [&](Quantity q, double v) {
    double out = to_user_units ? to_user(q, v) : to_internal(q, v);
    // A finite input can still overflow: 1e308 inches is more millimetres than a double holds. The
    // message shows the value as the caller gave it, not the converted one.
    if (!std::isfinite(out)) args::fail(call, "~S is not a finite number once converted", {a["value"]});
    return out;
  };
  if (kind == "3D-CRD") {
    Point3 p = args::finite_vector(a["value"], call);
    // Each coordinate passes the same check, so one that overflows refuses the whole point.
    for (double& c : p) c = one(Quantity::length, c);
    return make_point(p);
  }
  // Has no starting value: the last branch relies on args::fail not returning, and q would
  // otherwise be read unset below.
  Quantity q;
  if (kind == "LENGTH")
    q = Quantity::length;
  else if (kind == "ANGLE")
    q = Quantity::angle;
  else if (kind == "MASS")
    q = Quantity::mass;
  else
    args::fail(call, "unknown kind of value ~S (:length, :angle, :3d-crd or :mass)", {a["kind"]});
  return lisp::real(one(q, args::finite_real(a["value"], call)));
}

LAOBJ* settings() {
  return lisp::list({lisp::keyword("LENGTH"), length_unit_keyword(units().length()), lisp::keyword("ANGLE"),
                     angle_unit_keyword(units().angle())});
}

StartupStep step("units", 10, [] {
  lisp::export_symbol(lisp::defun("OLI", "HOST-SYS-TO-USER-UNITS", "(kind value)",
                                  [](const lisp::Args& a) { return convert(a, "host-sys-to-user-units", true); }));
  lisp::export_symbol(lisp::defun("OLI", "HOST-USER-TO-SYS-UNITS", "(kind value)",
                                  [](const lisp::Args& a) { return convert(a, "host-user-to-sys-units", false); }));

  // Sets the user's units; answers them as (:length unit :angle unit).
  lisp::export_symbol(lisp::defun("OLI", "HOST-SET-USER-UNITS", "(&key length angle)", [](const lisp::Args& a) {
    const char* call = "host-set-user-units";
    std::optional<LengthUnit> length;
    std::optional<AngleUnit> angle;
    // Both names are looked up before either unit is set, so a wrong angle unit does not leave the
    // length unit already changed.
    if (a.supplied("length") && !(length = length_unit_named(args::keyword_name(a["length"], call))))
      args::fail(call, "unknown length unit ~S (:mm or :inch)", {a["length"]});
    if (a.supplied("angle") && !(angle = angle_unit_named(args::keyword_name(a["angle"], call))))
      args::fail(call, "unknown angle unit ~S (:deg or :rad)", {a["angle"]});
    // A unit that was not supplied is still empty here and keeps its current setting.
    if (length) units().set_length(*length);
    if (angle) units().set_angle(*angle);
    return lisp::Values(settings());
  }));

  // Without arguments: the length unit and its factor. With a unit: sets it (a
  // nil unit keeps the current one) and answers it. Saving the answer and
  // passing it back restores the setting.
  lisp::export_symbol(lisp::defun("FRAME2", "LENGTH_UNITS", "(&optional unit factor)", [](const lisp::Args& a) {
    const char* call = "frame2::length_units";
    // Checked before the unit is touched, so a refused factor leaves the setting as it was.
    if (a.supplied("factor") && args::real(a["factor"], call) != 1.0)
      args::fail(call, "only the factor 1 is supported, not ~S", {a["factor"]});
    if (!lisp::is_nil(a["unit"])) {
      std::optional<LengthUnit> u = length_unit_named(args::keyword_name(a["unit"], call));
      if (!u) args::fail(call, "unknown length unit ~S (:mm or :inch)", {a["unit"]});
      units().set_length(*u);
    }
    // Reads the unit back after any change, so the answer is the setting now in force. The factor
    // is a constant, the only one the check above accepts.
    return lisp::Values{length_unit_keyword(units().length()), lisp::real(1.0)};
  }));

  // A length in the current length unit, in millimetres.
  lisp::export_symbol(lisp::defun("FRAME2", "TO_MM", "(value)", [](const lisp::Args& a) {
    const char* call = "frame2::to_mm";
    // Uses the length unit alone: 1 gives 25.4 under inches and 1 under millimetres.
    double mm = units().length_to_internal(args::finite_real(a["value"], call));
    if (!std::isfinite(mm)) args::fail(call, "~S is not a finite number once converted", {a["value"]});
    return lisp::Values(lisp::real(mm));
  }));
});

}  // namespace
}  // namespace host
