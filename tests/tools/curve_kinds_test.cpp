// Interpolation points of the curve kinds the model's edges rarely carry,
// made straight in the kernel: a workplane's 2D spline (lifted onto the
// plane z = 0 of its system), an ellipse (approximated; also run against its
// sense), a rational conic (sampled on its smooth approximation) and a
// closed polyline spline of order 2 (whose basis maxima do not exist).
#include <gtest/gtest.h>

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/native/kernel_occt.h"
#include "tests/tools/tools_fixture.h"
#include "tools/edge_interpolation.h"

namespace {

using tools::arc_interpolation_points;
using tools::EdgeShape;

// Every point lies on the curve.
void expect_on_curve(const tools::InterpolationData& d, const curve& cv, double tol) {
  for (const POSITION3& q : d.points) EXPECT_LE(cv.closest_point(q), tol) << test::text(q);
}

TEST(CurveKinds, ASplineOfAWorkplaneIsLiftedOntoItsPlane) {
  test::load_tools();
  Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, 5);
  const double xy[5][2] = {{0, 0}, {10, 8}, {20, -4}, {30, 6}, {40, 0}};
  for (int i = 0; i < 5; ++i) pts->SetValue(i + 1, gp_Pnt2d(xy[i][0], xy[i][1]));
  Geom2dAPI_Interpolate interpolate(pts, false, 1e-6);
  interpolate.Perform();
  curve_ptr spline2 = host::kernel_curve(Handle(Geom2d_Curve)(interpolate.Curve()));
  arc_on_cv arc(spline2, spline2->start_param(), spline2->end_param());

  tools::InterpolationData flat = arc_interpolation_points(arc, TRANSFORM3::identity, 0.01);
  EXPECT_EQ(flat.type, EdgeShape::spline_arc);
  ASSERT_GE(flat.points.size(), 5u);
  test::expect_points({flat.points.front(), flat.points.back()}, {{0, 0, 0}, {40, 0, 0}});
  for (const POSITION3& q : flat.points) EXPECT_EQ(q.z(), 0.0);
  expect_on_curve(flat, *spline2, 1e-6);

  // Mapped through the transformation: raised by 5.
  const double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double up[3] = {0, 0, 5};
  tools::InterpolationData raised = arc_interpolation_points(arc, TRANSFORM3(rotation, up), 0.01);
  ASSERT_EQ(raised.points.size(), flat.points.size());
  for (std::size_t i = 0; i < flat.points.size(); ++i)
    test::expect_points({raised.points[i]}, {{flat.points[i].x(), flat.points[i].y(), 5}});
}

TEST(CurveKinds, AnEllipseIsApproximatedEitherWayRound) {
  test::load_tools();
  Handle(Geom_Curve) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 30, 10);
  curve_ptr cv = host::kernel_curve(ellipse);
  ASSERT_FALSE(cv->is_type(ENTITY_TYPE::circle));
  tools::InterpolationData forwards = arc_interpolation_points(arc_on_cv(cv, 0.0, 2.0), TRANSFORM3::identity, 0.001);
  tools::InterpolationData backwards = arc_interpolation_points(arc_on_cv(cv, 2.0, 0.0), TRANSFORM3::identity, 0.001);
  for (const tools::InterpolationData* d : {&forwards, &backwards}) {
    EXPECT_EQ(d->type, EdgeShape::spline_arc);
    ASSERT_GE(d->points.size(), 3u);
    expect_on_curve(*d, *cv, 0.001);
  }
  test::expect_points({forwards.points.front(), forwards.points.back()}, {{30, 0, 0}, pt_on_cv(*cv, 2.0).pos3()});
  test::expect_points({backwards.points.front(), backwards.points.back()}, {pt_on_cv(*cv, 2.0).pos3(), {30, 0, 0}});
}

TEST(CurveKinds, ARationalConicIsSampledOnItsApproximation) {
  test::load_tools();
  Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20);
  Handle(Geom_BSplineCurve) conic =
      GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circle, 0, 2.5));  // rational
  curve_ptr cv = host::kernel_curve(Handle(Geom_Curve)(conic));
  ASSERT_TRUE(cv->is_type(ENTITY_TYPE::bspline_cv));
  ASSERT_TRUE(static_cast<const bspline_cv&>(*cv).is_rational());
  tools::InterpolationData d =
      arc_interpolation_points(arc_on_cv(cv, cv->start_param(), cv->end_param()), TRANSFORM3::identity, 0.001);
  EXPECT_EQ(d.type, EdgeShape::spline_arc);
  ASSERT_GE(d.points.size(), 3u);
  for (const POSITION3& q : d.points) EXPECT_NEAR(std::hypot(q.x(), q.y()), 20, 0.001) << test::text(q);
}

// A closed polyline as a B-spline of order 2 (no basis maxima exist for it:
// its range would start at a knot before its knot vector) is answered as a
// closed spline within the accuracy, sampled on its smooth approximation.
TEST(CurveKinds, AClosedSplineOfOrderTwo) {
  test::load_tools();
  std::vector<POSITION3> corners{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  auto polyline =
      std::make_shared<const bspline_cv>(corners, std::vector<double>{0, 0, 1, 2, 3, 4, 4}, 2, bspline_cv::closed);
  ASSERT_EQ(polyline->bspl_check_result(), 0);
  ASSERT_EQ(polyline->open_closed_periodic(), bspline_cv::closed);
  tools::InterpolationData d = arc_interpolation_points(arc_on_cv(polyline, 0.0, 4.0), TRANSFORM3::identity, 0.01);
  EXPECT_EQ(d.type, EdgeShape::closed_spline);
  ASSERT_GE(d.points.size(), 5u);
  test::expect_points({d.points.front(), d.points.back()}, {{0, 0, 0}, {0, 0, 0}});
  // Within the accuracy of one of the square's sides.
  for (const POSITION3& q : d.points) {
    double to_side = std::min({std::abs(q.x()), std::abs(q.x() - 10), std::abs(q.y()), std::abs(q.y() - 10)});
    EXPECT_LE(to_side, 0.01) << test::text(q);
    EXPECT_TRUE(q.x() > -0.01 && q.x() < 10.01 && q.y() > -0.01 && q.y() < 10.01) << test::text(q);
  }
}

}  // namespace
