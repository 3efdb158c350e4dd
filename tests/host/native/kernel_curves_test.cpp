// The native curve classes on the edges customization code builds: lines,
// arcs, whole circles and open and closed interpolated splines converted to
// bounded segments, classified by type tests, sampled at parameters and cut
// into B-spline segments; B-spline data, test splines built from knots,
// smooth approximation, planes and the kernel's resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/geometry/kernel_guard.h"
#include "host/model/items.h"
#include "host/modeling/workplanes.h"
#include "host/plugin/kernel_conversions.h"
#include "host/plugin/kernel_curves.h"
#include "tests/host/native/kernel_native.h"

namespace {

using test::expect_near;
using test::value_of;

// The type tests in the order a plug-in asks them; the first match wins.
std::string classify(const curve& cv) {
  if (cv.is_type(ENTITY_TYPE::straight) || cv.is_type(ENTITY_TYPE::straight2)) return "straight";
  if (cv.is_type(ENTITY_TYPE::circle) || cv.is_type(ENTITY_TYPE::circle2)) return "circle";
  if (cv.is_type(ENTITY_TYPE::curve2)) return "curve2";
  if (cv.is_type(ENTITY_TYPE::bspline_cv)) return "bspline_cv";
  return "other";
}

// The largest distance from n + 1 samples of arc a to curve c.
double deviation(const arc_on_cv& a, const curve& c, int n = 40) {
  double worst = 0;
  for (int i = 0; i <= n; ++i) {
    double t = a.start().param() + (a.end().param() - a.start().param()) * i / n;
    worst = std::max(worst, c.closest_point(pt_on_cv(*a.cv(), t).pos3()));
  }
  return worst;
}

void define_edges() {
  test::define_helpers();
  value_of(R"(
    (defvar *line* (k2::edge-from-cv3-and-param (geo::straight :pos (p 1 2 3) :dir (p 1 0 0)) 0 10))
    (defvar *back* (k2::edge-from-cv3-and-param (geo::straight :pos (p 1 2 3) :dir (p 1 0 0)) 10 0))
    (defvar *quarter* (k2::edge-from-cv3-and-param
                        (geo::circle :center (p 0 0 0) :axis (p 0 0 1) :radius 5 :start-axis (p 1 0 0)) 0 (/ pi 2)))
    (defvar *full* (k2::edge-from-cv3-and-param
                     (geo::circle :center (p 0 0 0) :axis (p 0 0 1) :radius 5 :start-axis (p 1 0 0)) 0 (* 2 pi)))
    (defun spline-edge (closed)
      (first (k2::get-entities
               (k2::make-body-from-cvs
                 (list (geo::bspline-cv-by-interpolation
                         :order 4 :closed closed :pos (list (p 0 0 0) (p 10 5 0) (p 20 0 3) (p 30 -5 0) (p 40 0 0)))))
               :edges)))
    (defvar *open* (spline-edge nil))
    (defvar *closed* (spline-edge t)))");
}

struct EdgeCase {
  const char* edge;
  const char* type;
  int atype;
  bool open;      // the curve
  bool seg_open;  // its B-spline segment
  POSITION3 start, end;
};

TEST(KernelCurves, EdgesBecomeSegmentsWithTypesEndsAndExactBsplineSegments) {
  define_edges();
  const EdgeCase cases[] = {
      {"*line*", "straight", arc_on_cv::bounded, true, true, {1, 2, 3}, {11, 2, 3}},
      {"*back*", "straight", arc_on_cv::bounded, true, true, {11, 2, 3}, {1, 2, 3}},
      {"*quarter*", "circle", arc_on_cv::bounded, false, true, {5, 0, 0}, {0, 5, 0}},
      {"*full*", "circle", arc_on_cv::whole, false, false, {5, 0, 0}, {5, 0, 0}},
      {"*open*", "bspline_cv", arc_on_cv::bounded, true, true, {0, 0, 0}, {40, 0, 0}},
      {"*closed*", "bspline_cv", arc_on_cv::whole, false, false, {0, 0, 0}, {0, 0, 0}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.edge);
    arc_on_cv arc = object_to_arc_on_cv(value_of(c.edge));
    EXPECT_EQ(classify(*arc.cv()), c.type);
    EXPECT_NE(arc.cv3(), nullptr);
    EXPECT_FALSE(arc.cv()->is_2d());
    EXPECT_EQ(arc.atype(), c.atype);
    EXPECT_EQ(arc.cv()->is_open(), c.open);
    expect_near(arc.start().pos3(), c.start, 1e-9);
    expect_near(arc.end().pos3(), c.end, 1e-9);

    // The B-spline segment runs from the start to the end over its whole
    // range and is the same curve: exact for all these kinds.
    std::optional<arc_on_cv> seg = arc.bspline_segment(1e-6);
    ASSERT_TRUE(seg.has_value());
    ASSERT_TRUE(seg->cv()->is_type(ENTITY_TYPE::bspline_cv));
    const auto& spline = static_cast<const bspline_cv&>(*seg->cv());
    EXPECT_DOUBLE_EQ(seg->start().param(), spline.knots().front());
    EXPECT_DOUBLE_EQ(seg->end().param(), spline.knots().back());
    expect_near(seg->start().pos3(), c.start, 1e-9);
    expect_near(seg->end().pos3(), c.end, 1e-9);
    EXPECT_LT(deviation(*seg, *arc.cv()), 1e-7);
    EXPECT_LT(deviation(arc, *seg->cv()), 1e-7);
    EXPECT_EQ(seg->cv()->is_open(), c.seg_open);
  }
}

TEST(KernelCurves, CircleParametersGiveThePointsAlongTheArc) {
  define_edges();
  arc_on_cv quarter = object_to_arc_on_cv(value_of("*quarter*"));
  double ts = quarter.start().param(), te = quarter.end().param();
  EXPECT_DOUBLE_EQ(ts, 0.0);
  EXPECT_DOUBLE_EQ(te, M_PI / 2);
  expect_near(pt_on_cv(*quarter.cv(), 0.5 * (ts + te)).pos3(), {5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0});
  // The derivative of a circle of radius 5 has length 5, along the circle's sense.
  VECTOR3 d = pt_on_cv(*quarter.cv(), 0).dt3();
  EXPECT_NEAR(d.x(), 0, 1e-12);
  EXPECT_NEAR(d.y(), 5, 1e-12);

  arc_on_cv full = object_to_arc_on_cv(value_of("*full*"));
  double w = full.start().param() + full.end().param();
  expect_near(pt_on_cv(*full.cv(), 0.33 * w).pos3(), {5 * std::cos(0.66 * M_PI), 5 * std::sin(0.66 * M_PI), 0});
  // A circle segment given against its sense goes round the other way.
  arc_on_cv round(quarter.cv_ptr(), M_PI / 2, 0);
  EXPECT_DOUBLE_EQ(round.end().param(), 2 * M_PI);
}

TEST(KernelCurves, InterpolatedSplineData) {
  define_edges();
  arc_on_cv open = object_to_arc_on_cv(value_of("*open*"));
  const auto& b = static_cast<const bspline_cv&>(*open.cv());
  EXPECT_EQ(b.order(), 4);
  EXPECT_FALSE(b.is_rational());
  EXPECT_EQ(b.open_closed_periodic(), bspline_cv::open);
  ASSERT_EQ(b.knots().size(), b.control().size() + 4);
  EXPECT_TRUE(std::is_sorted(b.knots().begin(), b.knots().end()));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(b.knots()[i], b.knots()[0]);  // clamped: it starts at its first point
  expect_near(b.control().front(), {0, 0, 0});
  expect_near(b.control().back(), {40, 0, 0});
  // The spline passes through the points it was made through.
  EXPECT_LT(b.closest_point({20, 0, 3}), 1e-9);

  // A periodic spline unwraps: its first control points repeat at the end,
  // and its data alone give the same loop again.
  arc_on_cv closed = object_to_arc_on_cv(value_of("*closed*"));
  const auto& c = static_cast<const bspline_cv&>(*closed.cv());
  EXPECT_EQ(c.open_closed_periodic(), bspline_cv::periodic);
  ASSERT_EQ(c.knots().size(), c.control().size() + 4);
  expect_near(c.control().back(), c.control()[1]);
  auto again = std::make_shared<const bspline_cv>(c.control(), c.knots(), c.order(), c.open_closed_periodic());
  ASSERT_EQ(again->bspl_check_result(), 0);
  EXPECT_LT(deviation(closed, *again), 1e-9);
  EXPECT_LT(deviation(arc_on_cv(again, c.knots()[3], c.knots()[c.control().size()]), c), 1e-9);
  // Its B-spline segment is the same loop, closed but no longer periodic.
  std::optional<arc_on_cv> seg = closed.bspline_segment(1e-6);
  ASSERT_TRUE(seg);
  EXPECT_EQ(static_cast<const bspline_cv&>(*seg->cv()).open_closed_periodic(), bspline_cv::closed);
}

TEST(KernelCurves, RationalConicFromACircleSegment) {
  define_edges();
  arc_on_cv quarter = object_to_arc_on_cv(value_of("*quarter*"));
  std::optional<arc_on_cv> seg = quarter.bspline_segment(1e-6);
  ASSERT_TRUE(seg);
  const auto& conic = static_cast<const bspline_cv&>(*seg->cv());
  EXPECT_TRUE(conic.is_rational());
  EXPECT_EQ(conic.order(), 3);
  EXPECT_EQ(conic.open_closed_periodic(), bspline_cv::open);
  EXPECT_EQ(conic.knots().size(), conic.control().size() + 3);
  // Every point lies on the circle.
  for (int i = 0; i <= 10; ++i) {
    POSITION3 q =
        pt_on_cv(conic, conic.knots().front() + (conic.knots().back() - conic.knots().front()) * i / 10).pos3();
    EXPECT_NEAR(q.distance(POSITION3::origin), 5.0, 1e-9);
  }
}

TEST(KernelCurves, SmoothApproximationReproducesTheCurveWithinTolerance) {
  define_edges();
  arc_on_cv quarter = object_to_arc_on_cv(value_of("*quarter*"));
  std::optional<arc_on_cv> seg = quarter.bspline_segment(1e-6);
  const auto& conic = static_cast<const bspline_cv&>(*seg->cv());
  for (double tol : {1e-2, 1e-4, 1e-6}) {
    SCOPED_TRACE(tol);
    std::shared_ptr<const bspline_cv> approx =
        curve3::smooth_approximation(conic, conic.knots().front(), conic.knots().back(), tol, 0, 4);
    ASSERT_TRUE(approx);
    EXPECT_FALSE(approx->is_rational());
    EXPECT_EQ(approx->order(), 4);
    arc_on_cv a(approx, approx->knots().front(), approx->knots().back());
    expect_near(a.start().pos3(), {5, 0, 0}, tol);
    expect_near(a.end().pos3(), {0, 5, 0}, tol);
    EXPECT_LE(deviation(a, conic, 100), tol);
    EXPECT_LE(deviation(*seg, *approx, 100), tol);
  }
  // Part of a circle, straight from the circle itself.
  std::shared_ptr<const bspline_cv> half = curve3::smooth_approximation(*quarter.cv3(), 0, M_PI, 1e-5, 0, 4);
  ASSERT_TRUE(half);
  expect_near(pt_on_cv(*half, half->knots().back()).pos3(), {-5, 0, 0}, 1e-5);
  // No range, no approximation: a result to test, not an exception.
  EXPECT_EQ(curve3::smooth_approximation(conic, 1, 1, 1e-3, 0, 4), nullptr);
  EXPECT_EQ(curve3::smooth_approximation(conic, 0, 1, 0, 0, 4), nullptr);
}

TEST(KernelCurves, TestSplinesFromKnotsGiveTheirBasisFunctions) {
  // One cubic Bezier span; control point 1 at (1, 0, 0), the rest at the origin.
  std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<POSITION3> cps(4, POSITION3::origin);
  cps[1] = POSITION3(1, 0, 0);
  bspline_cv test(cps, knots, 4, bspline_cv::open);
  ASSERT_EQ(test.bspl_check_result(), 0);
  EXPECT_EQ(test.knots(), knots);
  EXPECT_EQ(test.order(), 4);
  // Its x is the basis function 3 t (1 - t)^2, at most 4/9 at t = 1/3.
  EXPECT_NEAR(pt_on_cv(test, 1.0 / 3).pos3().x(), 4.0 / 9, 1e-12);
  EXPECT_NEAR(pt_on_cv(test, 1.0 / 3).dt3().x(), 0.0, 1e-12);
  EXPECT_GT(pt_on_cv(test, 0.2).dt3().x(), 0.0);
  EXPECT_LT(pt_on_cv(test, 0.5).dt3().x(), 0.0);

  // Unclamped knots (a periodic spline's) are taken as they are.
  std::vector<double> uniform{0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<POSITION3> five(5, POSITION3::origin);
  five[2] = POSITION3(1, 0, 0);
  bspline_cv periodic(five, uniform, 4, bspline_cv::periodic);
  ASSERT_EQ(periodic.bspl_check_result(), 0);
  EXPECT_EQ(periodic.open_closed_periodic(), bspline_cv::periodic);
  EXPECT_NEAR(pt_on_cv(periodic, 4).pos3().x(), 2.0 / 3, 1e-12);  // the uniform cubic basis at its peak

  // Data the kernel rejects is flagged; evaluating it is an error.
  struct Bad {
    std::vector<double> knots;
    int order;
  } bad[] = {{{0, 0, 0, 1, 1, 1, 1}, 4},        // a knot short
             {{0, 0, 0, 0, 1, 0.5, 1, 1}, 4},   // decreasing
             {{0, 0, 0, 0, 0, 1, 1, 1, 1}, 5},  // order 5: no range left
             {{0, 0, 0, 0, 0, 0, 0, 0}, 4},     // no range
             {{0, 0, 0, 0, 1, 1, 1, 1}, 1}};
  for (const Bad& b : bad) {
    bspline_cv rejected(cps, b.knots, b.order, bspline_cv::open);
    EXPECT_NE(rejected.bspl_check_result(), 0);
    EXPECT_THROW(pt_on_cv(rejected, 0.5).pos3(), geo_error);
  }
  EXPECT_THROW(pt_on_cv().pos3(), geo_error);
}

TEST(KernelCurves, SplinesOfAWorkplaneLiftOntoPlanes) {
  test::define_helpers();
  test::run(R"((create_workplane :new :name "wp" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1))
               (host-2d-arc (make-gpnt2d :x 1 :y 2) 3 0 (/ pi 2)))");
  const host::Sketch& sketch = *host::sketch_of(host::model().contents_of(*host::model().find("/wp")));
  LAOBJ* handle = host::entity_handle(
      {host::model().contents_of(*host::model().find("/wp")).id, sketch.elements().front().id}, host::SelType::edge_2d);
  arc_on_cv arc = object_to_arc_on_cv(handle);
  EXPECT_EQ(classify(*arc.cv()), "circle");
  EXPECT_TRUE(arc.cv()->is_2d());
  EXPECT_EQ(arc.cv3(), nullptr);
  expect_near(arc.start().pos3(), {4, 2, 0});
  expect_near(arc.end().pos3(), {1, 5, 0});

  std::optional<arc_on_cv> seg = arc.bspline_segment(1e-6);
  ASSERT_TRUE(seg);
  EXPECT_EQ(classify(*seg->cv()), "curve2");
  const auto& spline2 = static_cast<const bspline_cv2&>(*seg->cv());

  bspline_cv flat(plane(POSITION3::origin, UNITVEC3::axis_z, UNITVEC3::axis_x), spline2);
  EXPECT_EQ(flat.knots(), spline2.knots());
  EXPECT_TRUE(flat.is_rational());
  expect_near(pt_on_cv(flat, flat.knots().front()).pos3(), {4, 2, 0});
  expect_near(pt_on_cv(flat, flat.knots().back()).pos3(), {1, 5, 0});

  // On the plane x = 5 with its x axis along global y: (u, v) -> (5, u, v).
  bspline_cv upright(plane({5, 0, 0}, UNITVEC3::axis_x, UNITVEC3::axis_y), spline2);
  expect_near(pt_on_cv(upright, upright.knots().front()).pos3(), {5, 4, 2});
  expect_near(pt_on_cv(upright, upright.knots().back()).pos3(), {5, 1, 5});
  EXPECT_THROW(plane(POSITION3::origin, UNITVEC3::axis_z, UNITVEC3::axis_z), geo_error);
}

TEST(KernelCurves, ClosestPointAndResolution) {
  define_edges();
  arc_on_cv line = object_to_arc_on_cv(value_of("*line*"));
  pt_on_cv foot;
  EXPECT_NEAR(line.cv()->closest_point({5, 2, 7}, &foot), 4.0, 1e-12);
  expect_near(foot.pos3(), {5, 2, 3});
  arc_on_cv full = object_to_arc_on_cv(value_of("*full*"));
  EXPECT_NEAR(full.cv()->closest_point({0, 8, 0}), 3.0, 1e-12);
  EXPECT_NEAR(full.cv()->closest_point({0, 0, 0}), 5.0, 1e-12);

  // A square as a B-spline of degree 1: a point on a side next to a corner
  // lies on the curve (the kernel's projection alone takes the corner).
  bspline_cv square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, {0, 0, 1, 2, 3, 4, 4}, 2,
                    bspline_cv::closed);
  for (double x : {5.0, 9.587, 9.9}) EXPECT_NEAR(square.closest_point({x, 0, 0}), 0.0, 1e-9) << x;
  EXPECT_NEAR(square.closest_point({9.587, 1, 0}, 0, 1), 1.0, 1e-9);  // over the first side only
  EXPECT_NEAR(square.closest_point({12, 5, 0}, 0, 1), std::hypot(2.0, 5.0), 1e-9);

  const resolution& res = get_k2_geores();
  EXPECT_EQ(res.resabs(), 1e-6);
  EXPECT_TRUE(res.double_equal_eps(0.0, 5e-4, 1e-3));
  EXPECT_TRUE(res.double_equal_eps(0.0, -1e-3, 1e-3));
  EXPECT_FALSE(res.double_equal_eps(0.0, 2e-3, 1e-3));
  EXPECT_FALSE(res.double_equal_eps(0.0, std::nan(""), 1e-3));
}

// A fault inside each kernel call of the native curve classes: a call that
// answers a failure of its own (no segment, no approximation, data the kernel
// rejects) answers that; an evaluation or a closest point, which have none,
// throw the kernel's error in words. The same call then answers right.
TEST(KernelCurves, AFaultInsideTheKernelIsACallsFailureAndTheNextCallAnswers) {
  define_edges();
  const arc_on_cv quarter = object_to_arc_on_cv(value_of("*quarter*"));
  const arc_on_cv open = object_to_arc_on_cv(value_of("*open*"));
  struct Told {
    const char* name;
    const char* doing;
    std::function<double()> answer;
    double expected;
  };
  const Told told[] = {
      {"host_native_evaluate", "evaluating a curve", [&] { return quarter.end().pos3().y(); }, 5},
      {"host_native_evaluate", "evaluating a curve", [&] { return quarter.end().dt3().x(); }, -5},
      {"host_native_project", "finding the point of a curve nearest a point",
       [&] {
         return quarter.cv()->closest_point({0, 8, 0});
       },
       3},
  };
  for (const Told& call : told) {
    SCOPED_TRACE(call.name);
    host::plant_kernel_fault(host::KernelFault::memory, call.name);
    try {
      call.answer();
      ADD_FAILURE() << "no error";
    } catch (const geo_error& e) {
      EXPECT_EQ(e.code(), 2);
      EXPECT_EQ(std::string(e.what()), std::string("the geometry kernel failed while ") + call.doing +
                                           ": it stopped on an invalid memory access, and the operation was abandoned");
    }
    EXPECT_NEAR(call.answer(), call.expected, 1e-9);
  }

  host::plant_kernel_fault(host::KernelFault::memory, "host_native_segment");
  EXPECT_FALSE(open.bspline_segment(1e-6));
  std::optional<arc_on_cv> seg = open.bspline_segment(1e-6);
  ASSERT_TRUE(seg);
  expect_near(seg->end().pos3(), {40, 0, 0});

  host::plant_kernel_fault(host::KernelFault::memory, "host_native_approximate");
  EXPECT_EQ(curve3::smooth_approximation(*quarter.cv3(), 0, M_PI, 1e-5, 0, 4), nullptr);
  std::shared_ptr<const bspline_cv> half = curve3::smooth_approximation(*quarter.cv3(), 0, M_PI, 1e-5, 0, 4);
  ASSERT_NE(half, nullptr);
  expect_near(pt_on_cv(*half, half->knots().back()).pos3(), {-5, 0, 0}, 1e-5);

  auto square = [] {
    return bspline_cv({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, {0, 0, 1, 2, 3, 4, 4}, 2,
                      bspline_cv::closed);
  };
  host::plant_kernel_fault(host::KernelFault::memory, "host_native_spline");
  EXPECT_EQ(square().bspl_check_result(), 2);
  EXPECT_EQ(square().bspl_check_result(), 0);
  EXPECT_NEAR(square().closest_point({5, 3, 0}), 3, 1e-9);
}

}  // namespace
