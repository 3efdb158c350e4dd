// Numbers compared as the host compares them, natively: the same tolerance
// as host-num-equal-p without a :resolution.
#pragma once

namespace host {

bool numbers_equal(double a, double b);

}  // namespace host
