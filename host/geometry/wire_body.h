// Wire bodies: our own list of edges and vertices over the host's curves.
// Entities are shared objects with a stable id, so an edge keeps its identity
// and its attributes when a fillet trims it in place, and a Lisp handle to it
// follows the change. A copy of a body (for checkpoints) has new entity
// objects with the same ids, attributes and curves.
//
// An edge runs from its start vertex at parameter s_start to its end vertex
// at s_end of its curve; on a line or an open B-spline s_end < s_start means
// the edge runs against its curve. On a circle the edge always follows the
// circle's sense (s_end in (s_start, s_start + 2 pi]). An edge without a curve
// carries a free vertex (start = end).
#pragma once

#include <TopoDS_Edge.hxx>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/geometry/curve.h"
#include "host/geometry/geometry.h"
#include "host/geometry/small_vector.h"
#include "host/lisp/bridge.h"

namespace host {

class Edge;
class WireBody;

// A new entity id, never handed out before in this process: ids of wire
// entities, faces and edges of solids and 2D elements never meet.
EntityId new_entity_id();
// Makes every later new_entity_id() larger than id: entities read back from
// a model file keep their ids, and no new entity may take one of them.
void reserve_entity_ids(EntityId id);

class Entity {
 public:
  virtual ~Entity() = default;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  EntityId id() const { return id_; }
  // The body the entity belongs to; null while it stands alone.
  WireBody* body() const { return body_; }
  // Item attributes by name; the values are Lisp values.
  std::map<std::string, lisp::Ref>& attributes();
  const std::map<std::string, lisp::Ref>& attributes() const;

 protected:
  // Entities are made only through their make/restore calls (and by a body's
  // copy), each in one allocation with its count; the key keeps the public
  // constructors that this needs out of anyone else's reach.
  struct Key {
    explicit Key() = default;
  };
  explicit Entity(EntityId id);

 private:
  friend class WireBody;
  EntityId id_;
  WireBody* body_ = nullptr;
  std::uint64_t order_ = 0;  // when it joined its body: the body's order is this order
  // Made on first use: most entities never have one, and a small entity is a
  // cheap allocation.
  std::unique_ptr<std::map<std::string, lisp::Ref>> attributes_;
};

class Vertex final : public Entity {
 public:
  static std::shared_ptr<Vertex> make(const gp_Pnt& position);
  // A vertex read back from a model file, with the id it had.
  static std::shared_ptr<Vertex> restore(EntityId id, const gp_Pnt& position);
  const gp_Pnt& position() const { return position_; }

  Vertex(Key, EntityId id, const gp_Pnt& p) : Entity(id), position_(p) {}

 private:
  friend class WireBody;
  gp_Pnt position_;
  // The edges of its body at the vertex, in body order; empty while it stands
  // alone. The body keeps the list and empties it when the vertex or the
  // body goes, so no edge outlives its body through it. Most vertices join
  // two or three edges (a bend's end: the segment, the bend and the
  // extension to the corner), which the list keeps in place.
  SmallVector<std::shared_ptr<Edge>, 3> edges_;
};

using VertexPtr = std::shared_ptr<Vertex>;

class Edge final : public Entity {
 public:
  // The edge of curve from start to end; both must lie on the curve.
  static std::shared_ptr<Edge> make(CurvePtr curve, VertexPtr start, VertexPtr end);
  // The straight edge from start to end, on a new line through start (the
  // line's parameter is the distance from start): to the last bit the edge
  // make gives on that line. Refuses ends that coincide.
  static std::shared_ptr<Edge> make_line(VertexPtr start, VertexPtr end);
  // The edge of curve between two parameters, with new vertices.
  static std::shared_ptr<Edge> make_on_range(CurvePtr curve, double s_start, double s_end);
  // A curve-less edge that carries one free vertex.
  static std::shared_ptr<Edge> make_point_edge(VertexPtr vertex);
  // An edge read back from a model file as it was (id, curve range, ends);
  // a null curve makes a point edge of start.
  static std::shared_ptr<Edge> restore(EntityId id, CurvePtr curve, double s_start, double s_end, VertexPtr start,
                                       VertexPtr end);

  const CurvePtr& curve() const { return curve_; }  // null for a point edge
  double s_start() const { return s_start_; }
  double s_end() const { return s_end_; }
  const VertexPtr& start() const { return start_; }
  const VertexPtr& end() const { return end_; }
  bool has_curve() const { return curve_ != nullptr; }

  // The point at curve parameter s, and the unit tangent in the edge's own
  // direction (zero for a point edge).
  gp_Pnt point(double s) const;
  gp_Vec tangent(double s) const;
  // Point and edge-direction derivative at the fraction t of the edge (0 at
  // its start, 1 at its end).
  gp_Pnt point_at_fraction(double t) const { return point(s_start_ + t * (s_end_ - s_start_)); }
  gp_Vec velocity_at_fraction(double t) const;
  double length() const;
  // Length of the part of the edge between parameters a and b.
  double length_between(double a, double b) const;
  // The kernel edge, oriented along this edge.
  TopoDS_Edge shape() const;
  // A box the edge lies within, in its body's own coordinates: a straight
  // edge's is the box of its ends as the line's evaluation works them out, a
  // circular edge's the box of its whole circle: the least x, y and z, then
  // the greatest. None for other curves and for a point edge (no box is
  // known). Worked out once per trim of the edge.
  const std::array<double, 6>* bounds() const {
    if (bounds_state_ == 0) work_out_bounds();
    return bounds_state_ == 1 ? &bounds_ : nullptr;
  }

  Edge(Key, EntityId id, CurvePtr curve, double s0, double s1, VertexPtr start, VertexPtr end)
      : Entity(id),
        curve_(std::move(curve)),
        s_start_(s0),
        s_end_(s1),
        start_(std::move(start)),
        end_(std::move(end)) {}

 private:
  friend class WireBody;
  CurvePtr curve_;
  double s_start_, s_end_;
  VertexPtr start_, end_;
  void work_out_bounds() const;
  // bounds(), once worked out: 0 not yet, 1 known, 2 none.
  mutable std::uint8_t bounds_state_ = 0;
  mutable std::array<double, 6> bounds_{};
};

using EdgePtr = std::shared_ptr<Edge>;

class WireBody final : public Geometry {
 public:
  WireBody() = default;
  ~WireBody() override;
  WireBody(const WireBody&) = delete;
  WireBody& operator=(const WireBody&) = delete;

  // A body of one edge per bounded curve, end vertices shared where curves meet.
  static std::shared_ptr<WireBody> from_curves(const std::vector<CurvePtr>& curves);

  bool empty() const { return edges_.empty() && vertices_.empty(); }
  const std::vector<EdgePtr>& edges() const { return edges_; }
  const std::vector<VertexPtr>& vertices() const { return vertices_; }

  // Room for this many more edges and vertices, for a caller that knows
  // what it is about to add: the lists and indexes grow once.
  void reserve(std::size_t edges, std::size_t vertices);

  // Adds a stand-alone edge. An end vertex of an edge with a curve that lies
  // on a vertex of the body (within the resolution) is replaced by that
  // vertex, so edges that meet share their vertex. Answers the edge.
  EdgePtr add_edge(const EdgePtr& edge);
  // Adds the curve's whole (bounded) range as a new edge.
  EdgePtr add_curve(const CurvePtr& curve);

  // Adjacency: the edges at a vertex, the other edges at either end of an
  // edge (both in body order); the vertices within tolerance of a point (in
  // body order) and the first of them.
  std::vector<EdgePtr> edges_at(const Vertex& v) const;
  // The edges at a vertex without a copy, for a walk that changes nothing:
  // valid until the body changes.
  using EdgesAt = SmallVector<EdgePtr, 3>;
  const EdgesAt& edges_at_view(const Vertex& v) const;
  std::vector<EdgePtr> edges_meeting(const Edge& e) const;
  std::vector<VertexPtr> vertices_near(const gp_Pnt& p, double tolerance) const;
  VertexPtr vertex_at(const gp_Pnt& p, double tolerance = kResolution) const;
  // The vertex a pick at p answers: the nearest within tolerance, distances
  // counted in whole steps, the first in body order at one distance.
  VertexPtr nearest_vertex(const gp_Pnt& p, double tolerance, double step) const;
  EdgePtr find_edge(EntityId id) const;
  VertexPtr find_vertex(EntityId id) const;
  bool contains(const Entity& e) const { return e.body() == this; }
  // A stamp that changes with every change of the body (its entities, their
  // ends, ranges and positions) and that no other body (a copy included)
  // ever had: whoever kept what it worked out from the body (the kept path
  // walk, the standing preview) knows the body is as they left it while the
  // stamp is the same. Every changing call of the body calls changed().
  std::uint64_t stamp() const { return stamp_; }
  // What the body holds, as a stamp: a copy not changed since it was made
  // holds what its original held then and answers the same (a return to a
  // checkpoint gives a wire back as such a copy); a change makes it the
  // body's own stamp again. For what depends on the content alone, never on
  // the entities themselves.
  std::uint64_t content_stamp() const { return content_stamp_; }

  void remove_edge(const Edge& e);  // keeps its vertices
  // Removes a vertex that carries no edge with a curve, with its point edges.
  void delete_isolated_vertex(const Vertex& v);
  void move_isolated_vertex(Vertex& v, const gp_Pnt& p);
  // Moves the start (at_end false) or the end of an edge to parameter s and
  // vertex v, keeping the edge object: how a fillet trims in place. A vertex
  // left without edges leaves the body.
  void retrim_edge(Edge& e, bool at_end, double s, const VertexPtr& v);
  void add_vertex(const VertexPtr& v);

  std::shared_ptr<WireBody> copy() const;
  std::unique_ptr<Geometry> clone() const override;
  std::string digest() const override;
  std::string kind() const override { return "wire"; }

 private:
  void adopt(Entity& e);
  void append_edge(const EdgePtr& e);
  void append_vertex(const VertexPtr& v);
  void link(const EdgePtr& e);
  void unlink(const Edge& e);
  void drop_vertex_if_unused(const VertexPtr& v);
  void copy_into(WireBody& out) const;
  // Calls f(v) for every vertex within tolerance of p, in no set order.
  template <class F>
  void for_each_near(const gp_Pnt& p, double tolerance, F&& f) const;
  std::vector<EdgePtr> edges_;
  std::vector<VertexPtr> vertices_;
  std::uint64_t next_order_ = 0;
  std::uint64_t stamp_ = new_stamp();
  std::uint64_t content_stamp_ = stamp_;
  static std::uint64_t new_stamp();
  void changed() { content_stamp_ = stamp_ = new_stamp(); }

  // Indexes over the lists: a path walk asks for an entity by id or for the
  // edges at a vertex (kept in the vertex) once per step, and every added
  // edge looks for vertices at its ends, which must not scan the whole body.
  // Both are open-addressed tables in one block each: a body of thousands of
  // entities is made and dropped on every preview, so no index entry may
  // cost an allocation of its own.
  //
  // A slot holds only the entity (null: a free slot); its key, the id or
  // the cell, is read from the entity, which a probe reads anyway: a slot of
  // a long path's tables costs no more than its pointer.
  //
  // Entities by id; of two with one id, the first added is found, as in a scan.
  template <class T>
  class IdIndex {
   public:
    const std::shared_ptr<T>* find(EntityId id) const;
    void insert(const std::shared_ptr<T>& x);  // keeps an entry already there
    void erase(const T& x);                    // only x's own entry
    void reserve(std::size_t count);           // room for count more

   private:
    void grow(std::size_t slots);
    std::vector<std::shared_ptr<T>> slots_;
    std::size_t count_ = 0;
  };
  IdIndex<Edge> edge_ids_;
  IdIndex<Vertex> vertex_ids_;
  // Vertices by position in cubic cells, any number to a cell.
  struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
  };
  static Cell cell_of(const gp_Pnt& p);
  static std::uint64_t hash(const Cell& c);
  void place(const VertexPtr& v);
  void resize_cells(std::size_t slots);
  VertexPtr unplace(const Vertex& v);
  std::vector<VertexPtr> cells_;
  std::size_t cell_count_ = 0;
};

using WireBodyPtr = std::shared_ptr<WireBody>;

}  // namespace host
