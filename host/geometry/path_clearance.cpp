#include "host/geometry/path_clearance.h"

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopAbs_Orientation.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "host/geometry/curve.h"

namespace host {
namespace {

// The path is cut into at most this many pieces, whatever its length: a long
// path with a thin section gets longer pieces (and its clearance found a
// little less finely along it).
constexpr std::size_t kMaxPieces = 200000;

struct Piece {
  gp_Pnt a, b;
  double s0 = 0, s1 = 0;  // path length at a and at b
};

struct Box {
  std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void add(const gp_Pnt& p) {
    const double c[3] = {p.X(), p.Y(), p.Z()};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
  }
  void add(const Box& b) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], b.lo[k]);
      hi[k] = std::max(hi[k], b.hi[k]);
    }
  }
  // Whether the boxes come within reach of each other.
  bool near(const Box& b, double reach) const {
    for (int k = 0; k < 3; ++k)
      if (lo[k] > b.hi[k] + reach || b.lo[k] > hi[k] + reach) return false;
    return true;
  }
};

Box box_of(const Piece& p) {
  Box b;
  b.add(p.a);
  b.add(p.b);
  return b;
}

// Closest points of two segments (the usual clamped solution): the distance,
// and the fractions along each.
double segment_distance(const Piece& p, const Piece& q, double& u, double& v) {
  gp_Vec d1(p.a, p.b), d2(q.a, q.b), r(q.a, p.a);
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
  gp_Pnt x = p.a.Translated(d1 * u), y = q.a.Translated(d2 * v);
  return x.Distance(y);
}

// The edges cut into pieces, in path order, with the path length at each end.
std::vector<Piece> pieces_of(const std::vector<TopoDS_Edge>& path, double radius) {
  std::vector<BRepAdaptor_Curve> curves;
  std::vector<double> lengths;
  double total = 0;
  for (const TopoDS_Edge& e : path) {
    curves.emplace_back(e);
    lengths.push_back(GCPnts_AbscissaPoint::Length(curves.back()));
    total += lengths.back();
  }
  double step = std::max(radius, total / static_cast<double>(kMaxPieces));
  std::vector<Piece> out;
  double s = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const BRepAdaptor_Curve& c = curves[i];
    bool reversed = path[i].Orientation() == TopAbs_REVERSED;
    double t0 = c.FirstParameter(), t1 = c.LastParameter();
    std::size_t n = static_cast<std::size_t>(std::ceil(lengths[i] / step));
    if (c.GetType() == GeomAbs_Circle) {
      // Chords that stray at most a hundredth of the radius from the arc.
      double r = c.Circle().Radius();
      double max_angle = 2 * std::acos(std::max(0.0, 1 - 0.01 * radius / r));
      n = std::max(n, static_cast<std::size_t>(std::ceil((t1 - t0) / std::max(max_angle, 1e-6))));
    } else if (c.GetType() != GeomAbs_Line) {
      n = std::max<std::size_t>(n * 4, 32);
    }
    n = std::clamp<std::size_t>(n, 1, kMaxPieces);
    auto at = [&](std::size_t k) {
      double f = static_cast<double>(k) / static_cast<double>(n);
      return c.Value(reversed ? t1 - f * (t1 - t0) : t0 + f * (t1 - t0));
    };
    gp_Pnt prev = at(0);
    for (std::size_t k = 1; k <= n; ++k) {
      gp_Pnt next = at(k);
      double ds = lengths[i] / static_cast<double>(n);
      out.push_back({prev, next, s, s + ds});
      s += ds;
      prev = next;
    }
  }
  return out;
}

// A bounding-volume tree over the pieces: each node's box holds its range of
// the (reordered) piece indexes; leaves hold a few pieces.
class Tree {
 public:
  explicit Tree(const std::vector<Piece>& pieces) {
    order_.resize(pieces.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    boxes_.reserve(pieces.size());
    for (const Piece& p : pieces) boxes_.push_back(box_of(p));
    nodes_.reserve(2 * pieces.size() / kLeaf + 2);
    if (!pieces.empty()) build(0, pieces.size());
  }

  // Calls visit(j) for every piece j whose box comes within reach of box.
  template <class Visit>
  void near(const Box& box, double reach, Visit&& visit) const {
    if (nodes_.empty()) return;
    // The tree is balanced (median splits): its depth is the log of the
    // pieces, far below the stack's room.
    std::array<std::size_t, 128> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[stack[--top]];
      if (!n.box.near(box, reach)) continue;
      if (n.left == 0) {
        for (std::size_t k = n.begin; k < n.end; ++k)
          if (boxes_[order_[k]].near(box, reach)) visit(order_[k]);
      } else {
        stack[top++] = n.left;
        stack[top++] = n.right;
      }
    }
  }

 private:
  static constexpr std::size_t kLeaf = 8;
  struct Node {
    Box box;
    std::size_t begin = 0, end = 0;
    std::size_t left = 0, right = 0;  // 0: a leaf (the root is never a child)
  };

  std::size_t build(std::size_t begin, std::size_t end) {
    std::size_t index = nodes_.size();
    nodes_.push_back({});
    Box box;
    for (std::size_t k = begin; k < end; ++k) box.add(boxes_[order_[k]]);
    nodes_[index].box = box;
    nodes_[index].begin = begin;
    nodes_[index].end = end;
    if (end - begin <= kLeaf) return index;
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
    std::size_t mid = begin + (end - begin) / 2;
    auto centre = [&](std::size_t i) { return boxes_[i].lo[axis] + boxes_[i].hi[axis]; };
    std::nth_element(order_.begin() + static_cast<long>(begin), order_.begin() + static_cast<long>(mid),
                     order_.begin() + static_cast<long>(end),
                     [&](std::size_t a, std::size_t b) { return centre(a) < centre(b); });
    std::size_t left = build(begin, mid);
    std::size_t right = build(mid, end);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
  }

  std::vector<std::size_t> order_;
  std::vector<Box> boxes_;
  std::vector<Node> nodes_;
};

}  // namespace

std::optional<SelfClash> find_self_clash(const std::vector<TopoDS_Edge>& path, double radius) {
  if (path.empty() || !(radius > 0)) return std::nullopt;
  std::vector<Piece> pieces = pieces_of(path, radius);
  // The tube's two stretches touch at twice its radius; the chords of a bend
  // lie inside it by up to a hundredth of the radius each.
  const double reach = 2 * radius * (1 - 0.02);
  // Along a bend no tighter than the section, the path comes back within
  // reach of itself only after half a turn.
  const double apart = std::numbers::pi * radius;
  Tree tree(pieces);
  std::optional<SelfClash> best;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    tree.near(box_of(p), reach, [&](std::size_t j) {
      if (j <= i) return;
      const Piece& q = pieces[j];
      if (q.s0 - p.s1 <= apart) return;
      double u = 0, v = 0;
      double d = segment_distance(p, q, u, v);
      if (d >= reach || (best && d >= best->distance)) return;
      gp_Pnt x = p.a.Translated(gp_Vec(p.a, p.b) * u), y = q.a.Translated(gp_Vec(q.a, q.b) * v);
      double sx = p.s0 + u * (p.s1 - p.s0), sy = q.s0 + v * (q.s1 - q.s0);
      best = SelfClash{x, y, d, sy - sx};
    });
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
