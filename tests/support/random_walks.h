// Random walks through space that the long-spline tests and benchmarks
// share: points evenly spaced, the direction turning at each point by an
// angle between 5 and 25 degrees about a random axis across it.
#pragma once

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace test {

inline std::vector<gp_Pnt> random_3d_walk(int n, double step, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> turn(5, 25), about(0, 2 * std::numbers::pi);
  std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
  gp_Vec d(1, 0, 0), across(0, 1, 0);
  for (int i = 1; i < n; ++i) {
    points.push_back(points.back().Translated(d * step));
    // The axis: a random direction across d.
    const gp_Vec side = d.Crossed(across).Normalized();
    const double phi = about(rng);
    const gp_Vec axis = across * std::cos(phi) + side * std::sin(phi);
    const double a = turn(rng) * std::numbers::pi / 180;
    d = (d * std::cos(a) + axis.Crossed(d) * std::sin(a)).Normalized();
    across = (across - d * across.Dot(d)).Normalized();
  }
  return points;
}

}  // namespace test
