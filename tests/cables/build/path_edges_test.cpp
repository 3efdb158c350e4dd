// Paths at the kernel's edges, built from the sample catalogs: bends that
// start or end the path or meet with no straight between them, hair-thin
// straights within the path's fit tolerance, a tube that would pass through
// itself, and points beyond the modeler's working extent (near-straight
// corners have tests of their own).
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
#include "tests/support/cable_sites.h"
#include "tests/support/clash_moves.h"
#include "tests/support/point_lists.h"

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
(defun build-4-bent (name rad)
  (kro-build-rigid-cable name :shape-params (list :uid "Round" :bend-rad rad
                                                  :params (host-read-logical-table-row "Round" :row 0 :units :internal))))
(defun volume (name) (host-inq-part-volume name))
(defun build-size (name uid row rad)
  (kro-build-rigid-cable name :shape-params (list :uid uid :bend-rad rad
                                                  :params (host-read-logical-table-row uid :row row :units :internal))))
;; The edge of segment n in the path walk, and its length.
(defun seg-edge (n) (find-if (lambda (e) (equal (inq-feedback-attr e) (list :segment n))) (get-cable-path)))
(defun seg-length (n) (elan::prim-edge-length (seg-edge n)))
(defun stored-length (name)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :tot_length))
(defun table-points () (mapcar (lambda (r) (xyz (if (consp (car r)) (car (last (car r))) (car r)))) (create-points-rad-list)))
(defun table-radii ()
  (loop for i below (kro-num-table-rows) collect (/ (round (* (kro-read-from-ltab i :rad) 1000)) 1000.0)))
)LISP";

const double kRound6 = M_PI * 9;  // the section of the round cable of 6 mm

using Xyz = std::array<double, 3>;

class PathEdges : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { host::dialogs::runtime().reset(); }
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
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

// Bends the kernel refuses, each told by the cause its fillet found, in the
// preview and again at the build (which builds nothing): a row's message is
// held against the path's own geometry. Legs too short: a segment at the
// corner is shorter than the room the message says the bend needs (beside a
// curve no room is named: what the bend takes there is not known). Out of
// plane: a point of the curve at the corner lies off the plane of the
// corner's points. A curve turning tighter: near the corner the curve's
// edge turns at the radius the message names, tighter than the bend. No
// message claims a cause the path does not have (a flat path never leaves
// its plane; segments longer than the room never are too short).
TEST_F(PathEdges, EachRefusedBendIsToldByTheCauseItHas) {
  enum class Claim { legs, plane, none_touches };
  struct Case {
    const char* what;
    const char* rows;
    double radius;
    int point;  // the corner, 1-based
    Claim claim;
  };
  // Beside the merged curve, a bend of radius 30 fits (a curve's own radius
  // bounds no bend beside it); at 400 none touches both segments there.
  const Case cases[] = {
      {"straight legs too short", "((0 0 0) (100 0 0) (100 5 0))", 10, 2, Claim::legs},
      {"a short curve before the corner", "((0 0 0) (:spline ((3 1 0)) (6 0 0)) (6 100 0))", 30, 2, Claim::legs},
      {"a curve out of the corner's plane", "((0 0 0) (300 0 0) (300 300 0) (:spline ((450 400 50)) (600 300 0)))", 30,
       3, Claim::plane},
      {"no bend touching a curve and a straight",
       "((0 0 0) (:spline ((100 0 0) (200 0 0) (250 50 0) (300 0 0) (350 -40 0) (360 -30 0)) (400 0 0)) (500 0 0))",
       400, 2, Claim::none_touches},
  };
  auto number_after = [](const std::string& text, const std::string& before) {
    std::size_t at = text.find(before);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + before.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::message_log().clear();
    step(std::string("(lay '") + c.rows + " :rad " + std::to_string(c.radius) + ")");
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? std::string("nothing said") : errors().back());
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
    EXPECT_EQ(shown.find(": no circular bend of radius") != std::string::npos, c.claim == Claim::none_touches) << shown;
    EXPECT_EQ(shown.find("turns tighter"), std::string::npos) << shown;
    switch (c.claim) {
      case Claim::legs:
        // Beside a curve what the bend takes of each segment is not known:
        // no figure is named.
        if (std::string(c.rows).find(":spline") == std::string::npos) {
          EXPECT_GT(need, std::min(before, after)) << shown;
        } else {
          EXPECT_EQ(need, -1.0) << shown;
        }
        break;
      case Claim::plane:
        EXPECT_FALSE(flat);
        break;
      case Claim::none_touches:
        EXPECT_TRUE(flat);
        EXPECT_EQ(tightest, -1.0);  // no curvature named
        EXPECT_EQ(need, -1.0);      // no room named
        break;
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
    EXPECT_EQ(built.find(": no circular bend of radius") != std::string::npos, c.claim == Claim::none_touches) << built;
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
                                                 "turns more gently"});
    if (std::string(c.rows).rfind("((0 0 0) (:spline", 0) != 0) continue;
    // The middle point moved nearer the chord: a gentle curve.
    host::message_log().clear();
    step("(lay '((0 0 0) (:spline ((4 5 0)) (0 10 0))) :rad " + radius + ")");
    std::string name = "\"/gentle" + std::to_string(++n) + "\"";
    ASSERT_NE(run("(build-4-bent " + name + " " + radius + ")"), "NIL") << first_error();
    EXPECT_TRUE(errors().empty()) << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound4 * number("(centreline)")), 1.0, 1e-4);
  }
}

// A path whose tube would pass through itself is refused before the sweep,
// naming both stretches and where to move one of them, and the model stays
// as it was; moved as named, the path builds. Laid a hair more than the
// section's size apart, it builds as it is.
TEST_F(PathEdges, ATubeThatPassesThroughItselfIsRefused) {
  struct Case {
    double lift;        // how far the last leg passes above the first (mm)
    const char* moved;  // the move the refusal names; none where it builds
    bool inches = false;
  };
  const Case cases[] = {
      {0,
       "move point 4 to 100,100,8 and point 5 to 100,-100,8: select both and type :call_edit_point :offset_vec 0,0,8 "
       ":accept_it"},
      {5,
       "move point 4 to 100,100,7 and point 5 to 100,-100,7: select both and type :call_edit_point :offset_vec 0,0,2 "
       ":accept_it"},
      {6.0001, nullptr},
      {6.5, nullptr},
      {5,
       "move point 4 to 3.937007874,3.937007874,1.1968503937 and point 5 to 3.937007874,-3.937007874,1.1968503937: "
       "select both and type :call_edit_point :offset_vec 0,0,1 :accept_it",
       true},
      {0.2362244095 * 25.4, nullptr, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lift) + (c.inches ? " (inches)" : ""));
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    std::vector<Xyz> points{{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, c.lift}, {100, -100, c.lift}};
    host::message_log().clear();
    step("(lay " + test::points_text(points) + ")");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string name = "\"/c" + std::to_string(++n) + "\"";
    if (c.moved) {
      std::string before = run("(host-model-digest)");
      host::message_log().clear();
      EXPECT_EQ(run("(build " + name + ")"), "NIL");
      EXPECT_EQ(run("(host-model-digest)"), before);
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? std::string("nothing said") : errors().back());
      // The two stretches, each named by its points: the first leg and the last.
      const std::string shown = errors().front();
      EXPECT_EQ(shown,
                "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
                "meets the stretch from point 4 to point 5; " +
                    std::string(c.moved))
          << shown;
      ASSERT_TRUE(test::follow_clash_move(shown, points, c.inches ? 25.4 : 1)) << shown;
      host::message_log().clear();
      step("(lay " + test::points_text(points) + ")");
      name = "\"/c" + std::to_string(++n) + "\"";
    }
    ASSERT_NE(run("(build " + name + ")"), "NIL") << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * number("(centreline)")), 1.0, 1e-9);
  }
}

// Where lifting the stretch that meets another only as far as the section's
// size would not do (the bend into it dips toward the other; a flat
// section's width stands across), the move named is one that was swept
// whole: followed, it builds. The last stretch passes 5 over the first, in a
// round cable of 8 bent at 20, in mm and in inches, and in a flat one of
// 30 x 3.
TEST_F(PathEdges, AClashNamesAMoveOfOneStretchThatBuilds) {
  struct Case {
    const char* uid;
    int row;
    double area;
    bool inches;
    const char* moved;
  };
  const Case cases[] = {
      {"Round", 2, M_PI * 16, false,
       "move point 5 to 0,0,9 and point 6 to 100,0,9: select both and type :call_edit_point :offset_vec 0,0,4 "
       ":accept_it"},
      {"Round", 2, M_PI * 16, true,
       "move point 5 to 0,0,1.1968503937 and point 6 to 3.937007874,0,1.1968503937: select both and type "
       ":call_edit_point :offset_vec 0,0,1 :accept_it"},
      {"Flat", 2, 27 * 3 + M_PI * 2.25, false,
       "move point 5 to 0,0,30 and point 6 to 100,0,30: select both and type :call_edit_point :offset_vec 0,0,25 "
       ":accept_it"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uid) + (c.inches ? " (inches)" : ""));
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    std::vector<Xyz> points{{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}, {0, 0, 5}, {100, 0, 5}};
    const std::string size = " \"" + std::string(c.uid) + "\" " + std::to_string(c.row) + " 20)";
    host::message_log().clear();
    step("(lay " + test::points_text(points) + " :rad 20)");
    std::string name = "\"/m" + std::to_string(++n) + "\"";
    const std::string before = run("(host-model-digest)");
    host::message_log().clear();
    EXPECT_EQ(run("(build-size " + name + size), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), before);
    ASSERT_EQ(errors().size(), 1u) << first_error();
    EXPECT_EQ(errors().front(),
              "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
              "meets the stretch from point 5 to point 6; " +
                  std::string(c.moved));
    ASSERT_TRUE(test::follow_clash_move(errors().front(), points, c.inches ? 25.4 : 1));
    host::message_log().clear();
    step("(lay " + test::points_text(points) + " :rad 20)");
    name = "\"/m" + std::to_string(++n) + "\"";
    ASSERT_NE(run("(build-size " + name + size), "NIL") << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (c.area * number("(centreline)")), 1.0, 1e-9);
  }
}

// Random paths that come back across or beside their first stretch (coils
// whose last leg passes over or beside the first, legs crossing, walks in a
// slab), round, flat and of a shape without bend radii, bent from a hair over the section's reach to 30,
// in mm and in inches: a clash's refusal names a move, or says plainly that
// none is known. Each move named, typed as named, builds with the section's
// area times the centreline, and no clash refusal is left without either.
TEST_F(PathEdges, EveryClashMoveNamedBuilds) {
  struct Size {
    const char* uid;
    int row;
    double reach, area;
  };
  const Size sizes[] = {{"Round", 0, 2, M_PI * 4},
                        {"Round", 2, 4, M_PI * 16},
                        {"Flat", 0, 5, 8 * 2 + M_PI},
                        {"Flat", 2, 15, 27 * 3 + M_PI * 2.25},
                        {"Bare", 1, 5, M_PI * 25}};
  step(test::kSiteShapes);
  std::mt19937_64 rng(7203);
  std::uniform_real_distribution<double> u(0, 1);
  int clashes = 0, moved = 0, unknown = 0;
  for (int n = 0; n < 40; ++n) {
    const Size& size = sizes[n % std::size(sizes)];
    const bool inches = n % 3 == 2;
    const double rad = size.reach * 1.01 + u(rng) * 30;
    std::vector<Xyz> points;
    const double h = (u(rng) - 0.5) * 4 * size.reach, a = (u(rng) - 0.5) * 4 * size.reach;
    const int kind = (n / 4) % 3;
    if (kind == 0) {
      points = {{0, 0, 0}, {150, 0, 0}, {150, 120, 0}, {0, 120, 0}, {0, a, h}, {150, a, h}};
    } else if (kind == 1) {
      points = {{0, 0, 0}, {200, 0, 0}, {200, 120, 0}, {100, 120, h}, {100, -100, h}};
    } else {
      points = {{0, 0, 0}};
      double heading = 0;
      for (int k = 0; k < 6; ++k) {
        heading += 1.2 + u(rng) * 1.2;
        const double leg = 100 + u(rng) * 60;
        points.push_back(
            {points.back()[0] + leg * std::cos(heading), points.back()[1] + leg * std::sin(heading), std::round(h)});
      }
    }
    SCOPED_TRACE(test::points_text(points) + " bent at " + std::to_string(rad) + " in " + size.uid + " " +
                 std::to_string(size.row) + (inches ? " (inches)" : ""));
    step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    char args[96];
    std::snprintf(args, sizeof args, " \"%s\" %d %.17g)", size.uid, size.row, rad);
    const std::string lay_rad = " :rad " + std::to_string(rad) + ")";
    host::message_log().clear();
    step("(lay " + test::points_text(points) + lay_rad);
    host::message_log().clear();
    if (run("(build-size \"/r" + std::to_string(n) + "\"" + args) != "NIL") continue;
    ASSERT_FALSE(errors().empty());
    const std::string refusal = errors().front();
    // The sweep's refusal (a refused bend may name a crossing as the reason
    // it names no radius, with no move).
    if (refusal.find("cannot be built: it would pass through itself") == std::string::npos) continue;
    ++clashes;
    if (refusal.find("is known that builds") != std::string::npos) {
      ++unknown;
      continue;
    }
    ASSERT_TRUE(test::follow_clash_move(refusal, points, inches ? 25.4 : 1)) << refusal;
    ++moved;
    host::message_log().clear();
    step("(lay " + test::points_text(points) + lay_rad);
    const std::string name = "\"/f" + std::to_string(n) + "\"";
    ASSERT_NE(run("(build-size " + name + args), "NIL") << refusal << "\nfollowed: " << first_error();
    EXPECT_NEAR(number("(volume " + name + ")") / (size.area * number("(centreline)")), 1.0, 1e-6);
  }
  EXPECT_GT(clashes, 12);
  EXPECT_GT(moved, 10);
  EXPECT_LT(unknown, moved);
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
            "meets the stretch from point 4 to point 5; move point 4 to -20,102,0 and point 5 to "
            "89.7989898732,12.2010101268,0: select both and type :call_edit_point :offset_vec 0,2,0 :accept_it");
  // Followed, it builds.
  std::vector<Xyz> points{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {-20, 100, 0}, {70 + inside, 30 - inside, 0}};
  ASSERT_TRUE(test::follow_clash_move(errors().front(), points));
  host::message_log().clear();
  step("(lay " + test::points_text(points) + ")");
  ASSERT_NE(run("(build \"/end2\")"), "NIL") << first_error();
  EXPECT_NEAR(number("(volume \"/end2\")") / (kRound6 * number("(centreline)")), 1.0, 1e-9);
}

// A flat cable of 20 x 2 bent the easy way round a coil whose last leg runs
// beside its first in the bends' plane, 2.5 from it: the two legs lie side
// by side across the section's thickness (2), so they keep clear of each
// other and the cable builds, with volume = section x centreline; the
// refusal "lay these two stretches at least 20.0001 apart" is not true of it.
TEST_F(PathEdges, AFlatCablesLegsSideBySideAcrossItsThicknessBuild) {
  using host::dialogs::runtime;
  step("(kro-set-default-shape \"Flat\" 1)");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/side\" :bend_rad 10 0,0,0 200,0,0 200,100,0 0,100,0 0,2.5,0 150,2.5,0 :build_cbl");
  EXPECT_TRUE(errors().empty()) << first_error();
  runtime().feed("complete");
  ASSERT_TRUE(runtime().running().empty()) << first_error();
  EXPECT_NEAR(number("(volume \"/side\")") / ((18 * 2 + M_PI) * number("(stored-length \"/side\")")), 1.0, 1e-9);
}

// Where a flat cable's legs truly meet, the refusal names the least move
// that clears the sides that face each other: its thickness (2) where they
// lie thickness to thickness in the bends' plane, its width (20) where they
// lie width to width across it. Moved as named, or laid a hair more than
// that side apart, the path builds with volume = section x centreline, and a
// refusal leaves the model as it was.
TEST_F(PathEdges, AFlatCablesClashNamesTheSideThatFacesTheOtherLeg) {
  using host::dialogs::runtime;
  struct Case {
    const char* path;   // typed after the bend radius
    const char* moved;  // as the refusal names it; none where it builds
  };
  const Case cases[] = {
      {":bend_rad 10 0,0,0 200,0,0 200,100,0 0,100,0 0,1.5,0 150,1.5,0",
       "move point 5 to 0,2.5,0 and point 6 to 150,2.5,0: select both and type :call_edit_point :offset_vec 0,1,0 "
       ":accept_it"},
      {":bend_rad 10 0,0,0 200,0,0 200,100,0 0,100,0 0,2.5,0 150,2.5,0", nullptr},
      {":bend_rad 10 0,0,0 200,0,0 200,100,0 0,100,0 0,2.0001,0 150,2.0001,0", nullptr},
      {":bend_rad 30 0,0,0 200,0,0 200,0,110 0,0,110 0,0,15 150,0,15",
       "move point 5 to 0,0,22 and point 6 to 150,0,22: select both and type :call_edit_point :offset_vec 0,0,7 "
       ":accept_it"},
      {":bend_rad 30 0,0,0 200,0,0 200,0,110 0,0,110 0,0,22 150,0,22", nullptr},
      {":bend_rad 30 0,0,0 200,0,0 200,0,110 0,0,110 0,0,20.0001 150,0,20.0001", nullptr},
  };
  step("(kro-set-default-shape \"Flat\" 1)");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string name = "\"/flat" + std::to_string(++n) + "\"";
    const std::string before = run("(host-model-digest)");
    host::message_log().clear();
    runtime().feed("rigid_cable " + name + " " + c.path + " :build_cbl");
    if (!c.moved) {
      EXPECT_TRUE(errors().empty()) << first_error();
      runtime().feed("complete");
      ASSERT_TRUE(runtime().running().empty()) << first_error();
      EXPECT_NEAR(number("(volume " + name + ")") / ((18 * 2 + M_PI) * number("(stored-length " + name + ")")), 1.0,
                  1e-9);
      continue;
    }
    ASSERT_EQ(errors().size(), 1u) << first_error();
    EXPECT_EQ(errors().front(),
              "The cable cannot be built: it would pass through itself where the stretch from point 1 to point 2 "
              "meets the stretch from point 5 to point 6; " +
                  std::string(c.moved));
    runtime().feed("cancel");
    ASSERT_TRUE(runtime().running().empty());
    EXPECT_EQ(run("(host-model-digest)"), before);
  }
}

// One spline that loops back across its own start meets itself: the
// refusal names that one stretch. A spline that crosses a straight names
// both. No move of a spline's points is sought, so none is offered: the
// refusal says so plainly.
TEST_F(PathEdges, ASplineThatCrossesItselfIsRefusedNamingIt) {
  struct Case {
    const char* rows;
    const char* shown;
  };
  const Case cases[] = {
      {"((0 0 0) (:spline ((100 0 0) (100 100 0) (50 100 0)) (50 -50 0)) (50 -150 0))",
       "the stretch from point 1 to point 2 meets itself; lay its parts there at least 6.0001 apart: no move of its "
       "points is known that builds"},
      {"((0 0 0) (200 0 0) (200 100 0) (100 100 0) (:spline ((100 0 0)) (100 -100 0)))",
       "the stretch from point 1 to point 2 meets the stretch from point 4 to point 5; lay these two stretches at "
       "least 6.0001 apart: no move of one of them alone is known that builds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    host::message_log().clear();
    step(std::string("(lay '") + c.rows + ")");
    ASSERT_TRUE(errors().empty()) << first_error();
    std::string before = run("(host-model-digest)");
    EXPECT_EQ(run("(build \"/loop\")"), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), before);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().front(),
              "The cable cannot be built: it would pass through itself where " + std::string(c.shown));
  }
}

// Points beyond the working extent never enter the table, however they
// come: rows written by a program, rows whose segment length would
// overflow, and points typed into the main dialog, which goes on. Paths
// within 100 m of the origin with legs of 10 m keep working.
TEST_F(PathEdges, PointsBeyondTheWorkingExtentAreRefusedWhereTheyEnter) {
  // Typed into the main dialog: refused with a message, and the dialog goes on.
  using host::dialogs::runtime;
  runtime().feed("rigid_cable \"/typed\" 200,-100,100 112.25,300,0 1e9,0,0");
  runtime().feed("280,163.1,100");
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
