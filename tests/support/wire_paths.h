// Paths of straights and fillets for the geometry tests, made the way the
// path preview makes them: a straight between two points, and a path through
// points with every inner corner rounded to one radius.
#pragma once

#include <algorithm>
#include <vector>

#include "host/geometry/curve_fillet.h"

namespace test {

inline host::EdgePtr line(gp_Pnt a, gp_Pnt b) {
  return host::Edge::make(host::make_straight(a, gp_Vec(a, b)), host::Vertex::make(a), host::Vertex::make(b));
}

// The path through the points (or along the given segments) with every inner
// corner rounded to radius r; answers the path's edges in order. A straight a
// fillet used up whole has left the body: there two arcs meet.
inline std::vector<host::EdgePtr> rounded_path(host::WireBody& body, const std::vector<gp_Pnt>& pts, double r,
                                               std::vector<host::EdgePtr> segments = {}) {
  if (segments.empty())
    for (std::size_t i = 1; i < pts.size(); ++i) segments.push_back(line(pts[i - 1], pts[i]));
  for (const host::EdgePtr& e : segments) body.add_edge(e);
  std::vector<host::EdgePtr> path{segments[0]};
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const host::EdgePtr &a = segments[i - 1], &b = segments[i];
    auto setup = host::fillet_setup(a, b, a->end()->position(), a->point_at_fraction(0.9), b->point_at_fraction(0.1));
    path.push_back(host::fillet_create(body, *setup, r));
    path.push_back(b);
  }
  std::erase_if(path, [&](const host::EdgePtr& e) { return !body.contains(*e); });
  return path;
}

}  // namespace test
