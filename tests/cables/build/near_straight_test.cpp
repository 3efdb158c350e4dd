// Corners that turn by a hair to a hundredth of a radian, alone or in runs,
// in space and in the axis planes, bent from just over the cable's reach to
// a thousand times it, built from the sample catalogs in the round cable of
// 4 mm and the flat cable of 10 x 2: a corner whose bend would be shorter
// than the path's fit tolerance is built straight, every other one gets its
// bend, and each cable is built with its centreline as long as the legs and
// arcs say and its volume the section's area times that length.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun lay (rows &key (rad 30))
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (list (apply #'pt r) rad :line)) rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun centreline () (reduce #'+ (mapcar #'elan::prim-edge-length (get-cable-path))))
(defun build (name)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
(defun build-4 (name)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun build-flat (name &optional (row 0))
  (kro-build-rigid-cable name :shape-params (list :uid "Flat" :params (host-read-logical-table-row "Flat" :row row :units :internal))))
(defun volume (name) (host-inq-part-volume name))
)LISP";

const double kRound6 = M_PI * 9;  // the section of the round cable of 6 mm

class NearStraightCorners : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { host::dialogs::runtime().reset(); }
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
};

// A corner that turns so little that its bend would be shorter than the
// path's fit tolerance is built straight, and the cable is swept through it.
TEST_F(NearStraightCorners, AHairThinBendIsBuiltStraight) {
  const double turn = 0.001 * M_PI / 180;  // a thousandth of a degree, radius 2.5: an arc of 4e-5
  const double y = 100 * std::tan(turn);
  char rows[128];
  std::snprintf(rows, sizeof rows, "(lay '((0 0 0) (100 0 0) (200 %.17g 0)) :rad 2.5)", y);
  step(rows);
  ASSERT_TRUE(errors().empty()) << first_error();
  EXPECT_EQ(run("(length (get-cable-path))"), "2");
  double length = number("(centreline)");
  EXPECT_NEAR(length, 100 + std::hypot(100.0, y), 1e-12);
  ASSERT_NE(run("(build \"/c\")"), "NIL") << first_error();
  EXPECT_NEAR(number("(volume \"/c\")") / (kRound6 * length), 1.0, 1e-9);
}

// A corner that turns by a thousandth of a degree with a bend of 7.36 has an
// arc of 1.4e-4 mm, just over the path's fit tolerance: it gets its bend,
// and the sweep sweeps that short arc exactly.
TEST_F(NearStraightCorners, ANearStraightCornerWithABendJustOverTheFitToleranceBuilds) {
  step(
      "(lay '((-81.5383733451103d0 257.9276465454121d0 38.732858677481616d0) "
      "(-149.9905488698612d0 473.9073097607077d0 70.71483714711127d0) "
      "(-216.57964433810116d0 684.0222637563946d0 101.82746355783112d0)) :rad 7.364241)");
  ASSERT_TRUE(errors().empty()) << first_error();
  EXPECT_EQ(run("(length (get-cable-path))"), "3");
  double length = number("(centreline)");
  EXPECT_NEAR(length, 228.81381558703066 + 222.5991847470719, 1e-9);
  ASSERT_NE(run("(build \"/c\")"), "NIL") << first_error();
  EXPECT_NEAR(number("(volume \"/c\")") / (kRound6 * length), 1.0, 1e-9);
}

// Corners in space that turn by 1e-5 to 1e-3 rad with bends of 2.2 to 2.8
// about a round cable of 4 mm: each gets its bend, or stays straight where
// the bend would be shorter than the fit tolerance, and every cable is built
// with the section's area times the centreline's length. Arcs a few 1e-4 mm
// long among them failed to sweep at the kernel's own tolerance.
TEST_F(NearStraightCorners, NearStraightCornersInSpaceAllBuild) {
  const double kRound4 = M_PI * 4;
  std::mt19937_64 rng(51);
  std::uniform_real_distribution<double> u(0, 1);
  struct Corner {
    double turn, radius;
  };
  // The ends of the ranges, then random corners.
  std::vector<Corner> corners = {{1e-5, 2.2},   {1e-5, 2.8},    {1.1e-4, 2.2},
                                 {1.2e-4, 2.5}, {9.99e-4, 2.2}, {9.99e-4, 2.8}};
  for (int i = 0; i < 30; ++i) corners.push_back({1e-5 * std::pow(100.0, u(rng)), 2.2 + 0.6 * u(rng)});
  // More where the bends are a few 1e-4 mm long.
  for (int i = 0; i < 20; ++i) corners.push_back({1e-4 * std::pow(5.0, u(rng)), 2.2 + 0.6 * u(rng)});
  int n = 0;
  for (const Corner& c : corners) {
    auto unit = [&] {
      double v[3] = {u(rng) - 0.5, u(rng) - 0.5, u(rng) - 0.5};
      double m = std::hypot(v[0], v[1], v[2]);
      return std::array<double, 3>{v[0] / m, v[1] / m, v[2] / m};
    };
    std::array<double, 3> d1 = unit(), side = unit();
    double along = side[0] * d1[0] + side[1] * d1[1] + side[2] * d1[2];
    for (int k = 0; k < 3; ++k) side[k] -= along * d1[k];
    double m = std::hypot(side[0], side[1], side[2]);
    double l1 = 50 + 150 * u(rng), l2 = 50 + 150 * u(rng);
    std::array<double, 3> a{200 * u(rng) - 100, 200 * u(rng) - 100, 200 * u(rng) - 100}, b, e;
    for (int k = 0; k < 3; ++k) {
      b[k] = a[k] + l1 * d1[k];
      e[k] = b[k] + l2 * (std::cos(c.turn) * d1[k] + std::sin(c.turn) * side[k] / m);
    }
    char rows[512];
    std::snprintf(rows, sizeof rows, "(lay '((%.17g %.17g %.17g) (%.17g %.17g %.17g) (%.17g %.17g %.17g)) :rad %.17g)",
                  a[0], a[1], a[2], b[0], b[1], b[2], e[0], e[1], e[2], c.radius);
    SCOPED_TRACE(rows);
    host::message_log().clear();
    step(rows);
    ASSERT_TRUE(errors().empty()) << first_error();
    double length = number("(centreline)");
    EXPECT_NEAR(length, l1 + l2, 1e-9);
    std::string name = "\"/n" + std::to_string(++n) + "\"";
    ASSERT_NE(run("(build-4 " + name + ")"), "NIL") << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound4 * length), 1.0, 1e-6);
  }
}

// A run of corners laid out point by point: each leg, then each corner's
// turn toward a side square to the leg before it.
struct CornerRun {
  using V = std::array<double, 3>;
  double radius;
  std::vector<double> legs;  // one more than the corners
  std::vector<double> turns;
  std::vector<V> sides;  // unit, square to the leg before the corner
  V start{0, 0, 0}, direction{1, 0, 0};

  static V unit(const V& v) {
    double m = std::hypot(v[0], v[1], v[2]);
    return V{v[0] / m, v[1] / m, v[2] / m};
  }
  static double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static V along(const V& a, double t, const V& b) { return V{a[0] + t * b[0], a[1] + t * b[1], a[2] + t * b[2]}; }
  // The side of v square to d.
  static V square_to(const V& v, const V& d) { return unit(along(v, -dot(v, d), d)); }

  // The points, and the centreline's length as the straight legs and arcs
  // say: a bend cuts 2 R tan(a/2) of straight and runs R a round the arc.
  std::vector<V> points(double* oracle) const {
    std::vector<V> out{start};
    V d = direction;
    *oracle = 0;
    for (std::size_t k = 0; k < legs.size(); ++k) {
      out.push_back(along(out.back(), legs[k], d));
      *oracle += legs[k];
      if (k == turns.size()) break;
      double a = turns[k];
      d = unit(
          along(V{std::cos(a) * d[0], std::cos(a) * d[1], std::cos(a) * d[2]}, std::sin(a), square_to(sides[k], d)));
      *oracle -= 2 * radius * std::tan(a / 2) - radius * a;
    }
    return out;
  }
};

// A cable's section as the tests build it: the Lisp function that builds
// along the laid-out path, how far the section reaches from the path, and
// its area.
struct Section {
  const char* name;
  const char* build;
  double reach, area;
};
const Section kRound4{"Round 4", "build-4", 2, M_PI * 4};
const Section kFlat10x2{"Flat 10 x 2", "build-flat", 5, 8 * 2 + M_PI};

// Lays the run out and builds it in the section: the centreline is as long
// as the oracle says, to 1e-12, and the cable's volume the section's area
// times that length, to 1e-6. Answers whether it was built.
bool builds_as_the_oracle_says(const CornerRun& r, const Section& s, const std::string& name) {
  double oracle = 0;
  std::string rows = "(lay '(";
  for (const CornerRun::V& p : r.points(&oracle)) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g %.17g %.17g)", p[0], p[1], p[2]);
    rows += text;
  }
  char rad[64];
  std::snprintf(rad, sizeof rad, ") :rad %.17g)", r.radius);
  rows += rad;
  SCOPED_TRACE(std::string(s.name) + ": " + rows);
  host::message_log().clear();
  test::step("(in-package \"LUMO-CABLES\") " + rows);
  const auto errors = host::message_log().texts(host::MessageKind::error);
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto number = [](const std::string& form) {
    return std::stod(test::printed("(in-package \"LUMO-CABLES\") " + form));
  };
  EXPECT_NEAR(number("(centreline)") / oracle, 1.0, 1e-12);
  if (test::printed("(in-package \"LUMO-CABLES\") (" + std::string(s.build) + " " + name + ")") == "NIL") {
    const auto refused = host::message_log().texts(host::MessageKind::error);
    ADD_FAILURE() << "not built: " << (refused.empty() ? std::string() : refused.front());
    return false;
  }
  EXPECT_NEAR(number("(get-cable-length)") / oracle, 1.0, 1e-12);
  EXPECT_NEAR(number("(volume " + name + ")") / (s.area * oracle), 1.0, 1e-6);
  return true;
}

// Runs of one to five near-straight corners in a row (turning 1e-6 to 1e-2
// rad, in a plane or each turned about the leg before it), bent from just
// over the round cable of 4 mm's reach to a thousand times it, with legs
// from just over what their bends need to 300 mm: every one builds, its
// centreline as long as the straight legs and arcs say, its volume the
// section's area times that length; so does each path grown to the flat
// cable of 10 x 2's reach, in that cable. The kernel carries the section
// through a corner left straight unturned, so two flat corners in a row
// left the end face askew and the sweep failed; the flat cable failed where
// a short leg followed such a corner.
TEST_F(NearStraightCorners, RunsOfNearStraightCornersAllBuild) {
  std::mt19937_64 rng(55);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto log_uniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
  using V = CornerRun::V;
  // The paths that failed: two corners of 8e-4 turning the same way, the
  // second turned 45 degrees about the middle leg, 9.9e-4 twice at 30.
  std::vector<CornerRun> runs = {{7, {100, 300, 100}, {8e-4, 8e-4}, {}},
                                 {7, {100, 300, 100}, {8e-4, 8e-4}, {}},
                                 {30, {100, 300, 100}, {9.9e-4, 9.9e-4}, {}}};
  // How far each corner's side turns about the leg before it.
  std::vector<std::vector<double>> twists = {{0, 0}, {0, M_PI / 4}, {0, 0}};
  for (int round = 0; round < 120; ++round) {
    CornerRun r;
    r.radius = kRound4.reach * log_uniform(1.001, 1000);
    int corners = 1 + round % 5;
    bool planar = round % 2 == 0;
    twists.emplace_back();
    for (int k = 0; k < corners; ++k) {
      r.turns.push_back(log_uniform(1e-6, 1e-2));
      twists.back().push_back(planar ? (uniform(0, 1) < 0.8 ? 0 : M_PI) : uniform(0, 2 * M_PI));
    }
    // Each leg just over what the bends at its ends need, or longer.
    for (int k = 0; k <= corners; ++k) {
      double need = 0;
      if (k > 0) need += r.radius * std::tan(r.turns[k - 1] / 2);
      if (k < corners) need += r.radius * std::tan(r.turns[k] / 2);
      r.legs.push_back(need + log_uniform(1e-3, 300 - need));
    }
    runs.push_back(r);
  }
  // The points, along x from the origin, or from a random start along a
  // random direction; the side each corner turns to is square to the leg
  // before it, turned about that leg by the corner's twist.
  for (std::size_t n = 0; n < runs.size(); ++n) {
    CornerRun& r = runs[n];
    V d{1, 0, 0}, side{0, 1, 0};
    if (n >= 3) {
      d = CornerRun::unit({uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)});
      side = CornerRun::square_to({uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}, d);
      r.start = {uniform(-100, 100), uniform(-100, 100), uniform(-100, 100)};
    }
    r.direction = d;
    for (std::size_t k = 0; k < r.turns.size(); ++k) {
      double a = r.turns[k], t = twists[n][k];
      V cross{d[1] * side[2] - d[2] * side[1], d[2] * side[0] - d[0] * side[2], d[0] * side[1] - d[1] * side[0]};
      V turn_to =
          CornerRun::along(V{std::cos(t) * side[0], std::cos(t) * side[1], std::cos(t) * side[2]}, std::sin(t), cross);
      r.sides.push_back(turn_to);
      V next = CornerRun::unit(
          CornerRun::along(V{std::cos(a) * d[0], std::cos(a) * d[1], std::cos(a) * d[2]}, std::sin(a), turn_to));
      side = CornerRun::square_to(turn_to, next);
      d = next;
    }
  }
  // Each path in the round cable, and grown to the flat cable's reach in
  // the flat one.
  int n = 0, built = 0;
  for (const CornerRun& r : runs) {
    built += builds_as_the_oracle_says(r, kRound4, "\"/run" + std::to_string(++n) + "\"");
    const double grown = kFlat10x2.reach / kRound4.reach;
    CornerRun flat = r;
    flat.radius *= grown;
    for (double& leg : flat.legs) leg *= grown;
    for (double& c : flat.start) c *= grown;
    built += builds_as_the_oracle_says(flat, kFlat10x2, "\"/flat" + std::to_string(n) + "\"");
  }
  EXPECT_EQ(built, 2 * static_cast<int>(runs.size()));
}

// Near-straight corners in the axis planes: paths along each axis (either
// way) turning toward each axis square to it, one corner or runs of two to
// four (each toward the same axis, or another one, which takes the path
// out of its plane), in the round cable of 4 mm and the flat cable of
// 10 x 2. The bends are from a hair to a tenth over the section's reach,
// so that a point of the section (a corner of the flat one, the round one's
// seam) runs round the bend's inner side along an edge 1e-9 to 1e-3 long,
// with legs from just over what the bends need to 100 mm: every one builds
// as the oracle says. The path along x turning toward z by 5e-4 at 2.01 was
// refused as one whose section could not be swept, and the flat cable's
// near-straight paths as passing through themselves.
TEST_F(NearStraightCorners, NearStraightCornersInTheAxisPlanesAllBuild) {
  std::mt19937_64 rng(60);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto log_uniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
  using V = CornerRun::V;
  const V axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  int n = 0, built = 0, runs = 0;
  for (const Section& s : {kRound4, kFlat10x2}) {
    // The path that was refused: along x, turning toward z by 0.01 in 20 at 2.01.
    if (std::string(s.build) == kRound4.build) {
      CornerRun z1{2.01, {20, std::hypot(20.0, 0.01)}, {std::atan(0.01 / 20)}, {{0, 0, 1}}};
      ++runs;
      built += builds_as_the_oracle_says(z1, s, "\"/z" + std::to_string(++n) + "\"");
    }
    for (const V& along : axes) {
      for (const V& toward : axes) {
        if (CornerRun::dot(along, toward) != 0) continue;
        int corners = 1 + runs % 4;
        CornerRun r;
        r.direction = along;
        // A hair to a tenth over the reach; the edge round the inner side,
        // (R - reach) a, from 1e-9 to 1e-3.
        double over = log_uniform(1e-4, 0.1) * s.reach;
        r.radius = s.reach + over;
        V d = along;
        for (int k = 0; k < corners; ++k) {
          // The first corner turns toward the axis; a later one toward the
          // same axis, or toward another one square to the path's start.
          V side = toward;
          if (k > 0 && uniform(0, 1) < 0.5) {
            do side = axes[static_cast<std::size_t>(uniform(0, 6)) % 6];
            while (CornerRun::dot(side, along) != 0);
          }
          double inner = log_uniform(1e-9, 1e-3);
          r.turns.push_back(std::min(inner / over, 1e-2));
          r.sides.push_back(CornerRun::square_to(side, d));
          double a = r.turns.back();
          d = CornerRun::unit(CornerRun::along(V{std::cos(a) * d[0], std::cos(a) * d[1], std::cos(a) * d[2]},
                                               std::sin(a), r.sides.back()));
        }
        for (int k = 0; k <= corners; ++k) {
          double need = 0;
          if (k > 0) need += r.radius * std::tan(r.turns[k - 1] / 2);
          if (k < corners) need += r.radius * std::tan(r.turns[k] / 2);
          r.legs.push_back(need + log_uniform(1e-3, 100));
        }
        ++runs;
        built += builds_as_the_oracle_says(r, s, "\"/axis" + std::to_string(++n) + "\"");
      }
    }
  }
  EXPECT_EQ(built, runs);
}

// A corner built straight (a turn of 1.45e-6 rad at a bend of 17.42, an
// arc of 2.5e-5) that takes the path out of the plane of a later bend of
// 104 degrees: the kernel approximates how the section turns along such a
// path, and the flat cable of 30 x 3 lost 1.7e-6 of its volume. In the
// flat and the round cable, turning out of the bend's plane or within it,
// the volume is the section's area times the centreline.
TEST_F(NearStraightCorners, ACornerBuiltStraightOutOfALaterBendsPlaneKeepsTheVolume) {
  struct Case {
    const char* build;
    double area;
    bool out_of_plane;
  };
  const double flat_30x3 = 27 * 3 + M_PI * 1.5 * 1.5, round_8 = M_PI * 16;
  const Case cases[] = {{"(build-flat ~S 2)", flat_30x3, true},
                        {"(build-flat ~S 2)", flat_30x3, false},
                        {"(build-4 ~S)", M_PI * 4, true},
                        {"(kro-build-rigid-cable ~S :shape-params (list :uid \"Round\" :params "
                         "(host-read-logical-table-row \"Round\" :row 2 :units :internal)))",
                         round_8, true}};
  const double kink = 1.45e-6, bend = 104 * M_PI / 180;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build) + (c.out_of_plane ? ", out of the plane" : ", in the plane"));
    host::message_log().clear();
    const double x2 = 140 + 660 * std::cos(kink), off = 660 * std::sin(kink);
    const double y2 = c.out_of_plane ? 0 : off, z2 = c.out_of_plane ? off : 0;
    char rows[320];
    std::snprintf(rows, sizeof rows, "(lay '((0 0 0) (140 0 0) (%.17g %.17g %.17g) (%.17g %.17g %.17g)) :rad 17.42)",
                  x2, y2, z2, x2 + 180 * std::cos(bend), y2 + 180 * std::sin(bend), z2);
    step(rows);
    ASSERT_TRUE(errors().empty()) << first_error();
    double length = number("(centreline)");
    std::string name = "\"/kink" + std::to_string(++n) + "\"";
    std::string build = c.build;
    build.replace(build.find("~S"), 2, name);
    ASSERT_NE(run(build), "NIL") << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (c.area * length), 1.0, 1e-9);
  }
}

}  // namespace
