// A tube that passes through itself is refused by the sweep before the
// kernel makes it, naming the two places; every other tube is swept, and
// its volume is the section's area times the centreline's length. The
// tubes here keep clear of themselves by the width of their discs, not of
// their centrelines: tight arcs, a leg beside the flat start face, a tall
// spline.
#include "host/geometry/path_clearance.h"

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <GCPnts_AbscissaPoint.hxx>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/sweep.h"
#include "tests/support/wire_paths.h"

namespace {

using host::Edge;
using host::EdgePtr;
using host::Vertex;
using host::WireBody;

using test::line;

// An arc of radius r about the z axis through the origin's neighbourhood,
// from angle 0 through `degrees`.
EdgePtr arc(double r, double degrees) {
  auto circle = host::make_circle(gp_Pnt(0, 0, 0), gp_Vec(0, 0, 1), r, gp_Vec(1, 0, 0));
  return Edge::make_on_range(circle, 0, degrees * std::numbers::pi / 180);
}

// A spline through three points.
std::vector<EdgePtr> spline(const std::vector<gp_Pnt>& through) {
  return {
      Edge::make(host::interpolate_bspline(through, {}), Vertex::make(through.front()), Vertex::make(through.back()))};
}

struct Case {
  std::string what;
  std::function<std::vector<EdgePtr>(WireBody&)> path;
  double tube;       // the section's radius
  bool builds;       // else refused as passing through itself
  double tolerance;  // of the volume against area x length
};

// The sound tubes build with the exact volume; the ones that truly meet
// themselves are refused naming both places, whatever their bends.
TEST(PathClearance, OnlyATubeThatMeetsItselfIsRefused) {
  auto turn = [](double x) {
    return [x](WireBody& b) {
      return test::rounded_path(b, {{0, 0, 0}, {100, 0, 0}, {100, 8, 0}, {x, 8, 0}, {x, -50, 0}}, 4);
    };
  };
  auto tall = [](double h) { return [h](WireBody&) { return spline({{0, 0, 0}, {100, h, 0}, {200, 0, 0}}); }; };
  auto loop = [](double degrees) {
    // Along -y into an arc about the z axis that comes round towards its start.
    return [degrees](WireBody&) {
      std::vector<EdgePtr> p{line({4, -30, 0}, {4, 0, 0}), arc(4, degrees)};
      return p;
    };
  };
  const Case cases[] = {
      {"an arc of radius 4 through 270 degrees", [](WireBody&) { return std::vector{arc(4, 270)}; }, 3, true, 1e-9},
      {"an arc of radius 5 through 300 degrees", [](WireBody&) { return std::vector{arc(5, 300)}; }, 3, true, 1e-9},
      {"an arc of radius 10 through 270 degrees", [](WireBody&) { return std::vector{arc(10, 270)}; }, 3, true, 1e-9},
      {"an arc of radius 4 through 180 degrees", [](WireBody&) { return std::vector{arc(4, 180)}; }, 3, true, 1e-9},
      {"a leg 1 clear of the flat start face", turn(-4), 3, true, 1e-9},
      {"a leg 4 clear of the flat start face", turn(-7), 3, true, 1e-9},
      {"a leg 7 clear of the flat start face", turn(-10), 3, true, 1e-9},
      {"a leg through the start of the tube", turn(-2), 3, false, 0},
      {"a spline 400 tall", tall(400), 2, true, 1e-5},
      {"a spline 1000 tall", tall(1000), 2, true, 1e-5},
      {"a spline 2000 tall (its tightest bend 2.5)", tall(2000), 2, true, 1e-5},
      {"a straight into an arc through 270 degrees", loop(270), 3, true, 1e-9},
      {"a straight into an arc that comes back through it", loop(300), 3, false, 0},
      {"legs crossing",
       [](WireBody& b) {
         return test::rounded_path(b, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 0}, {30, -20, 0}}, 5);
       },
       1, false, 0},
      {"legs crossing 1.9 apart",
       [](WireBody& b) {
         return test::rounded_path(b, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 1.9}, {30, -20, 1.9}}, 5);
       },
       1, false, 0},
      {"legs crossing 2.1 apart",
       [](WireBody& b) {
         return test::rounded_path(b, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 2.1}, {30, -20, 2.1}}, 5);
       },
       1, true, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> path = c.path(*body);
    host::Profile profile = host::Profile::circle(c.tube);
    gp_Ax3 plane = host::path_start_plane(path);
    if (!c.builds) {
      try {
        host::sweep(profile, plane, path);
        ADD_FAILURE() << "swept";
      } catch (const host::GeometryError& e) {
        EXPECT_NE(std::string(e.what()).find("would pass through itself: the path near ("), std::string::npos)
            << e.what();
      }
      continue;
    }
    host::SweepResult r;
    try {
      r = host::sweep(profile, plane, path);
    } catch (const host::GeometryError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    double length = 0;
    for (const EdgePtr& e : path) length += e->length();
    EXPECT_TRUE(BRepCheck_Analyzer(r.solid).IsValid());
    EXPECT_NEAR(r.volume / (profile.area() * length), 1.0, c.tolerance);
  }
}

// Where halving the close pieces cannot tell, the kernel's tubes about the
// two pieces settle the pair. A straight (tube radius 1) passes square over
// a spline's crest 2 + 1e-5 from it, far along the path: its last few pairs,
// left unsure by too few halvings, are cleared by the kernel, and with no
// kernel checks they count as meeting. 1e-4 nearer, the tubes meet
// whichever answers; so do crossing legs. Round a tall spline's tightest
// bend (2.5), where a tube of radius 2.3 keeps within a few hundredths of
// itself, the path bends too gently for its discs to meet.
TEST(PathClearance, TheKernelSettlesWhatHalvingCannot) {
  std::vector<TopoDS_Edge> tall = host::sweep_path(spline({{0, 0, 0}, {100, 2000, 0}, {200, 0, 0}}));
  EXPECT_FALSE(host::find_self_clash(tall, 2.3, {320, 320, 0}).has_value());

  auto over = [](double gap) {
    auto body = std::make_shared<WireBody>();
    const double y = 12 + gap;
    const std::vector<gp_Pnt> points{{0, 0, 0}, {100, 0, 0}, {130, 0, 0}, {130, y, -40}, {50, y, -40}, {50, y, 40}};
    std::vector<EdgePtr> legs{spline({points[0], {50, 10, 0}, points[1]}).front()};
    for (std::size_t k = 2; k < points.size(); ++k) legs.push_back(line(points[k - 1], points[k]));
    return host::sweep_path(test::rounded_path(*body, points, 5, legs));
  };
  std::vector<TopoDS_Edge> clear = over(1e-5), meeting = over(-1e-4);
  EXPECT_FALSE(host::find_self_clash(clear, 1).has_value());
  EXPECT_FALSE(host::find_self_clash(clear, 1, {320, 320, 1000}).has_value());
  EXPECT_TRUE(host::find_self_clash(clear, 1, {320, 320, 0}).has_value());
  for (const host::ClashLimits& limits : {host::ClashLimits{}, host::ClashLimits{320, 320, 0}})
    EXPECT_TRUE(host::find_self_clash(meeting, 1, limits).has_value());

  auto body = std::make_shared<WireBody>();
  std::vector<TopoDS_Edge> crossing = host::sweep_path(
      test::rounded_path(*body, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 1.9}, {30, -20, 1.9}}, 5));
  std::optional<host::SelfClash> clash = host::find_self_clash(crossing, 1, {0, 0, 1000});
  ASSERT_TRUE(clash.has_value());
  EXPECT_NEAR(clash->distance, 1.9, 1e-6);
}

// A straight path with a corner built straight, turning by a hair (the
// planes of the discs either side are parallel to the last digit of their
// cosine) to a thousandth of a radian, in a wide and a narrow tube, with a
// short leg before it or after it: the tube is clear of itself. The discs
// met at the corner of 9e-9 (a flat cable's path along x) by rounding.
TEST(PathClearance, ACornerBuiltStraightIsClearOfItself) {
  for (double turn : {1e-12, 9e-9, 1.5e-8, 1e-6, 1e-4, 1e-3})
    for (double radius : {0.05, 2.0, 5.0})
      for (double first : {1.52, 40.0}) {
        SCOPED_TRACE(std::to_string(turn) + " rad, radius " + std::to_string(radius) + ", first leg " +
                     std::to_string(first));
        const gp_Pnt corner(first, 0, 0), end(first + 7.7 * std::cos(turn), -7.7 * std::sin(turn), 0);
        std::vector<TopoDS_Edge> path = host::sweep_path({line({0, 0, 0}, corner), line(corner, end)});
        EXPECT_FALSE(host::find_self_clash(path, radius).has_value());
        EXPECT_FALSE(host::find_self_clash(path, radius, {320, 320, 0}).has_value());
      }
}

// ------------------------------------------------------------------ against discs laid densely

struct Disc {
  gp_XYZ c, n;
  double bend;   // the path's radius of curvature there
  int straight;  // the line edge the disc stands on, or -1
};

// Whether two discs of radius r share a point: the line both planes hold
// must cross both discs where they overlap.
bool meet(const Disc& p, const Disc& q, double r) {
  gp_XYZ u = p.n.Crossed(q.n);
  double sin2 = u.SquareModulus();
  if (sin2 < 1e-20) return std::abs((q.c - p.c).Dot(p.n)) < 1e-12 && (q.c - p.c).Modulus() <= 2 * r;
  double k = p.n.Dot(q.n), dp = p.n.Dot(p.c), dq = q.n.Dot(q.c);
  gp_XYZ origin = (p.n * (dp - dq * k) + q.n * (dq - dp * k)) / (1 - k * k);
  gp_XYZ dir = u / std::sqrt(sin2);
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  for (const Disc* d : {&p, &q}) {
    double t = (d->c - origin).Dot(dir);
    double off2 = (d->c - (origin + dir * t)).SquareModulus();
    if (off2 > r * r) return false;
    double half = std::sqrt(r * r - off2);
    lo = std::max(lo, t - half);
    hi = std::min(hi, t + half);
  }
  return lo <= hi;
}

// Discs every `spacing` along the path (a joint's disc once).
std::vector<Disc> discs_along(const std::vector<TopoDS_Edge>& edges, double spacing) {
  std::vector<Disc> discs;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    BRepAdaptor_Curve c(edges[i]);
    bool straight = c.GetType() == GeomAbs_Line;
    double length = GCPnts_AbscissaPoint::Length(c, 1e-9);
    int n = std::max(2, static_cast<int>(std::ceil(length / spacing)));
    for (int k = discs.empty() ? 0 : 1; k <= n; ++k) {
      double f = edges[i].Orientation() == TopAbs_REVERSED ? 1 - double(k) / n : double(k) / n;
      double u = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * f;
      gp_Pnt at;
      gp_Vec d1, d2;
      c.D2(u, at, d1, d2);
      double bend = std::pow(d1.Magnitude(), 3) / std::max(d1.Crossed(d2).Magnitude(), 1e-300);
      discs.push_back({at.XYZ(), d1.Normalized().XYZ(), straight ? HUGE_VAL : bend,
                       straight && k > 0 && k < n ? static_cast<int>(i) : -1});
    }
  }
  return discs;
}

// What discs of the tube's radius r, laid every r/40 along the path, say
// within a band of at most 1 % of r: `meets` when discs of 0.99 r meet (so
// the tube's own discs there meet); `clear` when no discs meet that are as
// much wider than r as the bends between them allow, up to 1.01 r (half
// way from r to the tightest bend between them: discs as wide as a bend
// would meet about it whatever the path did).
struct DiscsSay {
  bool meets = false, clear = true;
  double tightest = HUGE_VAL;  // the tightest bend of the path
};

DiscsSay discs_say(const std::vector<TopoDS_Edge>& edges, double r) {
  std::vector<Disc> discs = discs_along(edges, r / 40);
  DiscsSay out;
  // The tightest bend over runs of discs: a table of minima over runs of 2^k.
  std::vector<std::vector<double>> least{{}};
  for (const Disc& d : discs) {
    least[0].push_back(d.bend);
    out.tightest = std::min(out.tightest, d.bend);
  }
  for (std::size_t w = 1; 2 * w <= discs.size(); w *= 2) {
    const std::vector<double>& below = least.back();
    std::vector<double> next(below.size() - w);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] = std::min(below[i], below[i + w]);
    least.push_back(std::move(next));
  }
  auto tightest = [&](std::size_t i, std::size_t j) {
    std::size_t k = std::bit_width(j - i + 1) - 1;
    return std::min(least[k][i], least[k][j + 1 - (std::size_t{1} << k)]);
  };
  // Discs filed by cells of twice the widest disc, so those that can meet
  // lie in neighbouring cells.
  const double reach = 2 * 1.01 * r;
  std::map<std::array<long, 3>, std::vector<std::size_t>> cells;
  auto cell = [&](const gp_XYZ& c) {
    return std::array<long, 3>{std::lround(std::floor(c.X() / reach)), std::lround(std::floor(c.Y() / reach)),
                               std::lround(std::floor(c.Z() / reach))};
  };
  for (std::size_t i = 0; i < discs.size(); ++i) cells[cell(discs[i].c)].push_back(i);
  // The neighbouring cells' discs, looked up anew only where the next disc
  // along the path lies in another cell.
  std::array<long, 3> near_at{};
  std::vector<const std::vector<std::size_t>*> near;
  for (std::size_t i = 0; i < discs.size(); ++i) {
    std::array<long, 3> at = cell(discs[i].c);
    if (i == 0 || at != near_at) {
      near.clear();
      for (long dx = -1; dx <= 1; ++dx)
        for (long dy = -1; dy <= 1; ++dy)
          for (long dz = -1; dz <= 1; ++dz) {
            auto found = cells.find({at[0] + dx, at[1] + dy, at[2] + dz});
            if (found != cells.end()) near.push_back(&found->second);
          }
      near_at = at;
    }
    for (const std::vector<std::size_t>* in_cell : near)
      for (std::size_t j : *in_cell) {
        if (j <= i || (discs[i].straight >= 0 && discs[i].straight == discs[j].straight)) continue;
        if ((discs[i].c - discs[j].c).SquareModulus() > reach * reach) continue;
        if (meet(discs[i], discs[j], 0.99 * r)) {
          out.meets = true;
          out.clear = false;
          return out;
        }
        double wider = std::min(1.01 * r, (r + tightest(i, j)) / 2);
        if (out.clear && meet(discs[i], discs[j], wider)) out.clear = false;
      }
  }
  return out;
}

// The check against discs laid densely along random paths (rounded
// polylines and splines): where discs 1 % narrower than the tube meet, it
// must find a meeting; where discs 1 % wider keep apart, it must find none.
// Half the rounded paths have bends from 1.001 to 1.2 times the tube's
// radius, where discs near a bend come within a hair of each other; the
// last rounds round such bends between straights and bowed splines, so
// spline pieces lie next to, and near, the tight bends.
TEST(PathClearance, AgreesWithDiscsLaidDenselyAlongRandomPaths) {
  std::mt19937 rng(20261214);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  int meeting = 0, clear = 0, tight = 0, beside_splines = 0;
  for (int round = 0; round < 200; ++round) {
    auto body = std::make_shared<WireBody>();
    // A walk of long legs turning by up to 140 degrees (90 for a spline),
    // kept to a flat slab so it comes back across itself; every fourth a
    // coil of short legs that comes back near itself within a few legs.
    std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
    bool mixed = round >= 120;
    bool coil = !mixed && round % 4 == 2, rounded = mixed || round % 2 == 0;
    double heading = uniform(0, 2 * std::numbers::pi), turn = rounded ? 2.4 : 1.6;
    for (int k = 0; k < 9; ++k) {
      heading += coil ? uniform(1.9, 2.2) : uniform(-turn, turn);
      double leg = coil ? uniform(10, 14) : uniform(30, 50);
      const gp_Pnt& at = points.back();
      double z = coil ? at.Z() + uniform(0, 2) : std::clamp(at.Z() + uniform(-1, 1), -1.0, 1.0);
      if (mixed) z = 0;  // a bend meets a spline that leaves its plane at a slight corner
      points.emplace_back(at.X() + leg * std::cos(heading), at.Y() + leg * std::sin(heading), z);
    }
    double bend = coil ? uniform(2, 3) : uniform(3, 5);
    // Every other leg of a mixed path a spline bowed to one side by up to
    // a quarter of its length.
    std::vector<EdgePtr> legs;
    for (std::size_t k = 1; mixed && k < points.size(); ++k) {
      const gp_Pnt &a = points[k - 1], &b = points[k];
      if ((k + round) % 2 == 0) {
        legs.push_back(test::line(a, b));
        continue;
      }
      double bow = uniform(-0.25, 0.25);
      gp_Pnt middle((a.X() + b.X()) / 2 - bow * (b.Y() - a.Y()), (a.Y() + b.Y()) / 2 + bow * (b.X() - a.X()),
                    (a.Z() + b.Z()) / 2);
      legs.push_back(spline({a, middle, b}).front());
    }
    std::vector<EdgePtr> path;
    try {
      path = rounded ? test::rounded_path(*body, points, bend, legs) : spline(points);
    } catch (const host::GeometryError&) {
      continue;  // a bend that does not fit its legs
    }
    std::vector<TopoDS_Edge> edges;
    try {
      edges = host::sweep_path(path);
    } catch (const host::GeometryError&) {
      continue;
    }
    bool tight_bends = mixed || (rounded && round % 8 < 4);
    double r = tight_bends ? bend / uniform(1.001, 1.2) : uniform(1, 3);
    DiscsSay say = discs_say(edges, r);
    if (!tight_bends && say.tightest < 1.5 * r) continue;
    if (say.tightest <= r) continue;         // a spline tighter than the tube: the sweep refuses it first
    if (!say.meets && !say.clear) continue;  // too close to call by the discs
    SCOPED_TRACE("round " + std::to_string(round) + ", bends " + std::to_string(bend / r) + " times the tube");
    EXPECT_EQ(host::find_self_clash(edges, r).has_value(), say.meets);
    (say.meets ? meeting : clear) += 1;
    tight += tight_bends ? 1 : 0;
    beside_splines += mixed && !say.meets ? 1 : 0;
  }
  // The random paths hold both kinds, and tight bends, splines beside them.
  EXPECT_GT(meeting, 10);
  EXPECT_GT(clear, 10);
  EXPECT_GT(tight, 10);
  EXPECT_GT(beside_splines, 10);
}

// Single corners and U-turns whose legs pass 0.7 apart, in every direction,
// bent from 1.001 to 1.2 times the section's reach from the path, round
// sections and flat: the tube keeps clear of itself (the discs say so),
// and every one builds, with volume = section area x path length.
TEST(PathClearance, TightCornersAndUTurnsBuildExactly) {
  std::mt19937 rng(51);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  int built = 0;
  for (int round = 0; round < 80; ++round) {
    bool flat = round % 2 == 1, uturn = round % 4 >= 2;
    host::Profile profile =
        flat ? host::Profile::rectangle(uniform(2, 8), uniform(0.5, 3)) : host::Profile::circle(uniform(1, 4));
    const double reach = profile.extent();
    double bend = reach * uniform(1.001, uturn ? std::min(1.2, 1 + 0.35 / reach) : 1.2);
    // In the plane z = 0, then turned about a random axis; the legs as long
    // as the bends need and more.
    double turn = uturn ? std::numbers::pi / 2 : uniform(0.1, 3.05), room = bend * std::tan(turn / 2);
    std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(room + uniform(20, 60), 0, 0)};
    if (uturn) {
      double apart = 2 * reach + 0.7;
      points.emplace_back(points[1].X(), apart, 0);
      points.emplace_back(points[1].X() - uniform(10, 80), apart, 0);
    } else {
      double leg = room + uniform(1, 60);
      points.emplace_back(points[1].X() + leg * std::cos(turn), leg * std::sin(turn), 0);
    }
    gp_Trsf spin;
    spin.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(uniform(-1, 1), uniform(-1, 1), uniform(0.1, 1))),
                     uniform(0, 2 * std::numbers::pi));
    for (gp_Pnt& p : points) p.Transform(spin);
    SCOPED_TRACE("round " + std::to_string(round) + (flat ? ", flat" : ", round") + (uturn ? ", a U-turn" : "") +
                 ", bends " + std::to_string(bend / reach) + " times the section's reach");
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> path = test::rounded_path(*body, points, bend);
    std::vector<TopoDS_Edge> edges = host::sweep_path(path);
    DiscsSay say = discs_say(edges, reach);
    ASSERT_TRUE(say.clear);
    host::SweepResult r;
    try {
      r = host::sweep(profile, host::path_start_plane(path), path);
    } catch (const host::GeometryError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    double length = 0;
    for (const EdgePtr& e : path) length += e->length();
    EXPECT_NEAR(r.volume / (profile.area() * length), 1.0, 1e-9);
    ++built;
  }
  EXPECT_EQ(built, 80);
}

// Splines that double back to a tip about as wide as the tube (from 1.001
// to 1.5 times its radius), in each axis plane and in random directions:
// the tip's second leg ends beside the first or across it, and some go on
// past it. Where discs laid densely meet, the sweep refuses the tube as
// passing through itself; where they keep clear, it builds with volume =
// section area x centreline length. The clearance check takes the pieces'
// curvature from the sweep's own tightest turn, so a piece with a tip
// inside it is never taken for gently bent.
TEST(PathClearance, SplinesThatDoubleBackToANarrowTipAgreeWithDiscs) {
  std::mt19937 rng(60);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<std::pair<gp_Vec, gp_Vec>> frames;  // along, off
  const gp_Vec axes[] = {gp_Vec(1, 0, 0), gp_Vec(0, 1, 0), gp_Vec(0, 0, 1)};
  for (int a = 0; a < 3; ++a)
    for (int o = 0; o < 3; ++o)
      if (a != o) frames.push_back({axes[a], axes[o]});
  for (int i = 0; i < 6; ++i) {
    gp_Vec along(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)), off(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    along.Normalize();
    frames.push_back({along, (off - along * off.Dot(along)).Normalized()});
  }
  int meeting = 0, built = 0;
  for (int round = 0; round < 240; ++round) {
    const auto& [along, off] = frames[round % frames.size()];
    const double x = uniform(200, 600) * (round % 2 ? 1 : -1), d = uniform(-8, 8);
    std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0).Translated(along * 100 + off * x),
                               gp_Pnt(0, 0, 0).Translated(along * 10 + off * d)};
    if (round % 3 == 0) {
      gp_Vec on(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      points.push_back(points.back().Translated(on.Normalized() * 30));
    }
    std::vector<EdgePtr> path;
    try {
      host::CurvePtr curve = host::interpolate_bspline(points, {});
      path = {Edge::make_on_range(curve, curve->first_parameter(), curve->last_parameter())};
    } catch (const host::GeometryError&) {
      continue;
    }
    const double tip = host::tightest_turn(*path[0]->curve(), path[0]->s_start(), path[0]->s_end()).radius;
    const double r = tip / uniform(1.001, 1.5);
    if (r < 0.5 || r > 5) continue;  // discs every r / 40 along it: enough, and not too many
    std::vector<TopoDS_Edge> edges = host::sweep_path(path);
    DiscsSay say = discs_say(edges, r);
    if (say.tightest <= r || (!say.meets && !say.clear)) continue;
    SCOPED_TRACE("round " + std::to_string(round) + ": off by " + std::to_string(x) + ", back to " + std::to_string(d) +
                 ", tube " + std::to_string(r) + ", tip " + std::to_string(tip));
    EXPECT_EQ(host::find_self_clash(edges, r).has_value(), say.meets);
    host::Profile profile = host::Profile::circle(r);
    try {
      host::SweepResult swept = host::sweep(profile, host::path_start_plane(path), path);
      EXPECT_TRUE(say.clear);
      EXPECT_NEAR(swept.volume / (profile.area() * path[0]->length()), 1.0, 1e-5);
      ++built;
    } catch (const host::GeometryError& e) {
      EXPECT_TRUE(say.meets) << e.what();
      EXPECT_NE(std::string(e.what()).find("would pass through itself"), std::string::npos) << e.what();
      ++meeting;
    }
  }
  EXPECT_GT(meeting, 10);
  EXPECT_GT(built, 10);
}

// A helix of radius `radius` rising `pitch` a turn about the z axis, laid as
// `pieces` splines of `through` points each over `turns` turns; each piece
// starts along the helix and ends along it, so the path runs on smoothly.
std::vector<EdgePtr> helix_of_splines(double radius, double pitch, double turns, int pieces, int through) {
  auto at = [&](double t) {
    const double a = 2 * std::numbers::pi * t;
    return gp_Pnt(radius * std::cos(a), radius * std::sin(a), pitch * t);
  };
  auto along = [&](double t) {
    const double a = 2 * std::numbers::pi * t;
    return gp_Vec(-2 * std::numbers::pi * radius * std::sin(a), 2 * std::numbers::pi * radius * std::cos(a), pitch);
  };
  std::vector<EdgePtr> path;
  host::VertexPtr start = Vertex::make(at(0));
  for (int k = 0; k < pieces; ++k) {
    const double t0 = turns * k / pieces, t1 = turns * (k + 1) / pieces;
    std::vector<gp_Pnt> points;
    std::vector<std::optional<gp_Vec>> tangents(static_cast<std::size_t>(through));
    for (int i = 0; i < through; ++i) points.push_back(at(t0 + (t1 - t0) * i / (through - 1)));
    tangents.front() = along(t0);
    tangents.back() = along(t1);
    host::VertexPtr end = Vertex::make(points.back());
    path.push_back(Edge::make(host::interpolate_bspline(points, tangents), start, end));
    start = end;
  }
  return path;
}

// A random path of the kinds the clearance check's shortcuts are weighed on,
// with its tube's radius; nothing where a draw makes no path. Kinds:
// 0, coils of spline pieces whose turns lie just clear of each other or just
// through; 1, tubes about as wide as a spline's tip (where a tube meets
// itself round the tip, found only from pieces close along the path); 2,
// flat S-bends (no bound where a spline runs straight); 3, rounded walks with
// bowed spline legs; 4, splines through points clustered within a few
// units and then spread up to twenty times further (pieces cut from one
// spline many times longer than others); 5, U-turns whose legs lie a hair
// either side of the distance at which their tubes touch, to the
// resolution; 6, a rounded path whose legs cross one over the other as
// far apart.
// How much further apart than touching two legs of a path lie: a quarter,
// a half and three quarters of the resolution either way of it included.
constexpr double kTouching[] = {0, 0.25e-6, 0.5e-6, 0.75e-6, 1e-6, 2e-6, -0.25e-6};

struct Drawn {
  std::vector<TopoDS_Edge> edges;
  double r = 1;
};

std::optional<Drawn> random_path(int kind, int round, std::mt19937& rng) {
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto body = std::make_shared<WireBody>();
  std::vector<EdgePtr> path;
  double r = 1;
  try {
    if (kind == 0) {
      // Turns from half a tube apart to half a tube clear; the coil as
      // tight as the tube and up.
      r = uniform(0.5, 3);
      const double coil = r * uniform(1.05, 6);
      path = helix_of_splines(coil, 2 * r + r * uniform(-0.5, 0.5), uniform(1.3, 3), 6 + round % 20, 3 + round % 3);
    } else if (kind == 1) {
      gp_Vec along(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)), off(uniform(-1, 1), uniform(-1, 1), 0);
      along.Normalize();
      off = (off - along * off.Dot(along)).Normalized();
      std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0).Translated(along * 100 + off * uniform(100, 400)),
                                 gp_Pnt(0, 0, 0).Translated(along * 10 + off * uniform(-8, 8))};
      if (round % 3 == 0) points.push_back(points.back().Translated(along * uniform(-30, 30)));
      path = spline(points);
      const double tip = host::tightest_turn(*path[0]->curve(), path[0]->s_start(), path[0]->s_end()).radius;
      if (tip < 0.5 || tip > 6) return std::nullopt;
      r = tip * uniform(0.8, 1.5);
    } else if (kind == 2) {
      std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
      for (int k = 0; k < 5; ++k)
        points.emplace_back(points.back().X() + uniform(10, 30), uniform(-15, 15), round % 8 == 2 ? 0 : uniform(-1, 1));
      path = spline(points);
      r = uniform(0.5, 8);
    } else if (kind == 3) {
      std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
      double heading = uniform(0, 2 * std::numbers::pi);
      for (int k = 0; k < 7; ++k) {
        heading += uniform(-2.4, 2.4);
        const double leg = uniform(20, 40);
        points.emplace_back(points.back().X() + leg * std::cos(heading), points.back().Y() + leg * std::sin(heading),
                            uniform(-1, 1));
      }
      std::vector<EdgePtr> legs;
      for (std::size_t k = 1; k < points.size(); ++k) {
        const gp_Pnt &a = points[k - 1], &b = points[k];
        const double bow = uniform(-0.25, 0.25);
        legs.push_back(k % 2 ? test::line(a, b)
                             : spline({a,
                                       gp_Pnt((a.X() + b.X()) / 2 - bow * (b.Y() - a.Y()),
                                              (a.Y() + b.Y()) / 2 + bow * (b.X() - a.X()), (a.Z() + b.Z()) / 2),
                                       b})
                                   .front());
      }
      r = uniform(1, 4);
      path = test::rounded_path(*body, points, r * uniform(1.01, 1.5), legs);
    } else if (kind == 4) {
      // Round an arc (a helix out of the plane), then far off and, half the
      // time, back past the cluster.
      const double near = uniform(1, 10), far = near * uniform(3, 20), start = uniform(0, 6.28),
                   step = uniform(0.4, 0.9), pitch = near * uniform(-0.3, 0.3);
      std::vector<gp_Pnt> points;
      for (int k = 0; k < 3 + round % 3; ++k)
        points.emplace_back(near * std::cos(start + step * k), near * std::sin(start + step * k), pitch * k);
      for (int k = 0; k < 1 + round % 2; ++k) {
        const double x = uniform(-1, 1), y = uniform(-1, 1), z = uniform(-1, 1);
        points.push_back(points.back().Translated(gp_Vec(x, y, z) * far));
      }
      if (round % 2 == 0) points.push_back(points.front().Translated(gp_Vec(0, 0, near * uniform(0.2, 2))));
      path = spline(points);
      r = near * uniform(0.1, 0.4);
    } else if (kind == 6) {
      // Along x, then round and back along y at height 2 r + delta over it:
      // discs of the two legs meet where delta is within the resolution.
      r = uniform(0.5, 5);
      const double h = 2 * r + kTouching[round % 7], l = 20 * r;
      path = test::rounded_path(*body, {{-l, 0, 0}, {l, 0, 0}, {l, -l, h}, {0, -l, h}, {0, l, h}}, 1.5 * r);
    } else {
      // Legs 2R apart round a half turn of radius R = r + delta / 2: the
      // tubes touch where delta is within the resolution.
      r = uniform(0.5, 5);
      const double bend = r + kTouching[round % 7] / 2, leg = uniform(3, 40) * r;
      const double turn = uniform(0, 2 * std::numbers::pi);
      const gp_Vec x(std::cos(turn), std::sin(turn), 0), y(-std::sin(turn), std::cos(turn), 0);
      const gp_Pnt o = gp_Pnt(0, 0, 0).Translated(x * leg), back = o.Translated(y * 2 * bend);
      auto circle = host::make_circle(o.Translated(y * bend), gp_Vec(0, 0, 1), bend, -y);
      path = {test::line(gp_Pnt(0, 0, 0), o), Edge::make_on_range(circle, 0, std::numbers::pi),
              test::line(back, gp_Pnt(0, 0, 0).Translated(y * 2 * bend))};
    }
    return Drawn{host::sweep_path(path), r};
  } catch (const host::GeometryError&) {
    return std::nullopt;
  }
}

// Whether the check answers on the path as with the whole computation's
// limits: the same places, distance and length between, to the last bit,
// or none; nothing when either finds no meeting.
std::optional<host::SelfClash> answered_alike(const Drawn& drawn, const host::ClashLimits& whole) {
  // Few kernel checks: the two must agree whatever the limits.
  host::ClashLimits limits, all = whole;
  limits.kernel_checks = all.kernel_checks = 4;
  const std::optional<host::SelfClash> fast = host::find_self_clash(drawn.edges, drawn.r, limits),
                                       told = host::find_self_clash(drawn.edges, drawn.r, all);
  EXPECT_EQ(fast.has_value(), told.has_value());
  if (!fast || !told) return std::nullopt;
  EXPECT_TRUE(fast->first.IsEqual(told->first, 0.0));
  EXPECT_TRUE(fast->second.IsEqual(told->second, 0.0));
  EXPECT_EQ(fast->distance, told->distance);
  EXPECT_EQ(fast->apart, told->apart);
  return told;
}

// The clearance check weighs a spline's pieces first by a bound of their
// curvature and takes their own only between the pieces of a pair that
// comes near: on random paths it answers exactly what it answers with every
// piece's curvature taken first (the same places, distance and length
// between, or none).
TEST(PathClearance, CurvatureBoundsAnswerAsEveryCurvatureTaken) {
  std::mt19937 rng(6503);
  int meeting = 0, clear = 0;
  for (int round = 0; round < 160; ++round) {
    std::optional<Drawn> drawn = random_path(round % 4, round, rng);
    if (!drawn) continue;
    SCOPED_TRACE("round " + std::to_string(round) + ", tube " + std::to_string(drawn->r));
    host::ClashLimits whole;
    whole.exact_curvature = true;
    (answered_alike(*drawn, whole) ? meeting : clear) += 1;
  }
  EXPECT_GT(meeting, 20);
  EXPECT_GT(clear, 20);
}

// The pairs of pieces that come near are found under a tree of boxes about
// runs of pieces, leaving out runs close along the path: on random paths of
// every kind above, boundaries included (legs side by side and crossing a
// quarter of the resolution either side of touching), the check answers exactly what asking every
// pair of pieces answers: the same places, distance and length between, to
// the last bit, or none.
TEST(PathClearance, TheTreeOfBoxesAnswersAsEveryPairAsked) {
  std::mt19937 rng(7717);
  int meeting = 0, clear = 0, boundary_meeting = 0, boundary_clear = 0;
  for (int round = 0; round < 280; ++round) {
    const int kind = round % 7;
    std::optional<Drawn> drawn = random_path(kind, round / 7, rng);
    if (!drawn) continue;
    SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind) + ", tube " +
                 std::to_string(drawn->r));
    host::ClashLimits whole;
    whole.every_pair = true;
    const bool meets = answered_alike(*drawn, whole).has_value();
    (meets ? meeting : clear) += 1;
    if (kind >= 5) (meets ? boundary_meeting : boundary_clear) += 1;
  }
  EXPECT_GT(meeting, 40);
  EXPECT_GT(clear, 40);
  EXPECT_GT(boundary_meeting, 10);
  EXPECT_GT(boundary_clear, 10);
}

}  // namespace
