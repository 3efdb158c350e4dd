// The user's units. Everything inside the system is millimetres and radians;
// only input and output go through the user's length and angle units.
#pragma once

#include <string>

namespace host {

enum class LengthUnit { mm, inch };
enum class AngleUnit { radian, degree };

class Units {
 public:
  LengthUnit length() const { return length_; }
  AngleUnit angle() const { return angle_; }
  void set_length(LengthUnit u) { length_ = u; }
  void set_angle(AngleUnit u) { angle_ = u; }

  double length_to_internal(double user) const { return length_ == LengthUnit::inch ? user * 25.4 : user; }
  double length_to_user(double mm) const { return length_ == LengthUnit::inch ? mm / 25.4 : mm; }
  double angle_to_internal(double user) const;
  double angle_to_user(double rad) const;
  std::string length_name() const { return length_ == LengthUnit::inch ? "inch" : "mm"; }
  std::string angle_name() const { return angle_ == AngleUnit::degree ? "deg" : "rad"; }

 private:
  LengthUnit length_ = LengthUnit::mm;
  AngleUnit angle_ = AngleUnit::degree;
};

Units& units();

}  // namespace host
