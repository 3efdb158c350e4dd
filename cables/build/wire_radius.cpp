// The bend radius a cable built from a caller's wire takes (see the header).
#include "cables/build/wire_radius.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_bends.h"

namespace cables {
namespace {

// A corner of the path as the wire made it: its point (1-based), and the
// radius of the wire's bend there (0: a sharp corner).
struct Corner {
  long long point;
  double wire_radius;
};

double radius_value(LAOBJ* r) { return lisp::is_real(r) ? lisp::to_double(r) : 0; }

bool same_radius(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); }

// The points where the path turns between two straight segments, or where
// the wire bends: where a preview of the cable's path puts a bend.
std::vector<Corner> wire_corners() {
  const LaidPath laid = laid_table_path();
  const double tolerance = lisp::to_double(path_tangency_tolerance());
  std::vector<Corner> out;
  for (long long point = 2; point < static_cast<long long>(laid.size()); ++point) {
    double wire_radius = radius_value(kcall("KRO-READ-FROM-LTAB", {lisp::integer(point - 1), kw("RAD")}));
    std::optional<double> turn = corner_turn(laid, point);
    if ((turn && *turn > tolerance) || wire_radius > 0) out.push_back({point, wire_radius});
  }
  return out;
}

}  // namespace

bool take_wire_radius(LAOBJ* given, bool callers_rows) {
  const std::vector<Corner> corners = wire_corners();
  // Whether the wire bends any corner, and at more than one radius (a
  // corner it leaves sharp is no radius of its own: a bend that could not
  // be made leaves one).
  std::optional<double> bent;
  bool any = false, several = false, sharp = false;
  for (const Corner& c : corners) {
    if (c.wire_radius <= 0) {
      sharp = true;
      continue;
    }
    several = several || (bent && !same_radius(c.wire_radius, *bent));
    if (!bent) bent = c.wire_radius;
    any = true;
  }
  // The caller laid each row's radius, or the wire bends its corners at
  // several: each row keeps the radius the wire bends it at. A wire that
  // bends no corner holds no row's radius: the cable's is every corner's.
  if (any && (callers_rows || several)) {
    set_cable_var(kw("MULTI-BEND"), lisp::t());
  } else if (lisp::is_nil(given) && any) {
    // No radius given: the wire's own. Bends of one radius give the
    // cable's; bends beside sharp corners are each row's own. A wire of
    // sharp corners only keeps the shape's first radius.
    if (sharp)
      set_cable_var(kw("MULTI-BEND"), lisp::t());
    else
      set_cable_var(kw("BEND_RAD"), kcall("KRO-READ-FROM-LTAB", {lisp::integer(corners.front().point - 1), kw("RAD")}));
  }
  lisp::Ref radius(get_cable_var(kw("BEND_RAD")));
  if (frame::truthy(get_cable_var(kw("MULTI-BEND")))) {
    // The radius given is the cable's for the corners the wire leaves
    // sharp; the rows bent keep theirs.
    if (lisp::is_nil(given) || radius_value(radius) <= 0) return false;
    for (const Corner& c : corners)
      if (c.wire_radius <= 0) kcall("KRO-WRITE-TO-LTAB", {lisp::integer(c.point - 1), kw("RAD"), radius});
    return sharp;
  }
  bool differs = false;
  for (const Corner& c : corners) differs = differs || !same_radius(c.wire_radius, radius_value(radius));
  if (!differs || !lisp::is_real(radius)) return differs;
  // The corner rows hold the radius they are bent at, as rows a person typed do.
  for (const Corner& c : corners) kcall("KRO-WRITE-TO-LTAB", {lisp::integer(c.point - 1), kw("RAD"), radius});
  return true;
}

}  // namespace cables
