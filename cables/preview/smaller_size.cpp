// A smaller size offered for a bend too tight for the cable's size: the
// widest of the shape's catalog that builds there, named, never guessed.
#include "cables/preview/smaller_size.h"

#include <string>
#include <vector>

#include "cables/build/profile.h"
#include "cables/model/package.h"
#include "cables/model/size_limits.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

lisp::Ref gpnt(const host::wire::Point& p) {
  return lisp::Ref(
      host_call("MAKE-GPNT3D", {kw("X"), lisp::real(p[0]), kw("Y"), lisp::real(p[1]), kw("Z"), lisp::real(p[2])}));
}

}  // namespace

std::string smaller_size_option(double radius) {
  std::string size = size_narrower_than(radius);
  return size.empty() ? std::string() : " or choose the smaller size " + size;
}

// " or choose the smaller size S" for the bend of radius at the point: the
// widest smaller size of the catalog whose section, carried along the path
// as the sweep carries it, reaches less far toward the centre of each bend
// than that bend's radius (its whole reach where a leg before the bend is no
// straight one), so that it builds there, and none it would is passed over.
std::string smaller_size_at_bend(long long point, double radius, const BendSetting& setting) {
  const LaidPath* path = setting.path;
  const long long n = path ? static_cast<long long>(path->size()) : 0;
  // The sections stand at the first point facing along the first leg of
  // some length (points at one place make no leg).
  long long leaves = 1;
  while (leaves < n && host::wire::same_point((*path)[static_cast<std::size_t>(leaves)].point, (*path)[0].point))
    ++leaves;
  if (n < 3 || leaves >= n || !(*path)[1].straight) return smaller_size_option(radius);
  // The bends' radii as they would be, and the rows up to the first leg
  // that is no straight one (the reach toward a bend is known up to there).
  std::vector<double> radii(static_cast<std::size_t>(n), 0);
  for (long long k = 2; k < n; ++k)
    radii[static_cast<std::size_t>(k - 1)] =
        setting.one_radius || k == point ? radius : (*path)[static_cast<std::size_t>(k - 1)].radius;
  std::vector<lisp::Ref> straight;
  for (long long k = 0; k < n && (k == 0 || (*path)[static_cast<std::size_t>(k)].straight); ++k) {
    const host::wire::Point& p = (*path)[static_cast<std::size_t>(k)].point;
    straight.emplace_back(lisp::list({lisp::real(p[0]), lisp::real(p[1]), lisp::real(p[2])}));
  }
  const host::wire::Point &a = (*path)[0].point, &b = (*path)[static_cast<std::size_t>(leaves)].point;
  lisp::Ref origin = gpnt(a), dir = gpnt({b[0] - a[0], b[1] - a[1], b[2] - a[2]});
  lisp::Ref rows(lisp::list(straight));
  const std::string size = widest_size_fitting(origin.get(), dir.get(), [&](double whole) {
    lisp::Result r = lisp::call_checked(oli("HOST-INQ-PROFILE-CORNER-REACH"), {profile_workplane(), rows.get()});
    LAOBJ* reaches = r.ok && !r.values.empty() ? r.values.front().get() : lisp::nil();
    for (long long k = 2; k < n; ++k) {
      const double bend = radii[static_cast<std::size_t>(k - 1)];
      LAOBJ* told = lisp::is_cons(reaches) ? lisp::car(reaches) : lisp::nil();
      if (lisp::is_cons(reaches)) reaches = lisp::cdr(reaches);
      const double reach = lisp::is_real(told) ? lisp::to_double(told) : whole;
      if (bend > 0 && !(bend > reach)) return false;
    }
    return true;
  });
  return size.empty() ? std::string() : " or choose the smaller size " + size;
}

}  // namespace cables
