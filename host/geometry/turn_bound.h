// A bound on how tightly a B-spline turns over a short stretch of it, read
// from the stretch's own derivatives in one evaluation per knot span: cheap
// enough to take for every piece of a long path, where sampling the
// curvature and closing in on its peaks costs a hundred evaluations.
//
// Over the stretch the first derivative is a polynomial lying in the hull
// of its Bezier points, and so is the second; C' x C'' then lies in the hull
// of the points' cross products, pair by pair. The curvature |C' x C''| /
// |C'|^3 is at most the longest of those over the cube of how far the first
// derivative's hull keeps from the origin, and at least the least of them
// along one direction over the cube of the longest first-derivative point.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>

#include <optional>
#include <vector>

namespace host {

class TurnBound {
 public:
  // A trimmed B-spline is read through its trim. A curve that is no
  // polynomial B-spline of degree two or more, or a periodic one, has no
  // bound.
  explicit TurnBound(const Handle(Geom_Curve) & curve);

  // A curvature no less than the one `tightest_turn` answers over the
  // parameters u0 to u1 (either order), whatever its samples. The bound is
  // given only where the stretch turns everywhere by at least half as much
  // as this bound (with a margin): there the turn between any two samples
  // is no tighter than the curvature found at them allows, so the answer is
  // a curvature the curve has there, and never the turn of a narrowing
  // chord. Nothing for a stretch that runs (nearly) straight somewhere,
  // turns far more in one place than another, may turn by a right angle, or
  // holds a knot where the curve is not smooth.
  std::optional<double> most_curvature(double u0, double u1) const;

 private:
  Handle(Geom_BSplineCurve) spline_;
  std::vector<double> knots_;  // the distinct knots
  std::vector<bool> rough_;    // whether the curve may not be smooth at each
  double scale_ = 0;           // the farthest pole from the origin
};

}  // namespace host
