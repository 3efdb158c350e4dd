// A wire part's entities asked after natively (host/plugin/wire_walk.h): the
// first marked one, the marked edges near a point, an entity's neighbours and
// the vertex at a point, read from the body's own indexes and the model's
// attributes.
#include <array>
#include <bit>
#include <cstdint>

#include "host/geometry/points.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/plugin/wire_walk.h"

namespace host::wire {
namespace {

// The path of the part a selection item names (the part itself, not one of
// its entities); nothing for anything else.
std::optional<Path> named_part(LAOBJ* item, const char* caller) {
  if (!is_sel_item(item)) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(item, caller, Missing::nil, false);
  if (!r || r->target.entity || r->target.path.empty()) return std::nullopt;
  return std::move(r->target.path);
}

}  // namespace

std::optional<lisp::Ref> find_marked_entity(LAOBJ* part, bool vertices, std::string_view attribute,
                                            const std::function<bool(LAOBJ* values)>& wanted) {
  std::optional<Path> found = named_part(part, "find_marked_entity");
  if (!found) return std::nullopt;
  const Path& path = *found;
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

namespace {

// Whether the edge (in its part's own coordinates) may pass within margin of
// p: a straight edge by the box of its ends, a circular one by its whole
// circle's box; other curves may.
bool may_pass_near(const Edge& e, const gp_Pnt& p, double margin) {
  const std::array<double, 6>* box = e.bounds();
  if (!box) return true;
  const std::array<double, 6>& b = *box;
  return !(p.X() < b[0] - margin || p.X() > b[3] + margin || p.Y() < b[1] - margin || p.Y() > b[4] + margin ||
           p.Z() < b[2] - margin || p.Z() > b[5] + margin);
}

}  // namespace

std::optional<std::vector<lisp::Ref>> marked_edges_near(LAOBJ* part, std::string_view attribute,
                                                        const std::function<bool(LAOBJ* values)>& wanted, LAOBJ* point,
                                                        double margin) {
  std::optional<Path> found = named_part(part, "marked_edges_near");
  std::optional<Point3> at = found ? as_point(point) : std::nullopt;
  if (!at) return std::nullopt;
  const Path& path = *found;
  const Contents& c = model().contents_of(path);
  std::shared_ptr<WireBody> body = wire_of(c);
  if (!body) return std::nullopt;
  // The edges near the point, kept for the same question asked again of the
  // same model and body (a typed point is looked for on the path twice);
  // the attribute is read anew each time.
  struct Near {
    std::uint64_t model_version = 0, body_stamp = 0;
    Path path;
    Point3 point{};
    double margin = 0;
    std::vector<EntityId> edges;
  };
  static auto* last = new std::optional<Near>();  // lives for the process
  auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  bool same = *last && (*last)->model_version == model().version() && (*last)->body_stamp == body->stamp() &&
              (*last)->path == path && bits((*last)->margin) == bits(margin);
  for (std::size_t i = 0; same && i < 3; ++i) same = bits((*last)->point[i]) == bits((*at)[i]);
  if (!same) {
    Point3 local = to_local(model().global_placement(path), *at, false);
    gp_Pnt p(local[0], local[1], local[2]);
    Near near{model().version(), body->stamp(), path, *at, margin, {}};
    for (const EdgePtr& e : body->edges())
      if (e->has_curve() && may_pass_near(*e, p, margin)) near.edges.push_back(e->id());
    *last = std::move(near);
  }
  // A copy: the test may call into Lisp, which may ask again and replace the kept answer.
  const std::vector<EntityId> near_edges = (*last)->edges;
  std::vector<lisp::Ref> out;
  for (EntityId id : near_edges) {
    const Attribute* a = stored_attribute(c, id, attribute);
    if (wanted(a ? a->values.get() : lisp::nil()))
      out.emplace_back(make_sel_item(path, EntityRef{c.id, id}, SelType::edge_3d));
  }
  return out;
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
  std::optional<Path> found = named_part(part, "vertex_at");
  std::optional<Point3> at = found ? as_point(point) : std::nullopt;
  if (!at) return std::nullopt;
  const Path& path = *found;
  const Contents& c = model().contents_of(path);
  EntityFilter f;
  f.type = SelType::vertex_3d;
  f.at = to_local(model().global_placement(path), *at, false);
  std::vector<EntityId> ids = list_entities(c, f);
  if (ids.empty()) return std::nullopt;
  return lisp::Ref(make_sel_item(path, EntityRef{c.id, ids.front()}, SelType::vertex_3d));
}

}  // namespace host::wire
