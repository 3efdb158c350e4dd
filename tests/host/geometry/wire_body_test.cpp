// Wire bodies: edges that meet share vertices, adjacency, the spline edge
// found again by its curve, free vertices, and copies for checkpoints.
#include "host/geometry/wire_body.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <string>

#include "host/geometry/geometry_lisp.h"
#include "tests/support/lisp_eval.h"

namespace {

using host::Edge;
using host::Vertex;
using host::WireBody;

const char* kHelpers = R"(
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
(defun line-edge (a b) (k2::edge-3d (geo::straight :pos a :dir (vsub b a)) (k2::vertex-3d a) (k2::vertex-3d b)))
(defun vsub (b a)
  (p (- (frame2:gpnt3d-x b) (frame2:gpnt3d-x a)) (- (frame2:gpnt3d-y b) (frame2:gpnt3d-y a))
     (- (frame2:gpnt3d-z b) (frame2:gpnt3d-z a))))
)";

class WireBodies : public ::testing::Test {
 protected:
  void SetUp() override { test::eval(kHelpers); }
};

TEST_F(WireBodies, SplineEdgeIsFoundByItsCurve) {
  // The spline builder puts a curve into the part's body and finds its edge
  // again by comparing curves with same-entity-ptr.
  EXPECT_EQ(test::eval(R"(
    (let* ((c1 (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0) (p 5 5 0) (p 10 0 0))))
           (c2 (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 10 0 0) (p 15 -5 0) (p 20 0 0))))
           (body (k2::make-body-from-cvs (list c1))))
      (list (k2::emptyp body) (k2::emptyp nil)
            (eq body (k2::add-cv-to-wire-body c2 body))
            (length (k2::get-entities body :edges))
            (length (k2::get-entities body :vertices))  ; the curves share their meeting vertex
            (position-if (lambda (e) (cust_feat::same-entity-ptr (k2::k2-inq-edge-curve e) c2))
                         (k2::get-entities body :edges))))
  )"),
            "(NIL T T 2 3 1)");
}

TEST_F(WireBodies, EdgesAddedOneByOneShareTheirMeetingVertex) {
  auto body = std::make_shared<WireBody>();
  auto line = [](gp_Pnt a, gp_Pnt b) {
    return Edge::make(host::make_straight(a, gp_Vec(a, b)), Vertex::make(a), Vertex::make(b));
  };
  auto e1 = body->add_edge(line({0, 0, 0}, {10, 0, 0}));
  auto e2 = body->add_edge(line({10, 0, 0}, {10, 10, 0}));
  auto free_vertex = Vertex::make({5, 5, 0});
  body->add_edge(Edge::make_point_edge(free_vertex));  // an anchor vertex stands free: nothing is split
  EXPECT_EQ(e1->end(), e2->start());
  EXPECT_EQ(body->vertices().size(), 4u);
  EXPECT_EQ(body->edges_at(*e1->end()).size(), 2u);

  // Adjacency as the path walk asks for it.
  LAOBJ* vertices = nullptr;
  lisp::Result r =
      lisp::call(lisp::symbol("SELECT_BY_GROUPING", "ELAN"), {host::edge_to_lisp(e2), lisp::keyword("VERTEX_3D")});
  ASSERT_TRUE(r.ok) << r.error;
  vertices = r.value();
  EXPECT_EQ(lisp::length(vertices), 2u);
  r = lisp::call(lisp::symbol("SELECT_BY_GROUPING", "ELAN"), {lisp::nth(vertices, 0), lisp::keyword("EDGE_3D")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::length(r.value()), 2u);

  // The free vertex can be moved and deleted; a vertex that ends an edge cannot.
  EXPECT_THROW(body->move_isolated_vertex(*e1->end(), {1, 1, 1}), host::GeometryError);
  EXPECT_THROW(body->delete_isolated_vertex(*e1->end()), host::GeometryError);
  body->move_isolated_vertex(*free_vertex, {6, 6, 0});
  body->delete_isolated_vertex(*free_vertex);
  EXPECT_EQ(body->vertices().size(), 3u);
  EXPECT_EQ(body->edges().size(), 2u);
  EXPECT_EQ(free_vertex->body(), nullptr);
}

TEST_F(WireBodies, CopyKeepsIdsAttributesAndCurvesAndIsIndependent) {
  auto wire = std::make_shared<WireBody>();
  auto e = wire->add_edge(
      Edge::make(host::make_straight({0, 0, 0}, {1, 0, 0}), Vertex::make({0, 0, 0}), Vertex::make({10, 0, 0})));
  e->attributes()["cable-path"] = lisp::read_from_string("(:segment 1)").value();
  std::unique_ptr<host::Geometry> saved = wire->clone();
  EXPECT_EQ(saved->kind(), "wire");
  EXPECT_EQ(saved->digest(), wire->digest());

  // The original changes; the copy does not.
  e->attributes()["cable-path"] = lisp::read_from_string("(:segment 2)").value();
  wire->remove_edge(*e);
  EXPECT_NE(saved->digest(), wire->digest());
  auto& copy = static_cast<WireBody&>(*saved);
  ASSERT_EQ(copy.edges().size(), 1u);
  EXPECT_EQ(copy.edges()[0]->id(), e->id());
  EXPECT_NE(copy.edges()[0].get(), e.get());
  EXPECT_EQ(copy.edges()[0]->curve(), e->curve());
  EXPECT_EQ(lisp::prin1(copy.edges()[0]->attributes().at("cable-path")), "(:SEGMENT 1)");
  EXPECT_EQ(copy.edges()[0]->start()->body(), &copy);
  lisp::collect_garbage();
  EXPECT_EQ(lisp::prin1(copy.edges()[0]->attributes().at("cable-path")), "(:SEGMENT 1)");
}

// The body answers lookups by id and adjacency from indexes; after every kind
// of change they must answer what a scan of its lists answers.
void expect_indexes_match_lists(const WireBody& body) {
  for (const host::VertexPtr& v : body.vertices()) {
    std::vector<host::EdgePtr> scanned;
    for (const host::EdgePtr& e : body.edges())
      if (e->start() == v || e->end() == v) scanned.push_back(e);
    EXPECT_EQ(body.edges_at(*v), scanned) << "at vertex " << v->id();
    EXPECT_EQ(body.find_vertex(v->id()), v);
    for (double tolerance : {host::kResolution, 0.5, 1.0, 3.0, 50.0}) {
      // At the vertex, and a little off it in every coordinate.
      for (const gp_Vec& off : {gp_Vec(), gp_Vec(0.5, -0.5, 0.5) * tolerance}) {
        gp_Pnt at = v->position().Translated(off);
        std::vector<host::VertexPtr> near;
        for (const host::VertexPtr& o : body.vertices())
          if (o->position().Distance(at) <= tolerance) near.push_back(o);
        EXPECT_EQ(body.vertices_near(at, tolerance), near) << "near vertex " << v->id();
      }
    }
  }
  for (const host::EdgePtr& e : body.edges()) {
    std::vector<host::EdgePtr> meeting;
    for (const host::EdgePtr& o : body.edges())
      if (o != e &&
          (o->start() == e->start() || o->start() == e->end() || o->end() == e->start() || o->end() == e->end()))
        meeting.push_back(o);
    EXPECT_EQ(body.edges_meeting(*e), meeting) << "at edge " << e->id();
    EXPECT_EQ(body.find_edge(e->id()), e);
    EXPECT_EQ(body.find_vertex(e->id()), nullptr);
  }
}

TEST_F(WireBodies, LookupsAndAdjacencyFollowEveryChange) {
  auto body = std::make_shared<WireBody>();
  auto line = [](gp_Pnt a, gp_Pnt b) {
    return Edge::make(host::make_straight(a, gp_Vec(a, b)), Vertex::make(a), Vertex::make(b));
  };
  auto e1 = body->add_edge(line({0, 0, 0}, {10, 0, 0}));
  auto e2 = body->add_edge(line({10, 0, 0}, {10, 10, 0}));
  auto e3 = body->add_edge(line({10, 10, 0}, {0, 10, 0}));
  auto spur = body->add_edge(line({10, 0, 0}, {20, 0, 0}));  // a third edge at (10 0 0)
  auto free_vertex = Vertex::make({5, 5, 0});
  body->add_edge(Edge::make_point_edge(free_vertex));
  // Vertices close together across cell borders, and far out.
  for (gp_Pnt p : {gp_Pnt(0.99, 0.2, -0.1), gp_Pnt(1.01, 0.2, -0.1), gp_Pnt(-0.3, -0.2, 0.4), gp_Pnt(2e12, 0, 0),
                   gp_Pnt(-7.5e11, 3, 3)})
    body->add_edge(Edge::make_point_edge(Vertex::make(p)));
  expect_indexes_match_lists(*body);
  EXPECT_EQ(body->vertex_at({10, 0, 1e-7}), e1->end());
  EXPECT_EQ(body->vertex_at({10, 0, 1e-5}), nullptr);
  EXPECT_EQ(body->vertices_near({0.5, 0, 0}, 0.6).size(), 3u);  // the first vertex and two across a border

  // A trim moves an edge's end to a new vertex and drops the unused old one;
  // the edge keeps its place in the body's order.
  host::VertexPtr corner = e2->end();
  auto moved = Vertex::make(e2->point(e2->s_start() + 0.8 * (e2->s_end() - e2->s_start())));
  body->retrim_edge(*e2, true, e2->s_start() + 0.8 * (e2->s_end() - e2->s_start()), moved);
  expect_indexes_match_lists(*body);
  EXPECT_EQ(body->find_vertex(corner->id()), corner);  // still ends e3
  auto moved_back = Vertex::make(e3->point(e3->s_start() + 0.2 * (e3->s_end() - e3->s_start())));
  body->retrim_edge(*e3, false, e3->s_start() + 0.2 * (e3->s_end() - e3->s_start()), moved_back);
  EXPECT_EQ(body->find_vertex(corner->id()), nullptr);
  EXPECT_EQ(corner->body(), nullptr);
  expect_indexes_match_lists(*body);

  body->remove_edge(*spur);
  EXPECT_EQ(body->find_edge(spur->id()), nullptr);
  body->move_isolated_vertex(*free_vertex, {10, 0.5, 0});  // now near (10 0 0)
  EXPECT_EQ(body->vertices_near({10, 0, 0}, 0.6), (std::vector<host::VertexPtr>{e1->end(), free_vertex}));
  // A pick answers the nearest vertex, counted in whole steps, and the first
  // in body order where two are as near.
  EXPECT_EQ(body->nearest_vertex({10, 0.4, 0}, 0.6, 1e-6), free_vertex);
  EXPECT_EQ(body->nearest_vertex({10, 0.1, 0}, 0.6, 1e-6), e1->end());
  EXPECT_EQ(body->nearest_vertex({10, 0.25, 0}, 0.6, 1e-6), e1->end());
  EXPECT_EQ(body->nearest_vertex({10, 0.25, 0}, 0.6, 1.0), e1->end());
  EXPECT_EQ(body->nearest_vertex({10, 0.4, 0}, 0.6, 1.0), e1->end());
  EXPECT_EQ(body->nearest_vertex({10, 2, 0}, 0.6, 1e-6), nullptr);
  expect_indexes_match_lists(*body);
  body->delete_isolated_vertex(*free_vertex);
  EXPECT_EQ(body->find_vertex(free_vertex->id()), nullptr);
  expect_indexes_match_lists(*body);

  // Copies carry indexes of their own entities.
  std::unique_ptr<host::Geometry> saved = body->clone();
  auto& copy = static_cast<WireBody&>(*saved);
  expect_indexes_match_lists(copy);
  EXPECT_NE(copy.find_edge(e1->id()), e1);
  EXPECT_EQ(copy.find_edge(e1->id())->body(), &copy);
  auto again = copy.add_edge(line({0, 10, 0}, {0, 0, 0}));  // closes the copy's loop at both ends
  EXPECT_EQ(copy.edges_meeting(*again).size(), 2u);
  expect_indexes_match_lists(copy);
  expect_indexes_match_lists(*body);
}

// An edge's bounds are worked out once per trim: after random trims of
// straight and circular edges, every edge's kept bounds are those a fresh
// edge (the body's copy) works out, to the bit, and the points of the edge
// lie within them.
TEST_F(WireBodies, KeptBoundsAreThoseWorkedOutAfresh) {
  auto body = std::make_shared<WireBody>();
  std::mt19937 random(4617);
  auto number = [&](double span) { return span * (static_cast<double>(random() % 20001) / 10000.0 - 1.0); };
  std::vector<host::EdgePtr> edges;
  for (int i = 0; i < 12; ++i) {
    gp_Pnt a(number(100), number(100), number(100));
    host::CurvePtr curve = i % 2 ? host::make_circle(a, gp_Vec(number(1), number(1), 1), 5 + number(4), gp_Vec(1, 0, 0))
                                 : host::make_straight(a, gp_Vec(number(50), number(50), number(50)));
    edges.push_back(body->add_edge(Edge::make_on_range(curve, 0.1, i % 2 ? 2.5 : 0.9)));
  }
  auto bounds = [](const Edge& e) {
    const std::array<double, 6>* box = e.bounds();
    if (!box) return std::string("none");
    std::string out;
    for (double x : *box) out += std::to_string(std::bit_cast<std::uint64_t>(x)) + " ";
    return out;
  };
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    for (const host::EdgePtr& e : edges) bounds(*e);  // kept from here on
    const host::EdgePtr& e = edges[random() % edges.size()];
    const bool at_end = random() % 2;
    const double s = at_end ? e->s_start() + (0.2 + 0.2 * (random() % 4)) * (e->s_end() - e->s_start())
                            : e->s_end() - (0.2 + 0.2 * (random() % 4)) * (e->s_end() - e->s_start());
    body->retrim_edge(*e, at_end, s, Vertex::make(e->point(s)));
    std::shared_ptr<WireBody> fresh = body->copy();
    for (std::size_t i = 0; i < body->edges().size(); ++i) {
      const Edge& kept = *body->edges()[i];
      EXPECT_EQ(bounds(kept), bounds(*fresh->edges()[i]));
      const std::array<double, 6>* box = kept.bounds();
      ASSERT_NE(box, nullptr);
      for (double t : {0.0, 0.3, 1.0}) {
        gp_Pnt p = kept.point_at_fraction(t);
        for (std::size_t c = 0; c < 3; ++c) {
          EXPECT_GE(p.Coord(static_cast<int>(c) + 1), (*box)[c] - 1e-9);
          EXPECT_LE(p.Coord(static_cast<int>(c) + 1), (*box)[c + 3] + 1e-9);
        }
      }
    }
  }
}

// The straight edge between two vertices is the edge of a line through
// both: to the last bit the range and points of the edge the general maker
// projects.
TEST_F(WireBodies, StraightEdgeBetweenVerticesMatchesTheProjectedEdge) {
  const std::pair<gp_Pnt, gp_Pnt> cases[] = {
      {{0, 0, 0}, {10, 0, 0}}, {{1, -2, 3}, {-4, 5.5, 7.25}}, {{1e4, 1e4, -1e4}, {1e4 + 3e-6, 1e4, -1e4}}};
  for (const auto& [a, b] : cases) {
    auto line = Edge::make_line(Vertex::make(a), Vertex::make(b));
    auto general = Edge::make(host::make_straight(a, gp_Vec(a, b)), Vertex::make(a), Vertex::make(b));
    EXPECT_EQ(line->s_start(), general->s_start());
    EXPECT_EQ(line->s_end(), general->s_end());
    EXPECT_NEAR(line->s_end() - line->s_start(), a.Distance(b), 1e-9);
    for (double f : {0.0, 0.3, 1.0})
      EXPECT_LT(
          line->point(line->s_start() + f * (line->s_end() - line->s_start())).Distance(a.Translated(f * gp_Vec(a, b))),
          1e-9);
  }
  EXPECT_THROW(Edge::make_line(Vertex::make({1, 2, 3}), Vertex::make({1, 2, 3 + 1e-9})), host::GeometryError);
  EXPECT_THROW(Edge::make_line(nullptr, Vertex::make({1, 2, 3})), host::GeometryError);
}

TEST_F(WireBodies, BadArgumentsNameTheCall) {
  EXPECT_NE(test::eval_error("(k2::get-entities 3 :edges)").find("k2::get-entities: 3 is not a wire body"),
            std::string::npos);
  EXPECT_NE(test::eval_error("(oli:host-inq-vertex-geo (line-edge (p 0 0 0) (p 1 0 0)))").find("is not a vertex"),
            std::string::npos);
  EXPECT_NE(
      test::eval_error("(oli:host-inq-vertex-geo (k2::vertex-3d (p 0 0 0)) :dest-space :moon)").find("unknown space"),
      std::string::npos);
  EXPECT_NE(test::eval_error("(k2::delete-wire-vertex (k2::vertex-3d (p 0 0 0)))").find("belongs to no wire body"),
            std::string::npos);
}

}  // namespace

// Many vertices in one cell, growth of the indexes (and room made ahead of
// time) while they are full, and removals from the middle of long runs of
// one cell: every lookup still answers what a scan answers.
TEST_F(WireBodies, LookupsHoldThroughGrowthAndManyRemovals) {
  auto body = std::make_shared<WireBody>();
  std::vector<host::VertexPtr> free_vertices;
  auto add_free = [&](gp_Pnt p) {
    free_vertices.push_back(Vertex::make(p));
    body->add_edge(Edge::make_point_edge(free_vertices.back()));
  };
  for (int i = 0; i < 120; ++i) add_free({0.005 * i, 0.3, 0.7});  // one cell
  body->reserve(50, 400);
  for (int i = 0; i < 150; ++i) add_free({2.5 * i, -1.5 * (i % 7), 0.25 * (i % 3)});
  for (int i = 0; i < 40; ++i) {
    gp_Pnt a(3.0 * i, 50, 0), b(3.0 * i + 2, 51, 1);
    body->add_edge(Edge::make(host::make_straight(a, gp_Vec(a, b)), Vertex::make(a), Vertex::make(b)));
  }
  expect_indexes_match_lists(*body);
  EXPECT_EQ(body->vertex_at({0.25, 0.3, 0.7}), free_vertices[50]);

  // Every third free vertex goes, the one cell's among them; then half the lines.
  for (std::size_t i = 0; i < free_vertices.size(); i += 3) body->delete_isolated_vertex(*free_vertices[i]);
  std::vector<host::EdgePtr> lines;
  for (const host::EdgePtr& e : body->edges())
    if (e->has_curve()) lines.push_back(e);
  for (std::size_t i = 0; i < lines.size(); i += 2) body->remove_edge(*lines[i]);
  expect_indexes_match_lists(*body);
  EXPECT_EQ(body->vertex_at({0.0, 0.3, 0.7}), nullptr);
  EXPECT_EQ(body->vertex_at({0.005, 0.3, 0.7}), free_vertices[1]);
  for (std::size_t i = 0; i < free_vertices.size(); ++i)
    EXPECT_EQ(body->find_vertex(free_vertices[i]->id()), i % 3 == 0 ? nullptr : free_vertices[i]);
}
