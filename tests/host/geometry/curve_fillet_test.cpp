// Curve fillets: the corner of a wire is rounded in place; the trimmed edges
// keep their identity and attributes; the arc is tangent to both edges; a
// radius that does not fit is refused and leaves the body as it was.
#include "host/geometry/curve_fillet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <regex>

#include "host/geometry/geometry_lisp.h"
#include "host/geometry/points.h"
#include "host/geometry/sweep.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/wire_paths.h"

namespace {

using host::Edge;
using host::EdgePtr;
using host::Vertex;
using host::WireBody;

using test::line;

// The arc from a through m to b.
EdgePtr arc(gp_Pnt a, gp_Pnt m, gp_Pnt b) {
  auto c = host::circle_through(a, b, m);
  auto curve = host::make_circle(c->center, c->axis, c->radius, gp_Vec(c->center, a));
  return Edge::make(curve, Vertex::make(a), Vertex::make(b));
}

EdgePtr spline(std::vector<gp_Pnt> pts) {
  auto curve = host::interpolate_bspline(pts, {});
  return Edge::make(curve, Vertex::make(pts.front()), Vertex::make(pts.back()));
}

double angle(const gp_Vec& a, const gp_Vec& b) { return a.Angle(b); }

void bind(const char* name, LAOBJ* value) {
  LAOBJ* s = lisp::symbol(name, "CL-USER");
  lisp::define_special(s, value, lisp::Definition::every_load);
}

// The corner of two edges meeting at the first's end, as the path preview
// rounds it (corner point, pick points at a tenth of each edge from the corner).
EdgePtr round_corner(WireBody& body, const EdgePtr& a, const EdgePtr& b, double r) {
  auto setup = host::fillet_setup(a, b, a->end()->position(), a->point_at_fraction(0.9), b->point_at_fraction(0.1));
  if (!setup) throw host::GeometryError("no setup");
  return host::fillet_create(body, *setup, r);
}

TEST(CurveFillet, LispCornerIsRoundedInPlaceKeepingIdentityAndAttributes) {
  test::eval(
      "(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))"
      "(defun near (a b) (every (lambda (f) (< (abs (- (funcall f a) (funcall f b))) 1d-9))"
      "  (list #'frame2:gpnt3d-x #'frame2:gpnt3d-y #'frame2:gpnt3d-z)))");
  auto body = std::make_shared<WireBody>();
  EdgePtr e1 = body->add_edge(line({0, 0, 0}, {100, 0, 0}));
  EdgePtr e2 = body->add_edge(line({100, 0, 0}, {100, 50, 0}));
  e1->attributes()["cable-path"] = lisp::read_from_string("(:segment 1)").value();
  e2->attributes()["cable-path"] = lisp::read_from_string("(:segment 2)").value();
  const host::EntityId id1 = e1->id();
  bind("*BODY*", host::body_to_lisp(body));
  bind("*E1*", host::edge_to_lisp(e1));
  bind("*E2*", host::edge_to_lisp(e2));

  EXPECT_EQ(test::eval(R"(
    (let ((setup (k2::k2-fillet-curve-setup *e1* nil *e2* nil (p 100 0 0) (p 90 0 0) (p 100 5 0))))
      (list (eq (k2::k2-fillet-curve-create *e1* nil *e2* nil setup 10 *body* nil :merge nil) *body*)
            (length (k2::get-entities *body* :edges))
            (near (k2:host-edge-end-pnt (oli:host-inq-edge-geo *e1* :dest-space :global)) (p 90 0 0))
            (near (k2:host-edge-start-pnt (oli:host-inq-edge-geo *e2*)) (p 100 10 0))))
  )"),
            "(T 3 T T)");
  // Same objects, same ids, same attributes; the fillet is the arc between them.
  ASSERT_EQ(body->edges().size(), 3u);
  EXPECT_EQ(body->edges()[0], e1);
  EXPECT_EQ(e1->id(), id1);
  EXPECT_EQ(lisp::prin1(e1->attributes().at("cable-path")), "(:SEGMENT 1)");
  EXPECT_EQ(lisp::prin1(e2->attributes().at("cable-path")), "(:SEGMENT 2)");
  EdgePtr fillet = body->edges()[2];
  EXPECT_EQ(fillet->curve()->kind(), host::CurveKind::circle);
  EXPECT_EQ(fillet->start(), e1->end());
  EXPECT_EQ(fillet->end(), e2->start());
  EXPECT_NEAR(fillet->length(), 5 * M_PI, 1e-12);
  EXPECT_NEAR(e1->length() + fillet->length() + e2->length(), 90 + 5 * M_PI + 40, 1e-12);
  EXPECT_EQ(body->vertices().size(), 4u);  // the sharp corner's vertex left with the corner
  EXPECT_EQ(test::eval("(let ((c (oli:host-inq-geo-props (third (k2::get-entities *body* :edges)))))"
                       " (list (near (k2::host-circle-center c) (p 90 10 0)) (k2::host-circle-radius c)))"),
            "(T 10.0)");
}

struct Case {
  const char* name;
  std::function<std::pair<EdgePtr, EdgePtr>()> edges;
  double radius;
};

TEST(CurveFillet, ArcIsTangentToLinesArcsAndSplines) {
  const Case cases[] = {
      {"skew lines",
       [] {
         return std::pair{line({0, 0, 0}, {30, 10, 5}), line({30, 10, 5}, {10, 40, 20})};
       },
       7},
      {"line to arc",
       [] {
         return std::pair{line({-50, 0, 0}, {0, 0, 0}), arc({0, 0, 0}, {20, 20, 0}, {40, 0, 0})};
       },
       5},
      {"arc to line",
       [] {
         return std::pair{arc({0, 0, 0}, {20, 20, 0}, {40, 0, 0}), line({40, 0, 0}, {70, -30, 0})};
       },
       5},
      {"arc to arc",
       [] {
         return std::pair{arc({0, 0, 0}, {20, 20, 0}, {40, 0, 0}), arc({40, 0, 0}, {50, -5, 0}, {60, 0, 0})};
       },
       3},
      {"line to spline",
       [] {
         return std::pair{line({-40, 0, 0}, {0, 0, 0}), spline({{0, 0, 0}, {10, 20, 0}, {30, 25, 0}, {50, 10, 0}})};
       },
       6},
      {"spline to line",
       [] {
         return std::pair{spline({{0, 0, 0}, {10, 20, 0}, {30, 25, 0}, {50, 10, 0}}), line({50, 10, 0}, {70, 40, 0})};
       },
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [a, b] = c.edges();
    auto body = std::make_shared<WireBody>();
    body->add_edge(a);
    body->add_edge(b);
    EdgePtr f = round_corner(*body, a, b, c.radius);
    ASSERT_EQ(f->curve()->kind(), host::CurveKind::circle);
    EXPECT_NEAR(f->curve()->geom()->Value(0).Distance(f->curve()->geom()->Value(M_PI)), 2 * c.radius, 1e-9);
    // G1 at both junctions, and the fillet's vertices are the trimmed ends.
    EXPECT_LT(angle(a->tangent(a->s_end()), f->tangent(f->s_start())), 1e-7);
    EXPECT_LT(angle(f->tangent(f->s_end()), b->tangent(b->s_start())), 1e-7);
    EXPECT_LT(a->point(a->s_end()).Distance(f->point(f->s_start())), 1e-9);
    EXPECT_LT(f->point(f->s_end()).Distance(b->point(b->s_start())), 1e-9);
  }
}

TEST(CurveFillet, SegmentUsedUpByTwoFilletsLeavesTheWire) {
  auto body = std::make_shared<WireBody>();
  EdgePtr a = body->add_edge(line({0, 0, 0}, {20, 0, 0}));
  EdgePtr b = body->add_edge(line({20, 0, 0}, {20, 20, 0}));
  EdgePtr c = body->add_edge(line({20, 20, 0}, {40, 20, 0}));
  EdgePtr f1 = round_corner(*body, a, b, 10);
  EdgePtr f2 = round_corner(*body, b, c, 10);
  EXPECT_EQ(b->body(), nullptr);
  ASSERT_EQ(body->edges().size(), 4u);  // a, c and the two fillets, which meet
  EXPECT_EQ(f1->end(), f2->start());
  EXPECT_EQ(body->vertices().size(), 5u);
  EXPECT_NEAR(a->length() + f1->length() + f2->length() + c->length(), 10 + 2 * 5 * M_PI + 10, 1e-12);
}

// A fillet that leaves of an edge less than the path's joints are told
// apart by (10 resolutions), or runs a hair past its far end, uses the edge
// up whole: at every radius across that band beside a quarter arc the path
// is one chain of edges longer than that.
TEST(CurveFillet, ARemnantTooShortToTellFromAPointIsUsedUpWhole) {
  const struct {
    gp_Pnt leaving;  // the end of the line leaving the arc
    double lo, hi;   // radii across the band
  } cases[] = {{{144.7650, 199.9086, 0}, 49.97056763, 49.9705676531},
               {{98.6963, 190.9539, 0}, 47.7530643, 47.7530647266}};
  for (const auto& c : cases) {
    for (int k = 0; k <= 24; ++k) {
      const double r = c.lo + (c.hi - c.lo) * k / 24;
      SCOPED_TRACE("radius " + std::to_string(r) + " to " + std::to_string(c.leaving.X()));
      WireBody body;
      body.add_edge(line({0, 0, 0}, {100, 0, 0}));
      EdgePtr quarter = body.add_edge(arc({100, 0, 0}, {135.35533905932738, 14.644660940672624, 0}, {150, 50, 0}));
      EdgePtr leaving = body.add_edge(line({150, 50, 0}, c.leaving));
      round_corner(body, quarter, leaving, r);
      std::vector<EdgePtr> edges(body.edges().begin(), body.edges().end());
      std::vector<EdgePtr> chain;
      ASSERT_NO_THROW(chain = host::chain_path(edges, gp_Pnt(0, 0, 0)));
      EXPECT_EQ(chain.size(), edges.size());
      for (const EdgePtr& e : chain)
        EXPECT_GT(e->start()->position().Distance(e->end()->position()), 10 * host::kResolution);
    }
  }
}

TEST(CurveFillet, RefusalsLeaveTheBodyAsItWas) {
  test::eval("(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))");
  using Why = host::FilletRefusal::Why;
  struct Refusal {
    const char* name;
    gp_Pnt a, b, c;
    double radius;
    const char* text;
    Why why;
  };
  const Refusal refusals[] = {
      {"radius too large", {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, 30, "too large", Why::legs_too_short},
      {"radius too large for the second edge",
       {0, 0, 0},
       {100, 0, 0},
       {100, 5, 0},
       10,
       "too large",
       Why::legs_too_short},
      {"tangent", {0, 0, 0}, {20, 0, 0}, {40, 0, 0}, 5, "tangent", Why::other},
      {"reversal", {0, 0, 0}, {20, 0, 0}, {10, 0, 0}, 5, "reverses", Why::other},
      {"zero radius", {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, 0, "must be positive", Why::other},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    auto body = std::make_shared<WireBody>();
    EdgePtr e1 = body->add_edge(line(r.a, r.b));
    EdgePtr e2 = body->add_edge(line(r.b, r.c));
    const std::string before = body->digest();
    bind("*BODY*", host::body_to_lisp(body));
    bind("*E1*", host::edge_to_lisp(e1));
    bind("*E2*", host::edge_to_lisp(e2));
    bind("*R*", lisp::real(r.radius));
    bind("*CORNER*", host::make_point({r.b.X(), r.b.Y(), r.b.Z()}));
    // The caller tests for NIL and reads the reason from the host's error object.
    EXPECT_EQ(test::eval("(k2::k2-fillet-curve-create *e1* nil *e2* nil"
                         " (k2::k2-fillet-curve-setup *e1* nil *e2* nil *corner* (p 1 0 0) (p 1 0 0)) *r* *body* nil"
                         " :merge nil)"),
              "NIL");
    std::string err = test::eval("(oli:host-inq-error-obj :message)");
    EXPECT_NE(err.find("k2::k2-fillet-curve-create"), std::string::npos) << err;
    EXPECT_NE(err.find(r.text), std::string::npos) << err;
    // And why, as the computation found it: the room the arc needs of the shorter edge.
    EXPECT_EQ(host::last_fillet_refusal().why, r.why);
    if (r.why == Why::legs_too_short) {
      EXPECT_NEAR(host::last_fillet_refusal().need, r.radius, 1e-9);
      EXPECT_NEAR(host::last_fillet_refusal().leg, std::min(r.a.Distance(r.b), r.b.Distance(r.c)), 1e-9);
    }
    EXPECT_EQ(body->digest(), before);
  }
  // Edges that twist out of one plane have no circular fillet tangent to both.
  auto body = std::make_shared<WireBody>();
  EdgePtr a = body->add_edge(line({-40, 0, 0}, {0, 0, 0}));
  EdgePtr b = body->add_edge(arc({0, 0, 0}, {0, 10, 10}, {0, 0, 20}));
  const std::string before = body->digest();
  try {
    round_corner(*body, a, b, 5);
    ADD_FAILURE() << "a twisted corner was rounded";
  } catch (const host::FilletError& e) {
    EXPECT_NE(std::string(e.what()).find("one plane"), std::string::npos) << e.what();
    EXPECT_EQ(e.refusal.why, Why::out_of_plane);
  }
  EXPECT_EQ(body->digest(), before);
  // A line into an arc of radius 10 that turns on the way the corner turns:
  // in one plane, but tighter than a fillet of 15, which is refused as such.
  auto flat = std::make_shared<WireBody>();
  EdgePtr c = flat->add_edge(line({-40, 40, 0}, {0, 0, 0}));
  EdgePtr d = flat->add_edge(arc({0, 0, 0}, {10, 10, 0}, {0, 20, 0}));
  try {
    round_corner(*flat, c, d, 15);
    ADD_FAILURE() << "a fillet wider than the arc was made";
  } catch (const host::FilletError& e) {
    EXPECT_EQ(e.refusal.why, Why::tighter_curve) << e.what();
    EXPECT_NEAR(e.refusal.curve_radius, 10, 1e-9);
  }
  // A spline that leaves the corner back along the line it meets, turning
  // about at the line's far end: the fillet found touches it beyond its
  // turn, about as far along the line whatever the radius, and the path is
  // told as doubling back, not as a line too short for the radius.
  // The same with the spline arriving: the line leaves back along it.
  for (bool arriving : {false, true})
    for (double tip : {0.0, 30.0, 60.0})
      for (double radius : {5.0, 2.1, 0.5}) {
        SCOPED_TRACE(std::string(arriving ? "arriving" : "leaving") + " tip at " + std::to_string(tip) + " radius " +
                     std::to_string(radius));
        auto back = std::make_shared<WireBody>();
        EdgePtr straight = line({0, 0, 0}, {100, 0, 0});
        EdgePtr curve = arriving ? spline({{100, 0, 1}, {tip, 0, 0}, {100, 0, 0}})
                                 : spline({{100, 0, 0}, {tip, 0, 0}, {100, 0, 1}});
        EdgePtr e = back->add_edge(arriving ? curve : straight);
        EdgePtr f = back->add_edge(arriving ? line({100, 0, 0}, {0, 0, 0}) : curve);
        const std::string laid = back->digest();
        try {
          round_corner(*back, e, f, radius);
          ADD_FAILURE() << "a path doubled back was rounded";
        } catch (const host::FilletError& err) {
          EXPECT_EQ(err.refusal.why, Why::doubles_back) << err.what();
        }
        EXPECT_EQ(back->digest(), laid);
      }
  // Edges that do not meet at the corner give no setup (the caller's NIL).
  EXPECT_FALSE(host::fillet_setup(a, b, {5, 5, 5}, {-1, 0, 0}, {0, 1, 1}).has_value());
}

// A refusal for a curve turning tighter than the fillet names the largest
// radius that fits, found by trying: beside a circle of radius R that turns
// on the way a corner of angle a turns, a fillet fits up to R cos^2(a/2)
// (the fillet tangent to the line and inside the circle), well below R.
// Random corners from a right angle to 110 degrees (both included) and
// circles that stay off the line; the radius named rounds the corner, and
// one a little larger is refused, whatever radius was asked above it.
TEST(CurveFillet, ATighterCurvesRefusalNamesTheLargestRadiusThatFits) {
  using Why = host::FilletRefusal::Why;
  const double degree = std::numbers::pi / 180;
  std::mt19937 rng(2718);
  std::uniform_real_distribution<double> radius_of(2, 60), turn_of(90 * degree, 110 * degree);
  for (int k = 0; k < 30; ++k) {
    const double r = radius_of(rng);
    const double a = k == 0 ? 90 * degree : k == 1 ? 110 * degree : turn_of(rng);
    SCOPED_TRACE("circle " + std::to_string(r) + ", corner " + std::to_string(a / degree));
    // The circle through the corner (the origin), leaving it at angle a to
    // the line along x, its centre on the inside of the turn; it comes back
    // to the line after turning by 2 (180 - a) degrees.
    const gp_Pnt centre(-r * std::sin(a), r * std::cos(a), 0);
    auto on_circle = [&](double turned) {
      const double at = a - std::numbers::pi / 2 + turned;
      return gp_Pnt(centre.X() + r * std::cos(at), centre.Y() + r * std::sin(at), 0);
    };
    const double extent = std::min(150 * degree, 2 * (std::numbers::pi - a) - 10 * degree);
    auto corner = [&](WireBody& body) {
      EdgePtr line_in = body.add_edge(line({-5 * r, 0, 0}, {0, 0, 0}));
      EdgePtr circle = body.add_edge(arc(on_circle(0), on_circle(extent / 2), on_circle(extent)));
      return std::pair{line_in, circle};
    };
    const double expected = r * std::pow(std::cos(a / 2), 2);
    double fits = 0;
    {
      auto body = std::make_shared<WireBody>();
      auto [l, c] = corner(*body);
      try {
        round_corner(*body, l, c, 1.05 * r);
        ADD_FAILURE() << "a fillet wider than the circle was made";
      } catch (const host::FilletError& e) {
        EXPECT_EQ(e.refusal.why, Why::tighter_curve) << e.what();
        fits = e.refusal.fits;
      }
    }
    EXPECT_NEAR(fits, expected, 1e-6 * r);
    // Between that bound and the circle's own radius (and at it) the curve
    // is no tighter than the fillet, and still none wider than the bound
    // fits: the refusal names the same largest radius, and never an edge too
    // short (no longer edge rounds the corner).
    for (const double asked : {expected * 1.001, (expected + r) / 2, r}) {
      auto body = std::make_shared<WireBody>();
      auto [l, c] = corner(*body);
      try {
        round_corner(*body, l, c, asked);
        ADD_FAILURE() << "a fillet of " << asked << " was made";
      } catch (const host::FilletError& e) {
        EXPECT_NE(e.refusal.why, Why::legs_too_short) << asked << ": " << e.what();
        EXPECT_NEAR(e.refusal.fits, expected, 1e-6 * r) << asked << ": " << e.what();
      }
    }
    {
      auto body = std::make_shared<WireBody>();
      auto [l, c] = corner(*body);
      EXPECT_NO_THROW(round_corner(*body, l, c, fits));
    }
    {
      auto body = std::make_shared<WireBody>();
      auto [l, c] = corner(*body);
      EXPECT_THROW(round_corner(*body, l, c, expected * (1 + 1e-4)), host::FilletError);
    }
  }
}

// Beside an arc that turns on the way the corner turns, the fillet touches
// the arc ever further back as its radius grows, past a right angle of the
// arc's turn, up to the arc's start: there the fillet, tangent to the line
// and inside the arc's circle, has its centre R from the line and rho - R
// from the circle's centre, rho (cos d - cos(s + d)) / (1 - cos(s + d)) for
// an arc of radius rho turning by s and a line leaving it d further. The
// refusal of a wider one names that radius; one a hair below it is made
// where the oracle puts it, one a little above is refused: past a right
// angle of the arc, and where the line leaves the arc almost along it (the
// radius whose trim is a thousandth of an edge is far wider than the arc).
// The same with the path the other way round (the line arriving, the arc
// leaving).
TEST(CurveFillet, BesideAnArcTheFilletTouchesItBackToItsStart) {
  const double degree = std::numbers::pi / 180;
  const struct {
    double rho, sweep, off;  // the arc's radius and turn, the line's turn beyond it (degrees)
  } cases[] = {{70.897, 99.3, 10.700368643537322},
               {70.897, 99.3, 13.07},
               {50, 120, 20},
               {30, 95, 40},
               {40, 60, 5},
               {50, 80, 0.1},
               {50, 80, 0.01}};
  for (const auto& c : cases)
    for (const bool arc_first : {true, false}) {
      SCOPED_TRACE("arc " + std::to_string(c.rho) + " turning " + std::to_string(c.sweep) + ", line " +
                   std::to_string(c.off) + (arc_first ? " after it" : " before it"));
      const double s = c.sweep * degree, d = c.off * degree;
      const gp_Pnt centre(100, c.rho, 0);
      auto on = [&](double t) { return gp_Pnt(100 + c.rho * std::sin(t), c.rho - c.rho * std::cos(t), 0); };
      const gp_Pnt end = on(s), after(end.X() + 150 * std::cos(s + d), end.Y() + 150 * std::sin(s + d), 0);
      const gp_Vec across = gp_Vec(std::cos(s + d), std::sin(s + d), 0).Crossed(gp_Vec(0, 0, 1));
      auto corner = [&](WireBody& body) {
        if (arc_first) return std::pair{body.add_edge(arc(on(0), on(s / 2), end)), body.add_edge(line(end, after))};
        return std::pair{body.add_edge(line(after, end)), body.add_edge(arc(end, on(s / 2), on(0)))};
      };
      const double expected = c.rho * (std::cos(d) - std::cos(s + d)) / (1 - std::cos(s + d));
      double fits = 0;
      {
        auto body = std::make_shared<WireBody>();
        auto [e, f] = corner(*body);
        try {
          round_corner(*body, e, f, c.rho);
          ADD_FAILURE() << "a fillet as wide as the arc was made";
        } catch (const host::FilletError& err) {
          fits = err.refusal.fits;
        }
      }
      EXPECT_NEAR(fits, expected, 1e-7 * c.rho);
      {
        auto body = std::make_shared<WireBody>();
        auto [e, f] = corner(*body);
        const double r = expected * (1 - 1e-7);
        try {
          const gp_Pnt at = round_corner(*body, e, f, r)->curve()->circle().Location();
          EXPECT_NEAR(at.Distance(centre), c.rho - r, 1e-6);
          EXPECT_NEAR(std::abs(gp_Vec(end, at).Dot(across)), r, 1e-6);
        } catch (const host::FilletError& err) {
          ADD_FAILURE() << err.what();
        }
      }
      auto body = std::make_shared<WireBody>();
      auto [e, f] = corner(*body);
      EXPECT_THROW(round_corner(*body, e, f, expected * (1 + 1e-4)), host::FilletError);
    }
}

}  // namespace

// A trial that asks only whether fillets are made does not look for the
// radii that fit a refused corner: whether each fillet is made, why one is
// refused and the body each leaves are those of the fillet that looks.
// Random corners of a line and a circle or a spline, planar and not, from a
// right angle to nearly straight back, at random radii and at the boundary
// of the radii that fit (the largest found, a hair either side of it).
TEST(CurveFillet, AFilletNotSeekingFitsIsMadeOrRefusedAsOneThatSeeks) {
  const double degree = std::numbers::pi / 180;
  std::mt19937 rng(1618);
  std::uniform_real_distribution<double> radius_of(2, 60), turn_of(20 * degree, 170 * degree), lift_of(-0.3, 0.3);
  // The corner at the origin: a line along x in, then a circle (or a spline
  // through points on it) leaving at angle a, lifted out of plane by lift.
  struct Corner {
    double r, a, lift;
    bool spline;
  };
  auto made = [](const Corner& c, double radius, bool unsought) {
    const gp_Pnt centre(-c.r * std::sin(c.a), c.r * std::cos(c.a), 0);
    auto on = [&](double turned) {
      const double at = c.a - std::numbers::pi / 2 + turned;
      return gp_Pnt(centre.X() + c.r * std::cos(at), centre.Y() + c.r * std::sin(at), c.lift * c.r * turned);
    };
    auto body = std::make_shared<WireBody>();
    EdgePtr in = body->add_edge(line({-3 * c.r, 0, 0}, {0, 0, 0}));
    EdgePtr out = body->add_edge(c.spline ? spline({on(0), on(0.4), on(0.8), on(1.2)}) : arc(on(0), on(0.6), on(1.2)));
    std::optional<host::FitsUnsought> quiet;
    if (unsought) quiet.emplace();
    struct Answer {
      bool made = false;
      host::FilletRefusal why;
      std::string body;
    } answer;
    try {
      round_corner(*body, in, out, radius);
      answer.made = true;
    } catch (const host::FilletError& e) {
      answer.why = e.refusal;
    }
    // The body's geometry, without the ids its items were given.
    answer.body = std::regex_replace(body->digest(), std::regex(R"(\b[ve][0-9]+\b)"), "#");
    return answer;
  };
  for (int k = 0; k < 24; ++k) {
    const Corner c{radius_of(rng), k == 0 ? 90 * degree : turn_of(rng), k % 3 == 0 ? lift_of(rng) : 0.0, k % 2 == 1};
    const auto sought = made(c, 1.5 * c.r, false);
    std::vector<double> radii = {0.2 * c.r, c.r, 1.5 * c.r, std::uniform_real_distribution<double>(0.05, 2)(rng) * c.r};
    if (!sought.made && sought.why.fits > 0)
      for (const double f : {1 - 1e-9, 1.0, 1 + 1e-9, 1 + 1e-4}) radii.push_back(sought.why.fits * f);
    for (const double radius : radii) {
      SCOPED_TRACE("corner " + std::to_string(k) + ", radius " + std::to_string(radius));
      const auto whole = made(c, radius, false), quick = made(c, radius, true);
      EXPECT_EQ(quick.made, whole.made);
      EXPECT_EQ(quick.why.why, whole.why.why);
      EXPECT_EQ(quick.why.radius, whole.why.radius);
      EXPECT_EQ(quick.body, whole.body);
      EXPECT_FALSE(quick.why.looked);
      EXPECT_EQ(quick.why.fits, 0);
    }
  }
}
