// What the preview and the build tell a person about a bend the kernel
// refused: one writer for both, so that a refusal names the same cause and
// the same way out wherever it shows (see the .cpp).
#pragma once

#include <string>
#include <vector>

#include "cables/preview/laid_path.h"
#include "host/plugin/fillet_refusal.h"

namespace cables {

// What a refused bend is told against: how far the cable's section reaches
// from the path (0 when not known), the path's rows as they were laid out
// (none when not known), whether every bend takes the cable's one bend
// radius (a smaller radius then makes every bend smaller), and whether the
// path is a caller's wire built outside the dialog (a row's own radius is
// then the wire's bend, not one the point editor sets).
struct BendSetting {
  double reach = 0;
  const LaidPath* path = nullptr;
  bool one_radius = false;
  bool callers_wire = false;
};
// How far the cable's section reaches toward the centre of the bend at the
// point (1-based): the section as a build draws it, carried along the
// path's straight legs to there as the sweep carries it, the figure the
// sweep holds the bend's radius against (round a circular arc of less than
// a half turn as round a corner where the tangents at its ends meet); its
// whole reach where a leg before is another curve, the path does not turn
// there or the rows are not known
// (0 when the section is not known).
double reach_at_bend(const LaidPath* path, long long point);
// The same for every point of the path at once (entry k - 1 for point k;
// the whole reach at its ends): what one drawing of the section tells.
std::vector<double> bend_reaches(const LaidPath* path);
// Whether the reach toward the bend at the point (1-based) is measured along
// the path's legs: every leg up to the bend and the one after it straight,
// or a circular arc of less than a half turn.
// Elsewhere the reach told is the whole section's, which may exceed the
// reach the sweep meets there.
bool reach_measured_at_bend(const LaidPath* path, long long point);
// Whether the cable's bends all take its one bend radius (not a radius of
// each row's own).
bool one_bend_radius();
// What a bend refused at the point (1-based) is told against, read alike by
// the preview and the build: the section's reach toward that bend, the
// path's rows, the cable's radius rule, and whether the path is a caller's
// wire.
BendSetting bend_setting(const LaidPath* path, long long point, bool callers_wire = false);

// The straight the design rules leave a segment beside its bends while they
// are checked: the size's minimum straight distance (0 while they are off,
// and while the words of a build that checks none are made).
double least_straight();

// While one stands, the words made are those of a build that checks no
// design rule (a caller's, outside the dialog): they ask no straight beside
// the bends, whether the rules are on or off.
class RulesNotApplied {
 public:
  RulesNotApplied();
  ~RulesNotApplied();
  RulesNotApplied(const RulesNotApplied&) = delete;
  RulesNotApplied& operator=(const RulesNotApplied&) = delete;
};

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

// The advice to offer for a bend or curve of radius that is too tight for
// the cable's size: " or choose the smaller size S" when the catalog of the
// cable's shape holds a size narrow enough for it, else nothing.
std::string smaller_size_option(double radius);

}  // namespace cables
