// The answers of trials that lay the path at one radius on scratch geometry
// (which bend is refused first, and whether the section sweeps along it),
// kept under everything that decides them, so that the same trial asked
// again (the preview's limit proven, then Build's) is answered as it was.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin/fillet_refusal.h"
#include "host/plugin/lisp.h"

namespace cables {

// What a trial found: the first corner (1-based) whose bend is refused, and
// why; 0 where every bend is made; -1 where the path could not be laid so.
// swept: whether the section swept along the path so laid makes the solid
// (nothing where the sweep was not tried).
struct LaidAnswer {
  long long first = -1;
  host::FilletRefusal why;
  std::optional<bool> swept;
};

// What decides a trial of the path laid from rows (as CREATE-POINTS-RAD-LIST
// gives them, every bend at the radius tried) with the section of shape
// (:uid, :angle, :params): the rows' points, radii, kinds and sub-points,
// the section's shape, size and angle, the shape's catalog and the shapes'
// register at their revisions, the modeler's geometry mode, whether the
// radii that fit a refused corner are sought, and the definitions in effect
// of the cable's functions the lay and the sweep call by name (the shape's
// drawing function among them). Nothing where a value is not one the key
// can hold exactly (a handle, a ratio): such a trial is never kept.
struct LaidKey {
  std::string text;
  std::vector<lisp::Ref> definitions;
};
std::optional<LaidKey> laid_key(LAOBJ* rows, LAOBJ* shape);

// The answer kept under key, where the trial asked is one it answers (a
// sweep asked for only where one was tried).
std::optional<LaidAnswer> kept_laid_answer(const LaidKey& key, bool sweep_asked);
// Keeps the answer of a trial under key (the last few trials).
void keep_laid_answer(const LaidKey& key, const LaidAnswer& answer);

// Whether a path is being laid at one radius to try it: the bends it
// refuses then name only their own corners' limits.
bool laying_whole();

// The path as the points table holds it, every bend at radius (mm), laid on
// a scratch copy of the model as a build lays it: the first corner (1-based)
// whose bend is refused, and why; {0, {}} where every bend is made; -1 where
// the path cannot be laid so (or its rows are not the path's, count points).
// With swept given, where every bend is made the section is swept along the
// path so laid as the build sweeps it: *swept says whether it makes the solid.
// Without why_asked, the refusal says only where (a corner refused beside a
// curve is not searched for the radii that would fit it). The answer is
// kept under the trial's key and given again for the same trial.
std::pair<long long, host::FilletRefusal> first_refused_along(double radius, long long count, bool* swept = nullptr,
                                                              bool why_asked = true);

// Whether the cable builds with every bend at radius (mm): everything a build
// checks, the radius field's checks (the one rule of a radius, the bend
// table, the design rules on the path with it; for a caller's build,
// callers_wire, the one rule of a radius alone), every bend of the path laid
// as the preview lays it, and the section swept along it.
bool builds_whole(long long point, double radius, long long count, bool callers_wire);

// The largest radius below top (mm) at which the whole path builds, found
// without assuming that the radii that build are one range: radii from the
// least above the section's reach (low) up to top are tried, the highest
// that builds is taken with the one tried above it, and the boundary between
// them narrowed by halves, each radius tried by everything a build checks.
// 0 where none of them builds.
double highest_building(long long point, double low, double top, long long count, bool callers_wire);

// Whether the path of rows (a points-rad list, as CREATE-POINTS-RAD-LIST
// gives it) is laid with every bend made and the section sweeps along it:
// tried on a scratch copy of the model, nothing built or shown.
bool rows_build(LAOBJ* rows);

}  // namespace cables
