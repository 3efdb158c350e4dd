// Splines that double back on themselves to a narrow tip or a cusp: the
// spline through a start, a far point and a point back between them (three
// points: the quadratic through them, whose tightest radius is known in
// closed form). The far point stands off the line by X, from a cusp (X = 0)
// out to a round tip (X = 100), on either side, doubling back along each axis
// and in each axis plane, and in random directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/geometry/sweep.h"

namespace {

using host::Edge;
using host::EdgePtr;

struct Tip {
  std::vector<gp_Pnt> points;
  std::string what;
};

// The quadratic through three points at chord-length parameters, by hand:
// Q(u) = P0 + u D01 + u (u - u1) D012. Its speed Q' = A + B u is least where
// Q' is square to B, and there it turns tightest, at the radius
// |Q'|^3 / |Q' x Q''| = u2 |D01 x D12|^2 / (2 |D12 - D01|^3).
struct Quadratic {
  gp_Pnt tip;
  double radius;
};
Quadratic quadratic_through(const std::vector<gp_Pnt>& p) {
  const double u1 = p[0].Distance(p[1]), u2 = u1 + p[1].Distance(p[2]);
  const gp_Vec d01 = gp_Vec(p[0], p[1]) / u1, d12 = gp_Vec(p[1], p[2]) / (u2 - u1);
  const gp_Vec d012 = (d12 - d01) / u2;
  const gp_Vec a = d01 - d012 * u1, b = d012 * 2;
  const double u = -a.Dot(b) / b.SquareMagnitude();
  const gp_Pnt tip = p[0].Translated(d01 * u + d012 * (u * (u - u1)));
  const double bend = (d12 - d01).Magnitude();
  return {tip, u2 * d01.Crossed(d12).SquareMagnitude() / (2 * bend * bend * bend)};
}

// The tips: along each axis with the far point off it along each other axis
// (the axis planes), and along random directions off random sides, from a
// random place; each at every X of the family, on either side.
std::vector<Tip> tips() {
  const double xs[] = {0, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 0.3, 1, 3, 10, 30, 100};
  std::vector<std::pair<gp_Vec, gp_Vec>> frames;  // along, off
  const gp_Vec axes[] = {gp_Vec(1, 0, 0), gp_Vec(0, 1, 0), gp_Vec(0, 0, 1)};
  for (int a = 0; a < 3; ++a)
    for (int o = 0; o < 3; ++o)
      if (a != o) {
        frames.push_back({axes[a], axes[o]});
        frames.push_back({-axes[a], axes[o]});
      }
  std::mt19937_64 rng(60);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 8; ++i) {
    gp_Vec along(u(rng), u(rng), u(rng)), off(u(rng), u(rng), u(rng));
    along.Normalize();
    off = (off - along * off.Dot(along)).Normalized();
    frames.push_back({along, off});
  }
  std::vector<Tip> out;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto& [along, off] = frames[f];
    gp_Pnt origin = f < 12 ? gp_Pnt(0, 0, 0) : gp_Pnt(50 * u(rng), 50 * u(rng), 50 * u(rng));
    for (double x : xs)
      for (double side : {1.0, -1.0}) {
        if (x == 0 && side < 0) continue;
        gp_Pnt far = origin.Translated(along * 100 + off * (side * x));
        out.push_back({{origin, far, origin.Translated(along * 10)},
                       "frame " + std::to_string(f) + ", off by " + host::describe_number(side * x)});
      }
  }
  return out;
}

// Where the spline turns tightest is its tip, at the radius the closed form
// gives (to 1e-6 of it) wherever that radius is wider than the resolution;
// a tip narrower than the resolution, the cusp itself included, is answered
// narrower than the resolution too, never as wide or wider.
TEST(SplineTips, TheTightestTurnIsTheTipAtItsOwnRadius) {
  int told = 0;
  for (const Tip& t : tips()) {
    SCOPED_TRACE(t.what);
    host::CurvePtr curve = host::interpolate_bspline(t.points, {});
    host::TightestTurn turn = host::tightest_turn(*curve, curve->first_parameter(), curve->last_parameter());
    Quadratic q = quadratic_through(t.points);
    EXPECT_GE(turn.radius, 0);
    if (q.radius > 10 * host::kResolution) {
      ++told;
      EXPECT_NEAR(turn.radius / q.radius, 1.0, 1e-6) << turn.radius << " against " << q.radius;
      EXPECT_LT(curve->point(turn.s).Distance(q.tip), 1e-6);
    } else if (q.radius < host::kResolution / 10) {
      EXPECT_LT(turn.radius, host::kResolution) << turn.radius << " against " << q.radius;
      EXPECT_LT(curve->point(turn.s).Distance(q.tip), 1e-3);
    } else {
      EXPECT_LT(turn.radius, 2 * q.radius) << turn.radius << " against " << q.radius;
    }
  }
  EXPECT_GT(told, 150);  // the family reaches well past the resolution
}

// Every such spline is refused by the sweep before the kernel is asked, in
// words: a tip narrower than the resolution as a fold at the tip, any other
// with the radius it turns at (the closed form's, to the six digits shown).
// None is swept (the cusp would keep the kernel's sweep busy without end).
TEST(SplineTips, TheSweepRefusesEveryTipInWords) {
  for (const Tip& t : tips()) {
    SCOPED_TRACE(t.what);
    host::CurvePtr curve = host::interpolate_bspline(t.points, {});
    // The whole curve, as the path preview makes a spline's edge (its end
    // may lie on it twice: where it passes out and where it ends).
    std::vector<EdgePtr> path{Edge::make_on_range(curve, curve->first_parameter(), curve->last_parameter())};
    Quadratic q = quadratic_through(t.points);
    std::string refusal;
    try {
      host::sweep(host::Profile::circle(2), host::path_start_plane(path), path);
    } catch (const host::GeometryError& e) {
      refusal = e.what();
    }
    const std::string middle = host::describe_point(path[0]->point((path[0]->s_start() + path[0]->s_end()) / 2));
    const std::string fold = "the curve through " + middle + " folds back on itself at ";
    const std::string turns =
        "the profile (2 from the path) does not fit the curve through " + middle + ": it turns at a radius of ";
    if (refusal.rfind(fold, 0) == 0) {
      EXPECT_LT(q.radius, 10 * host::kResolution);
    } else {
      ASSERT_EQ(refusal.rfind(turns, 0), 0u) << refusal;
      EXPECT_GT(q.radius, host::kResolution / 10);
      double radius = std::atof(refusal.c_str() + turns.size());
      EXPECT_NEAR(radius / q.radius, 1.0, 1e-5) << refusal;
    }
  }
}

}  // namespace
