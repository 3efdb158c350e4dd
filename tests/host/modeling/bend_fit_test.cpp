// A bend asked to fit its two straights, each as short as the bend at its far
// end leaves it, answers what rounding the whole path corner by corner makes:
// on random corners, most at the edge of fitting (within and beyond the
// path's fit tolerance), the bends before, at and after the corner are made
// in the build's order and all are made exactly when the bend is said to fit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "host/geometry/curve_fillet.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/wire_build.h"
#include "tests/support/wire_paths.h"

namespace {

using host::wire::Point;

gp_Pnt at(const Point& p) { return gp_Pnt(p[0], p[1], p[2]); }

double turn(const Point& a, const Point& b, const Point& c) { return gp_Vec(at(a), at(b)).Angle(gp_Vec(at(b), at(c))); }

// The path p0 .. p4 rounded at p1, p2 and p3 in turn (the build's order):
// whether every bend was made.
bool every_bend_made(const std::array<Point, 5>& p, const std::array<double, 3>& radii) {
  auto made = std::make_shared<host::WireBody>();
  host::WireBody& body = *made;
  std::vector<host::EdgePtr> edges;
  for (std::size_t i = 1; i < p.size(); ++i) edges.push_back(body.add_edge(test::line(at(p[i - 1]), at(p[i]))));
  for (std::size_t k = 0; k < radii.size(); ++k) {
    const host::EdgePtr &a = edges[k], &b = edges[k + 1];
    if (!body.contains(*a) || !body.contains(*b)) return false;
    auto setup = host::fillet_setup(a, b, at(p[k + 1]), a->point_at_fraction(0.9), b->point_at_fraction(0.1));
    if (!setup) return false;
    try {
      host::fillet_create(body, *setup, radii[k]);
    } catch (const host::GeometryError&) {
      return false;
    }
  }
  return true;
}

TEST(BendFit, AnswersWhatRoundingThePathInTurnMakes) {
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> coordinate(-100, 100), unit(0, 1);
  auto point = [&] {
    return Point{coordinate(random), coordinate(random), unit(random) < 0.5 ? 0 : coordinate(random)};
  };
  // Beyond the exact fit by a share of the radius, or by a length along the
  // leg near the fit tolerance.
  const double shares[] = {0, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3, 0.2, -0.2};
  const double lengths[] = {0.5, -0.5, 0.99, -0.99, 1.01, -1.01, 2, -2, 5, -5};
  int fits = 0, cases = 0;
  while (cases < 600) {
    std::array<Point, 5> p{Point{}, point(), point(), point(), Point{}};
    // Outer legs long enough for any bend at their inner ends.
    for (auto [end, from, to] : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{4, 2, 3}}) {
      gp_Vec away(at(p[from]), at(p[to]));
      if (away.Magnitude() < 1e-3) away = gp_Vec(1, 0, 0);
      gp_Vec side(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
      gp_Pnt q = at(p[to]).Translated((away.Normalized() + side) * 5000);
      p[end] = {q.X(), q.Y(), q.Z()};
    }
    const double a1 = turn(p[0], p[1], p[2]), a2 = turn(p[1], p[2], p[3]), a3 = turn(p[2], p[3], p[4]);
    if (!(std::min({a1, a2, a3}) > 0.1 && std::max({a1, a2, a3}) < 3.0)) continue;
    const double r1 = 1 + 59 * unit(random), r3 = unit(random) < 0.2 ? r1 : 1 + 59 * unit(random);
    const double take1 = r1 * std::tan(a1 / 2), take3 = r3 * std::tan(a3 / 2), per = std::tan(a2 / 2);
    const double room = std::min(at(p[1]).Distance(at(p[2])) - take1, at(p[2]).Distance(at(p[3])) - take3);
    if (!(room > 1e-3)) continue;
    // The radius at the edge of fitting, moved off it a little either way.
    double radius = room / per;
    const int pick = static_cast<int>(unit(random) * (std::size(shares) + std::size(lengths)));
    if (pick < static_cast<int>(std::size(shares)))
      radius *= 1 + shares[pick];
    else
      radius += lengths[pick - std::size(shares)] * host::kPathFitTolerance / per;
    if (!(radius > 0)) continue;
    ++cases;
    const bool said = host::wire::straight_bend_fits(p[1], p[2], p[3], take1, take3, radius);
    EXPECT_EQ(said, every_bend_made(p, {r1, radius, r3}))
        << "radius " << radius << " room " << room / per << " r1 " << r1 << " r3 " << r3;
    fits += said;
  }
  // Both answers were asked for.
  EXPECT_GT(fits, 100);
  EXPECT_LT(fits, 500);
}

}  // namespace
