#include "host/geometry/curve.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "host/geometry/kernel_guard.h"
#include "host/plugin/number_text.h"

namespace host {
namespace {

CurveKind kind_of(const Handle(Geom_Curve) & g) {
  if (g->IsKind(STANDARD_TYPE(Geom_Line))) return CurveKind::line;
  if (g->IsKind(STANDARD_TYPE(Geom_Circle))) return CurveKind::circle;
  if (g->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return CurveKind::bspline;
  return CurveKind::other;
}

}  // namespace

Curve::Curve(Handle(Geom_Curve) geom, std::vector<gp_Pnt> interpolation_points)
    : geom_(std::move(geom)), kind_(kind_of(geom_)), interpolation_points_(std::move(interpolation_points)) {}

bool Curve::bounded() const {
  return !Precision::IsInfinite(first_parameter()) && !Precision::IsInfinite(last_parameter());
}

gp_Vec Curve::derivative(double s) const {
  gp_Pnt p;
  gp_Vec d;
  geom_->D1(s, p, d);
  return d;
}

double Curve::relax_parameter(const gp_Pnt& p) const {
  switch (kind_) {
    case CurveKind::line: {
      const gp_Ax1& ax = line().Position();
      return gp_Vec(ax.Location(), p).Dot(gp_Vec(ax.Direction()));
    }
    case CurveKind::circle: {
      // The angle in [0, 2 pi) of p seen from the centre in the circle's frame.
      const gp_Ax2& ax = circle().Position();
      gp_Vec v(ax.Location(), p);
      double x = v.Dot(gp_Vec(ax.XDirection())), y = v.Dot(gp_Vec(ax.YDirection()));
      if (std::hypot(x, y) < kResolution) return 0.0;
      double a = std::atan2(y, x);
      if (a < 0) a += 2 * M_PI;
      return a > 2 * M_PI - 1e-12 ? 0.0 : a;
    }
    default: {
      const std::optional<double> foot =
          guarded("host_project", "finding the point of a curve nearest a point", [&](KernelKeep& keep) {
            auto& projection = keep.make<GeomAPI_ProjectPointOnCurve>(p, geom_);
            return projection.NbPoints() == 0 ? std::nullopt
                                              : std::optional<double>(projection.LowerDistanceParameter());
          });
      if (!foot) {
        // Nearest end of a curve whose interior has no perpendicular foot.
        double f = first_parameter(), l = last_parameter();
        return point(f).Distance(p) <= point(l).Distance(p) ? f : l;
      }
      return *foot;
    }
  }
}

CurvePtr make_straight(const gp_Pnt& pos, const gp_Vec& dir) {
  if (dir.Magnitude() < kResolution) throw GeometryError("the direction of a straight line is the zero vector");
  return std::make_shared<Curve>(Curve::Maker(), new Geom_Line(pos, gp_Dir(dir)), CurveKind::line);
}

CurvePtr make_circle(const gp_Pnt& center, const gp_Vec& axis, double radius, const gp_Vec& start_axis) {
  if (!(radius > kResolution))
    throw GeometryError("the radius of a circle must be positive, not " + number_as_typed(radius));
  if (axis.Magnitude() < kResolution) throw GeometryError("the axis of a circle is the zero vector");
  gp_Dir n(axis);
  gp_Vec x = start_axis - gp_Vec(n) * start_axis.Dot(gp_Vec(n));
  if (x.Magnitude() < kResolution) throw GeometryError("the start axis of a circle is parallel to its axis");
  return std::make_shared<Curve>(Curve::Maker(), new Geom_Circle(gp_Ax2(center, n, gp_Dir(x)), radius),
                                 CurveKind::circle);
}

std::optional<CircleThrough> circle_through(const gp_Pnt& start, const gp_Pnt& end, const gp_Pnt& on_arc) {
  gp_Vec u(start, on_arc), w(start, end);
  if (u.Magnitude() < kResolution || w.Magnitude() < kResolution || on_arc.Distance(end) < kResolution)
    return std::nullopt;
  gp_Vec n = u.Crossed(w);  // = (on_arc - start) x (end - on_arc): the direction of travel
  // Collinear within the resolution: on_arc lies that close to the chord's line.
  if (n.Magnitude() / w.Magnitude() < kResolution) return std::nullopt;
  gp_Vec offset = (u * w.SquareMagnitude() * -1.0 + w * u.SquareMagnitude()).Crossed(n) / (2.0 * n.SquareMagnitude());
  gp_Pnt center = start.Translated(offset);
  return CircleThrough{n.Normalized(), center, offset.Magnitude()};
}

CurvePtr interpolate_bspline(const std::vector<gp_Pnt>& points, const std::vector<std::optional<gp_Vec>>& tangents,
                             bool periodic, double tolerance) {
  const int n = static_cast<int>(points.size());
  if (n < 2) throw GeometryError("a spline needs at least two points");
  for (int i = 1; i < n; ++i)
    if (points[i].Distance(points[i - 1]) < tolerance)
      throw GeometryError("interpolation points " + std::to_string(i) + " and " + std::to_string(i + 1) + " coincide");
  if (!tangents.empty() && static_cast<int>(tangents.size()) != n)
    throw GeometryError("a spline needs one tangent condition per point");
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
  for (int i = 0; i < n; ++i) pts->SetValue(i + 1, points[i]);
  bool any_tangent = false;
  TColgp_Array1OfVec tangent_values(1, n);
  Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, n, Standard_False);
  for (int i = 0; i < static_cast<int>(tangents.size()); ++i) {
    tangent_values.SetValue(i + 1, gp_Vec(0, 0, 0));
    if (!tangents[i]) continue;
    if (tangents[i]->Magnitude() < kResolution) throw GeometryError("a tangent condition is the zero vector");
    tangent_values.SetValue(i + 1, tangents[i]->Normalized());
    flags->SetValue(i + 1, Standard_True);
    any_tangent = true;
  }
  Handle(Geom_Curve) made =
      guarded("host_interpolate", "interpolating a spline through the points", [&](KernelKeep& keep) {
        auto& interpolation = keep.make<GeomAPI_Interpolate>(pts, periodic, tolerance);
        if (any_tangent) interpolation.Load(tangent_values, flags, Standard_True);
        interpolation.Perform();
        return interpolation.IsDone() ? Handle(Geom_Curve)(interpolation.Curve()) : Handle(Geom_Curve)();
      });
  if (made.IsNull()) throw GeometryError("no spline passes through the points with these conditions");
  return std::make_shared<Curve>(made, points);
}

double curve_length(const Adaptor3d_Curve& curve, double lo, double hi) {
  return guarded("host_length", "measuring the length of a curve",
                 [&](KernelKeep&) { return GCPnts_AbscissaPoint::Length(curve, lo, hi, 1.0e-9); });
}

namespace {

// The curvature of a curve at s from its derivatives: infinite where the
// curve stops (its first derivative vanishes, as at a cusp).
double curvature_at(const Geom_Curve& g, double s) {
  gp_Pnt p;
  gp_Vec d1, d2;
  g.D2(s, p, d1, d2);
  const double speed = d1.Magnitude();
  if (!(speed > 0)) return HUGE_VAL;
  return d1.Crossed(d2).Magnitude() / speed / speed / speed;
}

// The curve's direction of travel at s; nothing where it stops.
std::optional<gp_Vec> direction_at(const Geom_Curve& g, double s) {
  gp_Pnt p;
  gp_Vec d1;
  g.D1(s, p, d1);
  if (!(d1.Magnitude() > 0)) return std::nullopt;
  return d1.Normalized();
}

// A sampled peak of the curvature at[i], closed in on between its
// neighbours (golden section): the parameter and the curvature there.
std::pair<double, double> close_in_on_peak(const Geom_Curve& g, const std::vector<double>& at,
                                           const std::vector<double>& curvature, std::size_t i) {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double a = at[i == 0 ? 0 : i - 1], b = at[i + 1 == at.size() ? i : i + 1];
  double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
  double k1 = curvature_at(g, x1), k2 = curvature_at(g, x2);
  double s = at[i], k = curvature[i];
  for (int step = 0; step < 80 && b - a > 1e-15 * std::max(1.0, std::abs(b)); ++step) {
    if (k1 >= k2) {
      b = x2, x2 = x1, k2 = k1;
      x1 = b - golden * (b - a), k1 = curvature_at(g, x1);
    } else {
      a = x1, x1 = x2, k1 = k2;
      x2 = a + golden * (b - a), k2 = curvature_at(g, x2);
    }
    if (k1 > k) s = x1, k = k1;
    if (k2 > k) s = x2, k = k2;
  }
  return {s, k};
}

// Where the direction turns between a and b, halved toward the half that
// turns more, down to the parameters' resolution: the radius is the chord
// over the turn of the narrowest stretch found (a curve that turns by an
// angle within a chord turns somewhere at a radius near chord / angle or
// tighter). This finds a tip the curvature cannot show: a curve that runs
// back along its own line turns by half a circle within no length at all,
// with no curvature on either side.
TightestTurn close_in_on_turn(const Geom_Curve& g, double a, double b, gp_Vec ta, gp_Vec tb) {
  TightestTurn best{(a + b) / 2, HUGE_VAL};
  for (int step = 0; step < 200; ++step) {
    const double m = a + (b - a) / 2;
    if (!(m > a && m < b)) break;
    std::optional<gp_Vec> tm = direction_at(g, m);
    if (!tm) return {m, 0.0};
    if (ta.Angle(*tm) >= tm->Angle(tb))
      b = m, tb = *tm;
    else
      a = m, ta = *tm;
    const double turn = ta.Angle(tb);
    if (!(turn > 0)) break;
    const double radius = g.Value(a).Distance(g.Value(b)) / turn;
    if (radius < best.radius) best = {(a + b) / 2, radius};
  }
  return best;
}

}  // namespace

TightestTurn tightest_turn(const Curve& c, double s0, double s1, int samples) {
  if (s1 < s0) std::swap(s0, s1);
  if (c.kind() == CurveKind::line) return {s0, HUGE_VAL};
  if (c.kind() == CurveKind::circle) return {(s0 + s1) / 2, c.circle().Radius()};
  const Geom_Curve& g = *c.geom();
  // The samples: the ends, the knots between them, and evenly between those.
  std::vector<double> breaks{s0};
  // A knot at an end to the parameters' last digits is that end: a span
  // of a few 1e-16 between them would read rounding as a turn.
  const double apart = 1e-9 * (s1 - s0);
  if (Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(c.geom()))
    for (int i = spline->FirstUKnotIndex(); i <= spline->LastUKnotIndex(); ++i)
      if (double k = spline->Knot(i); k > s0 + apart && k < s1 - apart) breaks.push_back(k);
  breaks.push_back(s1);
  const int per_span = std::max(std::max(samples, 4) / 4, samples / static_cast<int>(breaks.size() - 1));
  std::vector<double> at;
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
    for (int k = 0; k < per_span; ++k) at.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / per_span);
  at.push_back(s1);
  std::vector<double> curvature(at.size());
  for (std::size_t i = 0; i < at.size(); ++i) curvature[i] = curvature_at(g, at[i]);
  // Each sampled peak, closed in on between its neighbours.
  TightestTurn best{s0, HUGE_VAL};
  double most = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    // A run of equal samples at a peak (a circle-like stretch) is closed in
    // on once, from its first sample.
    bool peak = (i == 0 || curvature[i] > curvature[i - 1]) && (i + 1 == at.size() || curvature[i] >= curvature[i + 1]);
    if (!peak || !(curvature[i] > 0)) continue;
    auto [s, k] = close_in_on_peak(g, at, curvature, i);
    if (k > most) most = k, best = {s, 1.0 / k};
  }
  // Where the direction turns between two samples by far more than the
  // curvature found allows, the curvature missed a tip or a cusp.
  std::vector<std::optional<gp_Vec>> direction(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    if (!(direction[i] = direction_at(g, at[i]))) return {at[i], 0.0};
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    const double turn = direction[i]->Angle(*direction[i + 1]);
    if (!(turn > 0) || !(g.Value(at[i]).Distance(g.Value(at[i + 1])) / turn < best.radius / 2)) continue;
    TightestTurn tip = close_in_on_turn(g, at[i], at[i + 1], *direction[i], *direction[i + 1]);
    if (tip.radius < best.radius / 2) best = tip;
  }
  return best;
}

std::string describe_point(const gp_Pnt& p) {
  return "(" + number_with_exponent(p.X()) + " " + number_with_exponent(p.Y()) + " " + number_with_exponent(p.Z()) +
         ")";
}

std::string describe_number(double x) { return number_with_exponent(x); }

}  // namespace host
