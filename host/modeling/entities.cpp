// Entities of parts as the model sees them: the lister behind get_selection
// (wire edges and vertices, solid faces, planes and edges), the finder of
// entities near a point (the one search behind the lister's `at`, picks and
// get_selection's point forms), the 2D elements and vertices of workplanes,
// the reading of wire handles inside selection
// items, the resolution of selection items for the wire calls (with the
// part's transformation), and elan::select_by_grouping of selection items.
// An entity handle names (contents, id): after a checkpoint return it finds
// the restored entity by its id.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "host/geometry/geometry_lisp.h"
#include "host/geometry/shape_bounds.h"
#include "host/geometry/shape_distance.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/modeling/workplanes.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------ distances

double edge_distance(const Edge& e, const gp_Pnt& p) {
  double d = std::min(e.start()->position().Distance(p), e.end()->position().Distance(p));
  double s = e.curve()->relax_parameter(p);
  double lo = std::min(e.s_start(), e.s_end()), hi = std::max(e.s_start(), e.s_end());
  if (e.curve()->periodic()) {
    double period = e.curve()->geom()->Period();
    while (s < lo) s += period;
    while (s > lo + period) s -= period;
  }
  if (s >= lo && s <= hi) d = std::min(d, e.point(s).Distance(p));
  return d;
}

// The distance from p to a face or an edge of a solid; kFar when p lies
// beyond tol of its bounding box (no exact distance is needed then).
double shape_distance(const TopoDS_Shape& s, const gp_Pnt& p, double tol) {
  Bnd_Box box = shape_bounds(s, {.use_triangulation = false});
  box.Enlarge(tol);
  if (box.IsOut(p)) return kFar;
  std::optional<ShapeDistance> d = measure_distance(BRepBuilderAPI_MakeVertex(p).Vertex(), s);
  return d ? d->value : kFar;
}

bool planar(const TopoDS_Face& f) { return BRepAdaptor_Surface(f).GetType() == GeomAbs_Plane; }

// The distance within the workplane's plane from q to a 2D element.
double element_distance(const SketchElement& e, const gp_Pnt2d& q) {
  if (e.kind == SketchElement::Kind::line) {
    gp_Vec2d d(e.a, e.b), v(e.a, q);
    double t = std::clamp(v.Dot(d) / d.SquareMagnitude(), 0.0, 1.0);
    return q.Distance(gp_Pnt2d(e.a.XY() + d.XY() * t));
  }
  double to_circle = std::abs(q.Distance(e.center) - e.radius);
  if (e.kind == SketchElement::Kind::circle || q.Distance(e.center) <= kResolution) return to_circle;
  double angle = std::atan2(q.Y() - e.center.Y(), q.X() - e.center.X());
  while (angle < e.start) angle += 2 * M_PI;
  while (angle > e.start + 2 * M_PI) angle -= 2 * M_PI;
  if (angle <= e.end) return to_circle;
  return std::min(q.Distance(e.first()), q.Distance(e.last()));
}

// A 2D element is an edge_2d, or a c_edge_2d when it is construction geometry.
bool element_of_type(const SketchElement& e, SelType type) {
  return type == (e.construction ? SelType::c_edge_2d : SelType::edge_2d);
}

// The 2D entities near p (workplane coordinates: the plane is z = 0).
void sketch_near(const Sketch& sketch, SelType type, const gp_Pnt& p,
                 const std::function<void(EntityId, double)>& consider) {
  gp_Pnt2d q(p.X(), p.Y());
  if (type == SelType::vertex_2d)
    for (const SketchVertex& v : sketch.vertices()) consider(v.id, std::hypot(v.at.Distance(q), p.Z()));
  for (const SketchElement& e : sketch.elements())
    if (element_of_type(e, type)) consider(e.id, std::hypot(element_distance(e, q), p.Z()));
}

// Every entity of the type within tol of p (part coordinates), nearest first,
// equal distances in the host's order.
std::vector<NearEntity> find_near(const Contents& part, SelType type, const gp_Pnt& p, double tol) {
  std::vector<NearEntity> out;
  auto consider = [&](EntityId id, double d) {
    if (d <= tol) out.push_back({id, d});
  };
  if (auto w = wire_of(part)) {
    if (type == SelType::edge_3d)
      for (const EdgePtr& e : w->edges())
        if (e->has_curve()) consider(e->id(), edge_distance(*e, p));
    if (type == SelType::vertex_3d)
      for (const VertexPtr& v : w->vertices_near(p, tol)) consider(v->id(), v->position().Distance(p));
  } else if (auto solid = solid_of(part)) {
    if (type == SelType::face_3d || type == SelType::plane)
      for (std::size_t i = 0; i < solid->face_ids().size(); ++i) {
        TopoDS_Face face = TopoDS::Face(solid->face_map()(static_cast<int>(i) + 1));
        if (type == SelType::plane && !planar(face)) continue;
        consider(solid->face_ids()[i], shape_distance(face, p, tol));
      }
    if (type == SelType::edge_3d)
      for (std::size_t i = 0; i < solid->edge_ids().size(); ++i)
        consider(solid->edge_ids()[i], shape_distance(solid->edge_map()(static_cast<int>(i) + 1), p, tol));
  } else if (const Sketch* sketch = sketch_of(part)) {
    sketch_near(*sketch, type, p, consider);
  }
  std::stable_sort(out.begin(), out.end(), [](const NearEntity& a, const NearEntity& b) {
    return std::llround(a.distance / kDefaultResolution) < std::llround(b.distance / kDefaultResolution);
  });
  return out;
}

std::vector<NearEntity> entities_near_of(const Contents& part, SelType type, const Point3& at) {
  return find_near(part, type, to_pnt(at), pick_tolerance(part));
}

// ------------------------------------------------------------ wire bodies

// By adjacency the body's own index answers: a path walk asks at every step.
std::vector<EntityId> list_wire(const WireBody& body, const EntityFilter& f) {
  std::vector<EntityId> out;
  EdgePtr edge_ref = f.adjacent_to ? body.find_edge(*f.adjacent_to) : nullptr;
  VertexPtr vertex_ref = f.adjacent_to ? body.find_vertex(*f.adjacent_to) : nullptr;
  if (f.adjacent_to && !edge_ref && !vertex_ref) return out;
  if (f.type == SelType::edge_3d) {
    std::vector<EdgePtr> candidates = edge_ref     ? body.edges_meeting(*edge_ref)
                                      : vertex_ref ? body.edges_at(*vertex_ref)
                                                   : body.edges();
    for (const EdgePtr& e : candidates)
      if (e->has_curve() && (!f.only || e->id() == *f.only)) out.push_back(e->id());
  } else if (f.type == SelType::vertex_3d) {
    if (edge_ref) {  // the edge's own vertices, start first
      for (const VertexPtr& v : {edge_ref->start(), edge_ref->end()})
        if (std::find(out.begin(), out.end(), v->id()) == out.end()) out.push_back(v->id());
      return out;
    }
    if (vertex_ref) {
      if (!f.only || vertex_ref->id() == *f.only) out.push_back(vertex_ref->id());
      return out;
    }
    for (const VertexPtr& v : body.vertices())
      if (!f.only || v->id() == *f.only) out.push_back(v->id());
  }
  return out;
}

// ------------------------------------------------------------ workplanes

// By adjacency: the vertices of an element (start first), the elements at a vertex.
std::vector<EntityId> list_sketch(const Sketch& sketch, const EntityFilter& f) {
  std::vector<EntityId> out;
  const SketchElement* element_ref = f.adjacent_to ? sketch.element(*f.adjacent_to) : nullptr;
  std::optional<SketchVertex> vertex_ref = f.adjacent_to ? sketch.vertex(*f.adjacent_to) : std::nullopt;
  if (f.adjacent_to && !element_ref && !vertex_ref) return out;
  auto keep = [&](EntityId id) {
    if (!f.only || id == *f.only) out.push_back(id);
  };
  if (f.type == SelType::vertex_2d) {
    if (element_ref) {
      for (const SketchVertex& v : sketch.vertices_of(*element_ref)) keep(v.id);
    } else if (vertex_ref) {
      keep(vertex_ref->id);
    } else {
      for (const SketchVertex& v : sketch.vertices()) keep(v.id);
    }
  } else if (f.type == SelType::edge_2d || f.type == SelType::c_edge_2d) {
    for (const SketchElement& e : sketch.elements()) {
      if (!element_of_type(e, f.type)) continue;
      if (element_ref) {  // the elements that share a vertex with it
        if (e.id == element_ref->id) continue;
        std::vector<SketchVertex> ends = sketch.vertices_of(*element_ref);
        if (std::none_of(ends.begin(), ends.end(), [&](const SketchVertex& v) { return sketch.meets(e, v); })) continue;
      }
      if (vertex_ref && !sketch.meets(e, *vertex_ref)) continue;
      keep(e.id);
    }
  }
  return out;
}

// ------------------------------------------------------------ solids

std::vector<EntityId> list_solid(const SolidBody& solid, const EntityFilter& f) {
  std::vector<EntityId> out;
  if (f.type == SelType::face_3d || f.type == SelType::plane) {
    TopoDS_Edge by_edge = f.adjacent_to ? solid.edge(*f.adjacent_to) : TopoDS_Edge();
    if (f.adjacent_to && by_edge.IsNull()) return out;
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    if (!by_edge.IsNull()) TopExp::MapShapesAndAncestors(solid.shape(), TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
    for (std::size_t i = 0; i < solid.face_ids().size(); ++i) {
      EntityId id = solid.face_ids()[i];
      TopoDS_Face face = TopoDS::Face(solid.face_map()(static_cast<int>(i) + 1));
      if (f.only && id != *f.only) continue;
      if (f.type == SelType::plane && !planar(face)) continue;
      if (!by_edge.IsNull()) {
        const TopTools_ListOfShape& around = faces_of_edge.FindFromKey(by_edge);
        if (std::none_of(around.begin(), around.end(), [&](const TopoDS_Shape& s) { return s.IsSame(face); })) continue;
      }
      out.push_back(id);
    }
  } else if (f.type == SelType::edge_3d) {
    if (f.adjacent_to) {  // the edges of a face, in the face's order
      TopoDS_Face face = solid.face(*f.adjacent_to);
      if (face.IsNull()) return out;
      for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next())
        if (auto id = solid.id_of(x.Current()); id && std::find(out.begin(), out.end(), *id) == out.end())
          out.push_back(*id);
      return out;
    }
    for (std::size_t i = 0; i < solid.edge_ids().size(); ++i) {
      EntityId id = solid.edge_ids()[i];
      if (f.only && id != *f.only) continue;
      out.push_back(id);
    }
  }
  return out;
}

std::vector<EntityId> list_entities_of(const Contents& part, const EntityFilter& f) {
  // Near a point, unless adjacent to an entity: every entity of the type near
  // it (the finder takes the same types as the listers), not the whole part
  // listed first.
  if (f.at && !f.adjacent_to) {
    std::vector<EntityId> out;
    for (const NearEntity& e : entities_near_of(part, f.type, *f.at))
      if (!f.only || e.id == *f.only) out.push_back(e.id);
    return out;
  }
  std::vector<EntityId> ids;
  if (auto w = wire_of(part))
    ids = list_wire(*w, f);
  else if (auto s = solid_of(part))
    ids = list_solid(*s, f);
  else if (const Sketch* sketch = sketch_of(part))
    ids = list_sketch(*sketch, f);
  if (!f.at || ids.empty()) return ids;
  // Near a point: the entities the finder answers, in its order.
  std::vector<EntityId> out;
  for (const NearEntity& e : entities_near_of(part, f.type, *f.at))
    if (std::find(ids.begin(), ids.end(), e.id) != ids.end()) out.push_back(e.id);
  return out;
}

// ------------------------------------------------------------ handles in selection items

std::optional<ForeignEntity> read_foreign(LAOBJ* x) {
  if (is_lisp_edge(x)) {
    EdgePtr e = edge_of(x, "");
    return ForeignEntity{e->id(), SelType::edge_3d, e->body()};
  }
  if (is_lisp_vertex(x)) {
    VertexPtr v = vertex_of(x, "");
    return ForeignEntity{v->id(), SelType::vertex_3d, v->body()};
  }
  return std::nullopt;
}

// A selection item or a model entity handle, as the wire calls take it.
std::optional<EntityArg> resolve_for_wire_calls(LAOBJ* x) {
  bool sel = is_sel_item(x);
  if (!sel && !entity_of_handle(x)) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(x, "entity", Missing::nil, false);
  LAOBJ* item = sel ? sel_item_item(x) : x;
  if (r && r->target.entity && !r->target.path.empty()) {
    const Contents& c = model().contents_of(r->target.path);
    if (auto w = wire_of(c)) {
      std::shared_ptr<Entity> e = w->find_edge(*r->target.entity);
      if (!e) e = w->find_vertex(*r->target.entity);
      if (e) return EntityArg{e, to_global_trsf(r->target.path)};
    }
  }
  // A wire handle not (or no longer) in its part: the handle's own entity,
  // placed by the item's path.
  if (sel && (is_lisp_edge(item) || is_lisp_vertex(item))) {
    std::optional<EntityArg> raw = resolve_entity(item);
    std::optional<Path> path = path_of_list(sel_item_path(x));
    if (raw && path) raw->to_global = to_global_trsf(*path);
    return raw;
  }
  if (r && r->target.entity) lisp::error("The entity no longer exists in its part");
  return std::nullopt;
}

std::optional<lisp::Ref> group(LAOBJ* x, LAOBJ* type_keyword) {
  if (!is_sel_item(x) && !entity_of_handle(x)) return std::nullopt;
  const char* caller = "SELECT_BY_GROUPING";
  std::optional<SelType> type = seltype_of(type_keyword);
  if (!type || !is_entity_type(*type)) bad_argument(caller, "an entity selection type", type_keyword);
  ResolvedItem r = *resolve_item(x, caller, Missing::error, false);
  if (!r.target.entity || r.target.path.empty()) bad_argument(caller, "an entity of a part", x);
  const Contents& part = model().contents_of(r.target.path);
  EntityFilter f;
  f.type = *type;
  f.adjacent_to = *r.target.entity;
  std::vector<lisp::Ref> out;
  for (EntityId id : list_entities_of(part, f))
    out.emplace_back(make_sel_item(r.target.path, EntityRef{part.id, id}, *type));
  return lisp::Ref(lisp::list(out));
}

StartupStep step("modeling-entities", 35, [] {
  set_entity_lister(list_entities_of);
  set_entity_finder(entities_near_of);
  set_foreign_entity_reader(read_foreign);
  set_entity_resolver(resolve_for_wire_calls);
  set_grouping_hook(group);
});

}  // namespace
}  // namespace host
