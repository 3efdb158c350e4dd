// The paths the benchmarks measure, and the raw kernel construction of the
// same wire they are compared with.
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <gp_Pln.hxx>

#include <vector>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/wire_body.h"

namespace bench {

// The bend radius of every corner, mm.
constexpr double kBend = 5.0;

// A 3D zig-zag of n points whose corners all differ in angle and plane.
inline std::vector<gp_Pnt> zigzag(int n) {
  std::vector<gp_Pnt> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(30.0 * i, (i % 2) * 20.0, (i % 3) * 15.0);
  return pts;
}

// The kernel alone: edges, a planar fillet per corner (in the corner's
// plane), the trimmed edges chained into a wire.
inline TopoDS_Wire raw_wire(const std::vector<gp_Pnt>& pts) {
  BRepBuilderAPI_MakeWire wire;
  TopoDS_Edge previous = BRepBuilderAPI_MakeEdge(pts[0], pts[1]);
  for (std::size_t i = 2; i < pts.size(); ++i) {
    TopoDS_Edge next = BRepBuilderAPI_MakeEdge(pts[i - 1], pts[i]);
    gp_Vec n = gp_Vec(pts[i - 2], pts[i - 1]).Crossed(gp_Vec(pts[i - 1], pts[i]));
    ChFi2d_FilletAPI fillet(previous, next, gp_Pln(pts[i - 1], gp_Dir(n)));
    fillet.Perform(kBend);
    TopoDS_Edge trimmed1, trimmed2;
    TopoDS_Edge arc = fillet.Result(pts[i - 1], trimmed1, trimmed2);
    wire.Add(trimmed1);
    wire.Add(arc);
    previous = trimmed2;
  }
  wire.Add(previous);
  return wire.Wire();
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
