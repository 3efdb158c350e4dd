// A bend is refused as too tight only where the section reaches its centre,
// measured toward that centre in the frame the sweep carries the section
// along in. The cheap reach is held against the kernel's own solid: swept
// round random bends in space, the solid keeps exactly the bend's radius less
// that reach from the bend's axis; a hair tighter than the reach is refused.
#include "host/geometry/bend_reach.h"

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "host/geometry/section_clearance.h"
#include "host/geometry/sweep.h"
#include "host/geometry/wire_body.h"
#include "tests/support/wire_paths.h"

namespace {

// A flat section w wide and h high with half-round ends, centred.
host::Profile flat(double w, double h) {
  const double r = h / 2, a = (w - h) / 2;
  return host::Profile::loop({{{-a, r}, std::nullopt},
                              {{a, r}, gp_Pnt2d(a + r, 0)},
                              {{a, -r}, std::nullopt},
                              {{-a, -r}, gp_Pnt2d(-a - r, 0)}});
}

struct Bend {
  TopoDS_Edge arc;
  double reach;
};

// Each bend of the path with the section's reach toward its centre, as the
// sweep measures it.
std::vector<Bend> bends(const host::Profile& profile, const gp_Ax3& plane, const std::vector<host::EdgePtr>& path) {
  host::CarriedFrame frame(plane);
  std::vector<Bend> out;
  for (const TopoDS_Edge& e : host::sweep_path(path)) {
    frame.enter(e);
    if (std::optional<gp_Vec> centre = host::toward_arc_centre(e))
      out.push_back({e, frame.reach_toward(profile, *centre)});
    frame.along(e);
  }
  return out;
}

// The bend's axis near its centre, as an edge.
TopoDS_Edge axis_near(const TopoDS_Edge& arc, double half) {
  const gp_Circ c = BRepAdaptor_Curve(arc).Circle();
  const gp_Vec along(c.Axis().Direction());
  return BRepBuilderAPI_MakeEdge(c.Location().Translated(-half * along), c.Location().Translated(half * along)).Edge();
}

// The section swept along path makes a valid solid of its area times the
// path's centreline.
void expect_swept_as_section_along(const host::Profile& profile, const gp_Ax3& plane,
                                   const std::vector<host::EdgePtr>& path) {
  host::SweepResult swept;
  try {
    swept = host::sweep(profile, plane, path);
  } catch (const host::GeometryError& e) {
    ADD_FAILURE() << e.what();
    return;
  }
  EXPECT_TRUE(BRepCheck_Analyzer(swept.solid).IsValid());
  double centreline = 0;
  for (const host::EdgePtr& e : path) centreline += e->length();
  EXPECT_NEAR(swept.volume / (profile.area() * centreline), 1.0, 1e-6);
}

TEST(BendReach, TheKernelsSolidKeepsTheRadiusLessTheReachFromEachBendsAxis) {
  std::mt19937_64 rng(72);
  std::uniform_real_distribution<double> u(0, 1);
  auto unit = [&] {
    gp_Vec v;
    do v = gp_Vec(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1);
    while (v.Magnitude() < 0.2 || v.Magnitude() > 1);
    return v.Normalized();
  };
  int swept = 0, refused = 0, thin_way = 0;
  for (int n = 0; n < 60; ++n) {
    const double h = 1 + 3 * u(rng), w = h * (1 + 9 * u(rng));
    const host::Profile profile = n % 5 == 0 ? host::Profile::rectangle(w, h) : flat(w, h);
    // Two bends in space, far apart along the legs: a leg turns by 20 to 160
    // degrees from the one before.
    std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
    gp_Vec dir = unit();
    for (int k = 0; k < 3; ++k) {
      points.push_back(points.back().Translated(dir * (30 * w + 200)));
      gp_Vec next;
      do next = unit();
      while (std::abs(next.Angle(dir) - M_PI / 2) > 70 * M_PI / 180);
      dir = next;
    }
    // The radius both bends take: at the larger reach, a hair above it, a
    // hair below it, or between the reaches.
    auto path_at = [&](host::WireBody& body, double r) { return test::rounded_path(body, points, r); };
    host::WireBody probe_body;
    const std::vector<host::EdgePtr> probe = path_at(probe_body, w);
    const gp_Ax3 plane = host::path_start_plane(probe, {}, unit());
    const std::vector<Bend> at_w = bends(profile, plane, probe);
    ASSERT_EQ(at_w.size(), 2u);
    const double most = std::max(at_w[0].reach, at_w[1].reach), least = std::min(at_w[0].reach, at_w[1].reach);
    thin_way += least < 0.9 * profile.extent();
    const int kind = n % 4;
    const double r = kind == 0   ? most * (1 + 1e-4)
                     : kind == 1 ? most * (1 - 1e-4)
                     : kind == 2 ? most * (1 + u(rng))
                                 : least + (most - least) * (0.1 + 0.8 * u(rng));
    SCOPED_TRACE("case " + std::to_string(n) + ": " + std::to_string(w) + " x " + std::to_string(h) + " at " +
                 std::to_string(r));
    host::WireBody body;
    const std::vector<host::EdgePtr> path = path_at(body, r);
    const std::vector<Bend> bent = bends(profile, plane, path);
    ASSERT_EQ(bent.size(), 2u);
    // The reach does not change with the radius.
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(bent[k].reach, at_w[k].reach, 1e-9 * w);
    const bool fits = r > bent[0].reach && r > bent[1].reach;
    if (!fits) {
      EXPECT_THROW(host::sweep(profile, plane, path), host::GeometryError);
      ++refused;
      continue;
    }
    host::SweepResult s = host::sweep(profile, plane, path);
    ++swept;
    EXPECT_TRUE(BRepCheck_Analyzer(s.solid).IsValid());
    double centreline = 0;
    for (const host::EdgePtr& e : path) centreline += e->length();
    EXPECT_NEAR(s.volume / (profile.area() * centreline), 1.0, 1e-6);
    for (const Bend& b : bent) {
      BRepExtrema_DistShapeShape d(axis_near(b.arc, 2 * profile.extent()), s.solid);
      ASSERT_TRUE(d.IsDone());
      EXPECT_NEAR(d.Value(), r - b.reach, 1e-5 * w);
    }
  }
  // The family reaches what it is about.
  EXPECT_GT(swept, 25);
  EXPECT_GT(refused, 10);
  EXPECT_GT(thin_way, 30);
}

// The reach of a section is its extent toward the centre: a flat section
// bent about its thin side reaches half its height, about its wide side half
// its width; the profile turned in its plane turns which is which.
TEST(BendReach, AFlatSectionReachesItsHalfHeightOrHalfWidthByTheWayItBends) {
  const host::Profile f = flat(20, 2);
  struct Case {
    const char* name;
    gp_Vec x_hint, second;
    double reach;
  };
  const Case cases[] = {
      {"width across the bend's plane", gp_Vec(0, 0, 1), gp_Vec(0, 1, 0), 1},
      {"width in the bend's plane", gp_Vec(0, 1, 0), gp_Vec(0, 1, 0), 10},
      {"bent the other way", gp_Vec(0, 1, 0), gp_Vec(0, 0, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::WireBody body;
    const std::vector<host::EdgePtr> path = test::rounded_path(
        body, {gp_Pnt(0, 0, 0), gp_Pnt(200, 0, 0), gp_Pnt(200, 0, 0).Translated(200 * c.second)}, 30);
    const gp_Ax3 plane = host::path_start_plane(path, {}, c.x_hint);
    const std::vector<Bend> b = bends(f, plane, path);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].reach, c.reach, 1e-9);
  }
}

// The reach is the bend's limit whatever the section stands: a flat section
// bent about its thin side, turned half way, or about its wide side, and a
// round one, each round a bend the least above its reach toward the bend's
// centre that a person types (the writer's last place, 1e-10) and a little
// further, builds a valid solid of its section's area times its centreline
// (the two legs' sections come within a hair of each other at the bend's
// axis, on either side of the plane that halves the bend); a last place
// below the reach it is refused as not fitting the bend.
TEST(BendReach, ABendJustWiderThanTheReachBuildsAndJustTighterIsRefused) {
  struct Case {
    const char* name;
    host::Profile profile;
    gp_Vec x_hint;
  };
  const Case cases[] = {
      {"flat 30 x 3 about its thin side", flat(30, 3), gp_Vec(0, 0, 1)},
      {"flat 30 x 3 turned half way", flat(30, 3), gp_Vec(0, 1, 1)},
      {"flat 10 x 2 about its wide side", flat(10, 2), gp_Vec(0, 1, 0)},
      {"rectangle 20 x 2 about its thin side", host::Profile::rectangle(20, 2), gp_Vec(0, 0, 1)},
      {"round of radius 3", host::Profile::circle(3), gp_Vec(0, 0, 1)},
  };
  const std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(200, 0, 0), gp_Pnt(200, 200, 0)};
  for (const Case& c : cases) {
    host::WireBody probe_body;
    const std::vector<host::EdgePtr> probe = test::rounded_path(probe_body, points, 50);
    const gp_Ax3 plane = host::path_start_plane(probe, {}, c.x_hint);
    const double reach = bends(c.profile, plane, probe).at(0).reach;
    for (const double beyond : {1e-10, 1e-8, 1e-7, 5e-7, 1e-6, -1e-10}) {
      const double r = reach + beyond;
      char trace[160];
      std::snprintf(trace, sizeof trace, "%s reaching %.17g, bent %g beyond it", c.name, reach, beyond);
      SCOPED_TRACE(trace);
      host::WireBody body;
      const std::vector<host::EdgePtr> path = test::rounded_path(body, points, r);
      if (beyond < 0) {
        try {
          host::sweep(c.profile, plane, path);
          ADD_FAILURE() << "a bend tighter than the reach was swept";
        } catch (const host::GeometryError& e) {
          EXPECT_NE(std::string(e.what()).find("does not fit the bend"), std::string::npos) << e.what();
        }
        continue;
      }
      expect_swept_as_section_along(c.profile, plane, path);
    }
  }
}

// The sweep takes two straight legs joined by one bend the section fits as
// parted by the bend, without the kernel's distance between them: on random
// flat sections, profile angles and turns, a bend wider than the reach by a
// share the kernel measures plainly sweeps a valid solid of the section's area
// times its centreline (the legs do not meet), and one tighter by that share
// is refused, so the shortcut never passes a bend the section does not fit.
TEST(BendReach, TwoLegsAreTakenAsPartedExactlyWhereTheSectionFitsTheBend) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 24; ++k) {
    const double w = 4 + 36 * unit(random), h = 0.5 + (w / 2 - 0.5) * unit(random);
    const double turn = (10 + 160 * unit(random)) * M_PI / 180, tilt = M_PI * unit(random);
    const double share = 0.02 + unit(random);
    const bool wider = k % 2 == 0;
    const host::Profile profile = flat(w, h);
    const std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(300, 0, 0),
                                     gp_Pnt(300 + 300 * std::cos(turn), 300 * std::sin(turn), 0)};
    host::WireBody probe_body;
    const std::vector<host::EdgePtr> probe = test::rounded_path(probe_body, points, 20);
    const gp_Ax3 plane = host::path_start_plane(probe, {}, gp_Vec(0, std::sin(tilt), std::cos(tilt)));
    const double reach = bends(profile, plane, probe).at(0).reach;
    const double r = wider ? reach * (1 + share) : reach * (1 - share / 2);
    char trace[200];
    std::snprintf(trace, sizeof trace, "flat %g x %g, turn %g rad, tilt %g rad, reach %.17g, radius %.17g", w, h, turn,
                  tilt, reach, r);
    SCOPED_TRACE(trace);
    host::WireBody body;
    const std::vector<host::EdgePtr> path = test::rounded_path(body, points, r);
    if (!wider) {
      EXPECT_THROW(host::sweep(profile, plane, path), host::GeometryError);
      continue;
    }
    expect_swept_as_section_along(profile, plane, path);
  }
}

// The same shortcut asked where it matters: bends wider or tighter than the
// reach by a share from a hair (1e-10, where the kernel's distance between
// the legs is nearly nothing either way) to a plain one. The section check
// finds the legs meeting exactly where the section does not fit the bend
// (its reach is no less than the radius), and where it fits the sweep makes
// a valid solid of the section's area times its centreline.
TEST(BendReach, TheSectionCheckPartsTwoLegsByTheirBendExactlyWhereTheSectionFits) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int hairs = 0;
  for (int k = 0; k < 32; ++k) {
    const double w = 4 + 36 * unit(random), h = 0.5 + (w / 2 - 0.5) * unit(random);
    const double turn = (10 + 160 * unit(random)) * M_PI / 180, tilt = M_PI * unit(random);
    // Half the cases within a hair (a share below 1e-7), half beyond.
    const double share = std::pow(10.0, k % 4 < 2 ? -7 - 3 * unit(random) : -7 * unit(random));
    const bool wider = k % 2 == 0;
    hairs += share < 1e-7;
    const host::Profile profile = flat(w, h);
    const std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0), gp_Pnt(300, 0, 0),
                                     gp_Pnt(300 + 300 * std::cos(turn), 300 * std::sin(turn), 0)};
    host::WireBody probe_body;
    const std::vector<host::EdgePtr> probe = test::rounded_path(probe_body, points, 20);
    const gp_Ax3 plane = host::path_start_plane(probe, {}, gp_Vec(0, std::sin(tilt), std::cos(tilt)));
    const double reach = bends(profile, plane, probe).at(0).reach;
    const double r = wider ? reach * (1 + share) : reach * (1 - share);
    char trace[200];
    std::snprintf(trace, sizeof trace, "flat %g x %g, turn %g rad, tilt %g rad, reach %.17g, radius %.17g", w, h, turn,
                  tilt, reach, r);
    SCOPED_TRACE(trace);
    host::WireBody body;
    const std::vector<host::EdgePtr> path = test::rounded_path(body, points, r);
    const host::SectionClearance clearance = host::find_section_clash(host::sweep_path(path), profile, plane);
    EXPECT_EQ(clearance.clash.has_value(), !(r > reach));
    if (!wider) continue;
    expect_swept_as_section_along(profile, plane, path);
  }
  EXPECT_GE(hairs, 16);
}

// The reach toward a bend that follows a circular arc is told as if the
// section were carried round the arc as round a corner where the arc's end
// tangents meet. On random paths in space (and with every point in an axis
// plane), two legs joined by an arc, then a bend the next leg turns at in
// any plane: the frame the sweep carries along the arc gives the bend after
// it the same reach as the frame turned once at the arc's corner.
TEST(BendReach, AnArcCarriesTheSectionAsACornerWhereItsTangentsMeet) {
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto direction = [&](bool in_axis_plane) {
    const double a = 2 * M_PI * unit(random), z = in_axis_plane ? 0 : 2 * unit(random) - 1;
    const double r = std::sqrt(1 - z * z);
    return gp_Vec(r * std::cos(a), r * std::sin(a), z);
  };
  int measured = 0;
  for (int k = 0; k < 48; ++k) {
    const bool flat_plane = k % 4 == 0;
    const double w = 4 + 36 * unit(random), h = 0.5 + (w / 2 - 0.5) * unit(random);
    const host::Profile profile = flat(w, h);
    // Turns of at most 150 degrees, which legs of 400 take at these radii.
    const gp_Vec d0(1, 0, 0);
    gp_Vec d1 = direction(flat_plane), d2 = direction(flat_plane);
    while (d1.Dot(d0) < -0.85) d1 = direction(flat_plane);
    while (d2.Dot(d1) < -0.85) d2 = direction(flat_plane);
    // Legs long enough for the arc and the bend beside each other.
    const gp_Pnt p0(0, 0, 0), p1 = p0.Translated(400 * d0), p2 = p1.Translated(400 * d1), p3 = p2.Translated(400 * d2);
    const double tilt = M_PI * unit(random), r = 5 + 40 * unit(random);
    char trace[200];
    std::snprintf(trace, sizeof trace, "flat %g x %g, tilt %g, radius %g, d1 (%g %g %g), d2 (%g %g %g)", w, h, tilt, r,
                  d1.X(), d1.Y(), d1.Z(), d2.X(), d2.Y(), d2.Z());
    SCOPED_TRACE(trace);
    host::WireBody body;
    const std::vector<host::EdgePtr> path = test::rounded_path(body, {p0, p1, p2, p3}, r);
    const gp_Ax3 plane = host::path_start_plane(path, {}, gp_Vec(0, std::sin(tilt), std::cos(tilt)));
    const std::vector<Bend> swept = bends(profile, plane, path);
    // Corners the legs do not turn at (or turn straight back at) make no
    // arc: nothing to compare.
    if (swept.size() != 2) continue;
    const gp_Vec u1 = gp_Vec(p1, p2).Normalized(), u2 = gp_Vec(p2, p3).Normalized();
    host::CarriedFrame corner(plane);
    corner.turn(d0, u1);
    const gp_Vec toward = u2 - u1 * u2.Dot(u1);
    EXPECT_NEAR(corner.reach_toward(profile, toward.Normalized()), swept[1].reach, 1e-9 * w);
    ++measured;
  }
  EXPECT_GE(measured, 40);
}

}  // namespace
