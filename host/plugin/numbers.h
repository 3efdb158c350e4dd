// Numbers compared as the host compares them, natively: the same tolerance
// as host-num-equal-p without a :resolution.
#pragma once

namespace host {

// The tolerance numbers_equal compares within (mm, and radians for angles).
inline constexpr double kNumbersTolerance = 1e-6;

bool numbers_equal(double a, double b);

}  // namespace host
