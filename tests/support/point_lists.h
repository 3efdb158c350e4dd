// Points written as a quoted Lisp list of (x y z) rows, each coordinate to
// the last bit, for tests that lay a path out by a call.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace test {

inline std::string points_text(const std::vector<std::array<double, 3>>& points) {
  std::string text = "'(";
  char p[128];
  for (const std::array<double, 3>& x : points) {
    std::snprintf(p, sizeof p, "(%.17g %.17g %.17g)", x[0], x[1], x[2]);
    text += p;
  }
  return text + ")";
}

}  // namespace test
