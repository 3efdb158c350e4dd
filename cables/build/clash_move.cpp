// A move of one stretch away from another it passes through (see the .h):
// cheap checks first (the two stretches' centrelines as far apart as the
// section needs, the changed bends fit their segments), then the whole
// sweep, a few times at most.
#include "cables/build/clash_move.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/profile.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/standing_path.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using host::wire::PathRow;
using host::wire::Point;

// How many moves are swept whole before none is offered: ten along a path
// of up to twenty rows, fewer along a longer one (each sweep costs about
// what the build's own does), two at least.
int sweeps_tried(long long rows) { return static_cast<int>(std::clamp(200 / std::max(rows, 1LL), 2LL, 10LL)); }

double length_in(const char* into, double value) {
  LAOBJ* v = host_call(into, {kw("LENGTH"), lisp::real(value)});
  return lisp::is_real(v) ? lisp::to_double(v) : value;
}

// The ways to move a stretch: along each axis either way and square to both
// stretches, those that part the stretches fastest first (a move that brings
// them nearer at first is left out).
std::vector<Point> ways_apart(const LaidPath& path, long long moved, long long other) {
  const auto at = [&](long long k) { return path[static_cast<std::size_t>(k - 1)].point; };
  std::vector<Point> ways{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  Point d{}, e{};
  for (std::size_t i = 0; i < 3; ++i) d[i] = at(moved + 1)[i] - at(moved)[i], e[i] = at(other + 1)[i] - at(other)[i];
  const Point square{d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
  const double norm = std::hypot(square[0], square[1], square[2]);
  if (norm > 1e-9 * std::hypot(d[0], d[1], d[2]) * std::hypot(e[0], e[1], e[2]))
    for (double sign : {1.0, -1.0})
      ways.push_back({sign * square[0] / norm, sign * square[1] / norm, sign * square[2] / norm});
  // How fast a step along each parts the two.
  const double now = stretches_apart(path, std::min(moved, other), std::max(moved, other));
  const double step = 1e-3 * std::max(now, 1.0);
  std::vector<std::pair<double, Point>> parting;
  for (const Point& w : ways) {
    LaidPath tried = path;
    for (long long k = moved; k <= moved + 1; ++k)
      for (std::size_t i = 0; i < 3; ++i) tried[static_cast<std::size_t>(k - 1)].point[i] += step * w[i];
    const double gain = stretches_apart(tried, std::min(moved, other), std::max(moved, other)) - now;
    if (gain >= 0) parting.push_back({gain, w});
  }
  std::stable_sort(parting.begin(), parting.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Point> out;
  for (const auto& [gain, w] : parting) out.push_back(w);
  return out;
}

}  // namespace

std::string clash_move(long long first, long long second, double apart, LAOBJ* wire) {
  const std::optional<std::vector<PathRow>> rows = path::straight_rows(path::Rows(kcall("CREATE-POINTS-RAD-LIST")));
  LAOBJ* wp = profile_workplane();
  if (!rows || lisp::is_nil(wp) || first < 1 || second <= first + 1) return "";
  const LaidPath path = laid_path(*rows);
  const long long n = static_cast<long long>(path.size());
  if (n != static_cast<long long>(rows->size()) || second + 1 > n) return "";
  const host::wire::PathBuildOptions options = path_build_options(lisp::t());
  // One unit of the person's length unit, in mm.
  const double unit = 1 / length_in("HOST-SYS-TO-USER-UNITS", 1.0);
  if (!(unit > 0) || !std::isfinite(unit)) return "";
  const double farthest = std::min(host::kWorkingExtent, 50 * std::max(apart, unit));
  // The rules' least straight beside the bends a move changes, where the
  // path keeps it there now: a move makes no new fault, and is not asked to
  // mend one the path has already.
  const double least = least_straight();
  struct Way {
    long long moved, other;
    std::vector<Point> ways;
    double straight;
  };
  std::vector<Way> stretches;
  for (auto [moved, other] : {std::pair{second, first}, std::pair{first, second}})
    if (moved >= 3 && (*rows)[static_cast<std::size_t>(moved - 1)].sub_points.empty() &&
        (*rows)[static_cast<std::size_t>(moved)].sub_points.empty())
      stretches.push_back({moved, other, ways_apart(path, moved, other),
                           bends_build_around(path, moved, moved + 1, least) ? least : 0.0});
  // The stretch moved by d along w, each point as typed back.
  // Typed, the offset is as the way writes it: the point editor adds it to
  // both rows at once.
  auto moved_by = [&](const Way& s, const Point& w, double d, LaidPath& tried, std::vector<PathRow>& moved_rows,
                      bool typed) {
    const Point by = typed ? offset_as_typed({d * w[0], d * w[1], d * w[2]}) : Point{d * w[0], d * w[1], d * w[2]};
    for (long long k = s.moved; k <= s.moved + 1; ++k) {
      Point& p = tried[static_cast<std::size_t>(k - 1)].point;
      for (std::size_t i = 0; i < 3; ++i) p[i] += by[i];
      moved_rows[static_cast<std::size_t>(k - 1)].point = p;
    }
    return stretches_apart(tried, std::min(s.moved, s.other), std::max(s.moved, s.other)) >= apart;
  };
  // Along each way, the moves from the least whole number of units that
  // lays the two stretches far enough apart, then further, nearest first
  // over all the ways.
  struct Move {
    double d;
    std::size_t stretch, way;
  };
  std::vector<Move> moves;
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (std::size_t k = 0; k < stretches[i].ways.size(); ++k) {
      double d = unit;
      for (; d < farthest; d += unit) {
        LaidPath tried = path;
        std::vector<PathRow> moved_rows = *rows;
        if (moved_by(stretches[i], stretches[i].ways[k], d, tried, moved_rows, false)) break;
      }
      for (; d < farthest; d = std::max(d + unit, std::ceil(d * 1.25 / unit) * unit)) moves.push_back({d, i, k});
    }
  std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.d < b.d; });
  int sweeps = sweeps_tried(n);
  for (const Move& m : moves) {
    const Way& s = stretches[m.stretch];
    LaidPath tried = path;
    std::vector<PathRow> moved_rows = *rows;
    if (!moved_by(s, s.ways[m.way], m.d, tried, moved_rows, true) ||
        !bends_build_around(tried, s.moved, s.moved + 1, s.straight))
      continue;
    if (!host::wire::straight_path_sweep_refusal(wire, wp, moved_rows, options)) {
      const Point& w = s.ways[m.way];
      return points_moved_text(path, s.moved, 2, offset_as_typed({m.d * w[0], m.d * w[1], m.d * w[2]}));
    }
    if (--sweeps == 0) break;
  }
  return "";
}

}  // namespace cables
