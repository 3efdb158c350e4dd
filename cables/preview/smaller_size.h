// A smaller size of the cable's shape offered for a bend too tight for its
// size: only by name, and only where the catalog holds one narrow enough.
#pragma once

#include <string>

#include "cables/preview/bend_setting.h"

namespace cables {

// The advice to offer for a bend or curve of radius that is too tight for
// the cable's size: " or choose the smaller size S" when the catalog of the
// cable's shape holds a size narrow enough for it, else nothing.
std::string smaller_size_option(double radius);

// " or choose the smaller size S" for the bend of radius at the point (1-based):
// the widest smaller size whose section, carried along the path as the sweep
// carries it, reaches less far toward the centre of each bend than that
// bend's radius; else nothing.
std::string smaller_size_at_bend(long long point, double radius, const BendSetting& setting);

}  // namespace cables
