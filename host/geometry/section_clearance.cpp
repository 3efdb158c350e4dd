#include "host/geometry/section_clearance.h"

#include <BRepAdaptor_Curve.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtPC.hxx>
#include <GeomAbs_CurveType.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <optional>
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

// The edge's unit tangent at its end, oriented along the path.
gp_Vec end_tangent(const TopoDS_Edge& edge) {
  const BRepAdaptor_Curve c(edge);
  return tangent_at(c, edge, edge.Orientation() == TopAbs_REVERSED ? c.FirstParameter() : c.LastParameter());
}

// Whether the sections swept along edges a and b of the path keep apart by
// the bend between them: two lines joined by one arc, along it (each joint
// within a nanoradian of it), that turns by less than a half turn and that
// the section fits (it reaches less far toward the arc's centre than the
// arc's radius, standing as the frame at the arc's start holds it). The
// section round the bend stands in half-planes through the bend's axis, at
// a distance of more than nothing from it; the first line's sections lie
// behind the arc's first half-plane and the second's beyond its last, so
// the plane through the axis that halves the turn parts them however near
// the bend's radius is to the section's reach (the solids' own distance
// there, nearly nothing, would take them for meeting).
bool parted_by_bend(const std::vector<TopoDS_Edge>& path, std::size_t a, std::size_t b, const CarriedFrame& at_arc,
                    const Profile& profile) {
  if (b != a + 2) return false;
  const TopoDS_Edge &first = path[a], &arc = path[a + 1], &second = path[b];
  const BRepAdaptor_Curve c(arc);
  if (BRepAdaptor_Curve(first).GetType() != GeomAbs_Line || BRepAdaptor_Curve(second).GetType() != GeomAbs_Line ||
      c.GetType() != GeomAbs_Circle)
    return false;
  if (end_tangent(first).Angle(start_tangent(arc)) > 1e-9 || end_tangent(arc).Angle(start_tangent(second)) > 1e-9)
    return false;
  if (!(std::abs(c.LastParameter() - c.FirstParameter()) < M_PI * (1 - 1e-9))) return false;
  const std::optional<gp_Vec> centre = toward_arc_centre(arc);
  return centre && at_arc.reach_toward(profile, *centre) < c.Circle().Radius();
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
  // The frame at each edge's start, as far as it is known.
  std::vector<CarriedFrame> frames;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const TopoDS_Edge& edge = path[i];
    frame.enter(edge);
    frames.push_back(frame);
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
      // Stretches that join share the section where they join; two joined
      // by a bend the section fits keep apart by it.
      if (q.edge == p.edge + 1 || p.box.IsOut(q.box)) continue;
      if (q.edge == p.edge + 2 && parted_by_bend(path, p.edge, q.edge, frames[p.edge + 1], profile)) continue;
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
