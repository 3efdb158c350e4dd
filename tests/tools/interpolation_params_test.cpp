// The sampling parameters of spline edges: basis-function maxima on known
// knot vectors (a Bezier span's at 0, about 1/3, about 2/3 and 1), knot
// vectors that give none, and the refinement against an interpolating
// spline: within the tolerance at every midpoint afterwards, untouched when
// the spline is reproduced at once or when no interpolation succeeds, and a
// lowered tolerance after an interpolation that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/tools/tools_fixture.h"
#include "tools/interpolation_params.h"

namespace {

using tools::get_best_interpolation_params;
using tools::refine_interpolation_params;

// The parameter where basis function i of the knots peaks, by dense sampling.
double sampled_maximum(const std::vector<double>& knots, int order, int i) {
  int n_cp = static_cast<int>(knots.size()) - order;
  auto test = tools::create_test_function(i, n_cp, knots, order, 0, bspline_cv::open, POSITION3::origin, {1, 0, 0});
  double best_t = 0, best = -1;
  for (int s = 0; s <= 100000; ++s) {
    double t = knots[static_cast<std::size_t>(order - 1)] +
               (knots[static_cast<std::size_t>(n_cp)] - knots[static_cast<std::size_t>(order - 1)]) * s / 100000;
    double v = pt_on_cv(*test, t).pos3().x();
    if (v > best) best = v, best_t = t;
  }
  return best_t;
}

TEST(InterpolationParams, BasisMaximaOfKnownSplines) {
  // One cubic Bezier span: 3t(1-t)^2 peaks at 1/3, 3t^2(1-t) at 2/3; ten
  // bisection steps get within 2^-11 of them.
  std::vector<double> bezier = get_best_interpolation_params({0, 0, 0, 0, 1, 1, 1, 1}, bspline_cv::open, 4, 0);
  ASSERT_EQ(bezier.size(), 4u);
  EXPECT_EQ(bezier[0], 0.0);
  EXPECT_EQ(bezier[1], 0.33349609375);
  EXPECT_NEAR(bezier[2], 0.666423, 1e-6);
  EXPECT_EQ(bezier[3], 1.0);

  // Two control points: the first and the last knot only.
  EXPECT_EQ(get_best_interpolation_params({0, 0, 2, 2}, bspline_cv::open, 2, 0), (std::vector<double>{0, 2}));

  // Several spans, uneven: every inner maximum where the basis function
  // peaks (within the bisection's step), ascending.
  std::vector<double> knots{0, 0, 0, 0, 1, 3, 3.5, 6, 6, 6, 6};
  std::vector<double> maxima = get_best_interpolation_params(knots, bspline_cv::open, 4, 0);
  ASSERT_EQ(maxima.size(), 7u);
  EXPECT_EQ(maxima.front(), 0.0);
  EXPECT_EQ(maxima.back(), 6.0);
  for (std::size_t i = 1; i + 1 < maxima.size(); ++i) {
    double support = knots[i + 4] - knots[i];
    EXPECT_NEAR(maxima[i], sampled_maximum(knots, 4, static_cast<int>(i)), support / 1024) << "basis " << i;
    EXPECT_GE(maxima[i], maxima[i - 1]);
  }

  // A closed or periodic spline's range starts three knots before its order.
  std::vector<double> uniform{0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(get_best_interpolation_params(uniform, bspline_cv::periodic, 4, 0).front(), 1.0);
}

TEST(InterpolationParams, KnotsThatGiveNoParametersAreKernelErrors) {
  struct Case {
    std::vector<double> knots;
    int par_char, order;
  } cases[] = {
      {{0, 0, 0, 0}, bspline_cv::open, 4},                   // no control point
      {{0, 0, 1, 2, 2}, bspline_cv::closed, 2},              // closed, order 2: no knot three before the order
      {{0, 1, 2, 3, 4, 5}, bspline_cv::periodic, 2},         // periodic, order 2
      {{0, 0, 0, 0, 1, 0.5, 1, 1, 1}, bspline_cv::open, 4},  // decreasing: the kernel rejects the test spline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.knots.size());
    EXPECT_THROW(get_best_interpolation_params(c.knots, c.par_char, c.order, 0), geo_error);
  }
}

// A wavy planar B-spline of 12 control points.
std::unique_ptr<bspline_cv> wavy() {
  std::vector<POSITION3> control;
  for (int i = 0; i < 12; ++i) control.emplace_back(10.0 * i, (i % 2 ? 15.0 : -15.0), 0.5 * i);
  std::vector<double> knots{0, 0, 0, 0};
  for (int i = 1; i <= 8; ++i) knots.push_back(i);
  for (int i = 0; i < 4; ++i) knots.push_back(9);
  return std::make_unique<bspline_cv>(control, knots, 4, bspline_cv::open);
}

std::vector<double> start_samples(const bspline_cv& e) {
  return get_best_interpolation_params(e.knots(), e.open_closed_periodic(), e.order(), 0);
}

TEST(InterpolationParams, RefinementMeetsTheToleranceAtEveryMidpoint) {
  test::load_tools();
  std::unique_ptr<bspline_cv> e = wavy();
  std::vector<double> params = start_samples(*e);
  const std::size_t start = params.size();
  for (double tol : {0.01, 0.0001}) {
    SCOPED_TRACE(tol);
    refine_interpolation_params(*e, params, tol, 1000);
    EXPECT_GT(params.size(), start);
    EXPECT_TRUE(std::is_sorted(params.begin(), params.end()));
    auto spline = tools::interpolate_positions(tools::evaluate_curve_params(*e, params), tol);
    ASSERT_TRUE(spline);
    for (std::size_t j = 0; j + 1 < params.size(); ++j)
      EXPECT_LE(spline->closest_point(pt_on_cv(*e, (params[j] + params[j + 1]) / 2).pos3()), tol) << "interval " << j;
  }
}

TEST(InterpolationParams, ASplineReproducedAtOnceKeepsItsMaxima) {
  test::load_tools();
  // A straight B-spline: any spline through its points is the line.
  std::vector<POSITION3> control{{0, 0, 0}, {10, 5, 0}, {20, 10, 0}, {30, 15, 0}, {40, 20, 0}};
  bspline_cv line(control, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 4, bspline_cv::open);
  std::vector<double> params = start_samples(line);
  std::vector<double> before = params;
  refine_interpolation_params(line, params, 1e-3, 1000);
  EXPECT_EQ(params, before);
}

TEST(InterpolationParams, AFailingInterpolationKeepsTheSamplesAndLowersTheTolerance) {
  test::load_tools();
  std::unique_ptr<bspline_cv> e = wavy();
  const std::vector<double> before = start_samples(*e);
  // The host's interpolation, called by name, replaced by one that records
  // the resolution it is asked for and fails as told.
  test::tools_value(R"(
    (defvar *host-interpolation* (symbol-function 'geo::bspline-cv-by-interpolation))
    (defvar *resolutions* nil)
    (defvar *mode* nil)
    (setf (symbol-function 'geo::bspline-cv-by-interpolation)
          (lambda (&rest args)
            (push (getf args :resolution) *resolutions*)
            (case *mode*
              (:nil nil)
              (:error (error "no spline"))
              (t (if (= (length *resolutions*) 1) nil (apply *host-interpolation* args)))))))");

  // No interpolation ever succeeds: the samples stay as they were, each
  // pass asking with 0.8 times the tolerance of the one before.
  for (const char* mode : {":nil", ":error"}) {
    SCOPED_TRACE(mode);
    test::tools_value(std::string("(setq *resolutions* nil *mode* ") + mode + ")");
    std::vector<double> params = before;
    refine_interpolation_params(*e, params, 0.01, 4);
    EXPECT_EQ(params, before);
    EXPECT_EQ(test::tools_printed("(mapcar (lambda (r) (/ (round (* r 1d6)) 1d6)) (reverse *resolutions*))"),
              "(0.01 0.008 0.0064 0.00512)");
  }

  // Only the first fails: every later pass asks with the lowered tolerance,
  // and the samples are refined.
  test::tools_value("(setq *resolutions* nil *mode* :first-fails)");
  std::vector<double> params = before;
  refine_interpolation_params(*e, params, 0.01, 1000);
  EXPECT_GT(params.size(), before.size());
  EXPECT_EQ(test::tools_printed("(remove-duplicates (mapcar (lambda (r) (/ (round (* r 1d6)) 1d6)) *resolutions*))"),
            "(0.008 0.01)");
}

}  // namespace
