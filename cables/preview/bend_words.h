// What the preview and the build tell a person about a bend the kernel
// refused: one writer for both, so that a refusal names the same cause and
// the same way out wherever it shows (see the .cpp).
#pragma once

#include <string>
#include <vector>

#include "cables/preview/bend_setting.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/smaller_size.h"
#include "host/plugin/fillet_refusal.h"

namespace cables {

// The text of a refused bend at the point (1-based): "Segment too small or
// radius is too large at point N" with the room the bend needs where its
// segments are too short for it, the cause in words where another was found,
// else what to try. Every advice given then builds: a segment between two
// bends is asked for the room both take of it, a smaller bend is named by the
// radius that fits (and only where it is wider than the section), a bend no
// wider than the section is asked to be wider first (or the cable a size of
// its catalog narrow enough, by name), a path that doubles back at the corner
// is named as such.
std::string bend_refusal_text(long long point, const host::FilletRefusal& why, const BendSetting& setting = {});
// The same cause and advice as the build tells it, after "The cable cannot
// be built: ": the bend's corner is left sharp.
std::string sharp_corner_text(long long point, const host::FilletRefusal& why, const BendSetting& setting = {});

// Whether a bend at the point (1-based) a hair wider than the section
// reaches, as a person types it after "larger than" the reach shown, fits the
// segments there as the kernel's fillet makes it (false where not known).
bool wider_bend_fits(long long point, const BendSetting& setting);
// What to do about the bend of radius at the point that is too tight for the
// cable's size: "make the bend radius larger than R" where such a bend fits
// its segments, and " or choose the smaller size S" where the catalog holds
// one narrow enough; only the size where the wider bend does not fit; and
// where neither, the wider bend with the lengths it needs (wider_bend_advice).
std::string too_tight_bend_advice(long long point, double radius, const BendSetting& setting);

// For a bend at the point (1-based) too tight for the section where a
// wider one does not fit its segments as they are: a radius a little wider
// than the section reaches toward every bend it changes, and the length
// each segment needs for it, as a person follows them: "make the segment
// from point 1 to point 2 at least L long, then set the bend radius to R"
// (give, when not empty, says how the radius is set: "give the cable a bend
// radius of "). "" where that is not known to build (a curve beside a bend,
// a length beyond the modeler's extent, a radius the field refuses).
std::string wider_bend_advice(long long point, const BendSetting& setting, const std::string& give = {});

}  // namespace cables
