#include "host/geometry/sweep.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCE2d_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "host/geometry/bend_reach.h"
#include "host/geometry/frame_steps.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/path_clearance.h"
#include "host/geometry/section_clearance.h"
#include "host/geometry/section_split.h"
#include "host/geometry/shape_bounds.h"
#include "host/geometry/solid_body.h"
#include "host/geometry/solid_ops.h"
#include "host/plugin/geometry_limits.h"

namespace host {
namespace {

SweepMeasures& measures_kept() {
  static auto* kept = new SweepMeasures();  // lives for the process
  return *kept;
}

std::array<double, 3> xyz(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// A refusal of the sweep: the text a person reads, and the measures it
// names kept beside it as the sweep found them.
GeometryError refused(const std::string& text, SweepMeasures measures) {
  measures.text = text;
  measures_kept() = std::move(measures);
  return GeometryError(text);
}

// Tangent directions at a junction that differ by less than this are smooth.
// The kernel's solid must have the volume the profile and path say, to this
// relative tolerance, or it is not a cable: along a spline, whose faces are
// approximated, to kVolumeCheck, the bound its tests hold it to (a wrong
// solid along a random walk through space came out 1.2e-4 to 7e-4 off, and
// the kernel builds it right cut finer or by another law), along lines and
// arcs, whose faces are exact, to kExactVolumeCheck (they come out within
// 2e-6, a wrong solid was 3.5e-4 off).
constexpr double kVolumeCheck = 1.0e-4;
constexpr double kExactVolumeCheck = 1.0e-5;
// A solid of another frame law, taken where the corrected law fails, is held
// to what the corrected law's solids along evenly spaced splines kept
// (within 7.7e-6 of the oracle over the random splines of the property test).
constexpr double kStandInVolumeCheck = 1.0e-5;

// The sweep's tolerance: the kernel's own, or a tenth of the shortest edge
// of the solid where that is finer (never below the kernel's confusion
// distance). The kernel loses an edge of the solid that is not longer than
// about its tolerance: the path's own edges (a bend whose arc is barely
// over the path's fit tolerance), and the edges a corner of the profile or
// a circle's seam draws along the inner side of a bend, which runs (R - d) a
// for a profile point d from the path round a bend of radius R turning by a.
// A flat bend only just wider than the profile makes such an edge of a few
// 1e-7 mm; the finer tolerance sweeps it exactly, as every longer edge.
//
// Past a corner built straight the kernel carries the section on askew, and
// where such a corner turns out of the plane of a later bend it
// approximates how the section turns along the path: its faces then stand
// off the exact ones by up to its tolerance (a flat section lost 1.7e-6 of
// its volume at the default, 2.4e-7 with the corner in the bend's plane).
// So a path of lines and arcs with a corner built straight is swept at
// kExactLawTolerance, where the faces come out exact to the last few
// digits. A smooth path of lines and arcs is exact at the default up to
// kLongestDefaultPath (the finer tolerance would cost a path in space a
// third more time); past it the default is too coarse: along a leg of
// 1.4e6 mm in space the kernel made the round sides of a flat section
// extrusions that drift off the leg by up to 5e-5 mm, and the solid held
// 3.5e-4 less volume than its section along its path (5e-8 off at
// kExactLawTolerance, as at any finer tolerance than the default). So a
// longer path of lines and arcs is swept at kExactLawTolerance too, and a
//
// curve's faces are approximated whatever the tolerance: there the kernel's
// tube stands off the exact one by up to its tolerance, which at the default
// is a large share of a thin section (a section of 3.5e-4 mm came out 2.6e-4
// short in volume, one of 0.13 mm 5.4e-5 over). Along a curve the tolerance
// is therefore a millionth of the section's extent, never below the kernel's
// confusion distance nor a billionth of the path's length: finer than that
// the kernel's approximation of a long curve came out worse or not at all
// (a spline 3e5 mm long in space 2.6e-3 too large in volume at 2e-6, right
// to 3e-7 at the default).
constexpr double kExactLawTolerance = 1.0e-6;
constexpr double kLongestDefaultPath = 1.0e5;
constexpr double kCurveTolerancePerExtent = 1.0e-6;
constexpr double kCurveTolerancePerLength = 1.0e-9;

// The tolerance of a sweep; curve_length is the path's length where it has a
// curve, else 0.
double sweep_tolerance(double shortest_edge, bool exact_law, double section_extent, double curve_length) {
  double tolerance = std::clamp(shortest_edge / 10, Precision::Confusion(), solids::kPipeTolerance);
  if (curve_length > 0) {
    const double least = std::min(std::max(Precision::Confusion(), curve_length * kCurveTolerancePerLength), tolerance);
    tolerance = std::clamp(section_extent * kCurveTolerancePerExtent, least, tolerance);
  }
  return exact_law ? std::min(tolerance, kExactLawTolerance) : tolerance;
}

// Whether the path turns at a joint of its edges (a corner built straight).
bool has_straight_corner(const std::vector<TopoDS_Edge>& edges) {
  for (std::size_t i = 1; i < edges.size(); ++i) {
    BRepAdaptor_Curve a(edges[i - 1]), b(edges[i]);
    bool a_reversed = edges[i - 1].Orientation() == TopAbs_REVERSED,
         b_reversed = edges[i].Orientation() == TopAbs_REVERSED;
    gp_Vec ta = a.DN(a_reversed ? a.FirstParameter() : a.LastParameter(), 1);
    gp_Vec tb = b.DN(b_reversed ? b.LastParameter() : b.FirstParameter(), 1);
    if (a_reversed) ta.Reverse();
    if (b_reversed) tb.Reverse();
    if (ta.Angle(tb) > 1e-9) return true;
  }
  return false;
}

// The spine the kernel sweeps: the path's edges, with each corner built
// straight between two lines rounded by an arc of its own. The kernel
// carries the section through a kink askew, and where a short leg follows
// (a flat section, a leg of a few tenths after a turn of 1e-6) it failed
// to sweep at all. The arc is at least twice as wide as the profile reaches
// and at least 1e-5 long, so its inner side is an edge the sweep keeps; it
// takes at most a third of either leg (else the kink stays). The spine's
// length differs from the path's by R a^3 / 12, and it stands at most
// R a^2 / 8 off the corner: far below the path's fit tolerance, for a turn
// of a corner built straight (under a thousandth of a radian). The inner
// side of each arc counts toward the shortest edge of the solid. A kink
// under kKernelSmoothTurn the kernel sweeps as smooth itself, where an arc
// 1e-5 long would be so wide that the kernel's solid came out invalid.
constexpr double kKernelSmoothTurn = 2e-7;
std::vector<TopoDS_Edge> round_straight_corners(const std::vector<TopoDS_Edge>& edges, double reach,
                                                double& shortest_edge) {
  struct Line {
    gp_Pnt start, end;
  };
  auto line_of = [](const TopoDS_Edge& e) -> std::optional<Line> {
    BRepAdaptor_Curve c(e);
    if (c.GetType() != GeomAbs_Line) return std::nullopt;
    gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    if (e.Orientation() == TopAbs_REVERSED) std::swap(a, b);
    return Line{a, b};
  };
  std::vector<std::optional<Line>> lines;
  for (const TopoDS_Edge& e : edges) lines.push_back(line_of(e));
  std::vector<std::optional<gp_Circ>> arcs(edges.size());  // the arc at the joint before edge i
  std::vector<std::pair<gp_Pnt, gp_Pnt>> ends(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (lines[i]) ends[i] = {lines[i]->start, lines[i]->end};
  for (std::size_t i = 1; i < edges.size(); ++i) {
    if (!lines[i - 1] || !lines[i]) continue;
    const gp_Pnt corner = lines[i]->start;
    gp_Vec d1(lines[i - 1]->start, lines[i - 1]->end), d2(lines[i]->start, lines[i]->end);
    const double l1 = d1.Magnitude(), l2 = d2.Magnitude();
    if (!(l1 > 0) || !(l2 > 0)) continue;
    d1 /= l1;
    d2 /= l2;
    const double a = d1.Angle(d2);
    if (!(a > kKernelSmoothTurn) || a > kSweepSmoothAngle) continue;
    const double half = std::tan(a / 2);
    const double radius = std::min(std::max(2 * reach, 1e-5 / a), std::min(l1, l2) / 3 / half);
    if (!(radius > 1.5 * reach) || !(radius * a > 1e-6)) continue;
    const double trim = radius * half;
    ends[i - 1].second = corner.Translated(-d1 * trim);
    ends[i].first = corner.Translated(d2 * trim);
    gp_Vec to_centre = d2 - d1 * d2.Dot(d1);
    to_centre.Normalize();
    const gp_Pnt centre = ends[i - 1].second.Translated(to_centre * radius);
    arcs[i] =
        gp_Circ(gp_Ax2(centre, gp_Dir(d1.Crossed(to_centre)), gp_Dir(gp_Vec(centre, ends[i - 1].second))), radius);
    shortest_edge = std::min(shortest_edge, (radius - reach) * a);
  }
  // The kernel makes the rounding arcs and the lines they trim.
  auto rounding_edge = [](const auto&... of) {
    return guarded("host_corner", "rounding a corner of the path", [&](KernelKeep& keep) {
      auto& made = keep.make<BRepBuilderAPI_MakeEdge>(of...);
      if (!made.IsDone()) throw GeometryError("the kernel refused an edge rounding a corner of the path");
      return made.Edge();
    });
  };
  std::vector<TopoDS_Edge> out;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (arcs[i]) out.push_back(rounding_edge(*arcs[i], ends[i - 1].second, ends[i].first));
    if (!lines[i] || (ends[i].first.IsEqual(lines[i]->start, 0) && ends[i].second.IsEqual(lines[i]->end, 0))) {
      out.push_back(edges[i]);
      continue;
    }
    shortest_edge = std::min(shortest_edge, ends[i].first.Distance(ends[i].second));
    out.push_back(rounding_edge(ends[i].first, ends[i].second));
  }
  return out;
}

// The path's edges, end to end, as one wire of the kernel. Each edge the
// path holds is made of its curve's range, its ends where the curve has
// them; an edge's vertex lies on its curve only within the host's tolerance
// (10 resolutions: a bend beside a curve ends on the vertex it shares with
// the curve, not on its own circle's point, where the curve leaves the
// bend's plane by a hair). So the two curves' ends at a joint the path
// shares a vertex at lie apart by up to twice that: their vertices are
// widened to meet, as the kernel joins a wire's vertices within their
// tolerance, and the path the sweep took for one connected line makes one
// wire.
TopoDS_Wire joined_wire(const std::vector<TopoDS_Edge>& edges, const char* what, const char* refusal) {
  return guarded("host_spine", what, [&](KernelKeep& keep) {
    BRep_Builder builder;
    for (std::size_t i = 1; i < edges.size(); ++i) {
      const TopoDS_Vertex end = TopExp::LastVertex(edges[i - 1], true);
      const TopoDS_Vertex start = TopExp::FirstVertex(edges[i], true);
      if (end.IsNull() || start.IsNull()) continue;
      const double gap = BRep_Tool::Pnt(end).Distance(BRep_Tool::Pnt(start));
      if (!(gap > Precision::Confusion()) || !(gap <= 2 * 10 * kResolution)) continue;
      // The kernel joins two vertices nearer than either's tolerance.
      const double tolerance = gap + Precision::Confusion();
      for (const TopoDS_Vertex& v : {end, start})
        if (BRep_Tool::Tolerance(v) < tolerance) builder.UpdateVertex(v, tolerance);
    }
    auto& wire = keep.make<BRepBuilderAPI_MakeWire>();
    for (const TopoDS_Edge& e : edges) wire.Add(e);
    if (!wire.IsDone()) throw GeometryError(refusal);
    return wire.Wire();
  });
}

double path_length(const std::vector<EdgePtr>& path) {
  double total = 0;
  for (const EdgePtr& e : path) total += e->length();
  return total;
}

}  // namespace

// ------------------------------------------------------------------ paths

std::vector<TopoDS_Edge> sweep_path(const std::vector<EdgePtr>& path, const gp_Trsf& to_global, const Profile* profile,
                                    const gp_Ax3* plane) {
  measures_kept() = {};
  if (path.empty()) throw GeometryError("the path has no edges");
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!path[i] || !path[i]->has_curve()) throw GeometryError("path edge " + std::to_string(i + 1) + " has no curve");
    if (path[i]->length() < kResolution)
      throw GeometryError("path edge " + std::to_string(i + 1) + " has no length (its points coincide)");
  }
  // Orientation: each edge runs on from where the previous one ended.
  std::vector<bool> reversed(path.size(), false);
  auto start_of = [&](std::size_t i) {
    return reversed[i] ? path[i]->end()->position() : path[i]->start()->position();
  };
  auto end_of = [&](std::size_t i) { return reversed[i] ? path[i]->start()->position() : path[i]->end()->position(); };
  if (path.size() > 1) {
    const Edge& next = *path[1];
    auto touches = [&](const gp_Pnt& p) {
      return p.Distance(next.start()->position()) < 10 * kResolution ||
             p.Distance(next.end()->position()) < 10 * kResolution;
    };
    reversed[0] = !touches(path[0]->end()->position()) && touches(path[0]->start()->position());
  }
  for (std::size_t i = 1; i < path.size(); ++i) {
    gp_Pnt joint = end_of(i - 1);
    if (path[i]->start()->position().Distance(joint) < 10 * kResolution)
      reversed[i] = false;
    else if (path[i]->end()->position().Distance(joint) < 10 * kResolution)
      reversed[i] = true;
    else
      throw refused("the path is not connected at " + describe_point(joint.Transformed(to_global)),
                    {.places = {xyz(joint.Transformed(to_global))}});
  }
  // Tangent continuity at each joint.
  auto tangent = [&](std::size_t i, bool at_start) {
    const Edge& e = *path[i];
    double s = (at_start != reversed[i]) ? e.s_start() : e.s_end();
    gp_Vec t = e.tangent(s);
    return reversed[i] ? -t : t;
  };
  std::vector<TopoDS_Edge> edges;
  for (std::size_t i = 0; i < path.size(); ++i) {
    TopoDS_Edge e = path[i]->shape();
    if (reversed[i]) e.Reverse();
    edges.push_back(TopoDS::Edge(e.Moved(TopLoc_Location(to_global))));
  }
  // A bend at a sharp corner would turn about the corner's axis: the profile
  // must not reach its centre, toward which it points from the corner.
  auto corner_reach = [&](std::size_t i) {
    CarriedFrame frame(*plane);
    for (std::size_t j = 0; j < i; ++j) {
      frame.enter(edges[j]);
      frame.along(edges[j]);
    }
    const gp_Vec in = tangent(i - 1, false).Normalized().Transformed(to_global);
    const gp_Vec out = tangent(i, true).Normalized().Transformed(to_global);
    return frame.reach_toward(*profile, out - in * out.Dot(in));
  };
  for (std::size_t i = 1; i < path.size(); ++i) {
    double a = tangent(i - 1, false).Angle(tangent(i, true));
    gp_Pnt joint = start_of(i).Transformed(to_global);
    if (a > M_PI - kSweepSmoothAngle)
      throw refused("the path reverses at " + describe_point(joint), {.places = {xyz(joint)}});
    if (a > kSweepSmoothAngle) {
      const double reach = profile && plane ? corner_reach(i) : 0;
      throw refused("the path has a sharp corner of " + describe_number(a * 180 / M_PI) + " degrees at " +
                        describe_point(joint) + "; give it a bend radius" +
                        (reach > 0 ? " larger than the profile (" + describe_number(reach) +
                                         " from the path toward the bend's centre)"
                                   : std::string()),
                    {.reach = std::max(reach, 0.0), .places = {xyz(joint)}});
    }
  }
  return edges;
}

std::vector<EdgePtr> chain_path(const std::vector<EdgePtr>& edges, const gp_Pnt& start) {
  const double tol = 10 * kResolution;
  for (const EdgePtr& e : edges)
    if (!e || !e->has_curve()) throw GeometryError("a path edge has no curve");
  std::vector<bool> used(edges.size(), false);
  std::vector<EdgePtr> out;
  gp_Pnt at = start;
  for (std::size_t n = 0; n < edges.size(); ++n) {
    std::size_t found = edges.size();
    for (std::size_t i = 0; i < edges.size(); ++i) {
      if (used[i]) continue;
      if (edges[i]->start()->position().Distance(at) > tol && edges[i]->end()->position().Distance(at) > tol) continue;
      if (found != edges.size()) throw refused("the path branches at " + describe_point(at), {.places = {xyz(at)}});
      found = i;
    }
    if (found == edges.size()) {
      if (n == 0)
        throw refused("no path edge ends at " + describe_point(start) + ", where the profile stands",
                      {.places = {xyz(start)}});
      throw refused("the path edges do not form one chain: nothing goes on from " + describe_point(at),
                    {.places = {xyz(at)}});
    }
    used[found] = true;
    const Edge& e = *edges[found];
    at = e.start()->position().Distance(at) <= tol ? e.end()->position() : e.start()->position();
    out.push_back(edges[found]);
  }
  return out;
}

gp_Ax3 path_start_plane(const std::vector<EdgePtr>& path, const gp_Trsf& to_global, const gp_Vec& x_hint) {
  std::vector<TopoDS_Edge> edges = sweep_path(path, to_global);
  BRepAdaptor_Curve c(edges.front());
  bool reversed = edges.front().Orientation() == TopAbs_REVERSED;
  double s = reversed ? c.LastParameter() : c.FirstParameter();
  gp_Pnt p;
  gp_Vec d;
  c.D1(s, p, d);
  if (reversed) d.Reverse();
  gp_Dir n(d);
  gp_Vec x = x_hint - gp_Vec(n) * x_hint.Dot(gp_Vec(n));
  if (x.Magnitude() < 1e-6) x = gp_Vec(gp_Ax2(p, n).XDirection());
  return gp_Ax3(p, n, gp_Dir(x));
}

// ------------------------------------------------------------------ sweep

// Along a spline out of every plane the kernel's frame law takes steps (see
// frame_steps.h) whose smoothing costs as their square: whole, evenly spaced
// splines in space at 1e5 mm took some 2 s at 10 000 steps, 4 to 5 s at
// 20 000 to 30 000, and 65 s at 52 000. So a spline whose law takes more
// than kWholeFrameSteps is swept cut into pieces of about
// kFrameStepsPerPiece steps each, on its own curve: the kernel's time then
// grows as the steps (some 50 us a step: a helix of 35 000 steps took
// 1.4 s, a spline of 1.2 million steps zigzagging 13 km across the working
// extent 60 s). Past kMostFrameSteps it is refused before the kernel sees
// it, so that the kernel's time stays bounded. Whatever the kernel makes is
// held to the oracle. Where its solid is missing or wrong (or the kernel
// faulted, which the kernel guard turns into an error) along a path whose
// law takes at most kFineFrameSteps, the splines are swept again cut finer,
// into pieces of kFineFrameStepsPerPiece steps and kFineSpansPerPiece spans
// at most: the kernel fails whole along some curves it sweeps right in short
// pieces (a coil of 40 turns through 320 evenly spaced points; a winding
// spline through 300 points 300 mm apart, 2 000 law steps, right within
// 1.5e-5 in pieces of 50 steps, wrong in pieces of 200), and over more steps
// that second try took 10 to 20 s and seldom built. Where that gives no
// right solid either, along a path the Frenet law may sweep, the splines
// are swept by the discrete law, cut into pieces of kFrameStepsPerPiece
// steps and kDiscreteSpansPerPiece spans. Where none gives a right solid,
// the refusal names the true cause: a split of the spline at an
// interpolation point along which the path sweeps (tried on scratch
// geometry, within a bound of work: section_split.h), else, where the
// spline's points are spaced unevenly (the longest span more than
// kUnevenSpacing times the shortest), that its points be spaced more evenly,
// else plainly that the kernel gives no right solid along it.
constexpr long kWholeFrameSteps = 20000;
constexpr long kFrameStepsPerPiece = 1000;
constexpr long kFineFrameSteps = 25000;
constexpr long kFineFrameStepsPerPiece = 50;
constexpr int kFineSpansPerPiece = 25;
constexpr int kDiscreteSpansPerPiece = 8;
constexpr long kMostFrameSteps = 2000000;
constexpr double kUnevenSpacing = 20;

namespace {

// The longest span between neighbouring interpolation points of a curve over
// the shortest (1 for a curve without them).
double spacing_ratio(const Curve& c) {
  const std::vector<gp_Pnt>& points = c.interpolation_points();
  double longest = 0, shortest = HUGE_VAL;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double span = points[i - 1].Distance(points[i]);
    longest = std::max(longest, span);
    shortest = std::min(shortest, span);
  }
  return longest > 0 && shortest > 0 ? longest / shortest : 1;
}

// The frame law's steps along a curve's edge (1 for a line or an arc).
long law_steps(const Edge& e, const TopoDS_Edge& swept_edge) {
  if (e.curve()->kind() == CurveKind::line || e.curve()->kind() == CurveKind::circle) return 1;
  BRepAdaptor_Curve swept(swept_edge);
  return frame_steps(swept_edge, swept.FirstParameter(), swept.LastParameter(), kMostFrameSteps + 1);
}

// A kernel's solid checked and, where valid, measured: the sweep asks both
// of one solid up to three times, and each is a long computation on a tube
// along a spline, so they are worked out once.
struct Weighed {
  bool valid = false;
  double volume = 0;  // as the kernel integrates it (negative where reversed)
};

Weighed weigh(const TopoDS_Shape& solid) {
  Weighed w;
  w.valid = SolidBody::valid(solid);
  if (w.valid) w.volume = SolidBody::measure(solid).volume;
  return w;
}

// Whether the kernel's solid along the path is the one the oracle gives: a
// solid, valid, of volume section area x centreline.
bool kernel_tube_right(const Weighed& solid, const Profile& profile, double length, double check = kVolumeCheck) {
  if (!solid.valid) return false;
  const double expected = profile.area() * length;
  return std::abs(std::abs(solid.volume) - expected) <= check * expected;
}

}  // namespace

SweepResult sweep(const Profile& profile, const gp_Ax3& plane, const std::vector<EdgePtr>& path,
                  const gp_Trsf& to_global) {
  std::vector<TopoDS_Edge> edges = sweep_path(path, to_global, &profile, &plane);
  gp_Ax3 start = path_start_plane(path, to_global);
  if (gp_Pln(plane).Distance(start.Location()) > 10 * kResolution)
    throw GeometryError("the profile's plane does not pass through the path's start " +
                        describe_point(start.Location()));
  double tilt = gp_Vec(plane.Direction()).Angle(gp_Vec(start.Direction()));
  if (std::abs(tilt - M_PI / 2) < 1e-3) throw GeometryError("the profile's plane contains the path's start direction");

  // A bend or curve tighter than the profile's extent folds the solid into
  // itself, and a curve that folds back on itself (a cusp) leaves the
  // kernel's sweep no direction to follow: it would never finish. The place
  // named first is the edge's middle, which lies on no other edge; a curve's
  // tightest place follows. Along an edge that fits, every point of the
  // profile runs at least the edge's length times 1 - extent / radius, the
  // shortest edge it can draw there.
  // A bend is held against the profile's reach toward its own centre (in the
  // frame the sweep carries the profile along in), a curve against the
  // profile's whole extent.
  double shortest_edge = HUGE_VAL, tube_radius = HUGE_VAL;
  CarriedFrame frame(plane);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Edge& e = *path[i];
    frame.enter(edges[i]);
    const std::optional<gp_Vec> centre = toward_arc_centre(edges[i]);
    const double toward = centre ? frame.reach_toward(profile, *centre) : profile.extent();
    frame.along(edges[i]);
    TightestTurn turn = tightest_turn(*e.curve(), e.s_start(), e.s_end());
    if (!(toward >= turn.radius)) {
      if (centre && !(turn.radius > profile.extent())) tube_radius = std::min(tube_radius, turn.radius * (1 - 1e-9));
      shortest_edge = std::min(shortest_edge, e.length() * (1 - std::max(toward, 0.0) / turn.radius));
      continue;
    }
    const std::string reach = "the profile (" + describe_number(toward) + " from the path" +
                              (centre ? std::string(" toward the bend's centre)") : std::string(")"));
    const gp_Pnt middle = e.point((e.s_start() + e.s_end()) / 2).Transformed(to_global);
    // A tip narrower than the resolution is a fold: no radius to tell.
    const gp_Pnt tightest = e.point(turn.s).Transformed(to_global);
    if (turn.radius < kResolution)
      throw refused(
          "the curve through " + describe_point(middle) + " folds back on itself at " + describe_point(tightest),
          {.places = {xyz(middle), xyz(tightest)}});
    if (e.curve()->kind() == CurveKind::circle)
      throw refused(
          reach + " does not fit the bend of radius " + describe_number(turn.radius) + " at " + describe_point(middle),
          {.reach = toward, .radius = turn.radius, .places = {xyz(middle)}});
    throw refused(reach + " does not fit the curve through " + describe_point(middle) + ": it turns at a radius of " +
                      describe_number(turn.radius) + " at " + describe_point(tightest),
                  {.reach = toward, .radius = turn.radius, .places = {xyz(middle), xyz(tightest)}});
  }

  // A spline whose frame law takes more steps than the kernel can follow in
  // bounded time is refused before the kernel sees it; one past
  // kWholeFrameSteps is swept in pieces (its steps are kept for that), and
  // the one whose law takes most steps is the one named where the kernel's
  // solid turns out missing or wrong.
  std::vector<long> steps(path.size(), 1);
  std::optional<std::size_t> longest_law;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Edge& e = *path[i];
    steps[i] = law_steps(e, edges[i]);
    if (steps[i] > kMostFrameSteps) {
      const gp_Pnt middle = e.point((e.s_start() + e.s_end()) / 2).Transformed(to_global);
      throw refused("the curve through " + describe_point(middle) + " is " + describe_number(e.length()) +
                        " long, too long for the kernel's sweep to follow: split it into shorter curves",
                    {.length = e.length(), .places = {xyz(middle)}});
    }
    if (steps[i] > kWholeFrameSteps && (!longest_law || steps[i] > steps[*longest_law])) longest_law = i;
  }

  // The kernel's sweep has no bound of its own: a path far outside the
  // working extent can keep it busy without end, so it is refused here.
  Bnd_Box bounds;
  for (const TopoDS_Edge& e : edges) bounds.Add(shape_bounds(e));
  if (!bounds.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    bounds.Get(x0, y0, z0, x1, y1, z1);
    for (double c : {x0, y0, z0, x1, y1, z1})
      if (!within_working_extent(c))
        throw GeometryError("the path reaches outside the modeler's working extent (" + working_extent_text() +
                            "); bring its points nearer the origin");
  }
  // A tube that passes through itself would be swept into a solid that
  // counts the crossing twice: refused, naming the two places. The tube
  // holds the whole profile; round a bend the profile fits only the thin way
  // (tighter than its extent) it is held to that bend's radius, which the
  // tube's test takes its bends to be no tighter than.
  // Stretches whose centrelines keep more than the section's size apart
  // keep clear of each other however the section stands: that is how far
  // apart a refusal asks them to be laid.
  // The size is written rounded up at the last digit shown, so that it is
  // no less than the size itself.
  auto lay_apart = [](double size) {
    const double digit = std::pow(10.0, std::floor(std::log10(size)) - 5);
    return "; lay these stretches more than " + describe_number(std::ceil(size / digit) * digit) + " apart";
  };
  std::optional<SelfClash> clash = find_self_clash(edges, std::min(profile.extent(), tube_radius));
  // A section that is not round is thinner than the tube one way (a flat
  // cable's legs side by side across its thickness keep clear closer than
  // its width), and that tube is thinner than the section where a bend fits
  // it only the thin way (a flat cable bent about its thin side): the
  // section itself, swept along the stretches, tells where they meet, and
  // how far apart its sides that face each other keep them clear.
  if ((clash && !profile.circle()) || tube_radius < profile.extent()) {
    const SectionClearance section = find_section_clash(edges, profile, plane);
    if (section.clash)
      throw refused("the cable would pass through itself: its section along the path near " +
                        describe_point(section.clash->first) + " meets its section along the path near " +
                        describe_point(section.clash->second) + ", where the path comes within " +
                        describe_number(section.clash->distance) + " of itself" + lay_apart(section.across),
                    {.apart = section.across, .places = {xyz(section.clash->first), xyz(section.clash->second)}});
    if (section.whole) clash.reset();
  }
  if (clash)
    throw refused("the cable would pass through itself: the path near " + describe_point(clash->first) +
                      " comes within " + describe_number(clash->distance) + " of the path near " +
                      describe_point(clash->second) + ", closer than the section's size " +
                      describe_number(2 * profile.extent()) + lay_apart(2 * profile.extent()),
                  {.apart = 2 * profile.extent(), .places = {xyz(clash->first), xyz(clash->second)}});

  const std::vector<TopoDS_Edge> rounded = round_straight_corners(edges, profile.extent(), shortest_edge);
  SweepResult out;
  const bool lines_and_arcs = std::all_of(path.begin(), path.end(), [](const EdgePtr& e) {
    return e->curve()->kind() == CurveKind::line || e->curve()->kind() == CurveKind::circle;
  });
  const double length = path_length(path);
  const bool exact_law = lines_and_arcs && (has_straight_corner(edges) || length > kLongestDefaultPath);
  const bool has_arc =
      std::any_of(path.begin(), path.end(), [](const EdgePtr& e) { return e->curve()->kind() == CurveKind::circle; });
  // Only the corrected law turns a section beside an arc as its bends were
  // measured (the other laws carry a circle alike, and along lines and
  // splines without an arc nothing is measured by how a section is turned):
  // where it carries none along a curve, the curve is named with a split
  // that sweeps. Along a path with a curve a fault of the kernel is no solid
  // too, whose cause is told below.
  const bool other_laws = profile.circle() || !has_arc;
  const bool corrected_only = !lines_and_arcs && !other_laws;
  // Pappus: a profile centred on the path sweeps area x length.
  const bool centred = on_plane(plane, profile.centroid()).Distance(start.Location()) < 10 * kResolution && tilt < 1e-9;
  // The solid taken, checked and measured once it is asked.
  std::optional<Weighed> weighed;
  auto solid_weighed = [&]() -> const Weighed& {
    if (!weighed) weighed = weigh(out.solid);
    return *weighed;
  };
  auto no_right_solid = [&] {
    return !lines_and_arcs && (out.solid.IsNull() || (centred && !kernel_tube_right(solid_weighed(), profile, length)));
  };
  // The path's edges with each curve cut as `cut` says (the rounded edges
  // themselves where it says nothing).
  auto cut_spine = [&](auto&& cut) {
    std::vector<TopoDS_Edge> pieces;
    bool any = false;
    for (const TopoDS_Edge& r : rounded) {
      const auto at = std::find_if(edges.begin(), edges.end(), [&](const TopoDS_Edge& e) { return e.IsEqual(r); });
      std::vector<TopoDS_Edge> of_r;
      if (at != edges.end()) of_r = cut(r, steps[static_cast<std::size_t>(at - edges.begin())]);
      if (of_r.size() > 1) any = true;
      if (of_r.empty()) of_r.push_back(r);
      pieces.insert(pieces.end(), of_r.begin(), of_r.end());
    }
    return std::pair{pieces, any};
  };
  // The kernel's solid along the spine by the law, where it stands in for
  // the corrected law's: taken where it is as right as the corrected law's
  // along evenly spaced splines (within kStandInVolumeCheck of the oracle;
  // others came out up to 4.4e-4 off), or, with no oracle, where there is one.
  auto sweep_standing_in = [&](const TopoDS_Wire& spine, solids::FrameLaw law) {
    TopoDS_Shape solid;
    try {
      solid = solids::pipe_solid(spine, profile.wire(plane),
                                 sweep_tolerance(shortest_edge, exact_law, profile.extent(), length), law);
    } catch (const KernelFaultError&) {
    }
    std::optional<Weighed> solid_weighed;
    if (centred && !solid.IsNull()) solid_weighed = weigh(solid);
    if (centred ? solid_weighed && kernel_tube_right(*solid_weighed, profile, length, kStandInVolumeCheck)
                : !solid.IsNull()) {
      out.solid = solid;
      weighed = solid_weighed;
    }
  };
  // The spine of the pieces as one wire.
  auto spine_of = [](const std::vector<TopoDS_Edge>& pieces) {
    return joined_wire(pieces, "joining the path's edges into one wire", "the path's edges do not form one wire");
  };
  // The kernel's solid along the spine: its corrected law's, else where that
  // gives none or a wrong one and the Frenet law may stand in, the Frenet
  // law's (the corrected law fails along some splines, clustered points then
  // far ones, of 8 to 5e5 mm, a few dozen law steps, that the Frenet law
  // sweeps right).
  auto sweep_spine = [&](const std::vector<TopoDS_Edge>& pieces) {
    const TopoDS_Wire spine = spine_of(pieces);
    out.solid.Nullify();
    weighed.reset();
    try {
      out.solid =
          solids::pipe_solid(spine, profile.wire(plane),
                             sweep_tolerance(shortest_edge, exact_law, profile.extent(), lines_and_arcs ? 0 : length));
    } catch (const KernelFaultError&) {
      if (lines_and_arcs) throw;
    }
    if (other_laws && no_right_solid()) sweep_standing_in(spine, solids::FrameLaw::frenet);
  };
  // Each spline whose law takes more than kWholeFrameSteps, cut into pieces.
  sweep_spine(cut_spine([](const TopoDS_Edge& r, long law) {
                return law > kWholeFrameSteps ? cut_for_sweep(r, kFrameStepsPerPiece, 0, kMostFrameSteps)
                                              : std::vector<TopoDS_Edge>{};
              }).first);
  // Where that gives no right solid, the splines cut finer (the same curves:
  // along some the kernel's law or its approximation of the tube fails
  // whole, as along a coil of many turns or a long winding spline, and
  // holds over short pieces). A trial of a split sweeps so too, so that
  // the split it names sweeps as the person's path will.
  long all_steps = 0;
  for (long n : steps) all_steps += n;
  if (all_steps <= kFineFrameSteps && no_right_solid()) {
    auto [fine, cut] = cut_spine([](const TopoDS_Edge& r, long) {
      return cut_for_sweep(r, kFineFrameStepsPerPiece, kFineSpansPerPiece, kMostFrameSteps);
    });
    if (cut) sweep_spine(fine);
  }
  // Where that gives no right solid either (the corrected law's solid off
  // the oracle, the Frenet law's just past kStandInVolumeCheck, as along a
  // flat section's random walk through 100 points 300 mm apart, 1.5e-5),
  // the discrete law along the splines cut into pieces of a few spans,
  // which came out within it there (9.6e-6).
  if (all_steps <= kFineFrameSteps && other_laws && no_right_solid()) {
    auto [pieces, cut] = cut_spine([](const TopoDS_Edge& r, long) {
      return cut_for_sweep(r, kFrameStepsPerPiece, kDiscreteSpansPerPiece, kMostFrameSteps);
    });
    if (cut) {
      out.solid.Nullify();
      weighed.reset();
      sweep_standing_in(spine_of(pieces), solids::FrameLaw::discrete);
    }
  }
  // Where the kernel gives no right solid along a path with a curve (none, a
  // wrong one, or a fault), the refusal names the true cause: the first
  // split of a spline that sweeps (each tried as a whole sweep of the path
  // so split, on geometry of its own), else, where the curve's points are
  // spaced unevenly, that they be spaced more evenly, else the kernel alone.
  // Beside an arc, with a section that is not round, it is the section's
  // turn that the kernel could not carry.
  if (no_right_solid()) {
    const std::optional<SectionSplit> split = split_that_sweeps(profile, plane, path, to_global, all_steps);
    const auto curve = std::find_if(path.begin(), path.end(), [](const EdgePtr& c) {
      return c->curve()->kind() != CurveKind::line && c->curve()->kind() != CurveKind::circle;
    });
    const std::size_t named = split         ? split->edge
                              : longest_law ? *longest_law
                                            : static_cast<std::size_t>(curve - path.begin());
    const Edge& e = *path[named];
    const gp_Pnt middle = e.point((e.s_start() + e.s_end()) / 2).Transformed(to_global);
    SweepMeasures measures{.length = e.length(), .places = {xyz(middle)}};
    std::string advice;
    if (split) {
      measures.places.push_back(xyz(split->at));
      advice = ": split it at " + describe_point(split->at) + " into two curves, the second leaving along the first";
    } else if (spacing_ratio(*e.curve()) > kUnevenSpacing) {
      advice = ": space its points more evenly";
    }
    throw refused((corrected_only ? "the kernel's sweep cannot turn the section along the curve through "
                                  : "the kernel's sweep gives no right solid along the curve through ") +
                      describe_point(middle) + advice,
                  std::move(measures));
  }
  if (out.solid.IsNull()) throw GeometryError("the kernel could not sweep the profile along the path");
  if (!solid_weighed().valid) throw GeometryError("the swept solid is not valid");
  out.volume = solid_weighed().volume;
  if (out.volume < 0) {
    out.solid.Reverse();
    out.volume = -out.volume;
  }
  out.path_length = length;
  if (centred) {
    double expected = profile.area() * out.path_length;
    if (std::abs(out.volume - expected) > (lines_and_arcs ? kExactVolumeCheck : kVolumeCheck) * expected)
      throw GeometryError("the kernel's swept solid has volume " + describe_number(out.volume) + " instead of " +
                          describe_number(expected) + "; the path or profile is not sweepable");
  }

  // The end faces: planar, through the path's first and last points.
  gp_Pnt first = start.Location();
  BRepAdaptor_Curve last_curve(edges.back());
  double last_s =
      edges.back().Orientation() == TopAbs_REVERSED ? last_curve.FirstParameter() : last_curve.LastParameter();
  gp_Pnt last = last_curve.Value(last_s);
  gp_Vec last_tangent = last_curve.DN(last_s, 1);
  auto end_face = [](const BRepAdaptor_Surface& s, const gp_Pnt& p, const gp_Vec& tangent) {
    return s.Plane().Distance(p) < 10 * kResolution &&
           std::abs(gp_Vec(s.Plane().Axis().Direction()).Dot(tangent.Normalized())) > 1 - 1e-6;
  };
  for (TopExp_Explorer x(out.solid, TopAbs_FACE); x.More(); x.Next()) {
    TopoDS_Face f = TopoDS::Face(x.Current());
    BRepAdaptor_Surface s(f);
    if (s.GetType() != GeomAbs_Plane) continue;
    if (out.begin_face.IsNull() && end_face(s, first, gp_Vec(start.Direction())))
      out.begin_face = f;
    else if (out.end_face.IsNull() && end_face(s, last, last_tangent))
      out.end_face = f;
  }
  if (out.begin_face.IsNull() || out.end_face.IsNull()) throw GeometryError("the swept solid has no planar end faces");
  return out;
}

const SweepMeasures& last_sweep_measures() { return measures_kept(); }

}  // namespace host
