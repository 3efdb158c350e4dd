// The native walk along a wire part's marked edges (host/plugin/wire_walk.h):
// the body's own adjacency indexes and the model's attributes, with one
// selection item made per walked edge, or the edges' facts as plain numbers
// and no selection item at all.
#include "host/plugin/wire_walk.h"

#include <Geom_Circle.hxx>

#include <numbers>

#include "host/geometry/points.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/tables/vectors.h"

namespace host::wire {

namespace {

// An entity's attribute at the contents, as find_attribute finds it; null
// when it has none.
const Attribute* stored_attribute(const Contents& part, EntityId id, std::string_view attribute) {
  auto it = part.entity_attributes.find(id);
  if (it == part.entity_attributes.end()) return nullptr;
  for (const Attribute& a : it->second)
    if (a.name == attribute) return &a;
  return nullptr;
}

// The walk itself: the edges in order, each with its stored attribute (null
// when it has none), and the part they are of; nullopt when the marked edges
// close or branch. The entities and attributes stay the model's own: valid
// while nothing changes the model.
struct Walked {
  const Edge* edge;
  const Attribute* attribute;
};

struct Walk {
  Path part_path;
  const Contents* part = nullptr;
  std::vector<Walked> edges;
};

std::optional<Walk> walk(LAOBJ* start, std::string_view attribute, LAOBJ* key) {
  Walk out;
  if (lisp::is_nil(start)) return out;
  std::optional<ResolvedItem> r = resolve_item(start, "walk_marked_edges", Missing::nil, false);
  if (!r || !r->target.entity || r->target.path.empty()) return out;
  out.part_path = r->target.path;
  const Contents& part = model().contents_of(out.part_path);
  out.part = &part;
  std::shared_ptr<WireBody> body = wire_of(part);
  if (!body) return out;
  VertexPtr first = body->find_vertex(*r->target.entity);
  if (!first) return out;
  const Vertex* vertex = first.get();  // the body keeps its vertices while the walk reads it
  // An open chain visits each edge once; more steps than edges means a loop.
  std::size_t limit = body->edges().size();
  const Edge* previous = nullptr;
  while (vertex) {
    Walked found{nullptr, nullptr};
    for (const EdgePtr& e : body->edges_at_view(*vertex)) {
      if (!e->has_curve() || e.get() == previous) continue;
      const Attribute* a = stored_attribute(part, e->id(), attribute);
      if (!a || lisp::is_nil(lisp::plist_get(a->values, key))) continue;
      if (found.edge) return std::nullopt;
      found = {e.get(), a};
    }
    if (!found.edge) break;
    if (out.edges.size() >= limit) return std::nullopt;
    out.edges.push_back(found);
    // The edge's vertices other than the one the walk came by: one is the
    // way on; none (a closed edge) or both (an edge that does not end here)
    // is no way on.
    const Vertex* next = nullptr;
    int others = 0;
    for (const Vertex* v : {found.edge->start().get(), found.edge->end().get()})
      if (v->id() != vertex->id() && (others == 0 || next->id() != v->id())) {
        if (others++ == 0) next = v;
      }
    if (others != 1) break;
    vertex = next;
    previous = found.edge;
  }
  return out;
}

std::array<double, 3> xyz(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// The facts of an edge of the part placed by t, each worked out as the
// inquiry calls work it out (the same transformations, the same arithmetic),
// so the numbers are those the calls answer.
EdgeFacts facts_of(const Edge& e, const gp_Trsf& t) {
  EdgeFacts f;
  f.length = e.length();
  f.start = xyz(e.start()->position().Transformed(t));
  f.end = xyz(e.end()->position().Transformed(t));
  if (!e.has_curve()) return f;
  switch (e.curve()->kind()) {
    case CurveKind::line:
      f.curve = EdgeCurve::line;
      return f;
    case CurveKind::bspline:
      f.curve = EdgeCurve::bspline;
      return f;
    case CurveKind::other:
      f.curve = EdgeCurve::other;
      return f;
    case CurveKind::circle:
      break;
  }
  f.curve = EdgeCurve::circle;
  auto circle = Handle(Geom_Circle)::DownCast(e.curve()->geom());
  gp_Ax2 ax = circle->Position().Transformed(t);
  f.center = xyz(ax.Location());
  f.normal = {ax.Direction().X(), ax.Direction().Y(), ax.Direction().Z()};
  f.radius = circle->Radius();
  // The end radii alone cannot tell an arc of more than half a circle: the
  // middle of the arc decides which side it runs on.
  Vec3 to_start = vec_subtract(f.start, f.center);
  double a = vec_angle_between(to_start, vec_subtract(f.end, f.center));
  double half =
      vec_angle_between(to_start, vec_subtract(xyz(e.point((e.s_start() + e.s_end()) / 2.0).Transformed(t)), f.center));
  f.angle = half > std::numbers::pi / 2 ? 2 * std::numbers::pi - a : a;
  return f;
}

}  // namespace

std::optional<std::vector<MarkedEdge>> walk_marked_edges(LAOBJ* start, std::string_view attribute, LAOBJ* key) {
  std::optional<Walk> w = walk(start, attribute, key);
  if (!w) return std::nullopt;
  std::vector<MarkedEdge> path;
  path.reserve(w->edges.size());
  for (const Walked& e : w->edges)
    path.push_back({make_sel_item(w->part_path, EntityRef{w->part->id, e.edge->id()}, SelType::edge_3d),
                    copy_value(lisp::plist_get(e.attribute->values, key))});
  return path;
}

namespace {

// The last walk answered, with what it was worked out from.
struct LastWalk {
  std::weak_ptr<WireBody> body;
  std::uint64_t body_stamp = 0;
  std::uint64_t model_version = 0;
  EntityId start = 0;
  Path part_path;
  std::string attribute;
  lisp::Ref key;
  std::array<lisp::Ref, WalkedEdgeFacts::kMaxMarks> keys;
  std::size_t key_count = 0;
  std::optional<WalkedPath> answer;  // nullopt: the walk was refused

  bool answers(const std::shared_ptr<WireBody>& b, EntityId from, const Path& path, std::string_view attr, LAOBJ* k,
               std::initializer_list<LAOBJ*> ks) const {
    if (body.lock() != b || body_stamp != b->stamp() || model_version != model().version()) return false;
    if (start != from || part_path != path || attribute != attr || !lisp::eq(key, k) || key_count != ks.size())
      return false;
    std::size_t i = 0;
    for (LAOBJ* x : ks)
      if (!lisp::eq(keys[i++], x)) return false;
    return true;
  }
};

LastWalk& last_walk() {
  static LastWalk* last = new LastWalk();  // lives for the process
  return *last;
}

}  // namespace

std::optional<WalkedPath> walk_marked_edge_facts(LAOBJ* start, std::string_view attribute, LAOBJ* key,
                                                 std::initializer_list<LAOBJ*> keys) {
  if (keys.size() > WalkedEdgeFacts::kMaxMarks)
    lisp::error("walk_marked_edge_facts: at most ~A keys", {lisp::integer(WalkedEdgeFacts::kMaxMarks)});
  // The walk's body, when the start is a vertex of one: its answer is kept.
  std::shared_ptr<WireBody> body;
  std::optional<ResolvedItem> r;
  if (!lisp::is_nil(start)) r = resolve_item(start, "walk_marked_edges", Missing::nil, false);
  if (r && r->target.entity && !r->target.path.empty()) body = wire_of(model().contents_of(r->target.path));
  LastWalk& last = last_walk();
  if (body && last.answers(body, *r->target.entity, r->target.path, attribute, key, keys)) return last.answer;

  std::optional<Walk> w = walk(start, attribute, key);
  std::optional<WalkedPath> answer;
  if (w) {
    auto path = std::make_shared<std::vector<WalkedEdgeFacts>>(w->edges.size());
    if (!path->empty()) {
      gp_Trsf placed = to_global_trsf(w->part_path);
      for (std::size_t i = 0; i < path->size(); ++i) {
        const Walked& e = w->edges[i];
        WalkedEdgeFacts& out = (*path)[i];
        std::size_t m = 0;
        for (LAOBJ* k : keys) out.marks[m++] = copy_value(lisp::plist_get(e.attribute->values, k));
        out.facts = facts_of(*e.edge, placed);
      }
    }
    answer = WalkedPath(std::move(path));
  }
  if (body) {
    last.body = body;
    last.body_stamp = body->stamp();
    last.model_version = model().version();
    last.start = *r->target.entity;
    last.part_path = r->target.path;
    last.attribute = attribute;
    last.key = key;
    last.key_count = 0;
    for (LAOBJ* k : keys) last.keys[last.key_count++] = k;
    last.answer = answer;
  }
  return answer;
}

std::optional<lisp::Ref> find_marked_entity(LAOBJ* part, bool vertices, std::string_view attribute,
                                            const std::function<bool(LAOBJ* values)>& wanted) {
  if (!is_sel_item(part)) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(part, "find_marked_entity", Missing::nil, false);
  if (!r || r->target.entity || r->target.path.empty()) return std::nullopt;
  const Path& path = r->target.path;
  const Contents& c = model().contents_of(path);
  std::shared_ptr<WireBody> body = wire_of(c);
  if (!body) return std::nullopt;
  auto accepted = [&](const Entity& e) {
    const Attribute* a = stored_attribute(c, e.id(), attribute);
    return wanted(a ? a->values.get() : lisp::nil());
  };
  if (vertices) {
    for (const VertexPtr& v : body->vertices())
      if (accepted(*v)) return lisp::Ref(make_sel_item(path, EntityRef{c.id, v->id()}, SelType::vertex_3d));
  } else {
    for (const EdgePtr& e : body->edges())
      if (e->has_curve() && accepted(*e))
        return lisp::Ref(make_sel_item(path, EntityRef{c.id, e->id()}, SelType::edge_3d));
  }
  return lisp::Ref(lisp::nil());
}

std::optional<std::vector<lisp::Ref>> adjacent_entities(LAOBJ* entity, bool want_vertices, LAOBJ* ref) {
  if (!is_sel_item(entity)) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(entity, "adjacent_entities", Missing::nil, false);
  if (!r || !r->target.entity || r->target.path.empty()) return std::nullopt;
  const Path& part_path = r->target.path;
  const Contents& part = model().contents_of(part_path);
  std::shared_ptr<WireBody> body = wire_of(part);
  if (!body) return std::nullopt;
  std::optional<EntityId> left_out;
  if (!lisp::is_nil(ref)) {
    std::optional<ResolvedItem> other = resolve_item(ref, "adjacent_entities", Missing::nil, false);
    if (!other) return std::nullopt;
    if (other->target.entity && other->target.contents == part.id) left_out = other->target.entity;
  }
  std::vector<lisp::Ref> out;
  auto keep = [&](EntityId id, SelType type) {
    if (id != left_out) out.emplace_back(make_sel_item(part_path, EntityRef{part.id, id}, type));
  };
  if (want_vertices) {
    EdgePtr edge = body->find_edge(*r->target.entity);
    if (!edge) return std::nullopt;
    keep(edge->start()->id(), SelType::vertex_3d);
    if (edge->end()->id() != edge->start()->id()) keep(edge->end()->id(), SelType::vertex_3d);
  } else {
    VertexPtr vertex = body->find_vertex(*r->target.entity);
    if (!vertex) return std::nullopt;
    for (const EdgePtr& e : body->edges_at(*vertex))
      if (e->has_curve()) keep(e->id(), SelType::edge_3d);
  }
  return out;
}

std::optional<lisp::Ref> vertex_at(LAOBJ* part, LAOBJ* point) {
  if (!is_sel_item(part)) return std::nullopt;
  std::optional<Point3> at = as_point(point);
  if (!at) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(part, "vertex_at", Missing::nil, false);
  if (!r || r->target.entity || r->target.path.empty()) return std::nullopt;
  const Path& path = r->target.path;
  const Contents& c = model().contents_of(path);
  EntityFilter f;
  f.type = SelType::vertex_3d;
  f.at = to_local(model().global_placement(path), *at, false);
  std::vector<EntityId> ids = list_entities(c, f);
  if (ids.empty()) return std::nullopt;
  return lisp::Ref(make_sel_item(path, EntityRef{c.id, ids.front()}, SelType::vertex_3d));
}

}  // namespace host::wire
