// Lengths and points as a person types them in a session's length unit:
// millimetres, or inches (the same length divided by 25.4), each with ten
// significant digits.
#pragma once

#include <cstdio>
#include <string>

namespace test {

struct TypedLengths {
  bool inches = false;
  // A length given in mm, as typed.
  std::string n(double mm) const {
    char t[64];
    std::snprintf(t, sizeof t, "%.10g", inches ? mm / 25.4 : mm);
    return t;
  }
  // A point given in mm, as typed: "x,y,z".
  std::string p(double x, double y, double z) const { return n(x) + "," + n(y) + "," + n(z); }
};

}  // namespace test
