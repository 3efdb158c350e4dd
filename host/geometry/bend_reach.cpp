#include "host/geometry/bend_reach.h"

#include <BRepAdaptor_Curve.hxx>
#include <gp_Ax1.hxx>
#include <gp_Circ.hxx>

#include <cmath>

#include "host/geometry/sweep.h"

namespace host {
namespace {

// The curve's parameter at the edge's start or end along the path.
double path_parameter(const BRepAdaptor_Curve& c, const TopoDS_Edge& edge, bool at_start) {
  const bool reversed = edge.Orientation() == TopAbs_REVERSED;
  return at_start != reversed ? c.FirstParameter() : c.LastParameter();
}

// The edge's unit tangent along the path at its start or end (zero where
// it has none).
gp_Vec path_tangent(const TopoDS_Edge& edge, bool at_start) {
  BRepAdaptor_Curve c(edge);
  return tangent_at(c, edge, path_parameter(c, edge, at_start));
}

// Samples a curve other than a line or an arc is followed by.
constexpr int kCurveSteps = 256;

}  // namespace

CarriedFrame::CarriedFrame(const gp_Ax3& plane, bool curves_stepped)
    : x_(plane.XDirection()), y_(plane.YDirection()), curves_stepped_(curves_stepped) {}

void CarriedFrame::enter(const TopoDS_Edge& edge) {
  if (last_tangent_) turn(*last_tangent_, path_tangent(edge, true));
}

void CarriedFrame::along(const TopoDS_Edge& edge) {
  BRepAdaptor_Curve c(edge);
  if (c.GetType() == GeomAbs_Circle) {
    // Along an arc the frame turns about the arc's axis by the arc's angle.
    const gp_Circ circle = c.Circle();
    double angle = c.LastParameter() - c.FirstParameter();
    if (edge.Orientation() == TopAbs_REVERSED) angle = -angle;
    const gp_Ax1 axis(gp::Origin(), circle.Axis().Direction());
    x_.Rotate(axis, angle);
    y_.Rotate(axis, angle);
  } else if (c.GetType() != GeomAbs_Line) {
    // Along another curve, step by step from tangent to tangent: near what
    // the sweep does, but not exactly it.
    const double s0 = path_parameter(c, edge, true), s1 = path_parameter(c, edge, false);
    gp_Vec before = path_tangent(edge, true);
    for (int k = 1; k <= kCurveSteps; ++k) {
      gp_Pnt p;
      gp_Vec d;
      c.D1(s0 + (s1 - s0) * k / kCurveSteps, p, d);
      if (edge.Orientation() == TopAbs_REVERSED) d.Reverse();
      if (!(d.Magnitude() > 0)) continue;
      turn(before, d.Normalized());
      before = d.Normalized();
    }
    if (!curves_stepped_) known_ = false;
  }
  last_tangent_ = path_tangent(edge, false);
}

void CarriedFrame::turn(const gp_Vec& from, const gp_Vec& to) {
  if (!(from.Magnitude() > 0) || !(to.Magnitude() > 0)) {
    known_ = false;
    return;
  }
  const gp_Vec axis = from.Crossed(to);
  const double angle = from.Angle(to);
  if (axis.Magnitude() < 1e-12) {
    // Straight on; straight back leaves no one axis to turn about.
    if (angle > M_PI / 2) known_ = false;
    return;
  }
  const gp_Ax1 about(gp::Origin(), gp_Dir(axis));
  x_.Rotate(about, angle);
  y_.Rotate(about, angle);
}

std::optional<gp_Dir2d> CarriedFrame::in_profile(const gp_Vec& u) const {
  if (!known_) return std::nullopt;
  const double a = u.Dot(x_), b = u.Dot(y_);
  if (!(std::hypot(a, b) > 1e-9)) return std::nullopt;
  return gp_Dir2d(a, b);
}

double CarriedFrame::reach_toward(const Profile& profile, const gp_Vec& u) const {
  std::optional<gp_Dir2d> d = in_profile(u);
  return d ? profile.reach(*d) : profile.extent();
}

std::optional<gp_Ax3> CarriedFrame::plane_at(const gp_Pnt& origin, const gp_Vec& direction) const {
  if (!known_ || !(direction.Magnitude() > 0)) return std::nullopt;
  const gp_Dir n(direction);
  // The frame stays square to the path; a hair of rounding is taken out.
  const gp_Vec x = x_ - gp_Vec(n) * x_.Dot(gp_Vec(n));
  if (!(x.Magnitude() > 0.5)) return std::nullopt;
  gp_Ax3 plane(origin, n, gp_Dir(x));
  // The profile's y keeps its side of x.
  if (gp_Vec(plane.YDirection()).Dot(y_) < 0) plane.YReverse();
  return plane;
}

std::optional<gp_Vec> toward_arc_centre(const TopoDS_Edge& edge) {
  BRepAdaptor_Curve c(edge);
  if (c.GetType() != GeomAbs_Circle) return std::nullopt;
  const gp_Pnt start = c.Value(path_parameter(c, edge, true));
  const gp_Vec toward(start, c.Circle().Location());
  if (!(toward.Magnitude() > 0)) return std::nullopt;
  return toward.Normalized();
}

gp_Vec start_tangent(const TopoDS_Edge& edge) { return path_tangent(edge, true); }

gp_Vec start_tangent(const BRepAdaptor_Curve& c, const TopoDS_Edge& edge) {
  return tangent_at(c, edge, path_parameter(c, edge, true));
}

gp_Vec tangent_at(const BRepAdaptor_Curve& c, const TopoDS_Edge& edge, double u) {
  gp_Pnt p;
  gp_Vec d;
  c.D1(u, p, d);
  if (edge.Orientation() == TopAbs_REVERSED) d.Reverse();
  return d.Magnitude() > 0 ? d.Normalized() : gp_Vec();
}

}  // namespace host
