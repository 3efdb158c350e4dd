// A cable built by kro-build-rigid-cable from a caller's wire is bent at the
// radius its record stores: random paths of straight segments, laid in
// multi-bend mode with bends of one radius, of several, or sharp corners,
// built with no radius, the wire's, or another (the cable's radius for the
// corners the wire leaves sharp; a bent corner keeps its row's). Whatever the build decides (sweep the wire, or
// lay it again at the cable's radius), the solid is weighed against the
// whole computation: its volume is the section's area times the length of
// the path bent at the radius expected at each corner, the record's length
// is that length, and the cable opens and takes OK in silence. A corner the
// wire leaves sharp with no radius to bend it is refused in words, and the
// model stays as it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/point_lists.h"
#include "tests/support/said.h"

namespace {

using test::said;

using host::dialogs::runtime;
using Xyz = std::array<double, 3>;

// (lay-bends rows rads) lays out rows (x y z) previewed with each row's own
// radius (0: a sharp corner), as a caller's wire of bends of its own.
constexpr const char* kHelpers = R"LISP(
(defun lay-bends (rows rads)
  (init-cable-vars)
  (set-cable-var :shape-uid "Round")
  (set-cable-var :current-shape-params (host-read-logical-table-row "Round" :row 1 :units :internal))
  (set-cable-var :multi-bend t)
  (update-table-with-points-rad-list (mapcar (lambda (r rad) (list (apply #'pt r) rad :line)) rows rads))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun build-from-wire (name &rest rad)
  (kro-build-rigid-cable name :wire-feedback (get-kro-var-wire-feedback)
                         :shape-params (append (list :uid "Round" :params (get-cable-var :current-shape-params))
                                               (and rad (list :bend-rad (car rad))))))
;; The caller's preview goes, as the dialog's does when it ends.
(defun preview-off () (kro-delete-preview-shape) (turn-cable-line-feedback-off) t)
(defun record-length (name)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :tot_length))
(defun solid-volume (name)
  (let ((c (kro-find-cable-obj (host-pathname-to-obj name) :comp :cable))) (and c (host-inq-part-volume c))))
)LISP";

constexpr double kArea = M_PI * 9;  // Round, 6 mm
constexpr double kFirst = 30;       // the catalog's first radius for 6 mm

Xyz minus(const Xyz& a, const Xyz& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norm(const Xyz& a) { return std::hypot(a[0], a[1], a[2]); }

// The length of the path with the corner at point i + 1 bent at radii[i].
double bent_length(const std::vector<Xyz>& points, const std::vector<double>& radii) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += norm(minus(points[i], points[i - 1]));
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    Xyz in = minus(points[i], points[i - 1]), out = minus(points[i + 1], points[i]);
    double turn =
        std::acos(std::clamp((in[0] * out[0] + in[1] * out[1] + in[2] * out[2]) / (norm(in) * norm(out)), -1.0, 1.0));
    length += radii[i] * turn - 2 * radii[i] * std::tan(turn / 2);
  }
  return length;
}

std::string list_text(const std::vector<double>& values) {
  std::string text = "'(";
  for (double v : values) text += std::to_string(static_cast<int>(v)) + " ";
  return text + ")";
}

class WireRadius : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load(kHelpers);
  }
  void TearDown() override { runtime().reset(); }
  static std::string q(const std::string& s) { return "\"" + s + "\""; }
};

TEST_F(WireRadius, SolidRecordAndReopenAgreeOnEveryCornersRadius) {
  std::mt19937 random(63);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const double radii[] = {20, 30, 45};
  int built = 0, refused = 0;
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    // Three to five points, each segment 220..320 long, turning 20..110
    // degrees, in the plane or out of it.
    std::vector<Xyz> points{{0, 0, 0}};
    Xyz dir{1, 0, 0};
    const int count = 3 + pick(3);
    for (int i = 1; i < count; ++i) {
      if (i > 1) {
        double turn = uniform(20, 110) * M_PI / 180, spin = pick(2) ? uniform(0, 2 * M_PI) : 0;
        // A direction at the turn from dir, spun about it.
        Xyz side = std::abs(dir[2]) < 0.9 ? Xyz{-dir[1], dir[0], 0} : Xyz{0, -dir[2], dir[1]};
        double s = norm(side);
        side = {side[0] / s, side[1] / s, side[2] / s};
        Xyz up{dir[1] * side[2] - dir[2] * side[1], dir[2] * side[0] - dir[0] * side[2],
               dir[0] * side[1] - dir[1] * side[0]};
        for (int k = 0; k < 3; ++k)
          dir[k] = std::cos(turn) * dir[k] + std::sin(turn) * (std::cos(spin) * side[k] + std::sin(spin) * up[k]);
      }
      double length = uniform(220, 320);
      const Xyz& last = points.back();
      points.push_back({std::round(last[0] + length * dir[0]), std::round(last[1] + length * dir[1]),
                        std::round(last[2] + length * dir[2])});
    }
    // The wire's radii: one for all, one each, sharp corners, or some sharp.
    const int kind = pick(4);
    const double one = radii[pick(3)];
    std::vector<double> wire(points.size(), 0);
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
      wire[i] = kind == 0 ? one : kind == 1 ? radii[pick(3)] : kind == 2 ? 0 : (pick(2) ? one : 0);
    // The radius given: none, the wire's first corner's, or another.
    const int given_kind = pick(3);
    const double given = given_kind == 1 && wire[1] > 0 ? wire[1] : radii[pick(3)] + 5;
    // The radius each corner is expected at.
    std::vector<double> expected(wire);
    bool all_one = true, all_sharp = true;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      all_one = all_one && wire[i] == wire[1];
      all_sharp = all_sharp && wire[i] == 0;
    }
    // The caller laid each row's radius (multi-bend): a corner the wire
    // bends keeps its radius, one it leaves sharp takes the radius given.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
      if (given_kind != 0 && (wire[i] == 0 || all_sharp))
        expected[i] = given;
      else if (all_sharp)
        expected[i] = kFirst;
    bool sharp = false;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) sharp = sharp || expected[i] == 0;
    SCOPED_TRACE(test::points_text(points) + " wire " + list_text(wire) + " given " +
                 (given_kind ? std::to_string(given) : std::string("none")));

    root_current();
    step("(lay-bends " + test::points_text(points) + " " + list_text(wire) + ")");
    const std::string digest = host::model().digest();
    host::message_log().clear();
    const std::string name = "/c" + std::to_string(n);
    std::string answer =
        run("(build-from-wire " + q(name) + (given_kind ? " " + std::to_string(given) : std::string()) + ")");
    if (answer == "NIL") {
      ++refused;
      // The segments hold every bend: only a corner left sharp is refused.
      EXPECT_TRUE(sharp) << testing::PrintToString(said());
      EXPECT_FALSE(said().empty()) << "a refusal says why";
      EXPECT_EQ(host::model().digest(), digest) << "a refused build leaves the model as it was";
      step("(preview-off)");
      continue;
    }
    step("(preview-off)");
    ++built;
    EXPECT_FALSE(sharp) << "a sharp corner was built";
    EXPECT_EQ(said(), std::vector<std::string>{}) << "the build";
    const double length = bent_length(points, expected);
    EXPECT_NEAR(number("(record-length " + q(name) + ")"), length, 1e-6 * length);
    EXPECT_NEAR(number("(solid-volume " + q(name) + ")"), kArea * length, 1e-6 * kArea * length);
    // Opened, OK with no change: nothing said, nothing changed.
    root_current();
    const std::string after = host::model().digest();
    host::message_log().clear();
    runtime().feed("rigid_cable " + q(name));
    EXPECT_EQ(said(), std::vector<std::string>{}) << "opening the cable right after its build";
    runtime().feed("complete");
    EXPECT_EQ(said(), std::vector<std::string>{}) << "OK with no change";
    EXPECT_EQ(host::model().digest(), after);
    if (HasFailure()) break;
  }
  EXPECT_GT(built, 10);
  EXPECT_GT(refused, 0);
}

// A caller lays rows in multi-bend mode, each with a radius of its own, and
// builds with the cable's radius given: the solid is swept along the rows as
// laid (volume = section area × the path bent at each row's radius), and the
// record keeps the mode and each row's radius, so the next OK rebuilds the
// same cable.
TEST_F(WireRadius, RowsLaidInMultiBendModeKeepTheirRadii) {
  struct Case {
    const char* uid;
    int row;
    double area;
    std::vector<Xyz> points;
    std::vector<double> rads;  // each row's (the ends' too)
  };
  const Case cases[] = {
      {"Round", 0, M_PI * 4, {{0, 0, 0}, {120, 0, 0}, {180, 80, 0}, {300, 80, 0}, {340, 0, 0}}, {20, 20, 35, 25, 25}},
      {"Flat",
       2,
       27 * 3 + M_PI * 1.5 * 1.5,
       {{0, 0, 0}, {150, 0, 0}, {150, 150, 0}, {150, 150, 150}, {300, 150, 150}},
       {20, 20, 35, 25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    root_current();
    step("(progn (lay-bends " + test::points_text(c.points) + " " + list_text(c.rads) + ")" +
         " (set-cable-var :shape-uid " + q(c.uid) + ")" +
         " (set-cable-var :current-shape-params (host-read-logical-table-row " + q(c.uid) + " :row " +
         std::to_string(c.row) + " :units :internal)) (kro-update-cable-feedback) t)");
    host::message_log().clear();
    const std::string name = std::string("/") + c.uid;
    ASSERT_NE(run("(prog1 (kro-build-rigid-cable " + q(name) +
                  " :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid " + q(c.uid) +
                  " :params (get-cable-var :current-shape-params) :bend-rad 20)) (preview-off))"),
              "NIL")
        << testing::PrintToString(said());
    EXPECT_EQ(said(), std::vector<std::string>{});
    const double length = bent_length(c.points, c.rads);
    EXPECT_NEAR(number("(solid-volume " + q(name) + ")"), c.area * length, 1e-6 * c.area * length);
    EXPECT_EQ(run("(let ((r (get-kro-cable-attr (host-pathname-to-obj " + q(name) +
                  ") :xform nil))) (list (getf (getf r :prop_list) :multi-bend) (getf (getf r :prop_list) :bend_rad)"
                  " (mapcar (lambda (row) (round (nth 4 row))) (subseq (getf r :points) 1 4))))"),
              "(T 20 (" + std::to_string(static_cast<int>(c.rads[1])) + " " +
                  std::to_string(static_cast<int>(c.rads[2])) + " " + std::to_string(static_cast<int>(c.rads[3])) +
                  "))");
    // Opened and OK with no change: the same solid.
    root_current();
    const std::string digest = host::model().digest();
    runtime().feed("rigid_cable " + q(name));
    runtime().feed("complete");
    EXPECT_EQ(said(), std::vector<std::string>{});
    EXPECT_EQ(host::model().digest(), digest);
  }
}

}  // namespace
