#include "host/geometry/wire_body.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace host {
namespace {

std::string text_of(const gp_Pnt& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g)", p.X(), p.Y(), p.Z());
  return buf;
}

void check_on_curve(const Curve& c, const gp_Pnt& p, double s) {
  if (c.point(s).Distance(p) > 10 * kResolution)
    throw GeometryError("the vertex at " + text_of(p) + " does not lie on the curve");
}

EntityId next_id() { return new_entity_id(); }

std::atomic<EntityId>& entity_counter() {
  static std::atomic<EntityId> counter{0};
  return counter;
}

}  // namespace

EntityId new_entity_id() { return ++entity_counter(); }

void reserve_entity_ids(EntityId id) {
  // The counter is process-wide: raise it, never lower it.
  std::atomic<EntityId>& c = entity_counter();
  EntityId now = c.load();
  while (now < id && !c.compare_exchange_weak(now, id)) {
  }
}

Entity::Entity(EntityId id) : id_(id) {}

VertexPtr Vertex::make(const gp_Pnt& position) { return VertexPtr(new Vertex(next_id(), position)); }

EdgePtr Edge::make(CurvePtr curve, VertexPtr start, VertexPtr end) {
  if (!start || !end) throw GeometryError("an edge needs two vertices");
  if (!curve) {
    if (start != end) throw GeometryError("an edge without a curve must start and end at one vertex");
    return make_point_edge(std::move(start));
  }
  double s0 = curve->relax_parameter(start->position());
  double s1 = curve->relax_parameter(end->position());
  check_on_curve(*curve, start->position(), s0);
  check_on_curve(*curve, end->position(), s1);
  if (curve->periodic()) {
    double period = curve->geom()->Period();
    double span = std::fmod(s1 - s0, period);
    if (span < 0) span += period;
    if (span * curve->derivative(s0).Magnitude() < kResolution) span = period;  // a closed edge
    s1 = s0 + span;
  } else if (std::abs(s1 - s0) * curve->derivative(s0).Magnitude() < kResolution) {
    throw GeometryError("the vertices of an edge at " + text_of(start->position()) + " coincide");
  }
  return EdgePtr(new Edge(next_id(), std::move(curve), s0, s1, std::move(start), std::move(end)));
}

EdgePtr Edge::make_on_range(CurvePtr curve, double s_start, double s_end) {
  if (!curve) throw GeometryError("an edge on a parameter range needs a curve");
  if (!curve->periodic() && (std::min(s_start, s_end) < curve->first_parameter() - kResolution ||
                             std::max(s_start, s_end) > curve->last_parameter() + kResolution))
    throw GeometryError("the parameter range lies outside the curve");
  gp_Pnt a = curve->point(s_start), b = curve->point(s_end);
  if (a.Distance(b) < kResolution && std::abs(s_end - s_start) < kResolution)
    throw GeometryError("the parameter range of an edge is empty");
  VertexPtr va = Vertex::make(a);
  VertexPtr vb = (a.Distance(b) < kResolution) ? va : Vertex::make(b);
  return EdgePtr(new Edge(next_id(), std::move(curve), s_start, s_end, va, vb));
}

VertexPtr Vertex::restore(EntityId id, const gp_Pnt& position) { return VertexPtr(new Vertex(id, position)); }

EdgePtr Edge::restore(EntityId id, CurvePtr curve, double s_start, double s_end, VertexPtr start, VertexPtr end) {
  if (!start || !end) throw GeometryError("an edge needs two vertices");
  if (!curve) return EdgePtr(new Edge(id, nullptr, 0.0, 0.0, start, start));
  return EdgePtr(new Edge(id, std::move(curve), s_start, s_end, std::move(start), std::move(end)));
}

EdgePtr Edge::make_point_edge(VertexPtr vertex) {
  if (!vertex) throw GeometryError("a point edge needs a vertex");
  return EdgePtr(new Edge(next_id(), nullptr, 0.0, 0.0, vertex, vertex));
}

gp_Pnt Edge::point(double s) const { return curve_ ? curve_->point(s) : start_->position(); }

gp_Vec Edge::tangent(double s) const {
  if (!curve_) return gp_Vec(0, 0, 0);
  gp_Vec d = curve_->derivative(s);
  if (d.Magnitude() < 1e-300) return d;
  d.Normalize();
  return s_end_ < s_start_ ? -d : d;
}

gp_Vec Edge::velocity_at_fraction(double t) const {
  if (!curve_) return gp_Vec(0, 0, 0);
  return curve_->derivative(s_start_ + t * (s_end_ - s_start_)) * (s_end_ - s_start_);
}

double Edge::length_between(double a, double b) const {
  if (!curve_) return 0.0;
  double lo = std::min(a, b), hi = std::max(a, b);
  switch (curve_->kind()) {
    case CurveKind::line:
      return hi - lo;
    case CurveKind::circle:
      return Handle(Geom_Circle)::DownCast(curve_->geom())->Radius() * (hi - lo);
    default: {
      GeomAdaptor_Curve adaptor(curve_->geom());
      return GCPnts_AbscissaPoint::Length(adaptor, lo, hi, 1.0e-9);
    }
  }
}

double Edge::length() const { return length_between(s_start_, s_end_); }

TopoDS_Edge Edge::shape() const {
  if (!curve_) throw GeometryError("an edge without a curve has no kernel shape");
  double lo = std::min(s_start_, s_end_), hi = std::max(s_start_, s_end_);
  BRepBuilderAPI_MakeEdge make(curve_->geom(), lo, hi);
  if (!make.IsDone()) throw GeometryError("the kernel refused an edge of the wire");
  TopoDS_Edge e = make.Edge();
  if (s_end_ < s_start_) e.Reverse();
  return e;
}

// ------------------------------------------------------------------ body

WireBody::~WireBody() {
  for (auto& e : edges_)
    if (e->body_ == this) e->body_ = nullptr;
  for (auto& v : vertices_)
    if (v->body_ == this) v->body_ = nullptr;
}

std::uint64_t WireBody::new_stamp() {
  static std::uint64_t last = 0;
  return ++last;
}

void WireBody::adopt(Entity& e) {
  changed();
  if (e.body_ && e.body_ != this) throw GeometryError("the entity already belongs to another body");
  e.body_ = this;
}

WireBodyPtr WireBody::from_curves(const std::vector<CurvePtr>& curves) {
  auto body = std::make_shared<WireBody>();
  for (const CurvePtr& c : curves) body->add_curve(c);
  return body;
}

void WireBody::append_vertex(const VertexPtr& v) {
  changed();
  v->order_ = next_order_++;
  vertices_.push_back(v);
  vertex_ids_.emplace(v->id(), v);  // of two with one id, the first is found, as in a scan
  place(v);
}

// ------------------------------------------------------------------ vertices by position

namespace {

constexpr double kCell = 1.0;  // mm; wider than any tolerance looked up in cells
// Beyond this a coordinate falls in one far cell, never looked into: a point
// looked up in cells lies within kNear, so nothing that far is within reach.
constexpr double kFar = 1.0e12;
constexpr double kNear = 1.0e11;

bool in_reach(const gp_Pnt& p) { return std::abs(p.X()) < kNear && std::abs(p.Y()) < kNear && std::abs(p.Z()) < kNear; }

}  // namespace

std::size_t WireBody::CellHash::operator()(const Cell& c) const noexcept {
  std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

WireBody::Cell WireBody::cell_of(const gp_Pnt& p) {
  if (!(std::abs(p.X()) < kFar && std::abs(p.Y()) < kFar && std::abs(p.Z()) < kFar))
    return {INT64_MIN, INT64_MIN, INT64_MIN};
  auto index = [](double v) { return static_cast<std::int64_t>(std::floor(v / kCell)); };
  return {index(p.X()), index(p.Y()), index(p.Z())};
}

void WireBody::place(const VertexPtr& v) { cells_[cell_of(v->position_)].push_back(v); }

VertexPtr WireBody::unplace(const Vertex& v) {
  changed();
  auto it = cells_.find(cell_of(v.position_));
  if (it == cells_.end()) return nullptr;
  auto found = std::find_if(it->second.begin(), it->second.end(), [&](const VertexPtr& x) { return x.get() == &v; });
  if (found == it->second.end()) return nullptr;
  VertexPtr taken = std::move(*found);
  it->second.erase(found);
  if (it->second.empty()) cells_.erase(it);
  return taken;
}

std::vector<VertexPtr> WireBody::vertices_near(const gp_Pnt& p, double tolerance) const {
  std::vector<VertexPtr> out;
  if (!(tolerance <= kCell) || !in_reach(p)) {
    for (const VertexPtr& v : vertices_)
      if (v->position_.Distance(p) <= tolerance) out.push_back(v);
    return out;
  }
  Cell lo = cell_of(gp_Pnt(p.X() - tolerance, p.Y() - tolerance, p.Z() - tolerance));
  Cell hi = cell_of(gp_Pnt(p.X() + tolerance, p.Y() + tolerance, p.Z() + tolerance));
  for (std::int64_t x = lo.x; x <= hi.x; ++x)
    for (std::int64_t y = lo.y; y <= hi.y; ++y)
      for (std::int64_t z = lo.z; z <= hi.z; ++z)
        if (auto it = cells_.find({x, y, z}); it != cells_.end())
          for (const VertexPtr& v : it->second)
            if (v->position_.Distance(p) <= tolerance) out.push_back(v);
  std::sort(out.begin(), out.end(), [](const VertexPtr& a, const VertexPtr& b) { return a->order_ < b->order_; });
  return out;
}

void WireBody::append_edge(const EdgePtr& e) {
  changed();
  e->order_ = next_order_++;
  edges_.push_back(e);
  edge_ids_.emplace(e->id(), e);
  link(e);
}

// Lists e at its vertices, in body order (a trimmed edge keeps its place).
void WireBody::link(const EdgePtr& e) {
  changed();
  for (const Vertex* v : {e->start_.get(), e->end_.get()}) {
    std::vector<EdgePtr>& at = edges_at_[v];
    if (std::find(at.begin(), at.end(), e) != at.end()) continue;  // a closed edge is listed once
    auto later = std::upper_bound(at.begin(), at.end(), e->order_,
                                  [](std::uint64_t order, const EdgePtr& x) { return order < x->order_; });
    at.insert(later, e);
  }
}

void WireBody::unlink(const Edge& e) {
  changed();
  for (const Vertex* v : {e.start_.get(), e.end_.get()}) {
    auto it = edges_at_.find(v);
    if (it == edges_at_.end()) continue;
    std::erase_if(it->second, [&](const EdgePtr& x) { return x.get() == &e; });
    if (it->second.empty()) edges_at_.erase(it);  // no key outlives its vertex
  }
}

namespace {

// Removes the entity from its list, looking from the end: what goes is most
// often what was added last (a trimmed corner, a replaced edge).
template <class Ptr, class T>
Ptr take_entity(std::vector<Ptr>& list, const T& x) {
  auto it = std::find_if(list.rbegin(), list.rend(), [&](const Ptr& p) { return p.get() == &x; });
  Ptr taken = std::move(*it);
  list.erase(std::next(it).base());
  return taken;
}

template <class Map, class T>
void erase_id(Map& ids, const T& x) {
  if (auto it = ids.find(x.id()); it != ids.end() && it->second.get() == &x) ids.erase(it);
}

}  // namespace

void WireBody::add_vertex(const VertexPtr& v) {
  changed();
  if (v->body_ == this) return;
  adopt(*v);
  append_vertex(v);
}

EdgePtr WireBody::add_edge(const EdgePtr& edge) {
  changed();
  if (!edge) throw GeometryError("no edge to add");
  if (edge->body_ == this) return edge;
  if (edge->body_) throw GeometryError("the edge already belongs to another body");
  for (VertexPtr* end : {&edge->start_, &edge->end_}) {
    if ((*end)->body_ == this) continue;
    if ((*end)->body_) throw GeometryError("a vertex of the edge belongs to another body");
    if (edge->has_curve()) {
      if (VertexPtr existing = vertex_at((*end)->position())) {
        bool closed = edge->start_ == edge->end_;
        *end = existing;
        if (closed) edge->end_ = existing;
        continue;
      }
    }
    add_vertex(*end);
  }
  adopt(*edge);
  append_edge(edge);
  return edge;
}

EdgePtr WireBody::add_curve(const CurvePtr& curve) {
  if (!curve) throw GeometryError("no curve to add");
  if (!curve->bounded()) throw GeometryError("an unbounded curve makes no edge of a wire body");
  return add_edge(Edge::make_on_range(curve, curve->first_parameter(), curve->last_parameter()));
}

std::vector<EdgePtr> WireBody::edges_at(const Vertex& v) const { return edges_at_view(v); }

const std::vector<EdgePtr>& WireBody::edges_at_view(const Vertex& v) const {
  static const std::vector<EdgePtr> none;
  auto it = edges_at_.find(&v);
  return it == edges_at_.end() ? none : it->second;
}

std::vector<EdgePtr> WireBody::edges_meeting(const Edge& e) const {
  std::vector<EdgePtr> at_start = edges_at(*e.start_), at_end = edges_at(*e.end_), out;
  auto by_order = [](const EdgePtr& a, const EdgePtr& b) { return a->order_ < b->order_; };
  std::set_union(at_start.begin(), at_start.end(), at_end.begin(), at_end.end(), std::back_inserter(out), by_order);
  std::erase_if(out, [&](const EdgePtr& x) { return x.get() == &e; });
  return out;
}

VertexPtr WireBody::vertex_at(const gp_Pnt& p, double tolerance) const {
  std::vector<VertexPtr> near = vertices_near(p, tolerance);
  return near.empty() ? nullptr : near.front();
}

EdgePtr WireBody::find_edge(EntityId id) const {
  auto it = edge_ids_.find(id);
  return it == edge_ids_.end() ? nullptr : it->second;
}

VertexPtr WireBody::find_vertex(EntityId id) const {
  auto it = vertex_ids_.find(id);
  return it == vertex_ids_.end() ? nullptr : it->second;
}

void WireBody::remove_edge(const Edge& e) {
  changed();
  if (e.body_ != this) throw GeometryError("the edge does not belong to this body");
  unlink(e);
  erase_id(edge_ids_, e);
  take_entity(edges_, e)->body_ = nullptr;
}

void WireBody::drop_vertex_if_unused(const VertexPtr& v) {
  changed();
  if (!v || v->body_ != this || edges_at_.count(v.get())) return;
  v->body_ = nullptr;
  erase_id(vertex_ids_, *v);
  unplace(*v);
  take_entity(vertices_, *v);
}

void WireBody::delete_isolated_vertex(const Vertex& v) {
  changed();
  if (v.body_ != this) throw GeometryError("the vertex does not belong to this body");
  std::vector<EdgePtr> at = edges_at(v);
  for (const EdgePtr& e : at)
    if (e->has_curve())
      throw GeometryError("the vertex at " + text_of(v.position()) + " ends an edge; it is not isolated");
  for (const EdgePtr& e : at) remove_edge(*e);
  erase_id(vertex_ids_, v);
  unplace(v);
  take_entity(vertices_, v)->body_ = nullptr;
}

void WireBody::move_isolated_vertex(Vertex& v, const gp_Pnt& p) {
  changed();
  if (v.body_ && v.body_ != this) throw GeometryError("the vertex does not belong to this body");
  for (const EdgePtr& e : edges_at(v))
    if (e->has_curve())
      throw GeometryError("the vertex at " + text_of(v.position()) + " ends an edge; it is not isolated");
  if (v.body_ == this) changed();
  VertexPtr placed = v.body_ == this ? unplace(v) : nullptr;
  v.position_ = p;
  if (placed) place(placed);
}

void WireBody::retrim_edge(Edge& e, bool at_end, double s, const VertexPtr& v) {
  changed();
  if (e.body_ != this) throw GeometryError("the edge does not belong to this body");
  add_vertex(v);
  const std::vector<EdgePtr>& at_start = edges_at_.at(e.start_.get());
  EdgePtr self = *std::find_if(at_start.begin(), at_start.end(), [&](const EdgePtr& x) { return x.get() == &e; });
  unlink(e);
  VertexPtr old = at_end ? e.end_ : e.start_;
  (at_end ? e.s_end_ : e.s_start_) = s;
  (at_end ? e.end_ : e.start_) = v;
  link(self);
  drop_vertex_if_unused(old);
}

WireBodyPtr WireBody::copy() const {
  auto out = std::make_shared<WireBody>();
  std::unordered_map<const Vertex*, VertexPtr> vmap;
  for (const VertexPtr& v : vertices_) {
    VertexPtr c(new Vertex(v->id(), v->position_));
    c->attributes_ = v->attributes_;
    c->body_ = out.get();
    out->append_vertex(c);
    vmap[v.get()] = c;
  }
  for (const EdgePtr& e : edges_) {
    EdgePtr c(new Edge(e->id(), e->curve_, e->s_start_, e->s_end_, vmap.at(e->start_.get()), vmap.at(e->end_.get())));
    c->attributes_ = e->attributes_;
    c->body_ = out.get();
    out->append_edge(c);
  }
  return out;
}

std::unique_ptr<Geometry> WireBody::clone() const {
  WireBodyPtr c = copy();
  // The copy's entities point at the copy; hand it over as a unique owner.
  auto owned = std::make_unique<WireBody>();
  owned->edges_ = std::move(c->edges_);
  owned->vertices_ = std::move(c->vertices_);
  owned->next_order_ = c->next_order_;
  owned->edge_ids_ = std::move(c->edge_ids_);
  owned->vertex_ids_ = std::move(c->vertex_ids_);
  owned->edges_at_ = std::move(c->edges_at_);
  owned->cells_ = std::move(c->cells_);
  for (auto& e : owned->edges_) e->body_ = owned.get();
  for (auto& v : owned->vertices_) v->body_ = owned.get();
  return owned;
}

std::string WireBody::digest() const {
  std::string out = "wire";
  auto attributes = [&](const Entity& e) {
    for (const auto& [name, value] : e.attributes()) out += " " + name + "=" + lisp::prin1(value);
  };
  for (const VertexPtr& v : vertices_) {
    out += "\nv" + std::to_string(v->id()) + " " + text_of(v->position_);
    attributes(*v);
  }
  char buf[80];
  for (const EdgePtr& e : edges_) {
    std::snprintf(buf, sizeof buf, " %.9g %.9g", e->s_start_, e->s_end_);
    out += "\ne" + std::to_string(e->id()) + " v" + std::to_string(e->start_->id()) + " v" +
           std::to_string(e->end_->id()) + buf;
    if (e->curve_) out += " c" + std::to_string(static_cast<int>(e->curve_->kind()));
    attributes(*e);
  }
  return out;
}

}  // namespace host
