/*
 * Counts the steps the kernel's frame law spends on an edge's curve, and cuts an edge so that a
 * sweep takes them piece by piece. Both entry points first set apart the curves that cost a single
 * step, then run the same walk, which repeats the law's rule from the curve's derivatives: one
 * keeps the count, the other also collects parameters to cut at. That list starts as the first
 * parameter alone, gains the law's cuts, is merged with cuts at knots and is turned into edges
 * last.
 */
#include "host/geometry/frame_steps.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Precision.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "host/geometry/kernel_guard.h"

namespace host {
namespace {

// The kernel's least step numerator and least denominator.
constexpr double kLeastHalfTurn = 1e-6;
constexpr double kLeastChange = 1e-7;

// Whether the kernel takes the curve's poles to lie in one plane, where its
// frame law takes a single step: within its confusion distance of their
// plane of inertia.
bool in_one_plane(const BRepAdaptor_Curve& c, KernelKeep& keep) {
  auto& poles = keep.make<TColgp_Array1OfPnt>(1, 1);
  if (c.GetType() == GeomAbs_BSplineCurve) {
    const Geom_BSplineCurve& s = *keep.make<Handle(Geom_BSplineCurve)>(c.BSpline());
    if (s.NbPoles() < 3) return false;
    poles.Resize(1, s.NbPoles(), false);
    s.Poles(poles);
  } else if (c.GetType() == GeomAbs_BezierCurve) {
    const Geom_BezierCurve& b = *keep.make<Handle(Geom_BezierCurve)>(c.Bezier());
    if (b.NbPoles() < 3) return false;
    poles.Resize(1, b.NbPoles(), false);
    b.Poles(poles);
  } else {
    return false;
  }
  gp_Ax2 inertia;
  Standard_Boolean singular = Standard_False;
  // Poles on one line or in one point fix no plane, so the axes come back singular and the curve
  // is walked instead.
  GeomLib::AxeOfInertia(poles, inertia, singular);
  if (singular) return false;
  double a, b, cc, d;
  gp_Pln(inertia).Coefficients(a, b, cc, d);
  for (int i = poles.Lower(); i <= poles.Upper(); ++i) {
    const gp_XYZ& p = poles(i).XYZ();
    if (std::abs(a * p.X() + b * p.Y() + cc * p.Z() + d) > Precision::Confusion()) return false;
  }
  return true;
}

// Walks the frame law's steps from `from` to `to`; calls at(t) after each.
template <class At>
long walk(const BRepAdaptor_Curve& c, double from, double to, long most, At&& at) {
  const double cap = (to - from) / 10;
  long n = 1;
  // The count starts at 1 and stops at `most`, so a caller that must tell "more than N" passes N +
  // 1.
  for (double t = from; t < to && n < most; ++n) {
    gp_Pnt p;
    gp_Vec d1, d2, d3;
    c.D3(t, p, d1, d2, d3);
    const double half_turn = std::max(d1.Crossed(d2).Magnitude() / 2, kLeastHalfTurn);
    const double change = std::max(d1.Crossed(d3).Magnitude(), kLeastChange);
    // With |C' x C''| = 4 and |C' x C'''| = 20 the step is 2 / 20 = 0.1. On a straight stretch
    // both floors apply and give 10, which the cap cuts to a tenth of the range.
    t += std::min(half_turn / change, cap);
    at(t);
  }
  return n;
}

}  // namespace

long frame_steps(const TopoDS_Edge& edge, double from, double to, long most) {
  return guarded("host_frame_steps", "counting the sweep's steps along a curve", [&](KernelKeep& keep) {
    const auto& c = keep.make<BRepAdaptor_Curve>(edge);
    if (c.GetType() == GeomAbs_Line || c.GetType() == GeomAbs_Circle || in_one_plane(c, keep)) return 1L;
    return walk(c, std::min(from, to), std::max(from, to), most, [](double) {});
  });
}

std::vector<TopoDS_Edge> cut_for_sweep(const TopoDS_Edge& edge, long per_piece, int spans_per_piece, long most) {
  return guarded("host_frame_cut", "cutting a curve into pieces for the sweep", [&](KernelKeep& keep) {
    const auto& c = keep.make<BRepAdaptor_Curve>(edge);
    if (c.GetType() == GeomAbs_Line || c.GetType() == GeomAbs_Circle) return std::vector<TopoDS_Edge>{edge};
    const double first = c.FirstParameter(), last = c.LastParameter();
    auto& cuts = keep.make<std::vector<double>>(1, first);
    const double shortest = (last - first) / 1000;
    if (!in_one_plane(c, keep)) {
      long n = 0;
      if (walk(c, first, last, most + 1, [&](double t) {
            // A step that falls too near the last cut or the end leaves n running, so the next
            // step far enough away takes the cut.
            if (++n < per_piece || t - cuts.back() < shortest || t > last - shortest) return;
            cuts.push_back(t);
            n = 0;
          }) > most)
        return std::vector<TopoDS_Edge>{};
    }
    // Between the law's cuts, a cut after every spans_per_piece of the
    // spline's spans.
    if (spans_per_piece > 0 && c.GetType() == GeomAbs_BSplineCurve) {
      const Geom_BSplineCurve& s = *keep.make<Handle(Geom_BSplineCurve)>(c.BSpline());
      auto& merged = keep.make<std::vector<double>>(1, first);
      std::size_t law = 1;
      int since = 0;
      for (int k = s.FirstUKnotIndex() + 1; k < s.LastUKnotIndex(); ++k) {
        const double u = s.Knot(k);
        // Law cuts up to this knot go in first, keeping the list ascending, and restart the span
        // count. With spans_per_piece 3 and no law cuts, the third and sixth inner knots are cut.
        for (; law < cuts.size() && cuts[law] <= u; ++law, since = 0) merged.push_back(cuts[law]);
        if (u <= first || ++since < spans_per_piece || u - merged.back() < shortest || u > last - shortest) continue;
        merged.push_back(u);
        since = 0;
      }
      for (; law < cuts.size(); ++law) merged.push_back(cuts[law]);
      cuts.swap(merged);
    }
    if (cuts.size() == 1) return std::vector<TopoDS_Edge>{edge};
    cuts.push_back(last);
    // The pieces on the edge's own curve, placed where the edge stands; the
    // wire joins them at their shared ends.
    auto& where = keep.make<TopLoc_Location>();
    // The curve comes without the edge's location, so each piece is moved by it below.
    double f = 0, l = 0;
    const Handle(Geom_Curve)& curve = keep.make<Handle(Geom_Curve)>(BRep_Tool::Curve(edge, where, f, l));
    auto& out = keep.make<std::vector<TopoDS_Edge>>();
    for (std::size_t i = 1; i < cuts.size(); ++i) {
      auto& piece = keep.make<BRepBuilderAPI_MakeEdge>(curve, cuts[i - 1], cuts[i]);
      if (!piece.IsDone()) throw GeometryError("the kernel refused a piece of a curve");
      out.push_back(TopoDS::Edge(piece.Edge().Moved(where)));
    }
    // Pieces are built along the rising parameter; a reversed edge is travelled the other way, so
    // A, B, C become C, B, A, each reversed.
    if (edge.Orientation() == TopAbs_REVERSED) {
      std::reverse(out.begin(), out.end());
      for (TopoDS_Edge& e : out) e.Reverse();
    }
    return out;
  });
}

}  // namespace host
