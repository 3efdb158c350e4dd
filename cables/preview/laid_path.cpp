// A path's rows as a refusal measures them (see the .h). A straight segment
// is a line row's, from the point of the row before; a bend of radius r at
// a corner turning by a takes r tan(a/2) of each segment beside it, so a
// segment between two bends needs the sum of what both take.
#include "cables/preview/laid_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cables/build/profile.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/table_ways.h"
#include "host/plugin/geometry_limits.h"

namespace cables {
namespace {

double radius_of(LAOBJ* r) { return lisp::is_real(r) && lisp::to_double(r) > 0 ? lisp::to_double(r) : 0; }

using host::wire::Point;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norm(const Point& v) { return std::hypot(v[0], v[1], v[2]); }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point unit_vector(Point v) {
  const double length = norm(v);
  for (double& c : v) c /= length;
  return v;
}
// The angle between two directions, from the cross and dot products: exact
// near 0 and near a half turn.
double angle_between(const Point& a, const Point& b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }

std::vector<const LaidPath*>& fills() {
  static auto* stack = new std::vector<const LaidPath*>();  // lives for the process
  return *stack;
}

}  // namespace

LaidPath laid_path(const std::vector<host::wire::PathRow>& rows) {
  LaidPath out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) out.push_back({rows[i].point, i > 0, radius_of(rows[i].radius)});
  return out;
}

namespace {

// The direction the segment of row i (from the point of row i - 1) runs in
// at its start (at_end false) or its end: a line's own, a circular arc's
// tangent there; nothing for any other segment or one not told.
std::optional<Point> segment_direction(const path::Rows& rows, const LaidPath& laid, long long i, bool at_end) {
  if (i < 1 || i >= static_cast<long long>(laid.size())) return std::nullopt;
  const Point& s = laid[static_cast<std::size_t>(i - 1)].point;
  const Point& e = laid[static_cast<std::size_t>(i)].point;
  if (laid[static_cast<std::size_t>(i)].straight) return minus(e, s);
  if (!lisp::eq(rows.type(i), kw("CIRCULAR-ARC"))) return std::nullopt;
  std::optional<Point> m = host::wire::point_coordinates(lisp::car(rows.sub_points(i)));
  if (!m) return std::nullopt;
  // The circle through the three points: its centre and its normal, turned
  // so that the arc runs from s through m to e about it.
  const Point a = minus(s, e), b = minus(*m, e), ab = cross(a, b);
  const double ab2 = dot(ab, ab);
  if (!(ab2 > 0)) return std::nullopt;
  const double a2 = dot(a, a), b2 = dot(b, b);
  const Point w = cross({a2 * b[0] - b2 * a[0], a2 * b[1] - b2 * a[1], a2 * b[2] - b2 * a[2]}, ab);
  const Point centre{e[0] + w[0] / (2 * ab2), e[1] + w[1] / (2 * ab2), e[2] + w[2] / (2 * ab2)};
  const Point normal = cross(minus(*m, s), minus(e, *m));
  return cross(normal, minus(at_end ? e : s, centre));
}

}  // namespace

LaidPath laid_path(const path::Rows& rows) {
  LaidPath out;
  out.reserve(static_cast<std::size_t>(rows.size()));
  for (long long i = 0; i < rows.size(); ++i) {
    std::optional<Point> p = host::wire::point_coordinates(rows.end_point(i));
    // A row without a point ends what can be measured.
    if (!p) break;
    out.push_back({*p, i > 0 && lisp::eq(rows.type(i), kw("LINE")), radius_of(rows.radius(i))});
  }
  // Where the tangents at an arc's ends meet (one turning by less than a
  // half turn): the closest points of the two tangent lines, ahead of its
  // start and behind its end.
  for (long long i = 1; i < static_cast<long long>(out.size()); ++i) {
    if (out[static_cast<std::size_t>(i)].straight) continue;
    std::optional<Point> ds = segment_direction(rows, out, i, false), de = segment_direction(rows, out, i, true);
    if (!ds || !de || !(norm(*ds) > 0) || !(norm(*de) > 0)) continue;
    const Point u = unit_vector(*ds), v = unit_vector(*de);
    const Point& s0 = out[static_cast<std::size_t>(i - 1)].point;
    const Point& e0 = out[static_cast<std::size_t>(i)].point;
    const double b = dot(u, v);
    const double denominator = 1 - b * b;
    if (!(denominator > 1e-12) || !(b > -1 + 1e-9)) continue;
    const Point w = minus(s0, e0);
    const double d = dot(u, w), e = dot(v, w);
    const double t = (b * e - d) / denominator, back = (e - b * d) / denominator;
    if (!(t > 0) || !(back < 0)) continue;
    out[static_cast<std::size_t>(i)].arc_corner = Point{s0[0] + t * u[0], s0[1] + t * u[1], s0[2] + t * u[2]};
  }
  // Where an arc meets the segment beside it along its tangent, the path
  // runs on through the point without a corner.
  std::optional<double> tolerance;
  for (long long i = 1; i + 1 < static_cast<long long>(out.size()); ++i) {
    LaidRow& row = out[static_cast<std::size_t>(i)];
    if (row.straight && out[static_cast<std::size_t>(i + 1)].straight) continue;
    std::optional<Point> in = segment_direction(rows, out, i, true), on = segment_direction(rows, out, i + 1, false);
    if (!in || !on || !(norm(*in) > 0) || !(norm(*on) > 0)) continue;
    if (!tolerance) {
      LAOBJ* t = path_tangency_tolerance();
      tolerance = lisp::is_real(t) ? lisp::to_double(t) : 0.0;
    }
    row.smooth = angle_between(*in, *on) <= *tolerance;
  }
  return out;
}

LaidPath laid_table_path() { return laid_path(path::Rows(kcall("CREATE-POINTS-RAD-LIST"))); }

std::optional<double> straight_length(const LaidPath& path, long long from) {
  if (from < 1 || from >= static_cast<long long>(path.size())) return std::nullopt;
  const LaidRow& end = path[static_cast<std::size_t>(from)];
  if (!end.straight) return std::nullopt;
  double length = norm(minus(end.point, path[static_cast<std::size_t>(from - 1)].point));
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return length;
}

std::optional<double> corner_turn(const LaidPath& path, long long point) {
  if (!straight_length(path, point - 1) || !straight_length(path, point)) return std::nullopt;
  const Point& at = path[static_cast<std::size_t>(point - 1)].point;
  return angle_between(minus(at, path[static_cast<std::size_t>(point - 2)].point),
                       minus(path[static_cast<std::size_t>(point)].point, at));
}

bool straight_line(const LaidPath& path, double tolerance) {
  for (long long point = 2; point <= static_cast<long long>(path.size()); ++point)
    if (!straight_length(path, point - 1)) return false;
  for (long long point = 2; point < static_cast<long long>(path.size()); ++point)
    if (std::optional<double> turn = corner_turn(path, point); !turn || *turn > tolerance) return false;
  return true;
}

bool turns_back(const LaidPath& path, long long point) {
  std::optional<double> turn = corner_turn(path, point);
  return turn && *turn > M_PI - host::kSweepSmoothAngle;
}

long long first_turn_back(const LaidPath& path) {
  for (long long point = 2; point < static_cast<long long>(path.size()); ++point)
    if (turns_back(path, point)) return point;
  return 0;
}

std::optional<double> bend_room(const LaidPath& path, long long point) {
  const long long n = static_cast<long long>(path.size());
  // The path's ends take no bend.
  if (point <= 1 || point >= n) return 0.0;
  const double radius = path[static_cast<std::size_t>(point - 1)].radius;
  if (!(radius > 0) || path[static_cast<std::size_t>(point - 1)].smooth) return 0.0;
  std::optional<double> turn = corner_turn(path, point);
  if (!turn || turns_back(path, point)) return std::nullopt;
  if (host::corner_built_straight(radius, *turn)) return 0.0;
  return radius * std::tan(*turn / 2);
}

bool bend_fits(const LaidPath& path, long long point, double radius, bool one_radius) {
  const long long n = static_cast<long long>(path.size());
  if (point < 2 || point >= n || !(radius > 0)) return false;
  LaidPath tried = path;
  for (long long k = 2; k < n; ++k)
    if (one_radius || k == point) tried[static_cast<std::size_t>(k - 1)].radius = radius;
  // A larger radius for every bend makes every bend larger; a smaller one
  // only makes room.
  const bool every = one_radius && radius > path[static_cast<std::size_t>(point - 1)].radius;
  for (long long k = 2; k < n; ++k) {
    if (k != point && !every) continue;
    std::optional<double> takes = bend_room(tried, k);
    if (!takes) return false;
    if (*takes == 0) continue;
    std::optional<double> before = bend_room(tried, k - 1), after = bend_room(tried, k + 1);
    if (!before || !after) return false;
    const auto at = [&](long long i) { return tried[static_cast<std::size_t>(i - 1)].point; };
    if (!host::wire::straight_bend_fits(at(k - 1), at(k), at(k + 1), *before, *after, radius)) return false;
  }
  return true;
}

namespace {

bool point_builds(const LaidPath& path, long long k) {
  const long long n = static_cast<long long>(path.size());
  if (k < 2 || k >= n) return true;
  if (turns_back(path, k)) return false;
  const double radius = path[static_cast<std::size_t>(k - 1)].radius;
  return !(radius > 0) || bend_fits(path, k, radius, false);
}

// The least distance between the segments p0-p1 and q0-q1 (the closest
// points of the two lines, each kept on its segment).
double segments_apart(const Point& p0, const Point& p1, const Point& q0, const Point& q1) {
  const Point d1 = minus(p1, p0), d2 = minus(q1, q0), r = minus(p0, q0);
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  double s = 0, t = 0;
  if (a <= 0 && e <= 0) return norm(r);
  if (a <= 0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = dot(d1, r);
    if (e <= 0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = dot(d1, d2), denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0)
        t = 0, s = std::clamp(-c / a, 0.0, 1.0);
      else if (t > 1)
        t = 1, s = std::clamp((b - c) / a, 0.0, 1.0);
    }
  }
  Point gap;
  for (std::size_t i = 0; i < 3; ++i) gap[i] = p0[i] + s * d1[i] - (q0[i] + t * d2[i]);
  return norm(gap);
}

// Whether the segments into and out of the point (1-based) keep the cable's
// section (reaching that far from the path) clear of every segment not
// beside them: else the cable would pass through itself.
bool stays_clear(const LaidPath& path, long long point, double reach) {
  const long long n = static_cast<long long>(path.size());
  const auto at = [&](long long k) { return path[static_cast<std::size_t>(k - 1)].point; };
  for (long long from = point - 1; from <= point; ++from) {
    if (from < 1 || from >= n) continue;
    for (long long k = 1; k < n; ++k)
      if ((k < from - 1 || k > from + 1) && !(segments_apart(at(from), at(from + 1), at(k), at(k + 1)) > 2 * reach))
        return false;
  }
  return true;
}

}  // namespace

// Whether the bends at points first to last (1-based) of a path changed
// there, and those beside them, build: the straights between them keep what
// the rules ask between bends (measured first: the bends are tried by the
// kernel), then each bend fits its segments.
bool bends_build_around(const LaidPath& tried, long long first, long long last, double straight) {
  const long long n = static_cast<long long>(tried.size());
  for (long long k = first - 1; k <= last && k < n; ++k) {
    if (k < 1) continue;
    const std::optional<double> from = bend_room(tried, k), to = bend_room(tried, k + 1),
                                length = straight_length(tried, k);
    // A straight between no bends keeps no distance.
    if (!(from && to && length && (*length - *from - *to >= straight || (*from == 0 && *to == 0)))) return false;
  }
  for (long long k = first - 1; k <= last + 1; ++k)
    if (!point_builds(tried, k)) return false;
  return true;
}

bool deletion_builds(const LaidPath& path, long long point, long long count) {
  LaidPath tried = path;
  tried.erase(tried.begin() + static_cast<long>(point - 1), tried.begin() + static_cast<long>(point - 1 + count));
  return bends_build_around(tried, point - 1, point, least_straight()) && stays_clear(tried, point, section_reach());
}

namespace {

// Where point `point` + 1, which came back to point `point` - 1, can go so
// that the path builds: square off the segment into point `point` (toward
// the point after it first, then across the segment's least axis either
// way, or across both), as little as the bends at both its ends and their
// neighbours need, in whole units of the person's length unit: the offset
// that takes the point after it there from where it is, as typed back.
// Nothing where no such place is found.
std::optional<Point> moved_off(const LaidPath& path, long long point) {
  const auto at = [&](long long k) { return path[static_cast<std::size_t>(k - 1)].point; };
  const long long n = static_cast<long long>(path.size());
  const Point a = at(point - 1), b = at(point);
  const Point e = minus(b, a);
  if (!(norm(e) > 0)) return std::nullopt;
  const Point along = unit_vector(e);
  // The part of v square to the segment.
  const auto square = [&](const Point& v) {
    const double t = v[0] * along[0] + v[1] * along[1] + v[2] * along[2];
    return Point{v[0] - t * along[0], v[1] - t * along[1], v[2] - t * along[2]};
  };
  std::vector<Point> ways;
  if (point + 2 <= n)
    if (const Point toward = square(minus(at(point + 2), b)); norm(toward) > 1e-6 * norm(e))
      ways.push_back(unit_vector(toward));
  // The segment's least axis, read alike from the typed rows and from the
  // built wire's points (a few ulps apart): a near tie keeps the first axis.
  std::size_t least = 0;
  for (std::size_t i = 1; i < 3; ++i)
    if (std::abs(along[i]) < std::abs(along[least]) - 1e-9) least = i;
  Point axis{0, 0, 0};
  axis[least] = 1;
  const Point across = unit_vector(square(axis));
  const Point other = cross(along, across);
  for (const Point& w : {across, other}) {
    ways.push_back(w);
    ways.push_back({-w[0], -w[1], -w[2]});
  }
  const double straight = least_straight();
  const double reach = section_reach();
  // One unit of the person's length unit, in mm.
  LAOBJ* per_mm = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(1.0)});
  const double unit = lisp::is_real(per_mm) && lisp::to_double(per_mm) > 0 ? 1 / lisp::to_double(per_mm) : 1.0;
  // The bends the move changes: at the points before and after the point
  // moved, and at it, each beside the bends at its segments' other ends.
  {
    LaidPath tried = path;
    const double farthest = std::min(host::kWorkingExtent, 1000 * norm(e));
    for (double d = unit; d < farthest; d = std::max(d + unit, std::ceil(d * 1.25 / unit) * unit))
      for (const Point& w : ways) {
        // The point after goes there by the offset typed from where it is.
        const Point& c = path[static_cast<std::size_t>(point)].point;
        const Point by = offset_as_typed({b[0] + d * w[0] - c[0], b[1] + d * w[1] - c[1], b[2] + d * w[2] - c[2]});
        Point q;
        for (std::size_t i = 0; i < 3; ++i) q[i] = c[i] + by[i];
        tried[static_cast<std::size_t>(point)].point = q;
        // Nor does the moved point lay the path through itself.
        if (bends_build_around(tried, point, point + 1, straight) && stays_clear(tried, point + 1, reach)) return by;
      }
  }
  return std::nullopt;
}

}  // namespace

Point offset_as_typed(const Point& by) {
  const std::string text = vector_as_typed(by[0], by[1], by[2]);
  LAOBJ* per_mm = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(1.0)});
  const double unit = lisp::is_real(per_mm) && lisp::to_double(per_mm) > 0 ? 1 / lisp::to_double(per_mm) : 1.0;
  Point out{};
  const char* at = text.c_str();
  for (double& c : out) {
    char* end = nullptr;
    c = std::strtod(at, &end) * unit;
    at = *end == ',' ? end + 1 : end;
  }
  return out;
}

host::WayStep points_moved(const LaidPath& path, long long first, long long count, const Point& by) {
  std::string text = "move";
  std::vector<int> rows;
  for (long long k = first; k < first + count; ++k) {
    const Point& p = path[static_cast<std::size_t>(k - 1)].point;
    text += (k == first ? " point " : " and point ") + std::to_string(k) + " to " +
            point_as_typed(p[0] + by[0], p[1] + by[1], p[2] + by[2]);
    rows.push_back(static_cast<int>(k));
  }
  // With cell editing on, the points table selects one row at a time: the
  // points go into their cells, which take each coordinate unchecked.
  if (count > 1 && truthy(kvalue("*KRO-ENABLE-CELL-EDITING*")))
    return {text + ": type each into its row's X, Y and Z cells of the points table", {}};
  return rows_edited(text, rows, {":offset_vec " + vector_as_typed(by[0], by[1], by[2]), ":accept_it"});
}

std::string points_moved_text(const LaidPath& path, long long first, long long count, const Point& by) {
  host::WayOn way;
  way.step(points_moved(path, first, count, by));
  std::vector<int> rows;
  for (long long k = first; k < first + count; ++k) rows.push_back(static_cast<int>(k));
  return host::said(way.changes_rows(rows));
}

double stretches_apart(const LaidPath& path, long long a, long long b) {
  const auto at = [&](long long k) { return path[static_cast<std::size_t>(k - 1)].point; };
  return segments_apart(at(a), at(a + 1), at(b), at(b + 1));
}

std::optional<std::pair<long long, long long>> stretches_near(const LaidPath& path, double reach) {
  const long long n = static_cast<long long>(path.size());
  // How far the path laid strays from the segment from point k to k + 1:
  // what the bends at its two ends stray from their corners' segments.
  std::vector<double> strays(static_cast<std::size_t>(std::max(n, 1LL)), 0.0);
  const auto bend_stray = [&](long long k) -> std::optional<double> {
    const std::optional<double> room = bend_room(path, k);
    if (!room) return std::nullopt;
    if (!(*room > 0)) return 0.0;
    const std::optional<double> turn = corner_turn(path, k);
    if (!turn) return std::nullopt;
    return path[static_cast<std::size_t>(k - 1)].radius * (1 - std::cos(*turn / 2));
  };
  for (long long from = 1; from < n; ++from) {
    if (!straight_length(path, from)) return std::nullopt;
    const std::optional<double> a = bend_stray(from), b = bend_stray(from + 1);
    if (!a || !b) return std::nullopt;
    strays[static_cast<std::size_t>(from)] = std::max(*a, *b);
  }
  std::pair<long long, long long> nearest{0, 0};
  double least = 0;
  for (long long a = 1; a < n; ++a)
    for (long long b = a + 2; b < n; ++b) {
      const double margin = stretches_apart(path, a, b) - strays[static_cast<std::size_t>(a)] -
                            strays[static_cast<std::size_t>(b)] - 2 * reach;
      if (!(margin > 0) && (nearest.first == 0 || margin < least)) nearest = {a, b}, least = margin;
    }
  return nearest;
}

std::string turn_back_text(const LaidPath& path, long long point) {
  const std::string n = std::to_string(point), next = std::to_string(point + 1);
  const int row = static_cast<int>(point);
  std::vector<host::WayOn> ways;
  const auto deleted = [&](int count) {
    host::WayOn way;
    way.step(rows_deleted(row, count))
        .deletes_rows(count == 1 ? std::vector<int>{row} : std::vector<int>{row, row + 1});
    ways.push_back(way);
  };
  const auto moved = [&](const Point& by) {
    host::WayOn way;
    way.step(points_moved(path, point + 1, 1, by)).changes_rows({row + 1});
    ways.push_back(way);
  };
  const auto joined = [&] {
    std::string text;
    for (const host::WayOn& way : ways) text += (text.empty() ? "; " : ", or ") + host::said(way);
    return text;
  };
  // Back along the whole segment: deleting the point alone would leave the
  // point after it repeating the one before.
  if (point >= 2 && point < static_cast<long long>(path.size()) &&
      host::wire::same_point(path[static_cast<std::size_t>(point)].point,
                             path[static_cast<std::size_t>(point - 2)].point)) {
    // Both points go where that leaves bends that fit; the point after it
    // is moved to where the bends it changes fit. A way neither tried
    // step builds by is not offered at all.
    if (deletion_builds(path, point, 2)) deleted(2);
    if (std::optional<Point> by = moved_off(path, point)) moved(*by);
    return "turns back on itself at point " + n + " and comes back to point " + std::to_string(point - 1) +
           " at point " + next + joined();
  }
  // Back along part of the segment: the point goes where deleting it
  // leaves bends that fit, else, where the path goes on after the point
  // after it, both go where that does; the point after it is moved off the
  // segment as for a whole one. Where none builds, no way is named.
  if (deletion_builds(path, point))
    deleted(1);
  else if (point + 2 <= static_cast<long long>(path.size()) && deletion_builds(path, point, 2))
    deleted(2);
  if (std::optional<Point> by = moved_off(path, point)) moved(*by);
  return "turns back on itself at point " + n + joined();
}

FillRows::FillRows(LaidPath path) : path_(std::move(path)) { fills().push_back(&path_); }
FillRows::~FillRows() { fills().pop_back(); }

const LaidPath* fill_rows() { return fills().empty() ? nullptr : fills().back(); }

}  // namespace cables
