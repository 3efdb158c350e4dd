#include "tools/interpolation_params.h"

#include <algorithm>

#include "host/plugin/kernel_conversions.h"
#include "host/plugin/lisp.h"
#include "host/plugin/native.h"

namespace tools {
namespace {

constexpr int kBisectionSteps = 10;
constexpr double kToleranceFactor = 0.8;  // after an interpolation that failed

[[noreturn]] void no_params(const char* why) { throw geo_error(2, std::string("no interpolation parameters: ") + why); }

}  // namespace

std::unique_ptr<bspline_cv> create_test_function(int i, int n_cp, const std::vector<double>& knots, int order, int c,
                                                 int par_char, const POSITION3& zero, const POSITION3& unit) {
  std::vector<POSITION3> control(static_cast<std::size_t>(std::max(n_cp, 0)), zero);
  if (i < 0 || i >= n_cp) no_params("the basis function is out of range");
  control[static_cast<std::size_t>(i)] = unit;
  // A periodic spline's first control points repeat at its end.
  if (par_char == bspline_cv::periodic && i <= c - 1) control[static_cast<std::size_t>(n_cp - c + i)] = unit;
  auto test = std::make_unique<bspline_cv>(control, knots, order, par_char);
  if (test->bspl_check_result() != 0) no_params("the kernel rejects the test spline");
  return test;
}

std::vector<double> get_best_interpolation_params(const std::vector<double>& knots, int par_char, int order, int c) {
  const int n_k = static_cast<int>(knots.size());
  const int k = order;
  const int m = n_k - k - c;
  if (m < 1) no_params("fewer than one control point");
  // The range of a closed or periodic spline starts three knots before its
  // order; below order 3 there is no such knot.
  if (par_char != bspline_cv::open && k < 3) no_params("a closed or periodic spline of order below 3");
  std::vector<double> out(static_cast<std::size_t>(m));
  const double first = par_char == bspline_cv::open ? knots[0] : knots[static_cast<std::size_t>(k - 3)];
  out.front() = first;
  out.back() = knots.back();
  if (m <= 2) return out;
  const int n_cp = n_k - k;
  double prev = first;
  for (int i = 1; i <= m - 2; ++i) {
    std::unique_ptr<bspline_cv> test =
        create_test_function(i, n_cp, knots, k, c, par_char, POSITION3::origin, POSITION3(1, 0, 0));
    double lo = std::max(prev, knots[static_cast<std::size_t>(i)]);
    double hi = knots[static_cast<std::size_t>(i + k)];  // the support of basis function i ends there
    for (int step = 0; step < kBisectionSteps; ++step) {
      double mid = (hi + lo) * 0.5;
      double d = pt_on_cv(*test, mid).dt3().x();
      if (d >= 0)
        lo = mid;  // still rising: the maximum lies to the right
      else
        hi = mid;  // falling, or no number
    }
    double t = (hi + lo) * 0.5;
    if (pt_on_cv(*test, t).pos3().x() == 0.0) no_params("a basis function vanishes where it should peak");
    out[static_cast<std::size_t>(i)] = t;
    prev = t;
  }
  return out;
}

std::vector<POSITION3> evaluate_curve_params(const curve& cv, const std::vector<double>& params) {
  std::vector<POSITION3> out;
  out.reserve(params.size());
  for (double t : params) out.push_back(pt_on_cv(cv, t).pos3());
  return out;
}

LAOBJ* positions_to_point_list(const std::vector<POSITION3>& positions) {
  LAOBJ* list = lisp::nil();
  for (auto p = positions.rbegin(); p != positions.rend(); ++p) list = lisp::cons(make_gpnt3d(*p), list);
  return list;
}

std::shared_ptr<const bspline_cv> interpolate_positions(const std::vector<POSITION3>& positions, double tolerance) {
  LAOBJ* points = positions_to_point_list(positions);
  lisp::Result r = lisp::call(lisp::kept_symbol("BSPLINE-CV-BY-INTERPOLATION", "GEO"),
                              {lisp::keyword("POS"), points, lisp::keyword("RESOLUTION"), make_longfloat(tolerance)});
  if (!r.ok || lisp::is_nil(r.value())) return nullptr;
  return object_to_bspline_cv(r.value());
}

namespace {

// Where the interpolating spline passes each sample, estimated from the
// chords between the samples (the host interpolates by chord length); none
// when the samples all coincide.
std::vector<double> chord_params(const std::vector<POSITION3>& positions, const curve& spline) {
  std::vector<double> out(positions.size(), 0.0);
  for (std::size_t j = 1; j < positions.size(); ++j) out[j] = out[j - 1] + positions[j].distance(positions[j - 1]);
  const double total = out.back();
  if (!(total > 0)) return {};
  const double s0 = spline.start_param(), s1 = spline.end_param();
  for (double& u : out) u = s0 + (s1 - s0) * u / total;
  return out;
}

// The distance from q, the curve's point in the middle of interval j, to the
// interpolating spline: searched on the spline's part around the interval
// (one interval further on either side, in case the estimate is off). A
// nearest point found on that part is never nearer than the spline's own
// nearest, so a midpoint is never taken for closer than it is.
double distance_to_spline(const curve& spline, const std::vector<double>& u, std::size_t j, const POSITION3& q) {
  if (u.empty()) return spline.closest_point(q);
  const std::size_t lo = j == 0 ? 0 : j - 1, hi = std::min(j + 2, u.size() - 1);
  return spline.closest_point(q, u[lo], u[hi]);
}

}  // namespace

void refine_interpolation_params(const curve& cv, std::vector<double>& params, double tolerance, int max_passes) {
  const resolution& res = get_k2_geores();
  for (int pass = 0; pass < max_passes && params.size() >= 2; ++pass) {
    std::vector<POSITION3> positions = evaluate_curve_params(cv, params);
    std::shared_ptr<const bspline_cv> spline = interpolate_positions(positions, tolerance);
    if (!spline) {
      tolerance *= kToleranceFactor;
      continue;
    }
    std::vector<double> u = chord_params(positions, *spline);
    // The intervals present when the pass began; a midpoint inserted now is
    // examined in the next pass.
    std::vector<double> refined;
    refined.reserve(params.size() * 2);
    bool inserted = false;
    for (std::size_t j = 0; j + 1 < params.size(); ++j) {
      refined.push_back(params[j]);
      double mid = (params[j + 1] + params[j]) * 0.5;
      double d = distance_to_spline(*spline, u, j, pt_on_cv(cv, mid).pos3());
      if (!res.double_equal_eps(0.0, d, tolerance)) {
        refined.push_back(mid);
        inserted = true;
      }
    }
    refined.push_back(params.back());
    params = std::move(refined);
    if (!inserted) return;
  }
}

}  // namespace tools
