#include "host/geometry/path_clearance.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_Orientation.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "host/geometry/curve.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/shape_distance.h"
#include "host/geometry/solid_ops.h"
#include "host/geometry/turn_bound.h"

namespace host {
namespace {

// The path is cut into at most this many pieces, whatever its length: a long
// path with a thin section gets longer pieces (halved where they are asked).
constexpr std::size_t kMaxPieces = 200000;
// A curve's piece counts as turning this much tighter than its tightest
// turn found.
constexpr double kCurvatureMargin = 1 + 1e-6;

constexpr const char* kMakingAWire = "making a wire of an edge of the path";

// One edge of the path as the check reads it.
struct Stretch {
  BRepAdaptor_Curve curve;
  bool reversed = false;
  GeomAbs_CurveType type = GeomAbs_OtherCurve;
  double length = 0;
  double arc_radius = 0;                // of an arc
  gp_Circ circle = {};                  // of an arc, where the kernel's edge stands
  CurvePtr geometry = {};               // of any other curve, at the edge's own parameters
  std::optional<TurnBound> bound = {};  // of such a curve's pieces
  bool kinked = false;                  // the path turns at the joint where the edge starts
  // Path length along the edge between two of its parameters: exact for a
  // line or an arc, integrated for a curve. A curve is integrated over the
  // stretch asked alone, so that its breaks of continuity are sought only
  // there: a spline through many points cut into many pieces would have all
  // its knots read again for each piece.
  double arc_length(double u0, double u1) const {
    if (type == GeomAbs_Line) return std::abs(u1 - u0);
    if (type == GeomAbs_Circle) return arc_radius * std::abs(u1 - u0);
    const double lo = std::min(u0, u1), hi = std::max(u0, u1);
    if (!geometry) return curve_length(curve, lo, hi);
    const GeomAdaptor_Curve stretch(geometry->geom(), lo, hi);
    return curve_length(stretch, lo, hi);
  }
  // A line's or an arc's own discs never meet.
  bool analytic() const { return type == GeomAbs_Line || type == GeomAbs_Circle; }
  // The edge's parameters where the path enters and leaves it.
  double start() const { return reversed ? curve.LastParameter() : curve.FirstParameter(); }
  double end() const { return reversed ? curve.FirstParameter() : curve.LastParameter(); }
};

// A piece of the path: a parameter range of one edge, its chord, and where
// it lies along the path.
struct Piece {
  std::size_t edge = 0;
  double u0 = 0, u1 = 0;  // the edge's parameter at the piece's start and end, in path order
  gp_Pnt a, b;            // the curve at u0 and u1
  double s0 = 0, s1 = 0;  // path length at a and at b
  double stray = 0;       // how far the curve may leave the chord
  double curvature = 0;   // the most along the piece, or a bound of it until `exact`
  bool exact = true;      // the curvature is the piece's own
  bool kinked = false;    // the path turns at the joint where the piece starts
};

struct Disc {
  gp_XYZ c, n;  // centre, unit normal (the path's direction there)
};

Disc disc_at(const Stretch& e, double u) {
  gp_Pnt p;
  gp_Vec d;
  e.curve.D1(u, p, d);
  double m = d.Magnitude();
  return {p.XYZ(), m > 0 ? d.XYZ() / m : gp_XYZ(1, 0, 0)};
}

// Closest points of two segments (the usual clamped solution): the distance,
// and the fractions along each.
double segment_distance(const gp_Pnt& pa, const gp_Pnt& pb, const gp_Pnt& qa, const gp_Pnt& qb, double& u, double& v) {
  gp_Vec d1(pa, pb), d2(qa, qb), r(qa, pa);
  double a = d1.SquareMagnitude(), e = d2.SquareMagnitude(), f = d2.Dot(r);
  const double eps = 1e-30;
  if (a <= eps && e <= eps) {
    u = v = 0;
  } else if (a <= eps) {
    u = 0;
    v = std::clamp(f / e, 0.0, 1.0);
  } else {
    double c = d1.Dot(r);
    if (e <= eps) {
      v = 0;
      u = std::clamp(-c / a, 0.0, 1.0);
    } else {
      double b = d1.Dot(d2), denom = a * e - b * b;
      u = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      v = (b * u + f) / e;
      if (v < 0) {
        v = 0;
        u = std::clamp(-c / a, 0.0, 1.0);
      } else if (v > 1) {
        v = 1;
        u = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return pa.Translated(d1 * u).Distance(qa.Translated(d2 * v));
}

// ------------------------------------------------------------------ discs

// Whether two discs of radius r share a point (to within tol).
bool discs_meet(const Disc& p, const Disc& q, double r, double tol) {
  gp_XYZ u = p.n.Crossed(q.n);
  double sin2 = u.SquareModulus();
  gp_XYZ pq = q.c - p.c;
  if (sin2 < 1e-24) {  // parallel planes: they meet only in one plane
    return std::abs(pq.Dot(p.n)) <= tol && pq.Modulus() <= 2 * r + tol;
  }
  // The line both planes hold, and the stretch of it each disc covers. The
  // sine comes from the cross product: planes a hair from parallel (the
  // discs either side of a corner built straight) have a cosine of 1 to
  // the last digit, and 1 - cos^2 would be noise.
  double dp = p.n.Dot(p.c), dq = q.n.Dot(q.c);
  gp_XYZ origin = (q.n.Crossed(u) * dp + u.Crossed(p.n) * dq) / sin2;
  gp_XYZ dir = u / std::sqrt(sin2);
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  for (const Disc* d : {&p, &q}) {
    double t = (d->c - origin).Dot(dir);
    double off2 = (d->c - (origin + dir * t)).SquareModulus();
    double reach = r + tol;
    if (off2 > reach * reach) return false;
    double half = std::sqrt(std::max(0.0, reach * reach - off2));
    lo = std::max(lo, t - half);
    hi = std::min(hi, t + half);
  }
  return lo <= hi;
}

double point_disc_distance(const gp_XYZ& x, const Disc& d, double r) {
  gp_XYZ q = x - d.c;
  double h = q.Dot(d.n);
  double w = (q - d.n * h).Modulus();
  return w <= r ? std::abs(h) : std::hypot(h, w - r);
}

// The least distance from the rim of disc p to disc q: sampled round the
// rim, each local least refined by golden sections.
double rim_distance(const Disc& p, const Disc& q, double r) {
  gp_XYZ e1 = std::abs(p.n.X()) < 0.9 ? gp_XYZ(1, 0, 0) : gp_XYZ(0, 1, 0);
  e1 = (e1 - p.n * e1.Dot(p.n)).Normalized();
  gp_XYZ e2 = p.n.Crossed(e1);
  auto at = [&](double phi) { return point_disc_distance(p.c + (e1 * std::cos(phi) + e2 * std::sin(phi)) * r, q, r); };
  constexpr int kSamples = 48;
  const double step = 2 * std::numbers::pi / kSamples;
  std::array<double, kSamples> f;
  for (int i = 0; i < kSamples; ++i) f[i] = at(i * step);
  double best = *std::min_element(f.begin(), f.end());
  for (int i = 0; i < kSamples; ++i) {
    if (f[i] > f[(i + 1) % kSamples] || f[i] > f[(i + kSamples - 1) % kSamples]) continue;
    double lo = (i - 1) * step, hi = (i + 1) * step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = at(x1), f2 = at(x2);
    for (int k = 0; k < 40 && hi - lo > 1e-12; ++k) {
      if (f1 < f2) {
        hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = at(x1);
      } else {
        lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = at(x2);
      }
    }
    best = std::min({best, f1, f2});
  }
  return best;
}

// The distance between two discs that do not meet: the closest pair has a
// point on the rim of one of them.
double disc_distance(const Disc& p, const Disc& q, double r) {
  return std::min(rim_distance(p, q, r), rim_distance(q, p, r));
}

// ------------------------------------------------------------------ pieces

// The direction of the path along edge e at parameter u.
gp_Dir direction_at(const Stretch& e, double u) {
  gp_Pnt p;
  gp_Vec d;
  e.curve.D1(u, p, d);
  if (d.Magnitude() < 1e-300) return gp_Dir(1, 0, 0);
  return gp_Dir(e.reversed ? -d : d);
}

std::vector<Stretch> stretches_of(const std::vector<TopoDS_Edge>& path) {
  std::vector<Stretch> out;
  out.reserve(path.size());
  for (const TopoDS_Edge& edge : path) {
    Stretch e{BRepAdaptor_Curve(edge)};
    e.reversed = edge.Orientation() == TopAbs_REVERSED;
    e.type = e.curve.GetType();
    if (e.type == GeomAbs_Circle) {
      e.circle = e.curve.Circle();
      e.arc_radius = e.circle.Radius();
    } else if (e.type != GeomAbs_Line) {
      // Curvature does not change as the edge is placed: the curve as made.
      double first = 0, last = 0;
      if (Handle(Geom_Curve) g = BRep_Tool::Curve(edge, first, last); !g.IsNull()) {
        e.geometry = std::make_shared<Curve>(g);
        e.bound.emplace(g);
      }
    }
    e.length = e.arc_length(e.curve.FirstParameter(), e.curve.LastParameter());
    out.push_back(std::move(e));
  }
  // A turn at a joint (corners built straight turn by far less than a degree).
  for (std::size_t i = 1; i < out.size(); ++i)
    out[i].kinked = direction_at(out[i - 1], out[i - 1].end()).Angle(direction_at(out[i], out[i].start())) > 1e-9;
  return out;
}

// The most curvature along a curve's piece as the sweep's own check finds
// it (a tip narrower than any spacing of samples included), with a margin
// for how closely that is closed in on.
void take_curvature(const std::vector<Stretch>& edges, Piece& p) {
  const Stretch& e = edges[p.edge];
  const double tightest = e.geometry ? tightest_turn(*e.geometry, p.u0, p.u1, 8).radius : 0.0;
  p.curvature = tightest > 0 ? kCurvatureMargin / tightest : HUGE_VAL;
  p.exact = true;
}

// The edges cut into pieces, in path order, with the path length at each
// end, the most curvature along each (of a curve's piece, a bound of it
// where one is known, unless `exact`), and the joints where the path turns.
std::vector<Piece> pieces_of(const std::vector<Stretch>& edges, double radius, bool exact) {
  double total = 0;
  for (const Stretch& e : edges) total += e.length;
  double step = std::max(radius, total / static_cast<double>(kMaxPieces));
  // How many pieces each edge is cut into, all counted first: the pieces are
  // made in place, never moved as they grow.
  std::vector<std::size_t> counts;
  std::size_t all = 0;
  for (const Stretch& e : edges) {
    std::size_t n = static_cast<std::size_t>(std::ceil(e.length / step));
    if (e.type == GeomAbs_Circle) {
      // Chords that stray at most a hundredth of the radius from the arc.
      double r = e.arc_radius;
      double max_angle = 2 * std::acos(std::max(0.0, 1 - 0.01 * radius / r));
      double turn = std::abs(e.curve.LastParameter() - e.curve.FirstParameter());
      n = std::max(n, static_cast<std::size_t>(std::ceil(turn / std::max(max_angle, 1e-6))));
    } else if (e.type != GeomAbs_Line) {
      n = std::max<std::size_t>(n * 4, 32);
    }
    counts.push_back(std::clamp<std::size_t>(n, 1, kMaxPieces));
    all += counts.back();
  }
  std::vector<Piece> out;
  out.reserve(all);
  double s = 0;
  // One guarded call about the lengths integrated piece by piece (each a
  // guarded call of its own, nested in it). Only plain values live in its
  // frame.
  guarded("host_length", "measuring the length of a curve", [&](KernelKeep&) {
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const Stretch& e = edges[i];
      double t0 = e.curve.FirstParameter(), t1 = e.curve.LastParameter();
      if (e.reversed) std::swap(t0, t1);
      const std::size_t n = counts[i];
      gp_Pnt prev = e.curve.Value(t0);
      for (std::size_t k = 1; k <= n; ++k) {
        double u0 = t0 + (t1 - t0) * static_cast<double>(k - 1) / static_cast<double>(n);
        double u1 = k == n ? t1 : t0 + (t1 - t0) * static_cast<double>(k) / static_cast<double>(n);
        gp_Pnt next = e.curve.Value(u1);
        double ds = e.arc_length(u0, u1);
        Piece p{i, u0, u1, prev, next, s, s + ds};
        p.kinked = k == 1 && e.kinked;
        if (e.type == GeomAbs_Circle) {
          double r = e.arc_radius;
          double half = std::abs(u1 - u0) / 2;
          p.stray = r * (1 - std::cos(half));
          p.curvature = 1 / r;
        } else if (e.type != GeomAbs_Line) {
          gp_Pnt mid = e.curve.Value((u0 + u1) / 2);
          p.stray = 2 * mid.Distance(gp_Pnt((prev.XYZ() + next.XYZ()) / 2)) + kResolution;
          std::optional<double> bound = exact || !e.bound ? std::nullopt : e.bound->most_curvature(u0, u1);
          if (bound) {
            p.curvature = kCurvatureMargin * *bound;
            p.exact = false;
          } else {
            take_curvature(edges, p);
          }
        }
        out.push_back(p);
        s += ds;
        prev = next;
      }
    }
  });
  return out;
}

// The most curvature over runs of pieces (a tree of maxima), how far the
// path's direction may turn along a run (its curvature times its length,
// summed), and whether the path turns at a joint within a run. Each answer
// about a run depends on the pieces of that run alone, to the last bit (the
// turns are summed as whole multiples of 2^-32 rad, rounded up), and grows
// with their curvatures: a run's answers from bounds of its pieces'
// curvatures part no pair their own curvatures would not.
class Bends {
 public:
  explicit Bends(const std::vector<Piece>& pieces)
      : n_(pieces.size()), most_(2 * n_), turned_(n_ + 1, 0), kinks_(n_ + 1, 0) {
    for (std::size_t k = 0; k < n_; ++k) {
      most_[n_ + k] = pieces[k].curvature;
      // A piece turning by more than a quarter parts nothing: counted as 4.
      const double turn = pieces[k].curvature * (pieces[k].s1 - pieces[k].s0);
      turned_[k + 1] = turned_[k] + static_cast<std::int64_t>(std::ceil(std::ldexp(turn < 4 ? turn : 4.0, kTurnBits)));
      kinks_[k + 1] = kinks_[k] + (pieces[k].kinked ? 1 : 0);
    }
    for (std::size_t k = n_ - 1; k > 0; --k) most_[k] = std::max(most_[2 * k], most_[2 * k + 1]);
  }
  // Whether the disc where some piece m of i + 1 to j starts parts the
  // tubes about pieces i and j: the path from piece i to j has no corner,
  // bends nowhere tighter than the tube (curvature at most k < 1/radius),
  // and turns by at most a quarter turn on either side of that disc. Where
  // the path's direction has turned by theta(s) <= pi/2 from the disc's
  // normal n over the length s after it, the centre has advanced along n
  // by A = the integral of cos(theta) >= sin(theta)/k (the sine grows at
  // most k cos(theta) as fast as the path), and the disc there reaches back
  // at most radius x sin(theta) <= k radius A < A. So every disc after the
  // parting disc lies wholly in front of its plane and every disc before it
  // wholly behind: the two pieces share at most the parting disc, where
  // they join. (The curvature of a curve's piece is its tightest turn's.)
  bool parted_along(std::size_t i, std::size_t j, double radius) const {
    if (kinked(i, j) || !(most(i, j) * radius < 1)) return false;
    const auto quarter = static_cast<std::int64_t>(std::ldexp(std::numbers::pi / 2 * (1 - 1e-9), kTurnBits));
    // The last piece start m <= j the path reaches from piece i's start
    // within a quarter turn; then from it to j's end.
    auto m = std::upper_bound(turned_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              turned_.begin() + static_cast<std::ptrdiff_t>(j) + 1, turned_[i] + quarter);
    if (m == turned_.begin() + static_cast<std::ptrdiff_t>(i) + 1) return false;
    return turned_[j + 1] - *(m - 1) <= quarter;
  }
  // The most curvature of pieces i to j.
  double most(std::size_t i, std::size_t j) const {
    double m = 0;
    for (std::size_t lo = i + n_, hi = j + n_ + 1; lo < hi; lo /= 2, hi /= 2) {
      if (lo & 1) m = std::max(m, most_[lo++]);
      if (hi & 1) m = std::max(m, most_[--hi]);
    }
    return m;
  }
  // Whether the path turns at a joint between pieces i and j.
  bool kinked(std::size_t i, std::size_t j) const { return kinks_[j + 1] - kinks_[i + 1] > 0; }

 private:
  static constexpr int kTurnBits = 32;
  std::size_t n_;
  std::vector<double> most_;
  std::vector<std::int64_t> turned_;  // before each piece, in units of 2^-32 rad
  std::vector<std::size_t> kinks_;
};

// ------------------------------------------------------------------ the tree of boxes

// The pieces in path order under a tree of boxes: each leaf's box holds its
// piece's chord grown by how far the piece's discs may reach towards
// another's (the radius, the chord's stray and the resolution), each node's
// box its two children's. Two pieces whose chords come within the sum of
// those reaches have boxes that overlap (no axis parts them by more than
// the distance between the chords), so a pair of nodes whose boxes are
// apart holds no pair that comes near. A node holds a run of pieces along
// the path, so a pair of nodes is also left out whole where every pair of
// their pieces lies closer along the path than the bends between them let
// discs meet. On a long path the runs close along it are dropped at once,
// and only the places where the path comes back near itself are visited.
class BoxTree {
 public:
  BoxTree(const std::vector<Piece>& pieces, double radius) : pieces_(pieces), radius_(radius) {
    // Leaves hold more than half of kLeaf pieces: at most n / 4 + 1 of them.
    nodes_.reserve(2 * (pieces.size() / 4 + 1));
    if (!pieces.empty()) build(0, pieces.size());
  }

  // Calls visit(i, j) for every pair of pieces i < j whose boxes overlap,
  // but for the pairs of runs [lo, hi] that parted_runs(lo, hi) says are
  // parted along the path (every pair of pieces of the run is).
  template <class Parted, class Visit>
  void pairs(Parted&& parted_runs, Visit&& visit) const {
    if (!nodes_.empty()) self(0, parted_runs, visit);
  }

 private:
  static constexpr std::size_t kLeaf = 8;  // pieces a leaf holds at most
  struct Box {
    std::array<double, 3> lo, hi;
  };
  struct Node {
    Box box;
    std::size_t first, last;  // pieces [first, last)
    std::size_t right = 0;    // the second child; the first follows the node
  };

  Box box_of(std::size_t i) const {
    const Piece& p = pieces_[i];
    // A hair more than the reach: the exact test decides the rest.
    const double grow = (radius_ + p.stray + kResolution) * (1 + 1e-9);
    Box b;
    for (int k = 0; k < 3; ++k) {
      b.lo[k] = std::min(p.a.Coord(k + 1), p.b.Coord(k + 1)) - grow;
      b.hi[k] = std::max(p.a.Coord(k + 1), p.b.Coord(k + 1)) + grow;
    }
    return b;
  }
  static Box merged(const Box& a, const Box& b) {
    Box m;
    for (int k = 0; k < 3; ++k) {
      m.lo[k] = std::min(a.lo[k], b.lo[k]);
      m.hi[k] = std::max(a.hi[k], b.hi[k]);
    }
    return m;
  }
  static bool overlap(const Box& a, const Box& b) {
    for (int k = 0; k < 3; ++k)
      if (a.lo[k] > b.hi[k] || b.lo[k] > a.hi[k]) return false;
    return true;
  }
  static bool leaf(const Node& n) { return n.last - n.first <= kLeaf; }

  void build(std::size_t first, std::size_t last) {
    const std::size_t at = nodes_.size();
    nodes_.push_back({{}, first, last});
    if (last - first <= kLeaf) {
      Box b = box_of(first);
      for (std::size_t i = first + 1; i < last; ++i) b = merged(b, box_of(i));
      nodes_[at].box = b;
      return;
    }
    const std::size_t middle = first + (last - first) / 2;
    build(first, middle);
    nodes_[at].right = nodes_.size();
    build(middle, last);
    nodes_[at].box = merged(nodes_[at + 1].box, nodes_[nodes_[at].right].box);
  }

  template <class Parted, class Visit>
  void self(std::size_t at, Parted& parted_runs, Visit& visit) const {
    const Node& node = nodes_[at];
    if (node.last - node.first < 2 || parted_runs(node.first, node.last - 1)) return;
    if (leaf(node)) {
      for (std::size_t i = node.first; i < node.last; ++i)
        for (std::size_t j = i + 1; j < node.last; ++j)
          if (overlap(box_of(i), box_of(j))) visit(i, j);
      return;
    }
    self(at + 1, parted_runs, visit);
    self(node.right, parted_runs, visit);
    across(at + 1, node.right, parted_runs, visit);
  }

  // Node a lies before node b along the path.
  template <class Parted, class Visit>
  void across(std::size_t a, std::size_t b, Parted& parted_runs, Visit& visit) const {
    const Node &x = nodes_[a], &y = nodes_[b];
    if (!overlap(x.box, y.box) || parted_runs(x.first, y.last - 1)) return;
    if (leaf(x) && leaf(y)) {
      for (std::size_t i = x.first; i < x.last; ++i) {
        const Box bi = box_of(i);
        if (!overlap(bi, y.box)) continue;
        for (std::size_t j = y.first; j < y.last; ++j)
          if (overlap(bi, box_of(j))) visit(i, j);
      }
    } else if (leaf(y) || (!leaf(x) && x.last - x.first >= y.last - y.first)) {
      across(a + 1, b, parted_runs, visit);
      across(x.right, b, parted_runs, visit);
    } else {
      across(a, b + 1, parted_runs, visit);
      across(a, y.right, parted_runs, visit);
    }
  }

  const std::vector<Piece>& pieces_;
  double radius_;
  std::vector<Node> nodes_;
};

// ------------------------------------------------------------------ settling a pair

// unsure: the halvings were spent before the discs were told apart.
enum class Verdict { clear, meet, unsure };

struct Span {
  std::size_t edge;
  double u0, u1, s0, s1;
  double curvature;  // the most along it
};

// ------------------------------------------------------------------ planes between spans

// How far the discs of a span reach along unit direction n past the plane
// through o square to n: exact for a line and for an arc wider than the
// tube; nothing for a curve. A disc's reach is n.(c - o) + radius x
// sqrt(1 - (n.t)^2). Along a line it changes linearly. Along an arc (the
// angle psi about its axis measured from n's direction in its plane, A the
// length of n's part in that plane) it is n.(O - o) + R A cos psi +
// radius sqrt(1 - A^2 sin^2 psi), whose slope is -A sin psi times a factor
// of at least R - radius > 0: most at psi = 0, falling on either side.
std::optional<double> reach_past(const Stretch& e, const Span& x, const gp_XYZ& n, const gp_XYZ& o, double radius) {
  auto disc_reach = [&](const gp_XYZ& c, const gp_XYZ& t) {
    double along = n.Dot(t);
    return n.Dot(c - o) + radius * std::sqrt(std::max(0.0, 1 - along * along));
  };
  if (e.type == GeomAbs_Line) {
    gp_XYZ t = gp_XYZ(e.curve.Line().Direction().XYZ());
    return std::max(disc_reach(e.curve.Value(x.u0).XYZ(), t), disc_reach(e.curve.Value(x.u1).XYZ(), t));
  }
  if (e.type != GeomAbs_Circle || !(e.arc_radius > radius)) return std::nullopt;
  const gp_Ax2& frame = e.circle.Position();
  double n1 = n.Dot(frame.XDirection().XYZ()), n2 = n.Dot(frame.YDirection().XYZ());
  double a = std::hypot(n1, n2), beta = std::atan2(n2, n1), base = n.Dot(frame.Location().XYZ() - o);
  auto at = [&](double psi) {
    double sine = a * std::sin(psi);
    return base + e.arc_radius * a * std::cos(psi) + radius * std::sqrt(std::max(0.0, 1 - sine * sine));
  };
  double lo = std::min(x.u0, x.u1), hi = std::max(x.u0, x.u1);
  double top = beta + 2 * std::numbers::pi * std::ceil((lo - beta) / (2 * std::numbers::pi));
  if (top <= hi) return at(0);
  return std::max(at(lo - beta), at(hi - beta));
}

// Whether a plane keeps the tubes about spans p and q (p earlier along the
// path, each a line or a stretch of an arc wider than the tube turning by
// less than half a turn) more than the kernel's resolution apart. Such a
// span lies behind the disc at its end and before the disc at its start,
// touching each plane only in that disc. So two of them that meet smoothly
// at one joint never meet (the disc they share parts them), and otherwise
// the planes of the disc where p ends, the disc where q starts, and the
// plane half way between those two discs' centres are tried. Round a bend
// barely wider than the tube, discs close along the path come within a
// hair of each other and never meet: the planes settle those at once,
// where halving would cut ever finer.
bool parted_by_a_plane(const std::vector<Stretch>& edges, const Span& p, const Span& q, double radius) {
  const Stretch &ep = edges[p.edge], &eq = edges[q.edge];
  for (const auto& [e, x] : {std::pair{&ep, &p}, std::pair{&eq, &q}}) {
    if (e->type == GeomAbs_Line) continue;
    if (e->type != GeomAbs_Circle || !(e->arc_radius > radius) || std::abs(x->u1 - x->u0) >= std::numbers::pi)
      return false;
  }
  if (p.s1 == q.s0 && q.edge == p.edge + 1 && !eq.kinked) return true;
  gp_XYZ end = ep.curve.Value(p.u1).XYZ(), start = eq.curve.Value(q.u0).XYZ();
  gp_XYZ forward = direction_at(ep, p.u1).XYZ();
  if (std::optional<double> r = reach_past(eq, q, forward.Reversed(), end, radius); r && *r < -kResolution) return true;
  forward = direction_at(eq, q.u0).XYZ();
  if (std::optional<double> r = reach_past(ep, p, forward, start, radius); r && *r < -kResolution) return true;
  gp_XYZ between = start - end;
  double length = between.Modulus();
  if (!(length > 0)) return false;
  between /= length;
  gp_XYZ middle = (start + end) / 2;
  std::optional<double> rp = reach_past(ep, p, between, middle, radius),
                        rq = reach_past(eq, q, between.Reversed(), middle, radius);
  return rp && rq && *rp + *rq < -kResolution;
}

// Whether the tube about span p meets the tube about span q (p earlier along
// the path). Each point of a disc moves at most (1 + curvature x radius) as
// fast as the path, so the discs of a span lie within that times the path
// length from its middle to its further end of the disc at its middle: discs
// at the middles further apart than both those reaches leave the spans
// clear. Spans closer along the path than `apart` cannot meet (a point
// within the radius of both would need the path between to bend tighter
// than it does).
Verdict settle(const std::vector<Stretch>& edges, Span p, Span q, double radius, double apart, int& budget) {
  std::vector<std::pair<Span, Span>> stack{{p, q}};
  struct Middle {
    double u, s, reach;
  };
  auto middle = [&](const Span& x) {
    const Stretch& e = edges[x.edge];
    double u = (x.u0 + x.u1) / 2;
    double s = e.analytic() ? (x.s0 + x.s1) / 2 : x.s0 + e.arc_length(x.u0, u);
    return Middle{u, s, (1 + x.curvature * radius) * std::max(s - x.s0, x.s1 - s)};
  };
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (b.s1 - a.s0 < apart) continue;
    Middle ma = middle(a), mb = middle(b);
    Disc da = disc_at(edges[a.edge], ma.u), db = disc_at(edges[b.edge], mb.u);
    double move = ma.reach + mb.reach;
    double centres = (db.c - da.c).Modulus();
    if (centres > 2 * radius + move) continue;
    if (parted_by_a_plane(edges, a, b, radius)) continue;
    bool meet = discs_meet(da, db, radius, kResolution);
    if (!meet) {
      double gap = disc_distance(da, db, radius);
      if (gap > move) continue;
      meet = gap <= kResolution || std::max(a.s1 - a.s0, b.s1 - b.s0) < kResolution;
      if (!meet && --budget < 0) return Verdict::unsure;
    }
    if (meet) return Verdict::meet;
    // Halve the span whose discs reach further.
    bool first_longer = ma.reach >= mb.reach;
    Span& longer = first_longer ? a : b;
    const Middle& m = first_longer ? ma : mb;
    Span first = longer, second = longer;
    first.u1 = second.u0 = m.u;
    first.s1 = second.s0 = m.s;
    Span keep = first_longer ? b : a;
    if (first_longer) {
      stack.push_back({second, keep});
      stack.push_back({first, keep});
    } else {
      stack.push_back({keep, second});
      stack.push_back({keep, first});
    }
  }
  return Verdict::clear;
}

// Whether the tubes about two pieces, swept by the kernel one by one, keep
// apart: where halving the pieces could not tell, the solids do. Where the
// kernel fails on them (a piece round a tip narrower than the tube), they
// are not told apart.
bool solids_keep_apart(const std::vector<Stretch>& edges, const Piece& p, const Piece& q, double radius) try {
  auto tube = [&](const Piece& x) {
    const Stretch& e = edges[x.edge];
    const auto [spine, section] = guarded("host_wire", kMakingAWire, [&](KernelKeep& keep) {
      // The trimmed curve copies the edge's curve; the edge stands where the path's does.
      TopoDS_Edge edge =
          keep.make<BRepBuilderAPI_MakeEdge>(
                  new Geom_TrimmedCurve(e.curve.Curve().Curve(), std::min(x.u0, x.u1), std::max(x.u0, x.u1)))
              .Edge();
      edge.Move(TopLoc_Location(e.curve.Trsf()));
      gp_Pnt at;
      gp_Vec d;
      keep.make<BRepAdaptor_Curve>(edge).D1(std::min(x.u0, x.u1), at, d);
      const TopoDS_Edge circle = keep.make<BRepBuilderAPI_MakeEdge>(gp_Circ(gp_Ax2(at, gp_Dir(d)), radius)).Edge();
      return std::pair{keep.make<BRepBuilderAPI_MakeWire>(edge).Wire(),
                       keep.make<BRepBuilderAPI_MakeWire>(circle).Wire()};
    });
    return solids::pipe_solid(spine, section);
  };
  TopoDS_Shape first = tube(p), second = tube(q);
  if (first.IsNull() || second.IsNull()) return false;
  std::optional<ShapeDistance> distance = measure_distance(first, second);
  return distance && distance->value > kResolution;
} catch (const Standard_Failure&) {
  return false;
}

}  // namespace

TopoDS_Wire edge_wire(const TopoDS_Edge& edge) {
  return guarded("host_wire", kMakingAWire,
                 [&](KernelKeep& keep) { return keep.make<BRepBuilderAPI_MakeWire>(edge).Wire(); });
}

std::optional<SelfClash> find_self_clash(const std::vector<TopoDS_Edge>& path, double radius,
                                         const ClashLimits& limits) {
  if (path.empty() || !(radius > 0)) return std::nullopt;
  std::vector<Stretch> edges = stretches_of(path);
  std::vector<Piece> pieces = pieces_of(edges, radius, limits.exact_curvature);
  // Two places of a stretch that bends no tighter than 1/curvature whose
  // discs share a point lie further apart along the path than twice
  // (1/curvature - radius); a stretch with a corner built straight (a kink
  // far below a degree) overlaps its own discs only within a hair of it.
  const double kinks = 4e-3 * radius;
  auto apart = [&](const Bends& bends, std::size_t i, std::size_t j) {
    if (bends.kinked(i, j)) return kinks;
    double curvature = bends.most(i, j);
    return curvature > 0 ? std::max(2 * (1 / curvature - radius), kinks) : HUGE_VAL;
  };
  // Whether the path between pieces i and j bends too gently for their
  // discs to meet. A bound of a piece's curvature above its own leaves
  // fewer pairs told apart so, never more: a pair the bounds part, the
  // pieces' own curvatures part too.
  auto parted = [&](const Bends& bends, std::size_t i, std::size_t j) {
    return pieces[j].s1 - pieces[i].s0 < apart(bends, i, j) || bends.parted_along(i, j, radius);
  };

  // First the pairs whose centrelines come near, as the bounds leave them;
  // then the curvature of every piece between the two of such a pair is
  // taken, and the pairs are asked again in the same order, as if every
  // curvature had been taken from the start.
  struct Near {
    std::size_t i, j;
    double u, v, d;
  };
  std::vector<Near> near;
  Bends bends(pieces);
  auto ask = [&](std::size_t i, std::size_t j) {
    const Piece &p = pieces[i], &q = pieces[j];
    if (p.edge == q.edge && edges[p.edge].analytic()) return;  // a line's or an arc's own discs never meet
    if (parted(bends, i, j)) return;
    double u = 0, v = 0;
    double d = segment_distance(p.a, p.b, q.a, q.b, u, v);
    if (d >= 2 * radius + p.stray + q.stray + kResolution) return;
    near.push_back({i, j, u, v, d});
  };
  if (limits.every_pair) {
    for (std::size_t i = 0; i < pieces.size(); ++i)
      for (std::size_t j = i + 1; j < pieces.size(); ++j) ask(i, j);
  } else {
    // Every pair of pieces i <= j of run [lo, hi] lies closer along the path
    // than the bends of the whole run let their discs meet (a run's least
    // `apart` is no more than any of its pairs').
    auto parted_runs = [&](std::size_t lo, std::size_t hi) {
      return pieces[hi].s1 - pieces[lo].s0 < apart(bends, lo, hi);
    };
    BoxTree(pieces, radius).pairs(parted_runs, ask);
    // In the order every pair would be asked in: which pair settles first
    // decides what the halvings' budget is spent on.
    std::sort(near.begin(), near.end(),
              [](const Near& x, const Near& y) { return x.i != y.i ? x.i < y.i : x.j < y.j; });
  }
  if (near.empty()) return std::nullopt;
  std::vector<long long> cover(pieces.size() + 1, 0);
  for (const Near& n : near) ++cover[n.i], --cover[n.j + 1];
  bool taken = false;
  long long depth = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    depth += cover[k];
    if (depth > 0 && !pieces[k].exact) take_curvature(edges, pieces[k]), taken = true;
  }
  // Without a piece taken anew, the pairs were asked on the pieces' own
  // curvatures already.
  if (taken) bends = Bends(pieces);

  std::optional<SelfClash> best;
  int budget = limits.halvings, kernel_checks = limits.kernel_checks;
  for (const auto& [i, j, u, v, d] : near) {
    const Piece &p = pieces[i], &q = pieces[j];
    if (taken && parted(bends, i, j)) continue;
    if (best && d >= best->distance) continue;
    int pair_budget = std::min(budget, limits.pair_halvings), left = pair_budget;
    Verdict verdict = settle(edges, {p.edge, p.u0, p.u1, p.s0, p.s1, p.curvature},
                             {q.edge, q.u0, q.u1, q.s0, q.s1, q.curvature}, radius, apart(bends, i, j), left);
    budget -= pair_budget - std::max(left, 0);
    if (verdict == Verdict::clear) continue;
    if (verdict == Verdict::unsure && kernel_checks > 0) {
      --kernel_checks;
      if (solids_keep_apart(edges, p, q, radius)) continue;
    }
    // Told at the pieces' closest centreline points.
    gp_Pnt x = p.a.Translated(gp_Vec(p.a, p.b) * u), y = q.a.Translated(gp_Vec(q.a, q.b) * v);
    double sx = p.s0 + u * (p.s1 - p.s0), sy = q.s0 + v * (q.s1 - q.s0);
    best = SelfClash{x, y, d, sy - sx};
  }
  // Told to a person: to the kernel's resolution, so a crossing reads as 0.
  if (best) {
    auto snap = [](double v) { return std::round(v / kResolution) * kResolution + 0.0; };
    best->first.SetCoord(snap(best->first.X()), snap(best->first.Y()), snap(best->first.Z()));
    best->second.SetCoord(snap(best->second.X()), snap(best->second.Y()), snap(best->second.Z()));
    best->distance = snap(best->distance);
  }
  return best;
}

}  // namespace host
