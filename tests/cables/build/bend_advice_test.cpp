// What the path preview and a refused build tell a person to change about a
// bend, held against what happens when they do: both give the same advice,
// each way out it names is taken, and the cable then builds, with the
// section's area times the centreline. The round cable of 6 mm reaches 3
// from its path, so a bend of 3 or less is too tight for it whatever the
// path: a refusal never asks for one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/laid_rows.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(defun build-6 (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
(defun build-4 (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun build-8 (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 2 :units :internal))))
;; Rows of a flat cable (the Flat catalog's row), its profile turned by angle
;; (radians), laid out as a person types them: (x y z) a straight row,
;; (:arc (middle) (x y z)) an arc row; and the same built by a caller.
(defun lay-flat (rows rad angle row)
  (init-cable-vars)
  (set-cable-var :shape-uid "Flat")
  (set-cable-var :current-shape-params (host-read-logical-table-row "Flat" :row row :units :internal))
  (set-cable-var :shape_rot angle)
  (set-cable-var :bend_rad rad)
  (flet ((row (r) (if (eq (car r) :arc)
                      (list (list (apply #'pt (second r)) (apply #'pt (third r))) rad :circular-arc)
                      (list (apply #'pt r) rad :line))))
    (update-table-with-points-rad-list (mapcar #'row (subseq rows 0 2)))
    (kro-update-cable-feedback)
    (update-table-with-points-rad-list (mapcar #'row rows))
    (kro-update-cable-feedback)))
(defun build-flat (name rad angle row)
  (kro-build-rigid-cable name :shape-params (list :uid "Flat" :angle angle :bend-rad rad
                                                  :params (host-read-logical-table-row "Flat" :row row :units :internal))))
(defun build-thin (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad :params (list :diameter 0.1 :min_str_dist 1))))
)LISP";

class BendAdvice : public test::SampleCatalogs {
 protected:
  // The bends are measured against their segments alone: the design rules'
  // minimum straight distance, which the advice keeps too while they are
  // checked, is off here (scenario cable_advice_rules keeps it).
  void SetUp() override {
    load((std::string(test::kLaidRowHelpers) + kHelpers).c_str());
    step("(kro-set-check-design-rules nil :user t)");
  }
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
  // Lays the rows out bent at radius (the preview's first refusal kept in
  // preview_) and builds them in the section: the build's refusal, or ""
  // when it built with the section's area times the centreline.
  std::string build(const std::string& rows, double radius, const char* builder = "build-6", double area = M_PI * 9) {
    host::message_log().clear();
    step("(lay '" + rows + " :rad " + std::to_string(radius) + " :typed-start t)");
    preview_ = first_error();
    host::message_log().clear();
    std::string name = "\"/c" + std::to_string(++built_) + "\"";
    if (run("(" + std::string(builder) + " " + name + " " + std::to_string(radius) + ")") == "NIL") {
      std::string refusal = first_error();
      EXPECT_FALSE(refusal.empty());
      return refusal.empty() ? "refused without a word" : refusal;
    }
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (area * number("(centreline)")), 1.0, 1e-6);
    return "";
  }
  int built_ = 0;
  std::string preview_;
};

// The advice of a refusal: the text after its last "; ".
std::string advice_of(const std::string& refusal) {
  std::size_t at = refusal.rfind("; ");
  return at == std::string::npos ? std::string() : refusal.substr(at + 2);
}

// Each refusal's advice (the text after its last "; "), the same in the
// preview that shows while the points are typed and in the build, and each
// way out it names, taken: other rows, another radius, or both. Where the
// path doubles back over itself, the refusal says so.
TEST_F(BendAdvice, EveryWayOutARefusalNamesBuilds) {
  struct Way {
    const char* rows;
    double radius;
    bool smaller_size = false;  // built in the round cable of 4 mm
  };
  struct Case {
    const char* what;
    const char* rows;
    double radius;
    const char* advice;
    std::vector<Way> ways;
    const char* cause = "";  // named by both refusals, where given
    bool previewed = true;   // the preview refuses the bend too
  };
  const char* tight_curve =
      "((0 0 0) (:spline ((100 0 0) (200 0 0) (250 50 0) (300 0 0) (350 -40 0) (360 -30 0)) (400 0 0)) (500 0 0))";
  const char* tight_curve_small =
      "((0 0 0) (:spline ((10 0 0) (20 0 0) (25 5 0) (30 0 0) (35 -4 0) (36 -3 0)) (40 0 0)) (50 0 0))";
  // A spline that leaves point 2 back along the segment before it: the room
  // a bend there takes stays near 100 whatever its radius. Where the spline
  // turns about beside the segment, a bend would round its turn and cut
  // point 2 away with the path between.
  const char* doubled_back = "((0 0 0) (100 0 0) (:spline ((0 0 0)) (100 0 1)))";
  const char* undoubled = "((0 0 0) (100 0 0) (:spline ((150 50 0)) (200 100 1)))";
  const char* bent = "((0 0 0) (100 0 0) (100 100 0))";
  const Case cases[] = {
      {"segments too short for the bend; a smaller bend fits them",
       "((0 0 0) (100 0 0) (100 5 0))",
       10,
       "make the segment from point 2 to point 3 at least 10 long, or the bend radius at most 5.0001",
       {{"((0 0 0) (100 0 0) (100 10 0))", 10}, {"((0 0 0) (100 0 0) (100 5 0))", 5.0001}}},
      {"segments too short for any bend wider than the cable",
       "((0 0 0) (100 0 0) (100 2.5 0))",
       10,
       "make the segment from point 2 to point 3 at least 10 long",
       {{"((0 0 0) (100 0 0) (100 10 0))", 10}}},
      {"a segment between two bends: it needs the room of both",
       "((0 0 0) (40 0 0) (40 12 0) (0 12 0))",
       30,
       "make the segment from point 2 to point 3 at least 60 long, or the bend radius at most 6.00005",
       {{"((0 0 0) (40 0 0) (40 60 0) (0 60 0))", 30}, {"((0 0 0) (40 0 0) (40 12 0) (0 12 0))", 6.00005}},
       "the bend at point 3 needs 30 of the segment from point 2 to point 3"},
      {"a segment between two bends of unequal turns, and a short one at the path's start",
       "((0 0 0) (5 0 0) (5 10 0) (15 20 0))",
       10,
       "make the segment from point 1 to point 2 at least 10 long and the segment from point 2 to point 3 at least "
       "14.1421356238 long, or the bend radius at most 5.0001",
       {{"((0 0 0) (10 0 0) (10 14.1421356238 0) (20 24.1421356238 0))", 10},
        {"((0 0 0) (5 0 0) (5 10 0) (15 20 0))", 5.0001}},
       "the bend at point 3 needs 4.142 of the segment from point 2 to point 3"},
      {"a curve turning tighter than the bend, wider than the cable",
       tight_curve,
       400,
       "make the bend radius at most 301.1359040385, or move the points near point 2",
       {{tight_curve, 301.1359040385},
        {"((0 0 0) (:spline ((100 0 0) (200 0 0) (300 0 0)) (400 0 0)) (800 300 0))", 400}}},
      {"a curve turning tighter than the cable (1.254 against 3), the bend beside it made",
       tight_curve_small,
       3.5,
       "move its points so that it turns more gently",
       {{"((0 0 0) (:spline ((10 0 0) (20 0 0) (30 0 0)) (40 0 0)) (40 20 0))", 3.5}},
       "too tight for the cable's size",
       false},
      {"a curve out of the plane of the bend",
       "((0 0 0) (300 0 0) (300 300 0) (:spline ((450 400 50)) (600 300 0)))",
       30,
       "make the bend radius smaller, such as 4.4810852444, or put the curve's points near point 3 in the plane of "
       "its two segments, or make the curve next to point 3 a straight segment",
       {{"((0 0 0) (300 0 0) (300 300 0) (:spline ((450 400 50)) (600 300 0)))", 4.4810852444},
        {"((0 0 0) (300 0 0) (300 300 0) (:spline ((450 400 0)) (600 300 0)))", 30},
        {"((0 0 0) (300 0 0) (300 300 0) (600 300 0))", 30}}},
      {"a corner with no bend",
       "((0 0 0) (100 0 0) (100 100 0))",
       0,
       "give the cable a bend radius larger than 3",
       {{"((0 0 0) (100 0 0) (100 100 0))", 3.05}},
       "",
       false},
      {"a bend tighter than the cable, wider than a smaller size's",
       "((0 0 0) (100 0 0) (100 100 0))",
       2.5,
       "make the bend radius larger than 3 or choose the smaller size 4",
       {{"((0 0 0) (100 0 0) (100 100 0))", 3.05}, {"((0 0 0) (100 0 0) (100 100 0))", 2.5, true}},
       "",
       false},
      {"a bend tighter than every size of the catalog",
       "((0 0 0) (100 0 0) (100 100 0))",
       1.5,
       "make the bend radius larger than 3",
       {{"((0 0 0) (100 0 0) (100 100 0))", 3.05}},
       "",
       false},
      {"segments too short for a bend that is also tighter than the cable",
       "((0 0 0) (2.8 0 0) (2.8 2.8 0))",
       2.9,
       "make the segment from point 1 to point 2 at least 3.1 long and the segment from point 2 to point 3 at least "
       "3.1 long, then set the bend radius to 3.1, or choose the smaller size 4 and make the segment from point 1 to "
       "point 2 at least 2.9 long and the segment from point 2 to point 3 at least 2.9 long",
       {{bent, 3.05},
        {bent, 2.9, true},
        {"((0 0 0) (3.1 0 0) (3.1 3.1 0))", 3.1},
        {"((0 0 0) (2.9 0 0) (2.9 2.9 0))", 2.9, true}},
       "too tight for the cable's size"},
      {"a path out and back along a whole segment, too short for a bend at each end",
       "((0 0 0) (50 0 0) (50 50 0) (50 0 0) (100 0 0))",
       30,
       "delete points 3 and 4",
       {{"((0 0 0) (50 0 0) (100 0 0))", 30}},
       "turns back on itself at point 3 and comes back to point 2 at point 4"},
      {"a path out and back along a whole segment, with room for a bend at each end",
       "((0 0 0) (100 0 0) (100 100 0) (100 0 0) (200 0 0))",
       30,
       "delete points 3 and 4, or move point 4 to 160,100,0: select it and type :call_edit_point :offset_vec "
       "60,100,0 :accept_it",
       {{"((0 0 0) (100 0 0) (200 0 0))", 30}, {"((0 0 0) (100 0 0) (100 100 0) (160 100 0) (200 0 0))", 30}},
       "turns back on itself at point 3 and comes back to point 2 at point 4"},
      {"a path out and back along part of a segment",
       "((0 0 0) (50 0 0) (50 50 0) (50 20 0) (100 20 0))",
       5,
       "delete point 3, or move point 4 to 57,50,0: select it and type :call_edit_point :offset_vec 7,30,0 "
       ":accept_it",
       {{"((0 0 0) (50 0 0) (50 20 0) (100 20 0))", 5}, {"((0 0 0) (50 0 0) (50 50 0) (57 50 0) (100 20 0))", 5}},
       "turns back on itself at point 3"},
      {"a path out and back along part of a segment, too short for the bend its point's deletion leaves",
       "((0 0 0) (100 0 0) (100 100 0) (100 30 0) (200 30 0))",
       30,
       "delete points 3 and 4, or move point 4 to 148,100,0: select it and type :call_edit_point :offset_vec "
       "48,70,0 :accept_it",
       {{"((0 0 0) (100 0 0) (200 30 0))", 30}, {"((0 0 0) (100 0 0) (100 100 0) (148 100 0) (200 30 0))", 30}},
       "turns back on itself at point 3"},
      {"a path out and back along part of a segment, too short for the bend either deletion of one point leaves",
       "((0 0 0) (40 0 0) (40 40 0) (40 10 0) (80 10 0))",
       30,
       "delete points 3 and 4",
       {{"((0 0 0) (40 0 0) (80 10 0))", 30}},
       "turns back on itself at point 3"},
      {"a path out and back along part of its last segment, no deletion or move of a point building",
       "((0 0 0) (40 0 0) (40 40 0) (40 10 0))",
       30,
       "",
       {},
       "turns back on itself at point 3"},
      {"a spline leaving its corner back along the way the path came",
       doubled_back,
       5,
       "move the points near point 2 so that the path does not turn back along itself",
       {{undoubled, 5}},
       "doubles back over itself"},
      {"a spline leaving its corner back along the way the path came, turning about beside the line",
       "((0 0 0) (100 0 0) (:spline ((30 0 0)) (100 0 1)))",
       5,
       "move the points near point 2 so that the path does not turn back along itself",
       {{undoubled, 5}},
       "doubles back over itself"},
      {"the same, bent tighter than the cable",
       doubled_back,
       2.1,
       "move the points near point 2 so that the path does not turn back along itself",
       {{undoubled, 5}},
       "doubles back over itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string refusal = build(c.rows, c.radius);
    ASSERT_FALSE(refusal.empty()) << "built";
    EXPECT_EQ(advice_of(refusal), c.advice) << refusal;
    EXPECT_NE(refusal.find(c.cause), std::string::npos) << refusal;
    // A bend the kernel makes, too tight for the cable or not, shows nothing
    // while the points are typed.
    if (c.previewed) {
      EXPECT_EQ(advice_of(preview_), c.advice) << preview_;
      EXPECT_NE(preview_.find(c.cause), std::string::npos) << preview_;
    } else {
      EXPECT_EQ(preview_, "");
    }
    for (const Way& way : c.ways) {
      SCOPED_TRACE(std::string(way.rows) + " bent at " + std::to_string(way.radius));
      EXPECT_EQ(way.smaller_size ? build(way.rows, way.radius, "build-4", M_PI * 4) : build(way.rows, way.radius), "");
    }
  }
}

// A spline turning tighter than the cable's section reaches: a smaller size
// is offered by name only where the catalog holds one whose section reaches
// less far than the spline's tightest turn (Round 4, 6, 8 reach 2, 3, 4), and
// the cable then builds in it. Scaled down, no size of the catalog is narrow
// enough, and none is offered.
TEST_F(BendAdvice, ASplineTooTightNamesASmallerSizeOnlyWhereOneFits) {
  struct Size {
    const char* builder;
    double reach;
  };
  const Size sizes[] = {{"build-4", 2}, {"build-6", 3}, {"build-8", 4}};
  const char* names[] = {"4", "6", "8"};
  int offered = 0, none = 0;
  for (double scale : {0.45, 2.0, 3.0}) {
    char rows[400];
    std::snprintf(rows, sizeof rows,
                  "((0 0 0) (:spline ((%g 0 0) (%g 0 0) (%g %g 0) (%g 0 0) (%g %g 0) (%g %g 0)) (%g 0 0)))", 10 * scale,
                  20 * scale, 25 * scale, 5 * scale, 30 * scale, 35 * scale, -4 * scale, 36 * scale, -3 * scale,
                  40 * scale);
    for (int s = 1; s < 3; ++s) {
      SCOPED_TRACE(std::string(rows) + " in " + names[s]);
      std::string refusal = build(rows, 0, sizes[s].builder, M_PI * sizes[s].reach * sizes[s].reach);
      std::smatch m;
      static const std::regex turns("turns at a radius of ([0-9.]+)");
      if (refusal.empty() || !std::regex_search(refusal, m, turns)) continue;
      const double radius = std::stod(m[1]);
      int fits = -1;
      for (int k = 0; k < s; ++k)
        if (radius > sizes[k].reach) fits = k;
      if (fits < 0) {
        EXPECT_EQ(advice_of(refusal).find("size"), std::string::npos) << refusal;
        ++none;
        continue;
      }
      EXPECT_EQ(advice_of(refusal),
                std::string("move its points so that it turns more gently, or choose the smaller size ") + names[fits])
          << refusal;
      EXPECT_EQ(build(rows, 0, sizes[fits].builder, M_PI * sizes[fits].reach * sizes[fits].reach), "");
      ++offered;
    }
  }
  EXPECT_GT(offered, 0);
  EXPECT_GT(none, 0);
}

// A bend after an arc, too tight for a flat cable turned by 45 degrees
// (Flat 30 x 3 reaches 13.5 cos 45 + 1.5 = 11.0459415460 toward it, its
// whole section 15): the refusal names the radius limit the section has
// there beside the smaller size, and each, typed, builds (the section's
// area times the centreline); a last place below the limit is refused.
TEST_F(BendAdvice, ABendAfterACurveNamesItsRadiusLimitBesideTheSmallerSize) {
  const char* rows =
      "'((0 0 0) (100 0 0) (:arc (170.71067811865476 29.289321881345245 0) (200 100 0)) (200 300 0) (0 300 0))";
  const std::string angle = "(/ pi 4)";
  const double reach = 13.5 * std::cos(M_PI / 4) + 1.5;
  int n = 0;
  // The refusal of the cable of that catalog row bent at radius, or "" where
  // it was built with its section's area times its centreline.
  auto bent = [&](double radius, int row, double area) {
    char r[64];
    std::snprintf(r, sizeof r, "%.15g", radius);
    host::message_log().clear();
    step(std::string("(lay-flat ") + rows + " " + r + " " + angle + " " + std::to_string(row) + ")");
    host::message_log().clear();
    const std::string name = "\"/flat" + std::to_string(++n) + "\"";
    if (run("(build-flat " + name + " " + r + " " + angle + " " + std::to_string(row) + ")") == "NIL")
      return first_error().empty() ? std::string("refused without a word") : first_error();
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (area * number("(centreline)")), 1.0, 1e-6);
    return std::string();
  };
  const double area30 = 27 * 3 + M_PI * 2.25, area20 = 18 * 2 + M_PI;
  const std::string refusal = bent(11, 2, area30);
  std::smatch m;
  static const std::regex named(
      "the bend at point 4 is too tight for the cable's size; make the bend radius larger than ([0-9.]+) or choose "
      "the smaller size 20 2$");
  ASSERT_TRUE(std::regex_search(refusal, m, named)) << refusal;
  const double limit = std::stod(m[1]);
  const double place = std::pow(10.0, -std::min(10, 15 - (static_cast<int>(std::floor(std::log10(limit))) + 1)));
  EXPECT_GE(limit, reach - 1e-9) << refusal;
  EXPECT_LT(limit - place, reach) << refusal;
  EXPECT_EQ(bent(limit + place, 2, area30), "") << refusal;
  EXPECT_NE(bent(limit - place, 2, area30).find("the bend at point 4 is too tight"), std::string::npos);
  EXPECT_EQ(bent(11, 1, area20), "") << refusal;
}

// A corner of 1.9e-3 rad bent at 0.05005 about a cable of 0.1 mm: its arc
// (9.5e-5) is under the path's fit tolerance, but the sweep would take a
// kink of that angle as a sharp corner, so the bend is made and the cable
// built. It was left a kink, and the build asked for a smaller radius,
// where only a larger one built.
TEST_F(BendAdvice, AThinCablesBendUnderTheFitToleranceIsMade) {
  const double turn = 1.9e-3;
  char rows[160];
  std::snprintf(rows, sizeof rows, "((0 0 0) (100 0 0) (%.17g %.17g 0))", 100 + 100 * std::cos(turn),
                100 * std::sin(turn));
  EXPECT_EQ(build(rows, 0.05005, "build-thin", M_PI * 0.05 * 0.05), "");
  EXPECT_EQ(run("(length (get-cable-path))"), "3");
}

}  // namespace

namespace {

// A caller's build keeps no design rule: the limits it names, and those its
// preview names where no cable dialog runs, are those of what it builds (the bend alone on segments 50 long, at
// most 50.0001: the fillet takes a segment within the path's fit tolerance of what it needs; the lengths without the
// minimum straight distance), the same whatever larger radius was typed, and one last place above the limit is refused.
// The dialog, where the rules are checked, keeps naming the rules' limit, which its radius field takes and one place
// above refuses.
TEST_F(BendAdvice, ACallersBuildNamesTheLimitOfWhatItBuilds) {
  step("(kro-set-check-design-rules t :user t)");
  using host::dialogs::runtime;
  const char* rows = "((0 0 0) (50 0 0) (50 50 0))";
  for (const bool round : {true, false}) {
    SCOPED_TRACE(round ? "round" : "flat");
    std::string preview;
    auto caller = [&](const std::string& lines, double radius) {
      host::message_log().clear();
      step("(lay '" + lines + " :rad " + std::to_string(radius) + " :typed-start t)");
      preview = first_error();
      host::message_log().clear();
      const std::string name = "\"/callers" + std::to_string(++built_) + "\"";
      const std::string call = round ? "(build-6 " + name + " " + std::to_string(radius) + ")"
                                     : "(build-flat " + name + " " + std::to_string(radius) + " 0 0)";
      return run(call) == "NIL" ? first_error() : std::string();
    };
    for (const double typed : {100.0, 51.0, 70.0}) {
      const std::string refusal = caller(rows, typed);
      char lengths[64];
      std::snprintf(lengths, sizeof lengths, "%g", typed);
      EXPECT_EQ(advice_of(refusal), std::string("make the segment from point 1 to point 2 at least ") + lengths +
                                        " long and the segment from point 2 to point 3 at least " + lengths +
                                        " long, or the bend radius at most 50.0001")
          << typed << ": " << refusal;
      // The preview the caller draws first, with no cable dialog running,
      // names the limit its build names: one limit for one path.
      EXPECT_EQ(advice_of(preview), advice_of(refusal)) << typed << ": " << preview;
      const std::string longer = std::string("((0 0 0) (") + lengths + " 0 0) (" + lengths + " " + lengths + " 0))";
      EXPECT_EQ(caller(longer, typed), "") << "the lengths named, at " << typed;
    }
    EXPECT_EQ(caller(rows, 50.0001), "");
    EXPECT_EQ(preview, "");
    EXPECT_NE(caller(rows, 50.0002), "");
    EXPECT_NE(preview, "");
  }
  // The dialog names the rules' limit: the straight of 30 the Round 6 keeps
  // (within the host's tolerance of 1e-6) leaves a bend of at most 20.000001
  // on segments 50 long.
  host::message_log().clear();
  runtime().reset();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/ruled\" :other :bend_rad 20 0,0,0 50,0,0 50,50,0");
  host::message_log().clear();
  runtime().feed(":bend_rad 100");
  EXPECT_NE(first_error().find("or the bend radius at most 20.000001"), std::string::npos) << first_error();
  host::message_log().clear();
  runtime().feed(":bend_rad 20.0000010001");
  EXPECT_FALSE(errors().empty());
  host::message_log().clear();
  runtime().feed(":bend_rad 20.000001 :build_cbl");
  EXPECT_TRUE(errors().empty()) << first_error();
  runtime().reset();
}

}  // namespace
