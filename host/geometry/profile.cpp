/*
 * Builds closed 2D sections, checks and measures them as they are made, and places them in space
 * as kernel wires. A profile is either a full circle or a ring of corners, and a positive
 * circle_radius_ is what tells the two apart in every method. The factories store the shape first
 * and then call measure, which for corners builds the wire in a default frame and takes area,
 * centroid and extent from it. Bad input ends in a GeometryError, so no half-measured profile is
 * returned.
 */
#include "host/geometry/profile.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "host/geometry/kernel_guard.h"
#include "host/geometry/solid_body.h"

namespace host {
namespace {

constexpr const char* kMakingTheSection = "making the section";

}  // namespace

// The axes are unit vectors, so p is in lengths: with the origin at (10,0,0), X along (0,1,0) and
// Y along (0,0,1), the point (2,3) lands at (10,2,3).
gp_Pnt on_plane(const gp_Ax3& plane, const gp_Pnt2d& p) {
  return plane.Location().Translated(gp_Vec(plane.XDirection()) * p.X() + gp_Vec(plane.YDirection()) * p.Y());
}

Profile Profile::circle(double radius, gp_Pnt2d center) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > kResolution)) throw GeometryError("the radius of a circular profile must be positive");
  Profile p;
  p.circle_radius_ = radius;
  p.circle_center_ = center;
  p.measure();
  return p;
}

Profile Profile::rectangle(double width, double height, gp_Pnt2d c) {
  if (!(width > kResolution) || !(height > kResolution))
    throw GeometryError("the sides of a rectangular profile must be positive");
  double w = width / 2, h = height / 2;
  // Corners run counterclockwise from the lower left: width 4 and height 2 about (0,0) give
  // (-2,-1), (2,-1), (2,1), (-2,1). No corner has an arc, so the sides are straight.
  return loop({{{c.X() - w, c.Y() - h}, {}},
               {{c.X() + w, c.Y() - h}, {}},
               {{c.X() + w, c.Y() + h}, {}},
               {{c.X() - w, c.Y() + h}, {}}});
}

Profile Profile::loop(std::vector<Corner> corners) {
  // Two corners are enough when at least one side is an arc, as in a half disc; two straight sides
  // would run back over each other.
  if (corners.size() < 2 || (corners.size() == 2 && !corners[0].arc_through && !corners[1].arc_through))
    throw GeometryError("a profile needs at least three corners, or arcs");
  // The index wraps, so the last corner is also compared with the first: of three corners, i = 2
  // is reported as 3 and 1.
  for (std::size_t i = 0; i < corners.size(); ++i)
    if (corners[i].point.Distance(corners[(i + 1) % corners.size()].point) < kResolution)
      throw GeometryError("profile corners " + std::to_string(i + 1) + " and " +
                          std::to_string((i + 1) % corners.size() + 1) + " coincide");
  Profile p;
  p.corners_ = std::move(corners);
  p.measure();
  return p;
}

TopoDS_Wire Profile::wire(const gp_Ax3& plane) const {
  return guarded("host_section", kMakingTheSection, [&](KernelKeep& keep) -> TopoDS_Wire {
    auto& make = keep.make<BRepBuilderAPI_MakeWire>();
    if (circle_radius_ > 0) {
      // The plane's X direction fixes where on the circle the single closed edge starts and ends.
      gp_Ax2 ax(on_plane(plane, circle_center_), plane.Direction(), plane.XDirection());
      make.Add(keep.make<BRepBuilderAPI_MakeEdge>(gp_Circ(ax, circle_radius_)).Edge());
      return make.Wire();
    }
    for (std::size_t i = 0; i < corners_.size(); ++i) {
      gp_Pnt a = on_plane(plane, corners_[i].point), b = on_plane(plane, corners_[(i + 1) % corners_.size()].point);
      if (corners_[i].arc_through) {
        // All three points are mapped into the plane first; points in one line define no circle,
        // and the arc is then not done.
        auto& arc = keep.make<GC_MakeArcOfCircle>(a, on_plane(plane, *corners_[i].arc_through), b);
        if (!arc.IsDone()) throw GeometryError("profile arc " + std::to_string(i + 1) + " is degenerate");
        make.Add(keep.make<BRepBuilderAPI_MakeEdge>(arc.Value()).Edge());
      } else {
        make.Add(keep.make<BRepBuilderAPI_MakeEdge>(a, b).Edge());
      }
    }
    if (!make.IsDone()) throw GeometryError("the profile does not close");
    return make.Wire();
  });
}

// The direction has unit length, so a circle of radius 2 about (1,0) reaches 3 along (1,0) and 1
// along (-1,0).
double Profile::reach(const gp_Dir2d& d) const {
  auto along = [&](const gp_Pnt2d& p) { return p.X() * d.X() + p.Y() * d.Y(); };
  if (circle_radius_ > 0) return along(circle_center_) + circle_radius_;
  // Not zero, because a profile lying wholly behind the origin has a negative reach. Corners alone
  // settle straight sides, whose farthest point is an end.
  double most = -HUGE_VAL;
  for (std::size_t i = 0; i < corners_.size(); ++i) {
    const gp_Pnt2d& a = corners_[i].point;
    most = std::max(most, along(a));
    if (!corners_[i].arc_through) continue;
    // An arc reaches its circle's farthest point that way where that point
    // lies on the arc: on the side of the chord the arc passes.
    const gp_Pnt2d& m = *corners_[i].arc_through;
    const gp_Pnt2d& b = corners_[(i + 1) % corners_.size()].point;
    Handle(Geom2d_Circle) circle = guarded("host_section", kMakingTheSection, [&](KernelKeep& keep) {
      auto& arc = keep.make<GCE2d_MakeArcOfCircle>(a, m, b);
      return arc.IsDone() ? Handle(Geom2d_Circle)::DownCast(arc.Value()->BasisCurve()) : Handle(Geom2d_Circle)();
    });
    if (circle.IsNull()) continue;
    const gp_Pnt2d c = circle->Location();
    const double r = circle->Radius();
    const gp_Pnt2d far(c.X() + r * d.X(), c.Y() + r * d.Y());
    auto side = [&](const gp_Pnt2d& q) {
      return (b.X() - a.X()) * (q.Y() - a.Y()) - (b.Y() - a.Y()) * (q.X() - a.X());
    };
    // For the arc from (1,0) through (0,1) to (-1,0), direction (0,1) puts far and m on the same
    // side, so the reach is 1. Direction (0,-1) puts them on opposite sides and the corners' 0
    // stands. A zero product means far is itself an end of the arc, so counting it does no harm.
    if (side(far) * side(m) >= 0) most = std::max(most, along(c) + r);
  }
  return most;
}

void Profile::measure() {
  if (circle_radius_ > 0) {
    // A circle never crosses itself; its measures are known exactly.
    area_ = M_PI * circle_radius_ * circle_radius_;
    centroid_ = circle_center_;
    extent_ = circle_center_.Distance(gp_Pnt2d(0, 0)) + circle_radius_;
    return;
  }
  // The default frame sits at the global origin with its axes along global X and Y, so the
  // kernel's x and y below are the profile's own coordinates.
  gp_Ax3 plane;  // the profile's own 2D frame
  TopoDS_Wire w = wire(plane);
  GProp_GProps props = guarded("host_section", kMakingTheSection, [&](KernelKeep& keep) {
    auto& face = keep.make<BRepBuilderAPI_MakeFace>(gp_Pln(plane), w, Standard_True);
    if (!face.IsDone()) throw GeometryError("the profile bounds no face");
    auto& e1 = keep.make<TopoDS_Edge>();
    auto& e2 = keep.make<TopoDS_Edge>();
    auto& check = keep.make<BRepCheck_Wire>(w);
    // Checked before measuring, since a crossed outline has no single inside. The two edges are
    // outputs the call requires; only the status is used.
    if (check.SelfIntersect(face.Face(), e1, e2) != BRepCheck_NoError)
      throw GeometryError("the profile crosses itself");
    auto& measured = keep.make<GProp_GProps>();
    BRepGProp::SurfaceProperties(face.Face(), measured);
    return measured;
  });
  // Mass is the surface area here; the absolute value keeps area_ free of the face's orientation.
  area_ = std::abs(props.Mass());
  if (area_ < kResolution) throw GeometryError("the profile encloses no area");
  centroid_ = gp_Pnt2d(props.CentreOfMass().X(), props.CentreOfMass().Y());
  extent_ = 0;
  for (TopExp_Explorer x(w, TopAbs_EDGE); x.More(); x.Next()) {
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(x.Current()), f, l);
    // Each edge is sampled at 65 points, both ends included. A line's farthest point is an end and
    // so is met exactly; on an arc the farthest sample is taken.
    for (int i = 0; i <= 64; ++i) extent_ = std::max(extent_, c->Value(f + (l - f) * i / 64).Distance(gp::Origin()));
  }
}

}  // namespace host
