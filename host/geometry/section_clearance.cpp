#include "host/geometry/section_clearance.h"

#include <BRepAdaptor_Curve.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtPC.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <utility>

#include "host/geometry/bend_reach.h"
#include "host/geometry/curve.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/shape_bounds.h"
#include "host/geometry/shape_distance.h"
#include "host/geometry/solid_ops.h"
#include "host/geometry/sweep.h"

namespace host {
namespace {

// The section swept along one edge of the path, and the frame it stands
// in at the edge's start.
struct SweptStretch {
  std::size_t edge = 0;
  TopoDS_Shape solid;
  Bnd_Box box;
  CarriedFrame frame;
};

// The curve's parameter at the point of the edge nearest to p (its end
// nearest where the kernel finds none).
double nearest_on(const TopoDS_Edge& edge, const gp_Pnt& p) {
  return guarded("host_project", "finding the point of a curve nearest a point", [&](KernelKeep& keep) {
    const auto& c = keep.make<BRepAdaptor_Curve>(edge);
    const auto& ext = keep.make<Extrema_ExtPC>(p, c);
    double best = c.FirstParameter();
    if (c.Value(c.LastParameter()).Distance(p) < c.Value(best).Distance(p)) best = c.LastParameter();
    if (ext.IsDone())
      for (int k = 1; k <= ext.NbExt(); ++k)
        if (ext.Point(k).Value().Distance(p) < c.Value(best).Distance(p)) best = ext.Point(k).Parameter();
    return best;
  });
}

// How far the section of the stretch reaches at the edge's parameter t
// toward `toward`: the frame carried from the edge's start to t (an arc
// turns it as the sweep does), and the direction taken square to the path
// there.
double reach_at(const SweptStretch& stretch, const TopoDS_Edge& edge, double t, const gp_Vec& toward,
                const Profile& profile) {
  const auto [start, tangent] =
      guarded("host_tangent", "finding the direction of the path at a point", [&](KernelKeep& keep) {
        const auto& c = keep.make<BRepAdaptor_Curve>(edge);
        return std::pair{start_tangent(c, edge), tangent_at(c, edge, t)};
      });
  if (!(tangent.Magnitude() > 0)) return profile.extent();
  CarriedFrame frame = stretch.frame;
  frame.turn(start, tangent);
  return frame.reach_toward(profile, toward - tangent * toward.Dot(tangent));
}

// The path's length from its start to the edge's start.
std::vector<double> starts_along(const std::vector<TopoDS_Edge>& path) {
  std::vector<double> s(path.size() + 1, 0);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const BRepAdaptor_Curve c(path[i]);
    s[i + 1] = s[i] + curve_length(c, c.FirstParameter(), c.LastParameter());
  }
  return s;
}

}  // namespace

SectionClearance find_section_clash(const std::vector<TopoDS_Edge>& path, const Profile& profile,
                                    const gp_Ax3& plane) try {
  SectionClearance out;
  std::vector<SweptStretch> swept;
  // Along a curve other than a line or an arc the section stands as the
  // frame stepped from tangent to tangent carries it (in one plane, just as
  // the sweep turns it; out of it, within the steps): the stretches after a
  // curve are measured too.
  CarriedFrame frame(plane, true);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const TopoDS_Edge& edge = path[i];
    frame.enter(edge);
    BRepAdaptor_Curve c(edge);
    const double s = edge.Orientation() == TopAbs_REVERSED ? c.LastParameter() : c.FirstParameter();
    std::optional<gp_Ax3> at = frame.plane_at(c.Value(s), start_tangent(edge));
    if (!at) {
      out.whole = false;
      break;
    }
    TopoDS_Shape solid = solids::pipe_solid(edge_wire(edge), profile.wire(*at));
    const CarriedFrame entered = frame;
    frame.along(edge);
    if (solid.IsNull()) {
      out.whole = false;
      continue;
    }
    SweptStretch stretch{i, solid, shape_bounds(solid), entered};
    stretch.box.Enlarge(kResolution);
    swept.push_back(std::move(stretch));
  }
  std::vector<double> along;
  for (std::size_t a = 0; a < swept.size(); ++a)
    for (std::size_t b = a + 1; b < swept.size(); ++b) {
      const SweptStretch &p = swept[a], &q = swept[b];
      // Stretches that join share the section where they join.
      if (q.edge == p.edge + 1 || p.box.IsOut(q.box)) continue;
      const std::optional<ShapeDistance> distance = measure_distance(p.solid, q.solid);
      if (!distance) {
        out.whole = false;
        continue;
      }
      if (distance->value > kResolution) continue;
      if (along.empty()) along = starts_along(path);
      // The places named are the centreline's nearest to where they meet.
      const TopoDS_Edge &pe = path[p.edge], &qe = path[q.edge];
      const double tp = nearest_on(pe, distance->on_first), tq = nearest_on(qe, distance->on_second);
      const gp_Pnt first = BRepAdaptor_Curve(pe).Value(tp), second = BRepAdaptor_Curve(qe).Value(tq);
      SelfClash clash{first, second, first.Distance(second), along[q.edge] - along[p.edge + 1]};
      if (out.clash && !(clash.distance < out.clash->distance)) continue;
      out.clash = clash;
      // Each section's reach toward the other: where the centrelines lie
      // that far apart the two keep clear.
      const gp_Vec between(first, second);
      out.across = between.Magnitude() > kResolution
                       ? reach_at(p, pe, tp, between, profile) + reach_at(q, qe, tq, -between, profile)
                       : 2 * profile.extent();
    }
  return out;
} catch (const Standard_Failure&) {
  // Where the kernel cannot sweep or measure the stretches, the tube check
  // stands alone (a fault inside it is no such answer: it is refused).
  return {std::nullopt, 0, false};
}

}  // namespace host
