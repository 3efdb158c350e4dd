// The native walk along a wire part's marked edges (host/plugin/wire_walk.h):
// the body's own adjacency indexes and the model's attributes, with one
// selection item made per walked edge.
#include "host/plugin/wire_walk.h"

#include "host/geometry/points.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"

namespace host::wire {

std::optional<std::vector<MarkedEdge>> walk_marked_edges(LAOBJ* start, std::string_view attribute, LAOBJ* key) {
  std::vector<MarkedEdge> path;
  if (lisp::is_nil(start)) return path;
  std::optional<ResolvedItem> r = resolve_item(start, "walk_marked_edges", Missing::nil, false);
  if (!r || !r->target.entity || r->target.path.empty()) return path;
  const Path& part_path = r->target.path;
  const Contents& part = model().contents_of(part_path);
  std::shared_ptr<WireBody> body = wire_of(part);
  if (!body) return path;
  VertexPtr vertex = body->find_vertex(*r->target.entity);
  if (!vertex) return path;
  // The key's value on an edge (NIL when it has none).
  auto marked = [&](const Edge& e) -> lisp::Ref {
    const Attribute* a =
        model().find_attribute(ItemTarget{part_path, part.id, e.id()}, Attachment::contents, attribute);
    if (!a) return lisp::nil();
    LAOBJ* v = lisp::plist_get(a->values, key);
    return lisp::is_nil(v) ? lisp::Ref() : copy_value(v);
  };
  // An open chain visits each edge once; more steps than edges means a loop.
  std::size_t limit = body->edges().size();
  const Edge* previous = nullptr;
  while (vertex) {
    std::vector<MarkedEdge> at;
    const Edge* found = nullptr;
    for (const EdgePtr& e : body->edges_at(*vertex)) {
      if (!e->has_curve() || e.get() == previous) continue;
      lisp::Ref value = marked(*e);
      if (lisp::is_nil(value)) continue;
      if (!at.empty()) return std::nullopt;
      found = e.get();
      at.push_back({lisp::Ref(), std::move(value)});
    }
    if (!found) break;
    if (path.size() >= limit) return std::nullopt;
    at.front().edge = make_sel_item(part_path, EntityRef{part.id, found->id()}, SelType::edge_3d);
    path.push_back(std::move(at.front()));
    // The edge's vertices other than the one the walk came by: one is the
    // way on; none (a closed edge) or both (an edge that does not end here)
    // is no way on.
    std::vector<VertexPtr> others;
    for (const VertexPtr& v : {found->start(), found->end()})
      if (v->id() != vertex->id() && (others.empty() || others.front()->id() != v->id())) others.push_back(v);
    if (others.size() != 1) break;
    vertex = others.front();
    previous = found;
  }
  return path;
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
