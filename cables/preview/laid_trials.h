// The answers of trials that lay the path at one radius on scratch geometry
// (which bend is refused first, and whether the section sweeps along it),
// kept under everything that decides them, so that the same trial asked
// again (the preview's limit proven, then Build's) is answered as it was.
#pragma once

#include <optional>
#include <string>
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

}  // namespace cables
