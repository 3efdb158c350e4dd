// The paths the benchmarks measure, and the raw kernel construction of the
// same wire they are compared with.
#pragma once

#include <BRep_Builder.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

#include <vector>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/wire_body.h"

namespace bench {

// The bend radius of every corner, mm.
constexpr double kBend = 5.0;

// A 3D zig-zag of n points whose corners all differ in angle and plane,
// 30 mm apart along x, closer on a path that would otherwise leave the
// modeler's working extent (1000 m about the origin).
inline std::vector<gp_Pnt> zigzag(int n) {
  std::vector<gp_Pnt> pts;
  double step = n <= 30000 ? 30.0 : 900000.0 / n;
  for (int i = 0; i < n; ++i) pts.emplace_back(step * i, (i % 2) * 20.0, (i % 3) * 15.0);
  return pts;
}

// The kernel alone, linear in the points: straight edges and a fillet arc
// per corner on shared vertices, put together with BRep_Builder (a wire
// maker that searches the wire for every edge it adds is quadratic). The
// fillet of two straight edges has a closed form: for a turn by phi the arc
// starts and ends r tan(phi / 2) from the corner.
// With corners, each corner also gets the preview's corner vertex and the
// two extension edges from the arc's ends to it.
inline TopoDS_Wire raw_wire(const std::vector<gp_Pnt>& pts, double radius = kBend, bool with_corners = false) {
  constexpr double tolerance = 1.0e-7;
  BRep_Builder b;
  TopoDS_Wire wire;
  b.MakeWire(wire);
  auto vertex = [&](const gp_Pnt& p) {
    TopoDS_Vertex v;
    b.MakeVertex(v, p, tolerance);
    return v;
  };
  auto edge = [&](const Handle(Geom_Curve) & curve, double s0, double s1, const TopoDS_Vertex& v0,
                  const TopoDS_Vertex& v1) {
    TopoDS_Edge e;
    b.MakeEdge(e, curve, tolerance);
    b.Add(e, v0.Oriented(TopAbs_FORWARD));
    b.Add(e, v1.Oriented(TopAbs_REVERSED));
    b.Range(e, s0, s1);
    b.Add(wire, e);
  };
  auto line = [&](const gp_Pnt& p0, const TopoDS_Vertex& v0, const gp_Pnt& p1, const TopoDS_Vertex& v1) {
    edge(new Geom_Line(p0, gp_Dir(gp_Vec(p0, p1))), 0.0, p0.Distance(p1), v0, v1);
  };
  gp_Pnt from = pts.front();
  TopoDS_Vertex from_vertex = vertex(from);
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    gp_Vec d1(pts[i - 1], pts[i]), d2(pts[i], pts[i + 1]);
    d1.Normalize();
    d2.Normalize();
    double phi = d1.Angle(d2);
    double t = radius * std::tan(phi / 2.0);
    gp_Pnt t1 = pts[i].Translated(-t * d1), t2 = pts[i].Translated(t * d2);
    gp_Dir normal(d1.Crossed(d2));
    gp_Pnt center = t1.Translated(radius * gp_Vec(normal).Crossed(d1));
    TopoDS_Vertex v1 = vertex(t1), v2 = vertex(t2);
    line(from, from_vertex, t1, v1);
    edge(new Geom_Circle(gp_Ax2(center, normal, gp_Dir(gp_Vec(center, t1))), radius), 0.0, phi, v1, v2);
    if (with_corners) {
      TopoDS_Vertex corner = vertex(pts[i]);
      line(t1, v1, pts[i], corner);
      line(pts[i], corner, t2, v2);
    }
    from = t2;
    from_vertex = v2;
  }
  line(from, from_vertex, pts.back(), vertex(pts.back()));
  return wire;
}

// Ours: line edges added to a wire body, every inner corner rounded in place
// with the given radius; the path's edges in order.
inline std::vector<host::EdgePtr> our_wire(host::WireBody& body, const std::vector<gp_Pnt>& pts,
                                           double radius = kBend) {
  std::vector<host::EdgePtr> segments;
  for (std::size_t i = 1; i < pts.size(); ++i)
    segments.push_back(body.add_edge(host::Edge::make(host::make_straight(pts[i - 1], gp_Vec(pts[i - 1], pts[i])),
                                                      host::Vertex::make(pts[i - 1]), host::Vertex::make(pts[i]))));
  std::vector<host::EdgePtr> path{segments[0]};
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const host::EdgePtr &a = segments[i - 1], &b = segments[i];
    auto setup = host::fillet_setup(a, b, a->end()->position(), a->point_at_fraction(0.9), b->point_at_fraction(0.1));
    path.push_back(host::fillet_create(body, *setup, radius));
    path.push_back(b);
  }
  return path;
}

}  // namespace bench
