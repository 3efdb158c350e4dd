// Numbers as the host compares and writes them. One tolerance decides when two
// lengths (or coordinates, or any numbers) are the same everywhere in the
// host: path points, duplicates, table lookups.
//
// Lisp: (host-num-equal-p a b &key resolution), (host-num-to-string n &optional digits).
#pragma once

#include <cmath>
#include <optional>
#include <string>

namespace host {

// The host's default tolerance, in millimetres (and radians for angles).
inline constexpr double kDefaultTolerance = 1e-6;

inline bool num_equal(double a, double b, double tolerance = kDefaultTolerance) {
  return std::fabs(a - b) <= tolerance;
}

// n rounded to `decimals` places (10 when not given), without trailing zeros
// or a trailing point: 7.0 -> "7", 5.5 -> "5.5", 3.00005 with 4 -> "3.0001".
std::string num_to_string(double n, std::optional<int> decimals = std::nullopt);

}  // namespace host
