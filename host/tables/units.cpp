#include "host/tables/units.h"

#include <numbers>

namespace host {

Units& units() {
  static Units* u = new Units();
  return *u;
}

double Units::angle_to_internal(double user) const {
  return angle_ == AngleUnit::degree ? user * std::numbers::pi / 180.0 : user;
}

double Units::angle_to_user(double rad) const {
  return angle_ == AngleUnit::degree ? rad * 180.0 / std::numbers::pi : rad;
}

}  // namespace host
