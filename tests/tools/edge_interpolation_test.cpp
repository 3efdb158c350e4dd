// inq-edge-interpolation-points on the edges a person meets: a moved part
// holding a line, a quarter arc and an interpolated spline, whole circles and
// closed splines, and a workplane's 2D edges; in the part's own system, the
// model's and another item's. A spline's points are checked against the
// edge itself: each lies on it, and a spline through them stays within the
// accuracy of it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/plugin/kernel_conversions.h"
#include "tests/tools/tools_fixture.h"

namespace {

using test::expect_points;
using test::interpolation;
using test::Interpolation;
using test::tools_printed;
using test::tools_value;

// The part "/w": spline, line and quarter arc in its own system, then moved
// so that its x axis points along the model's y axis and its origin lies at
// (10, 20, 30).
void make_part_w() {
  test::load_tools();
  tools_value(R"(
    (create_part :name "w")
    (defvar *w* (host-pathname-to-obj "/w"))
    (elan::add_body_to_part
      (sel_item-item *w*)
      (k2::make-body-from-cvs
        (list (geo::bspline-cv-by-interpolation
                :order 4 :pos (list (p 150 50 0) (p 180 80 10) (p 210 40 20) (p 240 70 0) (p 270 50 5))))))
    (elan-ui::3dcv-update-part
      (sel_item-item *w*)
      (list (k2::edge-from-cv3-and-param (geo::straight :pos (p 0 0 0) :dir (p 1 0 0)) 0 100)
            (k2::edge-from-cv3-and-param
              (geo::circle :center (p 100 50 0) :axis (p 0 0 1) :radius 50 :start-axis (p 0 -1 0)) 0 (/ pi 2))))
    (position_pa *w* :match_three_pts (p 0 0 0) (p 10 20 30) (p 1 0 0) (p 10 21 30) (p 0 1 0) (p 9 20 30))
    ;; In the body's order: the spline, the line, the arc.
    (defvar *edges* (get_selection :select :selected_part *w* :edge_3d :all_3d))
    (defun edge (n) (nth n *edges*)))");
}

POSITION3 to_model(const POSITION3& q) { return {10 - q.y(), 20 + q.x(), 30 + q.z()}; }

std::vector<POSITION3> to_model(const std::vector<POSITION3>& local) {
  std::vector<POSITION3> out;
  for (const POSITION3& q : local) out.push_back(to_model(q));
  return out;
}

// The edge's kernel geometry (in its part's system).
arc_on_cv edge_geometry(int n) {
  return object_to_arc_on_cv(tools_value("(sel_item-item (edge " + std::to_string(n) + "))"));
}

// The largest distance of the edge from an interpolating spline through the
// points (both in the part's system), over dense samples of the edge.
double deviation_of_spline_through(const std::vector<POSITION3>& points, const arc_on_cv& edge) {
  std::string pos;
  for (const POSITION3& q : points)
    pos += "(p " + std::to_string(q.x()) + " " + std::to_string(q.y()) + " " + std::to_string(q.z()) + ")";
  std::shared_ptr<const bspline_cv> through =
      object_to_bspline_cv(tools_value("(geo::bspline-cv-by-interpolation :order 4 :pos (list " + pos + "))"));
  double worst = 0;
  const int n = 2000;
  for (int i = 0; i <= n; ++i) {
    double t = edge.start().param() + (edge.end().param() - edge.start().param()) * i / n;
    worst = std::max(worst, through->closest_point(pt_on_cv(*edge.cv(), t).pos3()));
  }
  return worst;
}

TEST(EdgeInterpolation, LineArcAndSplineOfAMovedPartInItsOwnAndTheModelsSystem) {
  make_part_w();
  const double r = 50 / std::numbers::sqrt2;
  struct Case {
    int edge;
    const char* type;
    std::vector<POSITION3> local;
  } cases[] = {
      {1, "LINE", {{0, 0, 0}, {100, 0, 0}}},
      {2, "CIRCULAR-ARC", {{100, 0, 0}, {100 + r, 50 - r, 0}, {150, 50, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string e = "(edge " + std::to_string(c.edge) + ")";
    Interpolation own = interpolation("(mirt-tools:inq-edge-interpolation-points " + e + ")");
    Interpolation local = interpolation("(mirt-tools:inq-edge-interpolation-points " + e + " :dest-space :local)");
    Interpolation global = interpolation("(mirt-tools:inq-edge-interpolation-points " + e + " :dest-space :global)");
    for (const Interpolation* i : {&own, &local, &global}) {
      EXPECT_EQ(i->type, c.type);
      EXPECT_EQ(i->keys, 4u);  // exactly :type and :points
    }
    expect_points(own.points, c.local);
    expect_points(local.points, c.local);
    expect_points(global.points, to_model(c.local));
  }

  // The spline: from its start to its end, every point on the edge, and a
  // spline through them within the accuracy of the edge; a finer accuracy
  // takes more points.
  arc_on_cv spline = edge_geometry(0);
  std::size_t coarse_count = 0;
  for (double accuracy : {0.1, 0.001}) {
    SCOPED_TRACE(accuracy);
    std::string acc = std::to_string(accuracy);
    Interpolation local = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy " + acc + ")");
    Interpolation global =
        interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy " + acc + " :dest-space :global)");
    EXPECT_EQ(local.type, "SPLINE-ARC");
    EXPECT_EQ(global.type, "SPLINE-ARC");
    ASSERT_GE(local.points.size(), 5u);
    expect_points({local.points.front(), local.points.back()}, {{150, 50, 0}, {270, 50, 5}});
    for (const POSITION3& q : local.points) EXPECT_LE(spline.cv()->closest_point(q), 1e-6) << test::text(q);
    EXPECT_LE(deviation_of_spline_through(local.points, spline), accuracy);
    expect_points(global.points, to_model(local.points));
    EXPECT_GT(local.points.size(), coarse_count);
    coarse_count = local.points.size();
  }
  // NIL is the omitted accuracy.
  Interpolation omitted = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0))");
  Interpolation nil = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy nil)");
  expect_points(nil.points, omitted.points, 0);
}

TEST(EdgeInterpolation, AnItemAsDestinationSpaceMeansItsSystemOrItsOwners) {
  make_part_w();
  // "/other" is turned a quarter about the model's x axis: (x, y, z) of its
  // own is (x, -z, y) of the model's.
  tools_value(R"((create_part :name "other")
                 (position_pa "/other" :rotate :axis :two_pta (p 0 0 0) (p 1 0 0) :rotation_angle (/ pi 2) :done))");
  Interpolation global = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 2) :dest-space :global)");
  Interpolation other = interpolation(
      "(mirt-tools:inq-edge-interpolation-points (edge 2) :dest-space (host-pathname-to-obj \"/other\"))");
  std::vector<POSITION3> want;
  for (const POSITION3& q : global.points) want.emplace_back(q.x(), q.z(), -q.y());
  expect_points(other.points, want);
  // An edge of "/w" stands for "/w": its own system.
  Interpolation by_entity = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 2) :dest-space (edge 1))");
  Interpolation local = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 2))");
  expect_points(by_entity.points, local.points);
}

// A whole circle whose range does not start at 0: its two inner points lie a
// third and two thirds of the way round from its start, in order.
TEST(EdgeInterpolation, WholeCirclesAndClosedSplines) {
  test::load_tools();
  tools_value(R"(
    (create_part :name "c")
    (elan-ui::3dcv-update-part
      (sel_item-item (host-pathname-to-obj "/c"))
      (list (k2::edge-from-cv3-and-param
              (geo::circle :center (p 0 0 0) :axis (p 0 0 1) :radius 10 :start-axis (p 1 0 0)) (/ pi 2) (* 5/2 pi))))
    (create_part :name "s")
    (elan::add_body_to_part
      (sel_item-item (host-pathname-to-obj "/s"))
      (k2::make-body-from-cvs
        (list (geo::bspline-cv-by-interpolation
                :order 4 :closed t :pos (list (p 0 0 0) (p 40 10 0) (p 50 50 5) (p 10 40 0))))))
    (defun only-edge (part) (first (get_selection :select :selected_part part :edge_3d :all_3d))))");
  Interpolation circle = interpolation("(mirt-tools:inq-edge-interpolation-points (only-edge \"/c\"))");
  EXPECT_EQ(circle.type, "CLOSED-CIRCLE");
  auto on_circle = [](double turns) {
    double a = std::numbers::pi / 2 + 2 * std::numbers::pi * turns;
    return POSITION3(10 * std::cos(a), 10 * std::sin(a), 0);
  };
  expect_points(circle.points, {on_circle(0), on_circle(0.33), on_circle(0.66), on_circle(1)});

  Interpolation closed = interpolation("(mirt-tools:inq-edge-interpolation-points (only-edge \"/s\") :accuracy 0.01)");
  EXPECT_EQ(closed.type, "CLOSED-SPLINE");
  ASSERT_GE(closed.points.size(), 5u);
  expect_points({closed.points.front(), closed.points.back()}, {{0, 0, 0}, {0, 0, 0}});
  arc_on_cv edge = object_to_arc_on_cv(tools_value("(sel_item-item (only-edge \"/s\"))"));
  EXPECT_LE(deviation_of_spline_through(closed.points, edge), 0.01);
}

// 2D edges of a workplane, listed with the global selection: points in the
// workplane's own system (z = 0) and, mapped, in the model's.
TEST(EdgeInterpolation, EdgesOfAWorkplane) {
  test::load_tools();
  tools_value(R"(
    (create_workplane :new :name "wp" :pt_dir :origin (p 0 0 10) :normal (p 0 1 1))
    (host-2d-line (make-gpnt2d :x 0 :y 0) (make-gpnt2d :x 30 :y 0))
    (host-2d-arc (make-gpnt2d :x 30 :y 10) 10 (- (/ pi 2)) 0)
    (host-2d-circle (make-gpnt2d :x 0 :y 20) 5)
    (defvar *wp* (host-pathname-to-obj "/wp"))
    (defvar *edges* (get_selection :select :selected_part *wp* :edge_2d))
    (defun to-model (pt) (host-vec-xform pt :source-space *wp* :dest-space :global)))");
  struct Case {
    int edge;
    const char* type;
    std::vector<POSITION3> local;
  } cases[] = {
      {0, "LINE", {{0, 0, 0}, {30, 0, 0}}},
      {1, "CIRCULAR-ARC", {{30, 0, 0}, {30 + 10 * std::sqrt(0.5), 10 - 10 * std::sqrt(0.5), 0}, {40, 10, 0}}},
      {2,
       "CLOSED-CIRCLE",
       {{5, 20, 0},
        {5 * std::cos(0.66 * std::numbers::pi), 20 + 5 * std::sin(0.66 * std::numbers::pi), 0},
        {5 * std::cos(1.32 * std::numbers::pi), 20 + 5 * std::sin(1.32 * std::numbers::pi), 0},
        {5, 20, 0}}},
  };
  ASSERT_EQ(test::tools_printed("(length *edges*)"), "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string e = "(nth " + std::to_string(c.edge) + " *edges*)";
    Interpolation local = interpolation("(mirt-tools:inq-edge-interpolation-points " + e + ")");
    EXPECT_EQ(local.type, c.type);
    expect_points(local.points, c.local);
    Interpolation global = interpolation("(mirt-tools:inq-edge-interpolation-points " + e + " :dest-space :global)");
    Interpolation mapped =
        interpolation("(let ((d (mirt-tools:inq-edge-interpolation-points " + e +
                      "))) (list :type (getf d :type) :points (mapcar #'to-model (getf d :points))))");
    expect_points(global.points, mapped.points);
    for (const POSITION3& q : global.points) EXPECT_NEAR(q.y(), -(q.z() - 10), 1e-9);  // on the plane y + z = 10
  }
}

// With no interpolating spline to be had, a spline edge is answered on its
// unrefined samples, still from start to end and on the edge: no error.
TEST(EdgeInterpolation, ASplineWithoutInterpolationKeepsItsFirstSamples) {
  make_part_w();
  Interpolation refined = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy 0.001)");
  tools_value("(setf (symbol-function 'geo::bspline-cv-by-interpolation) (lambda (&rest args) args nil))");
  Interpolation first = interpolation("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy 0.001)");
  EXPECT_EQ(first.type, "SPLINE-ARC");
  ASSERT_GE(first.points.size(), 2u);
  EXPECT_LT(first.points.size(), refined.points.size());
  expect_points({first.points.front(), first.points.back()}, {{150, 50, 0}, {270, 50, 5}});
  arc_on_cv spline = edge_geometry(0);
  for (const POSITION3& q : first.points) EXPECT_LE(spline.cv()->closest_point(q), 1e-6) << test::text(q);
}

TEST(EdgeInterpolation, WrongArgumentsAreTheCallersErrors) {
  make_part_w();
  for (const char* bad : {"0", "-0.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(tools_printed(std::string("(mirt-tools:inq-edge-interpolation-points (edge 0) :accuracy ") + bad + ")")
                  .find("is not a positive number"),
              std::string::npos);
  }
  EXPECT_EQ(tools_printed("(mirt-tools:inq-edge-interpolation-points (edge 0) :dest-space :sideways)")
                .rfind("error: GI-GET-XFORM: unknown space :SIDEWAYS", 0),
            0u);
  // A part is no edge; a vertex neither.
  EXPECT_EQ(tools_printed("(mirt-tools:inq-edge-interpolation-points *w*)").rfind("error:", 0), 0u);
  EXPECT_EQ(tools_printed("(mirt-tools::inq-arc-interpolation-points)").rfind("error:", 0), 0u);
  EXPECT_EQ(
      tools_printed("(mirt-tools::inq-arc-interpolation-points (sel_item-item (edge 1)) :tm nil :accuracy nil :x)")
          .rfind("error:", 0),
      0u);
  // The documentation travels with the function.
  EXPECT_NE(tools_printed("(documentation 'mirt-tools:inq-edge-interpolation-points 'function)").find("**dest-space**"),
            std::string::npos);
}

}  // namespace
