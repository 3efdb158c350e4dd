// Spline rows that double back on themselves, as a caller or stored data
// can write them: the spline from a start through a far point back to a
// point between them. Built in the main dialog or by a caller, each is
// refused in words before the kernel sweeps it (a cusp would keep the sweep
// busy without end), and the model stays as it was; mended, it builds with
// volume = section area x centreline length.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/clustered_splines.h"
#include "tests/support/laid_rows.h"

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace {

using host::dialogs::runtime;
using Xyz = std::array<double, 3>;

constexpr const char* kHelpers = R"LISP(
;; The spline of row 1 through sub-points, as a caller writes it.
(defun spline-row (points)
  (kro-write-subpoints-to-ltab 1 (mapcar (lambda (p) (apply #'pt p)) points))
  (kro-write-to-ltab 1 :seg_type :spline-arc)
  (kro-update-cable-feedback))
(defun build-4-bent (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun volume (name) (host-inq-part-volume name))
)LISP";

const double kRound4 = M_PI * 4;  // the section of the round cable of 4 mm
const double kRound6 = M_PI * 9;  // of 6 mm, the dialog's first size

class FoldingSplines : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kLaidRowHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
};

std::string xyz(double x, double y, double z) {
  return "(" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + ")";
}

// The quadratic through three points at chord-length parameters (the
// spline of one sub-point and no end directions): its tip, and the radius
// it turns at there, |D01 x D12|^2 u2 / (2 |D12 - D01|^3).
struct Tip {
  gp_Pnt at;
  double radius;
};
Tip tip_of(const gp_Pnt& p0, const gp_Pnt& p1, const gp_Pnt& p2) {
  const double u1 = p0.Distance(p1), u2 = u1 + p1.Distance(p2);
  const gp_Vec d01 = gp_Vec(p0, p1) / u1, d12 = gp_Vec(p1, p2) / (u2 - u1), d012 = (d12 - d01) / u2;
  const gp_Vec a = d01 - d012 * u1, b = d012 * 2;
  const double u = -a.Dot(b) / b.SquareMagnitude();
  const double bend = (d12 - d01).Magnitude();
  return {p0.Translated(d01 * u + d012 * (u * (u - u1))),
          u2 * d01.Crossed(d12).SquareMagnitude() / (2 * bend * bend * bend)};
}

// The issue's build in the main dialog: a spline row that runs out along
// an axis and straight back along it. Build Cable refuses it naming the
// spline and its tip; the dialog goes on with the model as it was, and the
// row mended to a gentle curve builds.
TEST_F(FoldingSplines, BuildCableRefusesASplineThatRunsBackAlongItsLine) {
  struct Case {
    const char* end;  // the path's end, typed
    Xyz far, back;    // the spline's sub-points
    const char* tip;  // where the message names the tip (100 + 5/76 out, to the writer's places)
    Xyz gentle;       // the sub-point that mends it
  };
  const Case cases[] = {
      {"0,10,0", {0, 100, 0}, {0, 10, 0}, "0,100.0657894737,0", {4, 5, 0}},
      {"10,0,0", {100, 0, 0}, {10, 0, 0}, "100.0657894737,0,0", {5, 0, 4}},
      {"0,0,10", {0, 0, 100}, {0, 0, 10}, "0,0,100.0657894737", {0, 4, 5}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    const std::string name = "\"/h" + std::to_string(++n) + "\"";
    runtime().feed("rigid_cable " + name + " :check_rules :off 0,0,0 " + c.end);
    ASSERT_TRUE(errors().empty()) << first_error();
    auto pt = [](const Xyz& p) { return xyz(p[0], p[1], p[2]); };
    step("(spline-row '(" + pt(c.far) + " " + pt(c.back) + "))");
    std::string before = run("(host-model-digest)");
    host::message_log().clear();
    runtime().feed(":build_cbl");
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: the spline from point 1 to point 2 turns "
                                                 "back on itself at " +
                                                 std::string(c.tip) +
                                                 "; move its points so that it does not turn back along itself"});
    EXPECT_EQ(run("(host-model-digest)"), before);
    ASSERT_FALSE(runtime().running().empty());
    // Mended: a gentle curve to the same end builds.
    host::message_log().clear();
    step("(spline-row '(" + pt(c.gentle) + " " + pt(c.back) + "))");
    runtime().feed(":build_cbl");
    ASSERT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * number("(get-cable-length)")), 1.0, 1e-4);
    runtime().feed("complete");
    EXPECT_TRUE(runtime().running().empty());
  }
}

// A spline through points a few millimetres apart on to a point a kilometre
// away turns tightly over a great length, where the kernel's frame law takes
// 70 000 steps (a minute whole): Build Cable sweeps it in pieces, with volume
// = section area x length.
TEST_F(FoldingSplines, BuildCableSweepsASplineFarLongerThanItsTightestTurn) {
  runtime().feed(
      "rigid_cable \"/far\" :check_rules :off :cable_points :spline-mode 999999.9,0,0 0,0,0 0,5,0 0,105,0 0,105,5");
  ASSERT_TRUE(errors().empty()) << first_error();
  host::message_log().clear();
  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << first_error();
  EXPECT_NEAR(number("(volume \"/far\")") / (kRound6 * number("(get-cable-length)")), 1.0, 1e-5);
  runtime().feed("complete");
  EXPECT_TRUE(runtime().running().empty());
}

// Two splines of clustered then far points (shared with the sweep's own
// tests): the first a cluster within 5 mm, the second a gentle turn.
const std::vector<Xyz> kNearThenFar[] = {test::kClusteredThenFar, test::kGentleClusterThenFar};

// The rows of a path of one spline from the first point, or of two split at
// the point of index `split`.
std::string spline_rows(const std::vector<Xyz>& points, std::size_t split = 0) {
  auto pt = [](const Xyz& p) { return xyz(p[0], p[1], p[2]); };
  auto spline = [&](std::size_t from, std::size_t to) {
    std::string row = "(:spline (";
    for (std::size_t i = from + 1; i < to; ++i) row += pt(points[i]) + " ";
    return row + ") " + pt(points[to]) + ")";
  };
  const std::size_t last = points.size() - 1;
  return "(" + pt(points.front()) + " " + (split ? spline(0, split) + " " + spline(split, last) : spline(0, last)) +
         ")";
}

// A caller's helix through 9 evenly spaced points over one turn, 771 m long
// and turning at 182 m at its tightest, built with the flat cable of
// 20 x 2: its frame law takes 35 000 steps, and an earlier sweep told it to
// space its points more evenly. It is swept in pieces, with volume =
// section area x centreline.
TEST_F(FoldingSplines, ACallersEvenlySpacedLongHelixBuilds) {
  std::vector<Xyz> points;
  for (int k = 0; k <= 8; ++k) {
    const double a = 2 * M_PI * k / 8;
    points.push_back({62740 * std::cos(a), 62740 * std::sin(a), 105457 * a});
  }
  host::message_log().clear();
  step("(lay '" + spline_rows(points) + " :rad 1)");
  ASSERT_TRUE(errors().empty()) << first_error();
  ASSERT_NE(run("(kro-build-rigid-cable \"/helix\" :shape-params (list :uid \"Flat\" :params "
                "(host-read-logical-table-row \"Flat\" :row 1 :units :internal)))"),
            "NIL")
      << first_error();
  EXPECT_TRUE(errors().empty()) << first_error();
  const double centreline = number("(centreline)");
  EXPECT_NEAR(centreline / 1000, 771, 1);  // in m
  const double flat20x2 = 18 * 2 + M_PI;   // 20 x 2 with half-round ends
  EXPECT_NEAR(number("(volume \"/helix\")") / (flat20x2 * centreline), 1.0, 1e-5);
}

// A caller's spline through points within 5 mm of each other and then
// points 1e5 mm apart, whose frame law takes 8 000 and 21 000 steps: built as
// a part and as an assembly, each builds with volume = section area x
// centreline (an earlier sweep refused such splines); the caller's wire
// split at the cluster's end into two splines, the second leaving along the
// first (a radius of 0 at the new point), builds as well.
TEST_F(FoldingSplines, ACallersSplineFromNearPointsToFarOnesBuildsWholeAndSplit) {
  const std::string build =
      "(kro-build-rigid-cable \"/far\" :build-method ~ :shape-params (list :uid \"Round\" "
      ":bend-rad 1 :params (host-read-logical-table-row \"Round\" :row 0 :units :internal)))";
  auto build_as = [&](const char* method) { return std::string(build).replace(build.find('~'), 1, method); };
  for (const std::vector<Xyz>& points : kNearThenFar)
    for (const char* method : {":part", ":assy"}) {
      SCOPED_TRACE(xyz(points[1][0], points[1][1], points[1][2]) + " " + method);
      host::message_log().clear();
      step("(lay '" + spline_rows(points) + " :rad 1)");
      ASSERT_TRUE(errors().empty()) << first_error();
      ASSERT_NE(run("(defparameter *whole* " + build_as(method) + ")"), "NIL") << first_error();
      ASSERT_NE(run("*whole*"), "NIL") << first_error();
      EXPECT_TRUE(errors().empty()) << first_error();
      EXPECT_NEAR(number("(volume (host-inq-obj-pathname *whole*))") / (kRound4 * number("(centreline)")), 1.0, 1e-5);
      // Split at the cluster's end, the new point of radius 0, the others
      // keeping the caller's radius.
      const std::size_t split = 4;
      host::message_log().clear();
      step(
          "(progn (init-cable-vars) (set-cable-var :bend_rad 1) (set-cable-var :multi-bend t) "
          "(update-table-with-points-rad-list (loop for r in '" +
          spline_rows(points, split) +
          " for i from 0 collect (lay-row r (if (= i 1) 0 1)))) (kro-update-cable-feedback))");
      ASSERT_TRUE(errors().empty()) << first_error();
      ASSERT_NE(run("(defparameter *built* " + build_as(method) + ")"), "NIL") << first_error();
      ASSERT_NE(run("*built*"), "NIL") << first_error();
      EXPECT_TRUE(errors().empty()) << first_error();
      EXPECT_NEAR(number("(volume (host-inq-obj-pathname *built*))") / (kRound4 * number("(centreline)")), 1.0, 1e-6);
    }
}

// A caller's spline of clustered then far points built with the flat cable
// of 10 x 2, along which the kernel gives no right solid whole: built cut
// into finer pieces of the same curve, with volume = section area x
// centreline; the caller's wire split at the cluster's end, the second
// spline leaving along the first, builds too.
TEST_F(FoldingSplines, ACallersFlatSplineTheKernelMissesWholeBuildsInPieces) {
  const std::vector<Xyz>& points = kNearThenFar[1];
  const std::string build =
      "(kro-build-rigid-cable \"/flat\" :shape-params (list :uid \"Flat\" :bend-rad 1 :params "
      "(host-read-logical-table-row \"Flat\" :row 0 :units :internal)))";
  const double flat10x2 = 8 * 2 + M_PI;  // 10 x 2 with half-round ends
  host::message_log().clear();
  step("(lay '" + spline_rows(points) + " :rad 1)");
  ASSERT_TRUE(errors().empty()) << first_error();
  const std::string whole = std::string(build).replace(build.find("/flat"), 5, "/whole");
  ASSERT_NE(run(whole), "NIL") << first_error();
  EXPECT_TRUE(errors().empty()) << first_error();
  EXPECT_NEAR(number("(volume \"/whole\")") / (flat10x2 * number("(centreline)")), 1.0, 1e-4);
  host::message_log().clear();
  step(
      "(progn (init-cable-vars) (set-cable-var :bend_rad 1) (set-cable-var :multi-bend t) "
      "(update-table-with-points-rad-list (loop for r in '" +
      spline_rows(points, 4) + " for i from 0 collect (lay-row r (if (= i 1) 0 1)))) (kro-update-cable-feedback))");
  ASSERT_TRUE(errors().empty()) << first_error();
  ASSERT_NE(run(build), "NIL") << first_error();
  EXPECT_TRUE(errors().empty()) << first_error();
  EXPECT_NEAR(number("(volume \"/flat\")") / (flat10x2 * number("(centreline)")), 1.0, 1e-4);
}

// The splines of clustered then far points typed in the main dialog: Build
// Cable builds each with volume = section area x centreline; typed as two
// splines split at the cluster's end (the spline cleared and typed again as
// two, the new point's radius set to 0 in the point editor), each builds as
// well.
TEST_F(FoldingSplines, ANearThenFarSplineTypedBuildsWholeAndSplitInTwo) {
  int n = 0;
  for (const std::vector<Xyz>& points : kNearThenFar) {
    auto typed = [&](std::size_t from, std::size_t to) {
      std::string text;
      for (std::size_t i = from; i < to; ++i)
        text += " " + std::to_string(points[i][0]) + "," + std::to_string(points[i][1]) + "," +
                std::to_string(points[i][2]);
      return text;
    };
    const std::string whole = "\"/whole" + std::to_string(++n) + "\"";
    const std::string name = "\"/typed" + std::to_string(n) + "\"";
    SCOPED_TRACE(name);
    host::message_log().clear();
    step("(kro-set-default-shape \"Round\" 0)");
    runtime().feed("rigid_cable " + whole + " :check_rules :off :bend_rad 1 :cable_points :spline-mode" +
                   typed(0, points.size()));
    ASSERT_TRUE(errors().empty()) << first_error();
    runtime().feed(":build_cbl");
    ASSERT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + whole + ")") / (kRound4 * number("(get-cable-length)")), 1.0, 1e-5);
    runtime().feed("complete");
    ASSERT_TRUE(runtime().running().empty());
    runtime().feed("rigid_cable " + name + " :check_rules :off :bend_rad 1");
    ASSERT_TRUE(errors().empty()) << first_error();
    const std::size_t split = 4;
    // Typed as two splines.
    host::message_log().clear();
    runtime().feed(":cable_points :spline-mode" + typed(0, split + 1));
    runtime().feed(":cable_points :spline-mode" + typed(split + 1, points.size()));
    runtime().feed(":cable_points :enable-multi-rad");
    // The preview names the bend of radius 1 the two splines cannot take
    // until point 2 has a radius of 0.
    host::message_log().clear();
    step("(set-point-selection-rows '(1))");
    runtime().feed(":call_edit_point");
    runtime().feed(":bend_edit_rad 0");
    runtime().feed(":accept_it");
    ASSERT_TRUE(errors().empty()) << first_error();
    EXPECT_EQ(run("(length (kro-get-points-list nil))"), "3");
    runtime().feed(":build_cbl");
    ASSERT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound4 * number("(get-cable-length)")), 1.0, 1e-6);
    runtime().feed("complete");
    EXPECT_TRUE(runtime().running().empty());
  }
}

// A caller's build of the spline 0,0,0 / X,100,0 / 0,10,0 (and the same
// with the far point off the line along z, and doubling back along x), for
// X from a cusp out to 100 on either side (the tip is never wider than 0.05
// there), each narrower than the cable of 4 mm reaches (2): refused, as a tip that turns back on itself
// where it is narrower than the host can tell, else with the radius the
// tip turns at (held against the closed form, as closely as the figure is shown).
// Nothing is built; the next cable, a gentle spline, builds.
TEST_F(FoldingSplines, ACallersSplineThatFoldsBackIsRefusedWithItsTrueRadius) {
  const double xs[] = {0, 1e-9, 1e-6, 1e-4, 1e-3, 1e-2, 1, 10, 100};
  struct Family {
    const char* what;
    Xyz along, off;
  };
  const Family families[] = {{"back along y, off along x", {0, 1, 0}, {1, 0, 0}},
                             {"back along y, off along z", {0, 1, 0}, {0, 0, 1}},
                             {"back along x, off along y", {1, 0, 0}, {0, 1, 0}}};
  int n = 0;
  for (const Family& f : families)
    for (double x : xs)
      for (double side : {1.0, -1.0}) {
        if (x == 0 && side < 0) continue;
        const double o = side * x;
        auto at = [&](double a) {
          return gp_Pnt(f.along[0] * a + f.off[0] * (a > 50 ? o : 0), f.along[1] * a + f.off[1] * (a > 50 ? o : 0),
                        f.along[2] * a + f.off[2] * (a > 50 ? o : 0));
        };
        const gp_Pnt far = at(100), back = at(10);
        SCOPED_TRACE(std::string(f.what) + " by " + std::to_string(o));
        host::message_log().clear();
        step("(lay '((0 0 0) (:spline (" + xyz(far.X(), far.Y(), far.Z()) + ") " + xyz(back.X(), back.Y(), back.Z()) +
             ")) :rad 10)");
        ASSERT_TRUE(errors().empty()) << first_error();
        std::string before = run("(host-model-digest)");
        EXPECT_EQ(run("(build-4-bent \"/fold" + std::to_string(++n) + "\" 10)"), "NIL");
        EXPECT_EQ(run("(host-model-digest)"), before);
        ASSERT_EQ(errors().size(), 1u) << errors().back();
        const std::string shown = errors().front();
        const Tip tip = tip_of(gp_Pnt(0, 0, 0), far, back);
        const std::string head = "The cable cannot be built: the spline from point 1 to point 2 ";
        const std::string radius = head + "is too tight for the cable's size: it turns at a radius of ";
        if (shown.rfind(head + "turns back on itself at ", 0) == 0) {
          EXPECT_LT(tip.radius, 1e-5) << shown;
        } else {
          ASSERT_EQ(shown.rfind(radius, 0), 0u) << shown;
          EXPECT_GT(tip.radius, 1e-7) << shown;
          // Shown to three places, or three digits where those show nothing.
          const double figure = std::atof(shown.c_str() + radius.size());
          EXPECT_NEAR(figure, tip.radius, tip.radius < 1e-3 ? 5e-3 * tip.radius : 5e-4) << shown;
          EXPECT_NE(shown.find(", and the cable needs more than 2; "), std::string::npos) << shown;
        }
      }
  // The next cable: the middle point nearer the chord, a gentle curve.
  host::message_log().clear();
  step("(lay '((0 0 0) (:spline ((4 5 0)) (0 10 0))) :rad 10)");
  ASSERT_NE(run("(build-4-bent \"/gentle\" 10)"), "NIL") << first_error();
  EXPECT_NEAR(number("(volume \"/gentle\")") / (kRound4 * number("(centreline)")), 1.0, 1e-4);
}

}  // namespace

// A caller's spline written over the last row ends the path at its last
// point, and the row's point moves there with it (the table keeps a curve's
// row at its segment's end): connector 2 is placed at the path's end, facing
// along it, with no warning and no Lisp error.
TEST_F(FoldingSplines, AConnectorAtTheEndOfACallersSplineIsPlacedThere) {
  runtime().feed("rigid_cable \"/e1\" :check_rules :off :conn2 \"plug\" 0,0,0 200,0,0 5,150,0");
  ASSERT_TRUE(errors().empty()) << first_error();
  step(
      "(progn (kro-write-subpoints-to-ltab 2 (list (pt 1d-6 100 0) (pt 0 10 0))) "
      "(kro-write-to-ltab 2 :seg_type :spline-arc) (kro-update-cable-feedback))");
  EXPECT_EQ(run("(xyz (get-cable-point :last))"), "(0.0 10.0 0.0)");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_TRUE(errors().empty()) << first_error();
  ASSERT_TRUE(runtime().running().empty());
  EXPECT_EQ(host::message_log().texts(host::MessageKind::warning), std::vector<std::string>{});
  EXPECT_GT(number("(volume \"/e1\")"), 0.0);
}
