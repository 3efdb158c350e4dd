// The user's units. Everything inside the system is millimetres and radians;
// only input and output go through the user's length and angle units.
//
// Lisp: (host-sys-to-user-units kind v), (host-user-to-sys-units kind v) with
// kind :length, :angle, :3d-crd or :mass; (frame2::length_units [unit factor]),
// (frame2::to_mm v); (host-set-user-units :length :inch :angle :rad) sets the
// user's units for scripts and tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/lisp/bridge.h"

namespace host {

enum class LengthUnit { mm, inch };
enum class AngleUnit { radian, degree };

// Millimetres in one unit, radians in one unit.
double millimetres_per(LengthUnit u);
double radians_per(AngleUnit u);

class Units {
 public:
  LengthUnit length() const { return length_; }
  AngleUnit angle() const { return angle_; }
  void set_length(LengthUnit u) { length_ = u; }
  void set_angle(AngleUnit u) { angle_ = u; }

  double length_to_internal(double user) const { return user * millimetres_per(length_); }
  double length_to_user(double mm) const { return mm / millimetres_per(length_); }
  double angle_to_internal(double user) const { return user * radians_per(angle_); }
  double angle_to_user(double rad) const { return rad / radians_per(angle_); }
  std::string length_name() const { return length_ == LengthUnit::inch ? "inch" : "mm"; }
  std::string angle_name() const { return angle_ == AngleUnit::degree ? "deg" : "rad"; }

 private:
  LengthUnit length_ = LengthUnit::mm;
  AngleUnit angle_ = AngleUnit::degree;
};

Units& units();

// What a value measures, as the unit calls name it (:length, :angle, :mass).
// Masses have no user unit here: they pass unchanged.
enum class Quantity { length, angle, mass };

// The unit keywords of the host: :mm, :inch; :rad, :deg.
std::optional<LengthUnit> length_unit_named(std::string_view keyword_name);
std::optional<AngleUnit> angle_unit_named(std::string_view keyword_name);
LAOBJ* length_unit_keyword(LengthUnit u);
LAOBJ* angle_unit_keyword(AngleUnit u);

// Internal (mm, rad) <-> the user's units.
double to_user(Quantity q, double internal);
double to_internal(Quantity q, double user);

}  // namespace host
