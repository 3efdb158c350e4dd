// Whether a path laid with a bend at a radius builds where every bend fits
// its segments, and why not, in the build's words: what a limit named
// between straight segments is proven by before it is printed.
#pragma once

#include <string>

#include "cables/preview/bend_setting.h"

namespace cables {

// Whether the path laid with the bend at the point given radius (mm; with
// one radius, every bend) builds where the formula cannot tell: the whole
// path laid on scratch geometry, every bend made and the section swept
// along it; false while a path is being laid to try it.
bool laid_builds(long long point, double radius, const BendSetting& setting);

// Why the path laid with the bend at the point given radius (mm; with one
// radius, every bend) does not build although every bend fits its
// segments, in the build's words: the path turns back on itself (every
// radius leaves that corner sharp), or two stretches meet; "" where it
// builds, or where that is not known (a curve on the path: the lay of the
// whole path tells). Stretches further apart than the section's size keep
// clear, told by the formula alone; where two come nearer, the whole path
// is laid and swept at the radius to tell.
std::string laid_fault(long long point, double radius, const BendSetting& setting);

}  // namespace cables
