// Sweeps checked against an oracle: a profile centred on its path sweeps a
// solid of volume section area x centreline length (exactly on lines and
// arcs; closely with a spline), with planar end faces at the path's ends.
// Degenerate paths are refused before the kernel is asked.
#include "host/geometry/sweep.h"

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <GeomLProp_CLProps.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Vec2d.hxx>

#include <cmath>
#include <random>
#include <sstream>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/frame_steps.h"
#include "host/geometry/solid_ops.h"
#include "tests/support/wire_paths.h"

namespace {

using host::Edge;
using host::EdgePtr;
using host::Vertex;
using host::WireBody;

using test::line;
using test::rounded_path;

double face_area(const TopoDS_Face& f) {
  GProp_GProps p;
  BRepGProp::SurfaceProperties(f, p);
  return p.Mass();
}

struct Oracle {
  const char* name;
  std::function<host::Profile()> profile;
  std::vector<gp_Pnt> points;
  double radius;
  double tolerance;
  bool spline = false;
};

TEST(Sweep, VolumeIsSectionAreaTimesCentrelineLength) {
  const Oracle cases[] = {
      {"circle along an L", [] { return host::Profile::circle(2); }, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}}, 10, 1e-6},
      {"rectangle along an L",
       [] { return host::Profile::rectangle(4, 3); },
       {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}},
       10,
       1e-6},
      {"circle along a 3D path",
       [] { return host::Profile::circle(1.5); },
       {{0, 0, 0}, {60, 0, 0}, {60, 40, 20}, {10, 50, 60}, {10, 90, 60}},
       8,
       1e-6},
      {"rectangle along a 3D path",
       [] { return host::Profile::rectangle(3, 2); },
       {{0, 0, 0}, {60, 0, 0}, {60, 40, 20}, {10, 50, 60}, {10, 90, 60}},
       8,
       1e-6},
      {"lens of two arcs along a 3D path",
       [] {
         return host::Profile::loop({{{-2, 0}, gp_Pnt2d(0, 1)}, {{2, 0}, gp_Pnt2d(0, -1)}});
       },
       {{0, 0, 0}, {60, 0, 0}, {60, 40, 20}},
       8,
       1e-6},
      {"circle along a line and a spline",
       [] { return host::Profile::circle(1); },
       {{-40, 0, 0}, {0, 0, 0}, {10, 20, 0}, {30, 25, 0}, {50, 10, 0}},
       6,
       1e-3,
       true},
  };
  for (const Oracle& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> segments;
    if (c.spline) {
      segments.push_back(line(c.points[0], c.points[1]));
      std::vector<gp_Pnt> through(c.points.begin() + 1, c.points.end());
      auto curve = host::interpolate_bspline(through, {});
      segments.push_back(Edge::make(curve, Vertex::make(through.front()), Vertex::make(through.back())));
    }
    std::vector<EdgePtr> path = rounded_path(*body, c.points, c.radius, segments);
    host::Profile profile = c.profile();
    host::SweepResult r = host::sweep(profile, host::path_start_plane(path), path);

    double centreline = 0;
    for (const EdgePtr& e : path) centreline += e->length();
    EXPECT_TRUE(BRepCheck_Analyzer(r.solid).IsValid());
    EXPECT_NEAR(r.volume / (profile.area() * centreline), 1.0, c.tolerance);
    // The end faces are the profile at the path's two ends.
    EXPECT_NEAR(face_area(r.begin_face), profile.area(), 1e-6 * profile.area());
    EXPECT_NEAR(face_area(r.end_face), profile.area(), 1e-6 * profile.area());
    EXPECT_LT(BRepAdaptor_Surface(r.begin_face).Plane().Distance(path.front()->start()->position()), 1e-6);
    EXPECT_LT(BRepAdaptor_Surface(r.end_face).Plane().Distance(path.back()->end()->position()), 1e-6);
  }
}

// A flat section (a stadium 20 x 2) along a path of lines with bends that
// runs in from the corner of the working extent and climbs out of the
// plane: 1.4 km in space. At the kernel's default tolerance the long leg's
// round sides drifted off it and the solid held 3.5e-4 too little; laid
// either way across the path, the solid holds section area x centreline.
TEST(Sweep, AFlatSectionAlongALongPathInSpaceHoldsItsSectionTimesItsLength) {
  const host::Profile stadium =
      host::Profile::loop({{{-9, -1}, {}}, {{9, -1}, gp_Pnt2d(10, 0)}, {{9, 1}, {}}, {{-9, 1}, gp_Pnt2d(-10, 0)}});
  const std::vector<gp_Pnt> points{{999998, 999998, 0}, {2540, 0, 0}, {2540, 2540, 2540}, {5080, 2540, 2540}};
  for (const gp_Vec& across : {gp_Vec(1, 0, 0), gp_Vec(0, 0, 1)}) {
    SCOPED_TRACE("width along " + std::to_string(across.X()) + "," + std::to_string(across.Z()));
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> path = rounded_path(*body, points, 10);
    double centreline = 0;
    for (const EdgePtr& e : path) centreline += e->length();
    host::SweepResult r = host::sweep(stadium, host::path_start_plane(path, gp_Trsf(), across), path);
    EXPECT_TRUE(BRepCheck_Analyzer(r.solid).IsValid());
    EXPECT_NEAR(r.volume / (stadium.area() * centreline), 1.0, 1e-6);
  }
}

TEST(Sweep, PathGivenBackwardsOrWithReversedEdgesSweepsTheSame) {
  auto body = std::make_shared<WireBody>();
  std::vector<EdgePtr> path = rounded_path(*body, {{0, 0, 0}, {50, 0, 0}, {50, 30, 0}}, 5);
  std::vector<EdgePtr> backwards(path.rbegin(), path.rend());
  auto profile = host::Profile::circle(1);
  double forward = host::sweep(profile, host::path_start_plane(path), path).volume;
  host::SweepResult back = host::sweep(profile, host::path_start_plane(backwards), backwards);
  EXPECT_NEAR(back.volume, forward, 1e-9 * forward);
  EXPECT_LT(BRepAdaptor_Surface(back.begin_face).Plane().Distance(gp_Pnt(50, 30, 0)), 1e-6);
}

TEST(Sweep, DegeneratePathsAreRefusedBeforeTheKernelSweeps) {
  struct Refusal {
    const char* name;
    std::function<std::vector<EdgePtr>()> path;
    double profile_radius;
    const char* text;
  };
  const Refusal refusals[] = {
      {"sharp corner",
       [] {
         return std::vector{line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 10, 0})};
       },
       1, "sharp corner of 90 degrees at (10 0 0)"},
      {"reversal",
       [] {
         return std::vector{line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {5, 0, 0})};
       },
       1, "reverses at (10 0 0)"},
      {"gap",
       [] {
         return std::vector{line({0, 0, 0}, {10, 0, 0}), line({11, 0, 0}, {20, 0, 0})};
       },
       1, "not connected at (10 0 0)"},
      {"empty", [] { return std::vector<EdgePtr>{}; }, 1, "no edges"},
      {"point edge",
       [] {
         return std::vector{Edge::make_point_edge(Vertex::make({0, 0, 0}))};
       },
       1, "has no curve"},
      {"bend tighter than the profile",
       [] {
         auto body = std::make_shared<WireBody>();
         return rounded_path(*body, {{0, 0, 0}, {50, 0, 0}, {50, 30, 0}}, 2);
       },
       3, "does not fit the bend of radius 2"},
      {"beyond the working extent",
       [] {
         return std::vector{line({0, 0, 0}, {2e6, 0, 0})};
       },
       1, "outside the modeler's working extent"},
      // Out along x, round, back across the first leg: the tube would pass
      // through itself where the legs cross at (30 0 0).
      {"a tube through itself",
       [] {
         auto body = std::make_shared<WireBody>();
         return rounded_path(*body, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 0}, {30, -20, 0}}, 5);
       },
       1, "pass through itself: the path near (30 0 0) comes within 0 of the path near (30 0 0)"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    try {
      std::vector<EdgePtr> path = r.path();
      gp_Ax3 plane(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));
      host::sweep(host::Profile::circle(r.profile_radius), plane, path);
      ADD_FAILURE() << "swept";
    } catch (const host::GeometryError& e) {
      EXPECT_NE(std::string(e.what()).find(r.text), std::string::npos) << e.what();
    }
  }
  // Coincident points make no edge at all.
  EXPECT_THROW(line({1, 1, 1}, {1, 1, 1}), host::GeometryError);
  // A profile that crosses itself, or a plane away from the path's start.
  EXPECT_THROW(host::Profile::loop({{{0, 0}, {}}, {{2, 2}, {}}, {{2, 0}, {}}, {{0, 2}, {}}}), host::GeometryError);
  std::vector<EdgePtr> straight{line({0, 0, 0}, {10, 0, 0})};
  EXPECT_THROW(host::sweep(host::Profile::circle(1), gp_Ax3(gp_Pnt(5, 0, 0), gp_Dir(1, 0, 0)), straight),
               host::GeometryError);
}

// A refusal keeps the measures it names as the sweep found them, beside its
// text written to six digits: the profile's reach toward a sharp corner's
// bend, a bend's radius and the reach it does not fit, the distance stretches
// that meet are to lie apart, the places named. A caller names its limits
// from these.
TEST(Sweep, ARefusalKeepsTheMeasuresItNamesAsNumbers) {
  const double r = 3.999992;  // written "3.99999"
  struct Case {
    const char* name;
    std::function<std::vector<EdgePtr>(WireBody&)> path;
    const char* text;
    host::SweepMeasures measures;
  };
  const Case cases[] = {
      {"a sharp corner",
       [](WireBody&) {
         return std::vector{line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 10, 0})};
       },
       "larger than the profile (3.99999 from",
       {.reach = r, .places = {{10, 0, 0}}}},
      {"a reversal",
       [](WireBody&) {
         return std::vector{line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {5, 0, 0})};
       },
       "reverses at (10 0 0)",
       {.places = {{10, 0, 0}}}},
      {"a bend tighter than the profile",
       [](WireBody& body) {
         return rounded_path(body, {{0, 0, 0}, {50, 0, 0}, {50, 30, 0}}, 3.9999915);
       },
       "the profile (3.99999 from the path toward the bend's centre) does not fit the bend of radius 3.99999",
       {.reach = r, .radius = 3.9999915, .places = {}}},
      {"a tube through itself",
       [](WireBody& body) {
         return rounded_path(body, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 0}, {30, -20, 0}}, 5);
       },
       "lay these stretches more than 7.99999 apart",
       {.apart = 2 * r, .places = {{30, 0, 0}, {30, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = std::make_shared<WireBody>();
    const std::vector<EdgePtr> path = c.path(*body);
    try {
      host::sweep(host::Profile::circle(r), gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), path);
      ADD_FAILURE() << "swept";
      continue;
    } catch (const host::GeometryError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      const host::SweepMeasures& m = host::last_sweep_measures();
      EXPECT_EQ(m.text, e.what());
      EXPECT_NEAR(m.reach, c.measures.reach, 1e-12);
      EXPECT_NEAR(m.radius, c.measures.radius, 1e-12);
      EXPECT_NEAR(m.apart, c.measures.apart, 1e-12);
      if (c.measures.places.empty()) continue;
      ASSERT_EQ(m.places.size(), c.measures.places.size());
      for (std::size_t i = 0; i < m.places.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(m.places[i][k], c.measures.places[i][k], 1e-9);
    }
  }
  // A sweep that goes past its checks keeps none.
  std::vector<EdgePtr> straight{line({0, 0, 0}, {10, 0, 0})};
  host::sweep(host::Profile::circle(1), gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), straight);
  EXPECT_TRUE(host::last_sweep_measures().text.empty());
}

// A bend beside a curve ends on the vertex it shares with the curve within
// the fillet's tolerance, not on its own circle's point (the curve leaves
// the bend's plane by a hair): here an arc whose end vertex lies up to
// 1e-5 off its circle, and the line after it from that vertex, on which
// it lies up to as far the other way. The sweep takes
// the joint for one point, and so does the spine it sweeps: the path is one
// connected line, and its solid holds section area x centreline.
TEST(Sweep, EdgesThatMeetWithinTheJointToleranceSweepAsOneLine) {
  for (const double off : {0.0, 4.8e-6, 9e-6, 1.9e-5}) {
    SCOPED_TRACE(off);
    // The arc ends at 120,20,0; the line after it runs from 120 + off,20,0.
    const gp_Pnt end(120 + off / 2, 20, 0), line_start(120 + off, 20, 0);
    const host::VertexPtr joint = Vertex::make(end), start = Vertex::make({100, 0, 0});
    std::vector<EdgePtr> path{
        line({0, 0, 0}, {100, 0, 0}),
        Edge::make(host::make_circle({100, 20, 0}, gp_Vec(0, 0, 1), 20, gp_Vec(0, -1, 0)), start, joint),
        Edge::make(host::make_straight(line_start, gp_Vec(line_start, gp_Pnt(120 + off, 100, 0))), joint,
                   Vertex::make({120 + off, 100, 0}))};
    const host::Profile profile = host::Profile::circle(3);
    const host::SweepResult r = host::sweep(profile, host::path_start_plane(path), path);
    double centreline = 0;
    for (const EdgePtr& e : path) centreline += e->length();
    EXPECT_TRUE(BRepCheck_Analyzer(r.solid).IsValid());
    EXPECT_NEAR(r.volume / (profile.area() * centreline), 1.0, 1e-6);
  }
}

// Where a curve turns tightest, against its curvature sampled 20 000 times
// (which can only miss a narrow tip, never find one tighter than it is): on
// random splines, some with a tip far narrower than 64 samples of the curve
// apart, the radius found is never wider than the dense samples show, and it
// is the curve's own radius at the place found. A spline that turns tighter
// than the profile is refused naming the curve (its middle), the radius and
// the place; the same spline about a thinner profile is swept.
TEST(Sweep, ACurveIsRefusedAtTheRadiusItTurnsAtMostTightly) {
  std::mt19937_64 rng(55);
  std::uniform_real_distribution<double> u(-1, 1);
  auto radius_at = [](const host::Curve& c, double s) {
    GeomLProp_CLProps props(c.geom(), s, 2, host::kResolution);
    return 1.0 / props.Curvature();
  };
  std::vector<std::vector<gp_Pnt>> splines = {{{0, 0, 0}, {50, 100, 0}, {0, 10, 0}},
                                              {{0, 0, 0}, {50, 100, 0}, {0.5, 10, 0}, {-50, 20, 0}}};
  for (int i = 0; i < 40; ++i) {
    std::vector<gp_Pnt> pts{{0, 0, 0}};
    int n = 3 + i % 4;
    for (int k = 1; k < n; ++k)
      pts.push_back({pts.back().X() + 30 * u(rng), pts.back().Y() + 30 * u(rng), pts.back().Z() + 30 * u(rng)});
    // Every other spline doubles back on itself to a narrow tip.
    if (i % 2) pts.push_back(pts[pts.size() - 2].Translated(gp_Vec(u(rng), u(rng), u(rng)) * 0.5));
    splines.push_back(pts);
  }
  for (const std::vector<gp_Pnt>& pts : splines) {
    SCOPED_TRACE(::testing::PrintToString(pts.size()) + " points from " + host::describe_point(pts[1]));
    host::CurvePtr curve;
    try {
      curve = host::interpolate_bspline(pts, {});
    } catch (const host::GeometryError&) {
      continue;
    }
    double s0 = curve->first_parameter(), s1 = curve->last_parameter();
    double dense = HUGE_VAL;
    for (int k = 0; k <= 20000; ++k) dense = std::min(dense, radius_at(*curve, s0 + (s1 - s0) * k / 20000));
    host::TightestTurn turn = host::tightest_turn(*curve, s0, s1);
    EXPECT_LE(turn.radius, dense * (1 + 1e-9));
    EXPECT_NEAR(turn.radius, radius_at(*curve, turn.s), 1e-9 * turn.radius);
  }

  // The tip of 0,0,0 / 50,100,0 / 0,10,0 turns at a radius of about 0.025.
  host::CurvePtr tip = host::interpolate_bspline(splines[0], {});
  host::TightestTurn turn = host::tightest_turn(*tip, tip->first_parameter(), tip->last_parameter());
  EXPECT_NEAR(turn.radius, 0.025, 0.001);
  std::vector<EdgePtr> path{Edge::make(tip, Vertex::make(splines[0].front()), Vertex::make(splines[0].back()))};
  try {
    host::sweep(host::Profile::circle(2), host::path_start_plane(path), path);
    ADD_FAILURE() << "swept";
  } catch (const host::GeometryError& e) {
    gp_Pnt middle = path[0]->point((path[0]->s_start() + path[0]->s_end()) / 2);
    EXPECT_EQ(std::string(e.what()), "the profile (2 from the path) does not fit the curve through " +
                                         host::describe_point(middle) + ": it turns at a radius of " +
                                         host::describe_number(turn.radius) + " at " +
                                         host::describe_point(tip->point(turn.s)));
  }
  host::Profile thin = host::Profile::circle(0.9 * turn.radius);
  host::SweepResult thin_swept = host::sweep(thin, host::path_start_plane(path), path);
  EXPECT_NEAR(thin_swept.volume / (thin.area() * path[0]->length()), 1.0, 1e-4);
}

TEST(Sweep, SolidBodyCopiesShareTheShape) {
  auto body = std::make_shared<WireBody>();
  std::vector<EdgePtr> path = rounded_path(*body, {{0, 0, 0}, {50, 0, 0}, {50, 30, 0}}, 5);
  host::SolidBody solid(host::sweep(host::Profile::rectangle(2, 1), host::path_start_plane(path), path).solid);
  auto copy = solid.clone();
  EXPECT_EQ(copy->kind(), "solid");
  EXPECT_EQ(copy->digest(), solid.digest());
  EXPECT_TRUE(static_cast<host::SolidBody&>(*copy).shape().IsSame(solid.shape()));
}

// A corner built straight (a turn of 1e-7 to 9e-4 rad between two lines,
// toward the profile's x axis or square to it) with a short leg after it,
// in a round and a flat profile: swept with the section's area times the
// centreline. The kernel carried the section through such a kink askew and
// failed on the flat profile with a leg of a few tenths after it.
TEST(Sweep, ACornerBuiltStraightSweepsWhateverTheLegAfterIt) {
  const host::Profile round = host::Profile::circle(2);
  const host::Profile flat =
      host::Profile::loop({{{-4, 1}, {}}, {{4, 1}, gp_Pnt2d(5, 0)}, {{4, -1}, {}}, {{-4, -1}, gp_Pnt2d(-5, 0)}});
  for (const host::Profile* profile : {&round, &flat})
    for (double leg : {0.01, 0.05, 0.3, 3.0})
      for (double turn : {1e-7, 1.5e-7, 3e-7, 1e-6, 1.36e-6, 1e-5, 1e-4, 9e-4})
        for (const gp_Vec& toward : {gp_Vec(0, 1, 0), gp_Vec(1, 0, 0)}) {
          SCOPED_TRACE((profile == &round ? "round, leg " : "flat, leg ") + std::to_string(leg) + ", turn " +
                       std::to_string(turn * 1e6) + "e-6" +
                       (toward.Y() > 0 ? " toward the profile's x" : " square to it"));
          const gp_Pnt corner(0, 0, 31);
          const gp_Pnt end = corner.Translated(gp_Vec(0, 0, leg * std::cos(turn)) + toward * (leg * std::sin(turn)));
          std::vector<EdgePtr> path{line({0, 0, 0}, corner), line(corner, end)};
          host::SweepResult r = host::sweep(*profile, host::path_start_plane(path, {}, gp_Vec(0, 1, 0)), path);
          EXPECT_NEAR(r.volume / (profile->area() * (31 + leg)), 1.0, 1e-8);
        }
}

// A flat section (20 wide, 2 thick) bent about its thin side at 6: round
// those bends the tube the clearance check holds the path to is 6 wide, so a
// coil that climbs across the section's width and lays its last stretch over
// its first, dz above it, is held to the section itself. The oracle: the
// sweep turns the section at each corner about the corner's own axis, so the
// last stretch's section stands turned about the path by the twist the climb
// gives it; two rectangles keep apart by the most any of their four sides'
// directions parts them. Over them by a hair less than that parts them the
// cable is refused, by a hair more it is swept (area x centreline); at 15
// (apart by more than the 6-wide tube) it is refused, and a ribbon folded
// back on itself about its thin side (legs 2.1 apart, the section 2 thick)
// is swept.
TEST(Sweep, AFlatSectionsStretchesLaidAcrossItsWidthKeepTheirWidthApart) {
  const double radius = 6;
  const auto profile = host::Profile::rectangle(20, 2);
  auto coil = [](double dz) {
    return std::vector<gp_Pnt>{{30, 0, 0}, {100, 0, 0}, {100, 400, 0}, {0, 400, 0}, {0, 0, dz}, {90, 0, dz}};
  };
  auto plane_of = [](const std::vector<gp_Pnt>& points) {
    return gp_Ax3(points[0], gp_Dir(gp_Vec(points[0], points[1])), gp_Dir(0, 0, 1));
  };
  // How far apart the first and the last stretch's sections keep in the
  // plane across them (x = const): below 0, they overlap.
  auto gap = [&](double dz) {
    const std::vector<gp_Pnt> points = coil(dz);
    const gp_Ax3 start = plane_of(points);
    gp_Vec w(start.XDirection()), t(start.YDirection());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const gp_Vec a = gp_Vec(points[i - 1], points[i]).Normalized(), b = gp_Vec(points[i], points[i + 1]).Normalized();
      const gp_Ax1 axis(gp::Origin(), gp_Dir(a.Crossed(b)));
      w.Rotate(axis, a.Angle(b));
      t.Rotate(axis, a.Angle(b));
    }
    const gp_Vec2d w0(0, 1), t0(1, 0), w1(w.Y(), w.Z()), t1(t.Y(), t.Z()), centres(0, dz);  // (y, z)
    auto half = [](const gp_Vec2d& wide, const gp_Vec2d& thin, const gp_Vec2d& n) {
      return 10 * std::abs(wide.Dot(n)) + 1 * std::abs(thin.Dot(n));
    };
    double parted = -HUGE_VAL;
    for (const gp_Vec2d& n : {w0, t0, w1, t1})
      parted = std::max(parted, std::abs(centres.Dot(n)) - half(w0, t0, n) - half(w1, t1, n));
    return parted;
  };
  // Where the two sections just touch (the tube alone would keep stretches
  // 12 apart).
  double below = 2 * radius, above = 25;
  ASSERT_LT(gap(15), 0);
  ASSERT_LT(gap(below), 0);
  ASSERT_GT(gap(above), 0);
  for (int k = 0; k < 60; ++k) (gap((below + above) / 2) < 0 ? below : above) = (below + above) / 2;
  const double touch = (below + above) / 2;
  auto sweep = [&](double dz) {
    auto body = std::make_shared<WireBody>();
    const std::vector<gp_Pnt> points = coil(dz);
    std::vector<EdgePtr> path = rounded_path(*body, points, radius);
    return host::sweep(profile, plane_of(points), path);
  };
  for (double dz : {15.0, touch - 0.05}) {
    SCOPED_TRACE(dz);
    try {
      sweep(dz);
      ADD_FAILURE() << "swept through itself";
    } catch (const host::GeometryError& e) {
      EXPECT_NE(std::string(e.what()).find("the cable would pass through itself"), std::string::npos) << e.what();
    }
  }
  for (double dz : {touch + 0.05, 30.0}) {
    SCOPED_TRACE(dz);
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> path = rounded_path(*body, coil(dz), radius);
    double centreline = 0;
    for (const EdgePtr& e : path) centreline += e->length();
    EXPECT_NEAR(host::sweep(profile, plane_of(coil(dz)), path).volume / (profile.area() * centreline), 1.0, 1e-6);
  }
  // Folded back about its thin side at radius 1.001: legs 2.1 apart.
  auto body = std::make_shared<WireBody>();
  const std::vector<gp_Pnt> fold{{0, 0, 0}, {50, 0, 0}, {50, 2.1, 0}, {0, 2.1, 0}};
  std::vector<EdgePtr> path = rounded_path(*body, fold, 1.001);
  EXPECT_GT(host::sweep(profile, plane_of(fold), path).volume, 0);
}

// A flat section (20 wide, 2 thick) bent about its thin side at 6, then
// turned back by a spline (a U in a plane tilted by the climb dz) whose
// last straight crosses over the first, dz above it: the section after the
// curve is held as the sweep carries it (turned half round about the U's
// plane's normal), so the cable is refused a hair below where the two
// sections touch and swept a hair above (area x centreline). The oracle:
// straights crossing square, their sections meet where their extents along
// z overlap. At 15 the 6-wide tube keeps clear and the sections do not.
// Laid as far apart as the refusal names (where the sections touch), it is
// swept.
TEST(Sweep, AFlatSectionsStretchesAfterACurveKeepTheirWidthApart) {
  const double radius = 6;
  const auto profile = host::Profile::rectangle(20, 2);
  const gp_Ax3 start(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 0, 1));
  auto path_at = [&](WireBody& body, double dz) {
    std::vector<EdgePtr> path = rounded_path(body, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, radius);
    const std::vector<gp_Pnt> u{{100, 100, 0}, {75, 130, dz / 2}, {50, 100, dz}};
    path.push_back(Edge::make(host::interpolate_bspline(u, {gp_Vec(0, 1, 0), std::nullopt, gp_Vec(0, -1, 0)}),
                              Vertex::make(u.front()), Vertex::make(u.back())));
    path.push_back(line({50, 100, dz}, {50, -100, dz}));
    return path;
  };
  auto gap = [&](double dz) {
    // The width starts along z, the thickness along y; the bend turns the
    // thickness to x; the U turns both half round about its plane's normal.
    const gp_Ax1 normal(gp::Origin(), gp_Dir(gp_Vec(0, 1, 0).Crossed(gp_Vec(-50, 0, dz))));
    const gp_Vec w = gp_Vec(0, 0, 1).Rotated(normal, M_PI), t = gp_Vec(1, 0, 0).Rotated(normal, M_PI);
    return dz - 10 - (10 * std::abs(w.Z()) + 1 * std::abs(t.Z()));
  };
  double below = 2 * radius, above = 30;
  ASSERT_LT(gap(15), 0);
  ASSERT_LT(gap(below), 0);
  ASSERT_GT(gap(above), 0);
  for (int k = 0; k < 60; ++k) (gap((below + above) / 2) < 0 ? below : above) = (below + above) / 2;
  const double touch = (below + above) / 2;
  std::string named;
  for (double dz : {15.0, touch - 0.05}) {
    SCOPED_TRACE(dz);
    auto body = std::make_shared<WireBody>();
    try {
      host::sweep(profile, start, path_at(*body, dz));
      ADD_FAILURE() << "swept through itself";
    } catch (const host::GeometryError& e) {
      named = e.what();
      EXPECT_NE(named.find("the cable would pass through itself"), std::string::npos) << named;
    }
  }
  // How far apart the refusal asks the stretches to be laid: as far as the
  // two sections reach toward each other where they meet, no nearer than
  // where they touch, and less than the section's whole diagonal.
  const std::string more = "lay these stretches more than ";
  ASSERT_NE(named.find(more), std::string::npos) << named;
  const double apart = std::atof(named.c_str() + named.find(more) + more.size());
  EXPECT_GE(apart, touch);
  EXPECT_LT(apart, 2 * std::hypot(10, 1) - 0.1);
  for (double dz : {touch + 0.05, apart + 1e-4}) {
    SCOPED_TRACE(dz);
    auto body = std::make_shared<WireBody>();
    std::vector<EdgePtr> path = path_at(*body, dz);
    double centreline = 0;
    for (const EdgePtr& e : path) centreline += e->length();
    EXPECT_NEAR(host::sweep(profile, start, path).volume / (profile.area() * centreline), 1.0, 1e-5);
  }
}

}  // namespace
// A spline through points far apart next to points a few millimetres apart
// (a curve out of every plane) turns tightly over a great length; along its
// long, nearly straight span the kernel's frame law takes tens of thousands
// of steps (70 000 on to a point 1e6 mm away), whose smoothing took a
// minute whole: it is swept cut into pieces, with volume = section area x
// length, up to the working extent. A spline in one plane takes the law one
// step whatever its length: a parabola with a 3 mm tip, 30 m to 900 m long,
// through 3 points and through 7 at equal arc length, sweeps whole, its
// volume right to 1e-7.
TEST(Sweep, LongSplinesSweepWhateverTheirTightestTurn) {
  const host::Profile round = host::Profile::circle(3);
  for (double far : {1e3, 1e4, 1e5, 999999.9}) {
    SCOPED_TRACE(far);
    std::vector<gp_Pnt> pts{{far, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 105, 0}, {0, 105, 5}};
    host::CurvePtr c = host::interpolate_bspline(pts, {});
    std::vector<EdgePtr> path{Edge::make(c, Vertex::make(pts.front()), Vertex::make(pts.back()))};
    host::SweepResult swept = host::sweep(round, host::path_start_plane(path), path);
    EXPECT_NEAR(swept.volume / (round.area() * path[0]->length()), 1.0, 1e-4);
  }
  auto parabola = [](double a, int through) {
    std::vector<gp_Pnt> pts;
    if (through == 3) return std::vector<gp_Pnt>{{-a, a * a / 6, 0}, {0, 0, 0}, {a, a * a / 6, 0}};
    auto arc = [](double x) { return x / 2 * std::sqrt(1 + x * x / 9) + 1.5 * std::asinh(x / 3); };
    for (int k = 0; k < through; ++k) {
      const double s = arc(-a) + (arc(a) - arc(-a)) * k / (through - 1);
      double lo = -a, hi = a;
      for (int i = 0; i < 80; ++i) (arc((lo + hi) / 2) < s ? lo : hi) = (lo + hi) / 2;
      pts.emplace_back(lo, lo * lo / 6, 0);
    }
    return pts;
  };
  // a for lengths of about 30.3, 60, 120, 300 and 900 m.
  for (double a : {301.5, 424.3, 600.0, 948.7, 1643.2})
    for (int through : {3, 7}) {
      std::vector<gp_Pnt> pts = parabola(a, through);
      host::CurvePtr c = host::interpolate_bspline(pts, {});
      std::vector<EdgePtr> path{Edge::make(c, Vertex::make(pts.front()), Vertex::make(pts.back()))};
      SCOPED_TRACE(std::to_string(path[0]->length()) + " long through " + std::to_string(through));
      host::Profile profile = host::Profile::circle(2);
      host::SweepResult swept = host::sweep(profile, host::path_start_plane(path), path);
      EXPECT_NEAR(swept.volume / (profile.area() * path[0]->length()), 1.0, 1e-7);
    }
}

// Evenly spaced splines in space whose frame law takes 20 000 steps and
// more (whole, seconds to minutes of the kernel's time) are swept in pieces,
// and the kernel's tube along them is held to the oracle: the far spline of
// a near-then-far path, leaving the near points' own spline along it (as the
// path makes it), sweeps to the oracle's volume; the same points leaving a
// few thousandths of a radian askew, which the corrected law swept whole
// 2.6e-3 too large, sweep to the oracle's volume too, and so does one at
// 2.2e5 mm whose law takes over 40 000 steps (a minute whole).
TEST(Sweep, EvenlySpacedSplinesInSpaceBuildRightPastTheirLawsWholeBound) {
  const std::vector<gp_Pnt> near{{1.102, -0.189, -3.841},
                                 {0.499, -2.112, -3.418},
                                 {-2.122, -3.152, -1.768},
                                 {-3.365, -2.831, 0.422},
                                 {-3.968, -1.187, 2.257}};
  const EdgePtr near_spline =
      Edge::make(host::interpolate_bspline(near, {}), Vertex::make(near.front()), Vertex::make(near.back()));
  const gp_Vec along = near_spline->tangent(near_spline->s_end());
  const std::vector<gp_Pnt> far{
      near.back(), {11716.1, -29243.5, -93756.1}, {10042.2, -65596.7, -185910.8}, {-1962.4, -104315.5, -279510.2}};
  struct Case {
    std::vector<gp_Pnt> points;
    std::optional<gp_Vec> leaving;
    long least_steps, most_steps;
  };
  const Case cases[] = {
      {far, along, 20001, 30000},
      {far, gp_Vec(-0.2484, 0.7296, 0.6372), 20001, 30000},
      {{{0, 0, 0}, {220000, 60000, -40000}, {440000, 10000, 50000}, {660000, 70000, 0}}, {}, 40001, 41000},
  };
  const host::Profile round = host::Profile::circle(2);
  for (const Case& c : cases) {
    std::vector<std::optional<gp_Vec>> tangents(c.points.size());
    tangents.front() = c.leaving;
    std::vector<EdgePtr> path{Edge::make(host::interpolate_bspline(c.points, tangents), Vertex::make(c.points.front()),
                                         Vertex::make(c.points.back()))};
    const TopoDS_Edge edge = path[0]->shape();
    BRepAdaptor_Curve curve(edge);
    const long steps = host::frame_steps(edge, curve.FirstParameter(), curve.LastParameter(), 1000000);
    SCOPED_TRACE(std::to_string(steps) + " steps");
    EXPECT_GE(steps, c.least_steps);
    EXPECT_LE(steps, c.most_steps);
    const host::SweepResult swept = host::sweep(round, host::path_start_plane(path), path);
    EXPECT_NEAR(swept.volume / (round.area() * path[0]->length()), 1.0, 1e-6);
  }
}

// Splines of clustered points then far ones along which the kernel's
// corrected law gives no solid, a few dozen law steps long: the Frenet law
// carries the section along them, a flat section as well as a round one
// where the path has no arc, and the solid has volume = section area x
// centreline.
TEST(Sweep, SplinesTheCorrectedLawCannotSweepAreSweptByTheFrenetLaw) {
  const std::vector<gp_Pnt> paths[] = {
      {{-0.714741, -0.469058, 0},
       {-0.475174, -0.710689, -0.21491},
       {-0.160334, -0.83974, -0.42982},
       {0.179905, -0.835765, -0.644729},
       {12.5439, -13.8275, -16.8422},
       {-2.71684, -5.75418, -13.1199},
       {11.005, -23.531, -4.34031}},
      {{-4.61598, -6.78128, 0},
       {-0.199268, -8.20081, 0.997526},
       {4.28118, -6.99747, 1.99505},
       {7.39237, -3.55611, 2.99258},
       {3077.25, -2607.56, 7389.5},
       {-4.61598, -6.78128, 9.24868}},
  };
  const double widths[] = {0.276, 0.441};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::vector<gp_Pnt>& pts = paths[i];
    std::vector<EdgePtr> path{
        Edge::make(host::interpolate_bspline(pts, {}), Vertex::make(pts.front()), Vertex::make(pts.back()))};
    const gp_Ax3 plane = host::path_start_plane(path);
    for (const host::Profile& section :
         {host::Profile::rectangle(widths[i], widths[i] / 5), host::Profile::circle(widths[i] / 2)}) {
      SCOPED_TRACE(std::to_string(i) + (section.circle() ? " round" : " flat"));
      const TopoDS_Shape corrected = host::solids::pipe_solid(BRepBuilderAPI_MakeWire(path[0]->shape()).Wire(),
                                                              section.wire(plane), host::solids::kPipeTolerance);
      EXPECT_TRUE(corrected.IsNull());
      const host::SweepResult swept = host::sweep(section, plane, path);
      EXPECT_NEAR(swept.volume / (section.area() * path[0]->length()), 1.0, 1e-5);
    }
  }
}

namespace {

// A flat section along a spline of clustered then far points next to an arc
// of radius 3 (before the spline or after it, tangent to it), where the
// kernel's corrected law gives no solid (or faults): only that law turns the
// section as the bends were measured, so the sweep is refused naming the
// curve and the interpolation point to split it at, the second spline
// leaving along the first; followed so, the path sweeps with volume =
// section area x centreline.
TEST(Sweep, AFlatSectionTheKernelCannotTurnBesideAnArcIsToldWhereToSplitTheCurve) {
  struct Case {
    std::vector<gp_Pnt> points;
    double width;
    bool arc_before;
  };
  const std::vector<gp_Pnt> first{{-0.714741, -0.469058, 0},       {-0.475174, -0.710689, -0.21491},
                                  {-0.160334, -0.83974, -0.42982}, {0.179905, -0.835765, -0.644729},
                                  {12.5439, -13.8275, -16.8422},   {-2.71684, -5.75418, -13.1199},
                                  {11.005, -23.531, -4.34031}};
  const std::vector<gp_Pnt> second{{-4.61598, -6.78128, 0},      {-0.199268, -8.20081, 0.997526},
                                   {4.28118, -6.99747, 1.99505}, {7.39237, -3.55611, 2.99258},
                                   {3077.25, -2607.56, 7389.5},  {-4.61598, -6.78128, 9.24868}};
  const Case cases[] = {{first, 0.276, false}, {first, 0.276, true}, {second, 0.441, true}};
  // The arc of radius 3 turning a quarter, tangent to the spline at p where
  // it heads along t: ending there (before) or starting there (after).
  auto arc_at = [](const gp_Pnt& p, gp_Vec t, bool before) {
    t.Normalize();
    gp_Vec n = t.Crossed(gp_Vec(0, 0, 1));
    n.Normalize();
    const gp_Pnt centre = p.Translated(n * 3);
    auto circle = host::make_circle(centre, t.Crossed(n), 3, gp_Vec(centre, p));
    return before ? Edge::make_on_range(circle, -M_PI / 2, 0) : Edge::make_on_range(circle, 0, M_PI / 2);
  };
  auto with_arc = [&](std::vector<EdgePtr> splines, bool before) {
    if (before) {
      const EdgePtr& s = splines.front();
      splines.insert(splines.begin(), arc_at(s->point(s->s_start()), s->tangent(s->s_start()), true));
    } else {
      const EdgePtr& s = splines.back();
      splines.push_back(arc_at(s->point(s->s_end()), s->tangent(s->s_end()), false));
    }
    return splines;
  };
  auto spline = [](const std::vector<gp_Pnt>& pts, std::vector<std::optional<gp_Vec>> tangents = {}) {
    return Edge::make(host::interpolate_bspline(pts, tangents), Vertex::make(pts.front()), Vertex::make(pts.back()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.arc_before ? " arc before" : " arc after"));
    const host::Profile section = host::Profile::rectangle(c.width, c.width / 5);
    const std::vector<EdgePtr> path = with_arc({spline(c.points)}, c.arc_before);
    std::string told;
    try {
      host::sweep(section, host::path_start_plane(path), path);
      ADD_FAILURE() << "swept";
    } catch (const host::GeometryError& e) {
      told = e.what();
    }
    const std::size_t at = told.find(": split it at (");
    ASSERT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.rfind("the kernel's sweep cannot turn the section along the curve through (", 0), 0u) << told;
    // Followed: the spline split at the interpolation point named.
    std::istringstream named(told.substr(at + 15));
    gp_Pnt split;
    double x = 0, y = 0, z = 0;
    named >> x >> y >> z;
    split.SetCoord(x, y, z);
    std::size_t k = 0;
    for (std::size_t j = 1; j < c.points.size(); ++j)
      if (c.points[j].Distance(split) < c.points[k].Distance(split)) k = j;
    ASSERT_LT(c.points[k].Distance(split), 1e-3 * (1 + split.XYZ().Modulus())) << told;
    const std::vector<gp_Pnt> near(c.points.begin(), c.points.begin() + static_cast<long>(k) + 1),
        far(c.points.begin() + static_cast<long>(k), c.points.end());
    const EdgePtr near_spline = spline(near);
    std::vector<std::optional<gp_Vec>> leaving(far.size());
    leaving.front() = near_spline->tangent(near_spline->s_end());
    const std::vector<EdgePtr> followed = with_arc({near_spline, spline(far, leaving)}, c.arc_before);
    const host::SweepResult swept = host::sweep(section, host::path_start_plane(followed), followed);
    double length = 0;
    for (const EdgePtr& e : followed) length += e->length();
    EXPECT_NEAR(swept.volume / (section.area() * length), 1.0, 1e-5);
  }
}

}  // namespace
