#include "host/geometry/section_split.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

// Whether a split is being tried in this thread: the sweep of a trial path
// tries none of its own.
thread_local bool t_trying = false;

// Each trial is a whole sweep, seconds along a long spline: the points where
// the spacing grows most are tried, two of each spline and three in all,
// and only where the spacing grows there at least kClusterEnd times (along
// evenly spaced points no split is more likely to sweep than the whole).
// The trials' work is bounded by the frame law's steps they take (each
// about as many as the path's, some 50 us a step along a long spline):
// kTrialSteps in all, so that a refusal takes seconds, not minutes.
constexpr std::size_t kTriesPerSpline = 2;
constexpr long kMostTrials = 3;
constexpr double kClusterEnd = 2;
constexpr long kTrialSteps = 60000;

}  // namespace

std::vector<gp_Pnt> points_along(const Edge& spline) {
  std::vector<gp_Pnt> points = spline.curve()->interpolation_points();
  if (spline.s_end() < spline.s_start()) std::reverse(points.begin(), points.end());
  return points;
}

std::vector<std::size_t> split_points_by_growth(const std::vector<gp_Pnt>& points) {
  std::vector<std::pair<double, std::size_t>> growth;
  for (std::size_t k = 1; k + 2 < points.size(); ++k) {
    const double before = points[k - 1].Distance(points[k]), after = points[k].Distance(points[k + 1]);
    const double grows = std::max(before / after, after / before);
    if (grows >= kClusterEnd) growth.emplace_back(grows, k);
  }
  std::sort(growth.rbegin(), growth.rend());
  std::vector<std::size_t> order;
  order.reserve(growth.size());
  for (const auto& g : growth) order.push_back(g.second);
  return order;
}

std::vector<EdgePtr> spline_halves(const std::vector<gp_Pnt>& points, std::size_t k, std::optional<gp_Vec> start,
                                   std::optional<gp_Vec> end) {
  const std::vector<gp_Pnt> near(points.begin(), points.begin() + static_cast<long>(k) + 1),
      far(points.begin() + static_cast<long>(k), points.end());
  std::vector<std::optional<gp_Vec>> from(near.size());
  from.front() = start;
  const EdgePtr first =
      Edge::make(interpolate_bspline(near, from), Vertex::make(near.front()), Vertex::make(near.back()));
  std::vector<std::optional<gp_Vec>> along(far.size());
  along.front() = first->tangent(first->s_end());
  along.back() = end;
  return {first, Edge::make(interpolate_bspline(far, along), Vertex::make(far.front()), Vertex::make(far.back()))};
}

std::optional<SectionSplit> split_that_sweeps(const Profile& profile, const gp_Ax3& plane,
                                              const std::vector<EdgePtr>& path, const gp_Trsf& to_global,
                                              long path_steps) {
  if (t_trying) return std::nullopt;
  const long most_trials = std::min(kMostTrials, kTrialSteps / std::max(path_steps, 1L));
  struct Trying {
    Trying() { t_trying = true; }
    ~Trying() { t_trying = false; }
  } trying;
  long trials = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Edge& e = *path[i];
    if (e.curve()->kind() != CurveKind::bspline) continue;
    const std::vector<gp_Pnt> points = points_along(e);
    if (points.size() < 4) continue;
    const std::vector<std::size_t> order = split_points_by_growth(points);
    for (std::size_t tried = 0; tried < order.size() && tried < kTriesPerSpline; ++tried) {
      if (trials++ == most_trials) return std::nullopt;
      try {
        std::vector<EdgePtr> trial(path.begin(), path.begin() + static_cast<long>(i));
        // The halves leave the edge before and reach the edge after as
        // the spline did.
        const std::optional<gp_Vec> start = i > 0 ? std::optional(e.tangent(e.s_start())) : std::nullopt,
                                    end = i + 1 < path.size() ? std::optional(e.tangent(e.s_end())) : std::nullopt;
        for (EdgePtr& half : spline_halves(points, order[tried], start, end)) trial.push_back(std::move(half));
        trial.insert(trial.end(), path.begin() + static_cast<long>(i) + 1, path.end());
        sweep(profile, plane, trial, to_global);
        return SectionSplit{i, points[order[tried]].Transformed(to_global)};
      } catch (const GeometryError&) {
      }
    }
  }
  return std::nullopt;
}

}  // namespace host
