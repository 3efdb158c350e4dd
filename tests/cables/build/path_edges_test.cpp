// Paths at the kernel's edges, built from the sample catalogs: bends that
// start or end the path or meet with no straight between them, hair-thin
// straights and hair-thin bends within the path's fit tolerance, a tube that
// would pass through itself, and points beyond the modeler's working extent.
// Every build is held against section area x centreline length, every table
// read back from the wire against the rows laid out, and every refusal
// against the model digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun lay (rows &key (rad 30))
  ;; rows: (x y z) straight, (:spline (sub-point ...) (x y z)) a spline row,
  ;; (:arc (middle) (x y z)) an arc row.
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list
    (mapcar (lambda (r)
              (if (member (car r) '(:spline :arc))
                  (list (mapcar (lambda (p) (apply #'pt p)) (append (second r) (list (third r)))) rad
                        (if (eq (car r) :spline) :spline-arc :circular-arc))
                  (list (apply #'pt r) rad :line)))
            rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun enter (rows) (update-table-with-points-rad-list (mapcar (lambda (r) (list (apply #'pt r) 30 :line)) rows)))
(defun centreline () (reduce #'+ (mapcar #'elan::prim-edge-length (get-cable-path))))
(defun build (name)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
(defun build-bent (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
(defun build-4 (name)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun build-flat (name &optional (row 0))
  (kro-build-rigid-cable name :shape-params (list :uid "Flat" :params (host-read-logical-table-row "Flat" :row row :units :internal))))
(defun build-4-bent (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun volume (name) (host-inq-part-volume name))
;; The edge of segment n in the path walk, its length, and k + 1 points along it.
(defun seg-edge (n) (find-if (lambda (e) (equal (inq-feedback-attr e) (list :segment n))) (get-cable-path)))
(defun seg-length (n) (elan::prim-edge-length (seg-edge n)))
(defun seg-points (n k)
  (let* ((e (seg-edge n)) (g (host-inq-edge-geo e :dest-space :global))
         (s0 (k2::host-edge-s-start g)) (s1 (k2::host-edge-s-end g)))
    (loop for i to k
          collect (let ((p (getf (host-inq-edge-pnt e :s (+ s0 (* (- s1 s0) (/ i k))) :coordinates t :dest-space :global)
                                 :coordinates)))
                    (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))))
(defun stored-length (name)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :tot_length))
(defun table-points () (mapcar (lambda (r) (xyz (if (consp (car r)) (car (last (car r))) (car r)))) (create-points-rad-list)))
(defun table-radii ()
  (loop for i below (kro-num-table-rows) collect (/ (round (* (kro-read-from-ltab i :rad) 1000)) 1000.0)))
)LISP";

const double kRound6 = M_PI * 9;  // the section of the round cable of 6 mm

using Xyz = std::array<double, 3>;

// The radius of the circle through three points.
double circumradius(const Xyz& a, const Xyz& b, const Xyz& c) {
  double ab = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  double bc = std::hypot(c[0] - b[0], c[1] - b[1], c[2] - b[2]);
  double ca = std::hypot(a[0] - c[0], a[1] - c[1], a[2] - c[2]);
  double s = (ab + bc + ca) / 2;
  double area = std::sqrt(std::max(0.0, s * (s - ab) * (s - bc) * (s - ca)));
  return area > 0 ? ab * bc * ca / (4 * area) : HUGE_VAL;
}

class PathEdges : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { host::dialogs::runtime().reset(); }
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
  // The points of a Lisp list of (x y z) lists.
  static std::vector<Xyz> list_of_points(const std::string& form) {
    std::vector<Xyz> out;
    std::string text = run("(format nil \"~{~{~,12f ~}~}\" " + form + ")");
    const char* p = text.c_str() + (text.empty() ? 0 : 1);
    char* end = nullptr;
    for (;;) {
      Xyz q;
      for (double& v : q) {
        v = std::strtod(p, &end);
        if (end == p) return out;
        p = end;
      }
      out.push_back(q);
    }
  }
};

// Each path is laid out, built outside the dialog (which reads the table
// back from the wire first) and measured: the volume is the section times
// the centreline, and the rows read back are the rows laid out, each corner
// found from its bend's arc with the bend's radius.
TEST_F(PathEdges, BendsAtTheEdgesOfThePathBuildExactly) {
  struct Case {
    const char* what;
    const char* rows;
    const char* read_back;  // the table's points after the build; nullptr: the rows laid out
    const char* radii;      // the table's radii after the build
    double volume = 1e-9;   // exact on lines and arcs; close along a spline
  };
  const Case cases[] = {
      {"a bend at the start", "((0 0 0) (30 0 0) (30 100 0))", nullptr, "(0.0 30.0 0.0)"},
      {"a bend at the end", "((0 0 0) (100 0 0) (100 30 0))", nullptr, "(0.0 30.0 0.0)"},
      {"a bend at both ends", "((0 0 0) (30 0 0) (30 30 0))", nullptr, "(0.0 30.0 0.0)"},
      {"bends at both ends of a longer path", "((0 0 0) (30 0 0) (30 100 0) (60 100 0))", nullptr,
       "(0.0 30.0 30.0 0.0)"},
      {"two bends meeting", "((0 0 0) (100 0 0) (100 60 0) (200 60 0))", nullptr, "(0.0 30.0 30.0 0.0)"},
      {"a straight of 5e-5 between two bends", "((0 0 0) (100 0 0) (100 60.00005 0) (200 60.00005 0))",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0) (200.0 60.0 0.0))", "(0.0 30.0 30.0 0.0)"},
      {"a straight of 1e-6 between two bends", "((0 0 0) (100 0 0) (100 60.000001 0) (200 60.000001 0))",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0) (200.0 60.0 0.0))", "(0.0 30.0 30.0 0.0)"},
      {"bends 1e-4 too long for their straight", "((0 0 0) (100 0 0) (100 59.9999 0) (200 59.9999 0))",
       "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 60.0 0.0) (200.0 60.0 0.0))", "(0.0 30.0 30.0 0.0)"},
      {"a spline beside a bend", "((0 0 0) (100 0 0) (:spline ((150 40 0)) (200 100 0)) (200 200 0))", nullptr,
       "(0.0 30.0 30.0 0.0)", 1e-5},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::message_log().clear();
    std::string name = "\"/c" + std::to_string(++n) + "\"";
    step(std::string("(defparameter *wire* (lay '") + c.rows + "))");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string laid = run("(table-points)");
    double length = number("(centreline)");
    ASSERT_NE(run("(build " + name + ")"), "NIL") << first_error();
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * length), 1.0, c.volume);
    EXPECT_EQ(run("(table-points)"), c.read_back ? c.read_back : laid);
    if (c.radii) {
      EXPECT_EQ(run("(table-radii)"), c.radii);
    }
    EXPECT_NEAR(number("(get-cable-length)"), length, 1e-9 * length);
  }
}

// A corner that turns so little that its bend would be shorter than the
// path's fit tolerance is built straight, and the cable is swept through it.
TEST_F(PathEdges, AHairThinBendIsBuiltStraight) {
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
TEST_F(PathEdges, ANearStraightCornerWithABendJustOverTheFitToleranceBuilds) {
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
TEST_F(PathEdges, NearStraightCornersInSpaceAllBuild) {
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
TEST_F(PathEdges, RunsOfNearStraightCornersAllBuild) {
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
TEST_F(PathEdges, NearStraightCornersInTheAxisPlanesAllBuild) {
  std::mt19937_64 rng(60);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto log_uniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
  using V = CornerRun::V;
  const V axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  int n = 0, built = 0, runs = 0;
  for (const Section& s : {kRound4, kFlat10x2}) {
    // The issue's path: along x, turning toward z by 0.01 in 20 at 2.01.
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
TEST_F(PathEdges, ACornerBuiltStraightOutOfALaterBendsPlaneKeepsTheVolume) {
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

// Bends the kernel refuses, each told by the cause its fillet found, in the
// preview and again at the build (which builds nothing): a row's message is
// held against the path's own geometry. Legs too short: a segment at the
// corner is shorter than the room the message says the bend needs. Out of
// plane: a point of the curve at the corner lies off the plane of the
// corner's points. A curve turning tighter: near the corner the curve's
// edge turns at the radius the message names, tighter than the bend. No
// message claims a cause the path does not have (a flat path never leaves
// its plane; segments longer than the room never are too short).
TEST_F(PathEdges, EachRefusedBendIsToldByTheCauseItHas) {
  enum class Claim { legs, plane, tighter };
  struct Case {
    const char* what;
    const char* rows;
    double radius;
    int point;  // the corner, 1-based
    Claim claim;
  };
  const Case cases[] = {
      {"straight legs too short", "((0 0 0) (100 0 0) (100 5 0))", 10, 2, Claim::legs},
      {"a short curve before the corner", "((0 0 0) (:spline ((3 1 0)) (6 0 0)) (6 100 0))", 30, 2, Claim::legs},
      {"a curve out of the corner's plane", "((0 0 0) (300 0 0) (300 300 0) (:spline ((450 400 50)) (600 300 0)))", 30,
       3, Claim::plane},
      {"a curve turning tighter than the bend",
       "((0 0 0) (:spline ((100 0 0) (200 0 0) (250 50 0) (300 0 0) (350 -40 0) (360 -30 0)) (400 0 0)) (500 0 0))", 30,
       2, Claim::tighter},
  };
  auto number_after = [](const std::string& text, const std::string& before) {
    std::size_t at = text.find(before);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + before.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::message_log().clear();
    step(std::string("(lay '") + c.rows + " :rad " + std::to_string(c.radius) + ")");
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    const std::string shown = errors().front();
    const std::string at = "point " + std::to_string(c.point);
    EXPECT_NE(shown.find(at), std::string::npos) << shown;
    // The segments at the corner, and the points of the path.
    double before = number("(seg-length " + std::to_string(c.point - 1) + ")");
    double after = number("(seg-length " + std::to_string(c.point) + ")");
    bool flat = run("(every (lambda (p) (= (third p) 0)) (table-points))") == "T" &&
                std::string(c.rows).find(" 50)") == std::string::npos;
    double need = number_after(shown, " needs ");
    double tightest = number_after(shown, "down to a radius of ");
    // What the message claims, and what it does not.
    EXPECT_EQ(shown.rfind("Segment too small or radius is too large at " + at, 0) == 0, c.claim == Claim::legs)
        << shown;
    EXPECT_EQ(shown.find("leaves the plane") != std::string::npos, c.claim == Claim::plane) << shown;
    EXPECT_EQ(shown.find("turns tighter") != std::string::npos, c.claim == Claim::tighter) << shown;
    switch (c.claim) {
      case Claim::legs:
        EXPECT_GT(need, std::min(before, after)) << shown;
        break;
      case Claim::plane:
        EXPECT_FALSE(flat);
        break;
      case Claim::tighter: {
        EXPECT_TRUE(flat);
        EXPECT_LT(tightest, c.radius) << shown;
        EXPECT_EQ(need, -1.0);  // no room named
        // The curve's edge turns near the corner as tightly as the message
        // says: circles through three close points of it, by hand.
        auto pts = list_of_points("(seg-points " + std::to_string(c.point - 1) + " 2000)");
        double least = HUGE_VAL;
        for (std::size_t i = pts.size() - 200; i + 2 < pts.size(); ++i)
          least = std::min(least, circumradius(pts[i], pts[i + 1], pts[i + 2]));
        EXPECT_NEAR(least, tightest, 1e-2 * tightest) << shown;
        break;
      }
    }
    // The build says the same and changes nothing.
    host::message_log().clear();
    std::string model = run("(host-model-digest)");
    EXPECT_EQ(run("(build-bent \"/refused\" " + std::to_string(c.radius) + ")"), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), model);
    ASSERT_EQ(errors().size(), 1u);
    const std::string built = errors().front();
    EXPECT_EQ(built.rfind("The cable cannot be built: the bend at " + at, 0), 0u) << built;
    EXPECT_EQ(built.find("does not fit its segments") != std::string::npos, c.claim == Claim::legs) << built;
    EXPECT_EQ(built.find("leaves the plane") != std::string::npos, c.claim == Claim::plane) << built;
    EXPECT_EQ(built.find("turns tighter") != std::string::npos, c.claim == Claim::tighter) << built;
  }
}

// A spline whose tip turns tighter than the round cable of 4 mm reaches
// from its path (2) is refused by the build, naming the spline by its rows
// and how tightly it turns, whatever the bend radius and wherever it stands
// in the path (the bend before it fits); so is an arc of radius 1.5. The
// model stays as it was. The spline's middle point moved so that it turns
// gently, the cable is built with the section's area times the centreline.
TEST_F(PathEdges, ACurveTighterThanTheCableIsNamedByItsRows) {
  struct Case {
    const char* rows;
    double radius;
    const char* curve;  // how the message names it, and the radius it turns at
  };
  const Case cases[] = {
      {"((0 0 0) (:spline ((50 100 0)) (0 10 0)))", 10, "the spline from point 1 to point 2 ~ 0.025"},
      {"((0 0 0) (:spline ((50 100 0)) (0 10 0)))", 1000, "the spline from point 1 to point 2 ~ 0.025"},
      {"((-100 0 0) (0 0 0) (:spline ((50 100 0)) (0 10 0)))", 10, "the spline from point 2 to point 3 ~ 0.025"},
      {"((0 0 0) (10 0 0) (:arc ((11.5 1.5 0)) (10 3 0)) (0 3 0))", 0, "the arc from point 2 to point 3 ~ 1.5"},
  };
  const double kRound4 = M_PI * 4;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " bent to " + std::to_string(c.radius));
    host::message_log().clear();
    const std::string radius = std::to_string(c.radius);
    step(std::string("(lay '") + c.rows + " :rad " + radius + ")");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string before = run("(host-model-digest)");
    EXPECT_EQ(run("(build-4-bent \"/tip\" " + radius + ")"), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), before);
    const std::string curve = c.curve;
    const std::size_t at = curve.find(" ~ ");
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: " + curve.substr(0, at) +
                                                 " is too tight for the cable's size: it turns at a radius of " +
                                                 curve.substr(at + 3) +
                                                 ", and the cable needs more than 2; move its points so that it "
                                                 "turns more gently, or choose a smaller size"});
    if (std::string(c.rows).rfind("((0 0 0) (:spline", 0) != 0) continue;
    // The middle point moved nearer the chord: a gentle curve.
    host::message_log().clear();
    step("(lay '((0 0 0) (:spline ((4 5 0)) (0 10 0))) :rad " + radius + ")");
    std::string name = "\"/gentle" + std::to_string(++n) + "\"";
    ASSERT_NE(run("(build-4-bent " + name + " " + radius + ")"), "NIL") << first_error();
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound4 * number("(centreline)")), 1.0, 1e-3);
  }
}

// A path whose tube would pass through itself is refused before the sweep,
// naming both places, and the model stays as it was; moved clear of itself
// by more than the section's size, the same path builds.
TEST_F(PathEdges, ATubeThatPassesThroughItselfIsRefused) {
  struct Case {
    double lift;  // how far the last leg passes above the first
    bool builds;
  };
  const Case cases[] = {{0, false}, {5, false}, {6.5, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lift);
    host::message_log().clear();
    std::string z = std::to_string(c.lift);
    step("(lay '((0 0 0) (200 0 0) (200 100 0) (100 100 " + z + ") (100 -100 " + z + ")))");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string name = "\"/c" + std::to_string(++n) + "\"";
    std::string before = run("(host-model-digest)");
    host::message_log().clear();
    if (c.builds) {
      ASSERT_NE(run("(build " + name + ")"), "NIL") << first_error();
      EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * number("(centreline)")), 1.0, 1e-9);
      continue;
    }
    EXPECT_EQ(run("(build " + name + ")"), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), before);
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    const std::string shown = errors().front();
    // The two places: on the first leg and on the last, each named by its
    // nearest path point.
    EXPECT_EQ(shown,
              "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
              "meets the stretch from point 4 to point 5; lay the path's stretches further apart than the "
              "cable's size")
        << shown;
  }
}

// A bend a little wider than the cable keeps the cable clear of itself,
// whatever the bend's turn: corners, U-turns whose legs pass 0.7 apart (one
// with a straight between its bends, one whose bends meet), bends on either
// side of a spline, all build with volume = section x centreline.
TEST_F(PathEdges, ABendALittleWiderThanTheCableBuilds) {
  struct Case {
    const char* rows;
    double rad;
    double volume = 1e-9;  // exact on lines and arcs; close along a spline
  };
  const Case cases[] = {
      {"((0 0 0) (100 0 0) (100 100 0))", 3.1},
      {"((0 0 0) (100 0 0) (100 100 0))", 3.003},
      {"((0 0 0) (100 0 0) (60 20 0))", 3.003},
      {"((0 0 0) (100 0 0) (100 6.7 0) (0 6.7 0))", 3.003},
      {"((0 0 0) (100 0 0) (100 6.7 0) (0 6.7 0))", 3.35},
      {"((0 0 0) (100 0 0) (100 0 6.7) (20 0 6.7) (20 6.7 6.7) (100 6.7 6.7))", 3.1},
      {"((0 0 0) (100 0 0) (:spline ((150 40 0)) (200 100 0)) (200 200 0))", 3.1, 1e-5},
      {"((0 0 0) (100 0 0) (:spline ((150 40 0)) (200 100 0)) (200 200 0))", 3.003, 1e-5},
      {"((0 0 0) (100 0 0) (:spline ((50 30 0)) (0 6.7 0)) (-100 6.7 0))", 3.05, 1e-5},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " bent to " + std::to_string(c.rad));
    host::message_log().clear();
    step(std::string("(lay '") + c.rows + " :rad " + std::to_string(c.rad) + ")");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string name = "\"/tight" + std::to_string(++n) + "\"";
    ASSERT_NE(run("(build " + name + ")"), "NIL") << first_error();
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * number("(centreline)")), 1.0, c.volume);
  }
}

// The last straight ends 2 inside the first bend's arc (radius 30), so the
// flat end face cuts the tube round the bend. The place on the arc lies
// nearer the last straight's line than the first's or the second's; still
// the message names two stretches, as a straight cannot meet itself.
TEST_F(PathEdges, AStraightIsNeverSaidToMeetItself) {
  const double inside = 28 / std::sqrt(2.0);
  char rows[160];
  std::snprintf(rows, sizeof rows, "(lay '((0 0 0) (100 0 0) (100 100 0) (-20 100 0) (%.17g %.17g 0)))", 70 + inside,
                30 - inside);
  step(rows);
  ASSERT_TRUE(errors().empty()) << first_error();
  std::string before = run("(host-model-digest)");
  EXPECT_EQ(run("(build \"/end\")"), "NIL");
  EXPECT_EQ(run("(host-model-digest)"), before);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(),
            "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
            "meets the stretch from point 4 to point 5; lay the path's stretches further apart than the cable's "
            "size");
}

// One spline that loops back across its own start meets itself: the
// refusal names that one stretch.
TEST_F(PathEdges, ASplineThatCrossesItselfIsRefusedNamingIt) {
  step("(lay '((0 0 0) (:spline ((100 0 0) (100 100 0) (50 100 0)) (50 -50 0)) (50 -150 0)))");
  ASSERT_TRUE(errors().empty()) << first_error();
  std::string before = run("(host-model-digest)");
  EXPECT_EQ(run("(build \"/loop\")"), "NIL");
  EXPECT_EQ(run("(host-model-digest)"), before);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(),
            "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
            "meets itself; lay the path's stretches further apart than the cable's size");
}

// Points beyond the working extent never enter the table, however they
// come: rows written by a program, rows whose segment length would
// overflow, and points typed into the main dialog, which goes on. Paths
// within 100 m of the origin with legs of 10 m keep working.
TEST_F(PathEdges, PointsBeyondTheWorkingExtentAreRefusedWhereTheyEnter) {
  // Typed into the main dialog: refused with a message, and the dialog goes on.
  using host::dialogs::runtime;
  runtime().feed("rigid_cable \"/typed\" 200,-100,100 112.25,300,0 1e9,0,0 280,163.1,100");
  ASSERT_FALSE(runtime().running().empty());
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors().front().find("outside the modeler's working extent"), std::string::npos) << errors().front();
  EXPECT_EQ(run("(table-points)"), "((200.0 -100.0 100.0) (112.25 300.0 0.0) (280.0 163.1 100.0))");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_TRUE(errors().empty()) << first_error();
  EXPECT_NEAR(number("(volume \"/typed\")") / (kRound6 * number("(stored-length \"/typed\")")), 1.0, 1e-9);

  // Rows written by a program, rows whose segment length would overflow, and
  // a preview of such rows: refused before anything changes.
  step("(lay '((0 0 0) (100 0 0) (100 100 0)))");
  const char* refused[] = {
      "(enter '((200 -100 100) (112.25 300 0) (1e9 0 0) (280 163.1 100)))",
      "(enter '((-1d308 0 0) (0 0 -1d308)))",
      "(enter '((0 0 0) (1e6 0 0)))",
      ("(turn-cable-wire-feedback-on :check-points (list (list (pt -1d308 0 0) 30 :line) (list (pt 0 0 -1d308) 30 "
       ":line)))"),
  };
  for (const char* rows : refused) {
    SCOPED_TRACE(rows);
    std::string before = run("(list (host-model-digest) (create-points-rad-list))");
    host::message_log().clear();
    std::string answer = run(rows);
    for (const std::string& e : errors()) answer += "\n" + e;
    EXPECT_NE(answer.find("outside the modeler's working extent"), std::string::npos) << answer;
    EXPECT_EQ(run("(list (host-model-digest) (create-points-rad-list))"), before);
  }

  // Within 100 m, with a leg of 10 m: laid out, previewed and built.
  host::message_log().clear();
  step("(lay '((90000 0 0) (100000 0 0) (100000 10000 -10)))");
  ASSERT_TRUE(errors().empty()) << first_error();
  double length = number("(centreline)");
  ASSERT_NE(run("(build \"/far\")"), "NIL") << first_error();
  EXPECT_NEAR(number("(volume \"/far\")") / (kRound6 * length), 1.0, 1e-9);
}

}  // namespace
