// The bound of a spline's curvature over a stretch, read from its
// derivatives, is never below what the sweep's own check finds there (its
// tightest turn, however it samples), on random splines: bent in space and
// flat with inflections, doubling back to narrow tips, with end tangents,
// over short pieces, whole knot spans and stretches that start or end on a
// knot. It is given for many of the short pieces.
#include "host/geometry/turn_bound.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>

#include <random>
#include <string>

#include "host/geometry/curve.h"

namespace {

TEST(TurnBound, NeverBelowTheTightestTurnFound) {
  std::mt19937 rng(65);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  int bounded = 0, short_pieces = 0, checked = 0;
  for (int round = 0; round < 300; ++round) {
    const int kind = round % 4;  // in space, flat, doubling back, with end tangents
    std::vector<gp_Pnt> points{gp_Pnt(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50))};
    const int n = 3 + round % 5;
    for (int k = 1; k < n; ++k) {
      const gp_Pnt& at = points.back();
      points.emplace_back(at.X() + uniform(-40, 40), at.Y() + uniform(-40, 40),
                          kind == 1 ? 0.0 : at.Z() + uniform(-40, 40));
    }
    if (kind == 1) points.front().SetZ(0);
    if (kind == 2) points.push_back(points[points.size() - 2].Translated(gp_Vec(uniform(-1, 1), uniform(-1, 1), 0)));
    std::vector<std::optional<gp_Vec>> tangents;
    if (kind == 3) {
      tangents.assign(points.size(), std::nullopt);
      tangents.front() = gp_Vec(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      tangents.back() = gp_Vec(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    }
    host::CurvePtr curve;
    try {
      curve = host::interpolate_bspline(points, tangents);
    } catch (const host::GeometryError&) {
      continue;
    }
    const host::TurnBound bound(curve->geom());
    const auto& spline = static_cast<const Geom_BSplineCurve&>(*curve->geom());
    const double s0 = curve->first_parameter(), s1 = curve->last_parameter();
    // Pieces as the clearance check cuts them, whole spans, and stretches
    // from or to a knot.
    std::vector<std::pair<double, double>> stretches;
    const int pieces = 32 + round % 50;
    for (int k = 0; k < pieces; ++k)
      stretches.emplace_back(s0 + (s1 - s0) * k / pieces, s0 + (s1 - s0) * (k + 1) / pieces);
    for (int i = 1; i < spline.NbKnots(); ++i) {
      const double a = spline.Knot(i), b = spline.Knot(i + 1);
      stretches.emplace_back(a, b);
      stretches.emplace_back(a, a + (b - a) * uniform(0, 0.1));
      stretches.emplace_back(b - (b - a) * uniform(0, 0.1), b);
      if (i > 1) stretches.emplace_back(a - (a - spline.Knot(i - 1)) * uniform(0, 0.1), b);
    }
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      const auto [a, b] = stretches[k];
      std::optional<double> most = bound.most_curvature(b, a);
      if (k < static_cast<std::size_t>(pieces)) {
        ++short_pieces;
        bounded += most ? 1 : 0;
      }
      if (!most) continue;
      ++checked;
      for (int samples : {8, 64}) {
        const double found = 1 / host::tightest_turn(*curve, a, b, samples).radius;
        EXPECT_GE(*most, found) << "round " << round << ", from " << a << " to " << b << ", " << samples << " samples";
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(bounded, short_pieces / 3);
}

// A curve that is no polynomial spline, and a spline's stretch across a
// knot where its direction may jump, have no bound.
TEST(TurnBound, NoneWhereTheCurveMayTurnAtOnce) {
  EXPECT_FALSE(host::TurnBound(host::make_circle(gp_Pnt(0, 0, 0), gp_Vec(0, 0, 1), 5, gp_Vec(1, 0, 0))->geom())
                   .most_curvature(0, 0.1));
  TColgp_Array1OfPnt poles(1, 7);
  const gp_Pnt p[] = {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 5}, {50, 5, 5}, {60, 0, 0}};
  for (int i = 0; i < 7; ++i) poles.SetValue(i + 1, p[i]);
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots.SetValue(1, 0), knots.SetValue(2, 1), knots.SetValue(3, 2);
  mults.SetValue(1, 4), mults.SetValue(2, 3), mults.SetValue(3, 4);
  const host::TurnBound corner(new Geom_BSplineCurve(poles, knots, mults, 3));
  EXPECT_FALSE(corner.most_curvature(0.9, 1.1));
  EXPECT_FALSE(corner.most_curvature(1.0, 1.1));
  EXPECT_FALSE(corner.most_curvature(0.9, 1.0));
}

}  // namespace
