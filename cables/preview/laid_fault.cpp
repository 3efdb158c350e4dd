#include "cables/preview/laid_fault.h"

#include <optional>
#include <utility>
#include <vector>

#include "cables/build/profile.h"
#include "cables/model/package.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/laid_trials.h"
#include "cables/preview/path_bends.h"

namespace cables {

// Whether the path laid with the bend at the point given radius (mm; with
// one radius, every bend) builds where the formula cannot tell: the whole
// path laid on scratch geometry, every bend made and the section swept
// along it; false while a path is being laid to try it.
bool laid_builds(long long point, double radius, const BendSetting& setting) {
  if (laying_whole()) return false;
  const long long count = static_cast<long long>(setting.path->size());
  if (setting.one_radius) return builds_whole(point, radius, count, setting.callers_wire);
  std::vector<lisp::Ref> rows = lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST"));
  if (point < 2 || point > static_cast<long long>(rows.size())) return false;
  LAOBJ* row = rows[static_cast<std::size_t>(point - 1)];
  if (!lisp::is_cons(row) || !lisp::is_cons(lisp::cdr(row))) return false;
  rows[static_cast<std::size_t>(point - 1)] =
      lisp::Ref(lisp::cons(lisp::car(row), lisp::cons(lisp::real(radius), lisp::cdr(lisp::cdr(row)))));
  lisp::Ref list(lisp::list(rows));
  return rows_build(list);
}

// Why the path laid with the bend at the point given radius (mm; with one
// radius, every bend) does not build although every bend fits its
// segments, in the build's words: the path turns back on itself (every
// radius leaves that corner sharp), or two stretches meet; "" where it
// builds, or where that is not known (a curve on the path: the lay of the
// whole path tells). Stretches further apart than the section's size keep
// clear, told by the formula alone; where two come nearer, the whole path
// is laid and swept at the radius to tell.
std::string laid_fault(long long point, double radius, const BendSetting& setting) {
  const LaidPath& path = *setting.path;
  if (const long long back = first_turn_back(path)) return "the path " + turn_back_text(path, back);
  LaidPath tried = path;
  for (long long k = 2; k < static_cast<long long>(path.size()); ++k)
    if (setting.one_radius || k == point) tried[static_cast<std::size_t>(k - 1)].radius = radius;
  const double reach = section_reach();
  if (!(reach > 0)) return {};
  const std::optional<std::pair<long long, long long>> near = stretches_near(tried, reach);
  if (!near || near->first == 0 || laid_builds(point, radius, setting)) return {};
  const auto stretch = [](long long from) {
    return "the stretch from point " + std::to_string(from) + " to point " + std::to_string(from + 1);
  };
  return "the cable would pass through itself where " + stretch(near->first) + " meets " + stretch(near->second);
}

}  // namespace cables
