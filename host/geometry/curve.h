// The host's 3D curves: immutable values over the kernel's curves, shared by
// every edge built on them. A curve made by interpolation keeps the points it
// was made through, so an edge on it can answer them after trims.
//
// Failures of bad input are GeometryError with a text a person can act on;
// the Lisp layer turns them into host errors naming the call.
#pragma once

#include <Adaptor3d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace host {

class GeometryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A point "(x y z)" and a number as the geometry's error texts write them:
// computed measures to six significant digits, by the host's writer
// ("100.066", "1.32e-6", "1e300"; never 0 for a value that is not 0). A
// caller that names a limit takes the numbers a sweep's refusal keeps
// beside its text (host::SweepMeasures), never the text's.
std::string describe_point(const gp_Pnt& p);
std::string describe_number(double x);

// The host's geometric resolution (mm): two points closer than this are one.
inline constexpr double kResolution = 1.0e-6;
// Two directions closer than this (radians) are one direction.
inline constexpr double kAngularResolution = 1.0e-9;

enum class CurveKind { line, circle, bspline, other };

class Curve;
using CurvePtr = std::shared_ptr<const Curve>;

class Curve {
  // Only the line and circle makers, which know what they made, give the kind.
  struct Maker {
    explicit Maker() = default;
  };
  friend CurvePtr make_straight(const gp_Pnt& pos, const gp_Vec& dir);
  friend CurvePtr make_circle(const gp_Pnt& center, const gp_Vec& axis, double radius, const gp_Vec& start_axis);

 public:
  explicit Curve(Handle(Geom_Curve) geom, std::vector<gp_Pnt> interpolation_points = {});
  Curve(Maker, Handle(Geom_Curve) geom, CurveKind kind) : geom_(std::move(geom)), kind_(kind) {}
  const Handle(Geom_Curve) & geom() const { return geom_; }
  CurveKind kind() const { return kind_; }
  // The kernel's line or circle, for a curve of that kind only: the kind was
  // read from the curve when it was made, so no cast is checked again.
  const Geom_Line& line() const { return static_cast<const Geom_Line&>(*geom_); }
  const Geom_Circle& circle() const { return static_cast<const Geom_Circle&>(*geom_); }
  // The points an interpolated B-spline was made through (empty otherwise).
  const std::vector<gp_Pnt>& interpolation_points() const { return interpolation_points_; }
  double first_parameter() const { return geom_->FirstParameter(); }
  double last_parameter() const { return geom_->LastParameter(); }
  bool bounded() const;
  bool periodic() const { return geom_->IsPeriodic(); }
  gp_Pnt point(double s) const { return geom_->Value(s); }
  gp_Vec derivative(double s) const;
  // The parameter of the point of the curve nearest to p.
  double relax_parameter(const gp_Pnt& p) const;

 private:
  Handle(Geom_Curve) geom_;
  CurveKind kind_;
  std::vector<gp_Pnt> interpolation_points_;
};

// The straight line through pos along dir (any length but zero); its
// parameter is the distance from pos.
CurvePtr make_straight(const gp_Pnt& pos, const gp_Vec& dir);
// The circle of centre, axis and radius whose parameter 0 lies on start_axis
// (projected into the circle's plane); the parameter runs counter-clockwise
// about axis.
CurvePtr make_circle(const gp_Pnt& center, const gp_Vec& axis, double radius, const gp_Vec& start_axis);

struct CircleThrough {
  gp_Vec axis;  // unit; the arc start -> on_arc -> end runs counter-clockwise about it
  gp_Pnt center;
  double radius;
};
// The circle through start, on_arc and end; nothing when they are (nearly)
// collinear or two of them coincide.
std::optional<CircleThrough> circle_through(const gp_Pnt& start, const gp_Pnt& end, const gp_Pnt& on_arc);

// Where a curve turns tightest between the parameters s0 and s1 (either
// order): the parameter there and the radius it turns at (infinite where it
// runs straight). A line runs straight and a circle turns at its radius
// everywhere (its middle is answered); any other curve is sampled, at least
// `samples` times and a quarter as often over each of its knot spans, and
// each peak of its curvature among the samples is closed in on, so a tip
// narrower than the samples' spacing is found with its own radius. Where the
// direction turns between two samples by more than that allows (a cusp,
// where the curve stops and runs back, has no curvature to find), the turn is
// closed in on: a tip narrower than the resolution is answered as narrower
// than the resolution, a cusp at radius 0.
struct TightestTurn {
  double s = 0;
  double radius = HUGE_VAL;
};
TightestTurn tightest_turn(const Curve& c, double s0, double s1, int samples = 64);

// The curve's length between two of its parameters (lo <= hi), integrated
// by the kernel to 1e-9 under its net: a fault is a KernelFaultError.
double curve_length(const Adaptor3d_Curve& curve, double lo, double hi);

// The cubic B-spline through points (chord-length parameters), with optional
// tangent directions per point (empty, or one entry per point). Periodic
// closes the curve smoothly. Points closer than tolerance are one point.
// Throws GeometryError for input no curve fits.
CurvePtr interpolate_bspline(const std::vector<gp_Pnt>& points, const std::vector<std::optional<gp_Vec>>& tangents,
                             bool periodic = false, double tolerance = kResolution);

}  // namespace host
