// Wire parts: a part whose contents hold a wire body, the path preview of a
// cable. The wire calls (host/geometry) build edges in the part's own
// coordinates; these calls put them into the part and convert between model
// and part coordinates. Transformation values (TRANSFORM3) are the
// placements of parts as the wire calls take them.
//
// ELAN: get_part_body, add_body_to_part, parcel_path_xform.
// ELAN-UI: 3dcv-update-part, 3dcv-xform-pt-into-part-coordinates,
//   3dcv-xform-dir-into-part-coordinates. LINKS-UI: vertex_creation.
// OLI: gi-get-xform. K2: inq-body-tm, mult-transformation-3d.
// get_part_body also takes the contents handle of a part (elan::convert-parcel).
#include "host/geometry/geometry_lisp.h"
#include "host/modeling/modeling.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

constexpr const char* kTransformTag = "TRANSFORM3";

LAOBJ* transform_to_lisp(const gp_Trsf& t) {
  return lisp::wrap(new gp_Trsf(t), kTransformTag, [](void* p) { delete static_cast<gp_Trsf*>(p); });
}

std::optional<gp_Trsf> read_transform(LAOBJ* x) {
  if (!lisp::is_wrapped(x, kTransformTag)) return std::nullopt;
  return *static_cast<gp_Trsf*>(lisp::unwrap(x, kTransformTag));
}

// The part a wire call names: a selection item, an item handle or a pathname.
Path wire_part_arg(LAOBJ* x, const char* caller) { return part_arg(x, caller); }

// The contents of a part: a part as wire_part_arg takes it, or the contents
// handle that elan::convert-parcel answers for one.
const Contents& part_contents_arg(LAOBJ* x, const char* caller) {
  if (std::optional<ItemId> id = id_of_handle(x))
    if (const Contents* c = model().contents(*id)) {
      if (c->kind != ContentsKind::part) bad_argument(caller, "a part", x);
      return *c;
    }
  return model().contents_of(wire_part_arg(x, caller));
}

// The model space of a destination item: a part, an assembly or a
// workplane, or the one that owns an entity; a bare contents stands where
// its first instance does.
gp_Trsf space_of(LAOBJ* x, const char* caller) {
  ResolvedItem r = *resolve_item(x, caller, Missing::error, false);
  Path p = r.target.path;
  if (p.empty()) {
    std::vector<Path> places = model().shared_instances(r.target.contents);
    if (places.empty()) lisp::error("~A: ~S is placed nowhere in the model", {lisp::string(caller), x});
    p = places.front();
  }
  return to_global_trsf(p);
}

// The path of an item's place in the tree: a path list of item handles.
std::optional<Path> path_list_arg(LAOBJ* x, const char* caller) {
  if (lisp::is_nil(x)) return std::nullopt;
  if (!lisp::is_cons(x)) bad_argument(caller, "a path (a list of model items)", x);
  std::optional<Path> p = path_of_list(x);
  if (!p) lisp::error("~A: ~S is not a path of the model", {lisp::string(caller), x});
  return p;
}

// Where a body stands: its part's placement, or the model's when it is in no part.
Placement body_placement(LAOBJ* body, const char* caller) {
  if (lisp::is_nil(body)) return {};
  WireBodyPtr b = body_of(body, caller);
  if (std::optional<ItemId> c = model().contents_holding(b.get())) {
    std::vector<Path> places = model().shared_instances(*c);
    if (!places.empty()) return model().global_placement(places.front());
  }
  return {};
}

LAOBJ* into_part(const lisp::Args& a, const char* caller, bool direction) {
  Point3 p = to_point(pnt_arg(a["pnt"], caller, direction ? "direction" : "point").XYZ());
  std::optional<Path> path = path_list_arg(a["path"], caller);
  Placement where = path ? model().global_placement(*path) : body_placement(a["body"], caller);
  return make_point(to_local(where, p, direction));
}

// Adds free edges to the part's wire body (made when the part has none);
// every edge is checked before the body changes.
void update_part(const Path& part, LAOBJ* edges, const char* caller) {
  Contents& c = *model().contents(model().contents_of(part).id);
  if (c.geometry && !wire_of(c)) fail(caller, "the part holds a " + c.geometry->kind() + ", not a wire body");
  if (c.read_only) fail(caller, "the part is read-only");
  std::vector<EdgePtr> list;
  LAOBJ* items = lisp::is_list(edges) ? edges : lisp::list({edges});
  for (LAOBJ* l = items; lisp::is_cons(l); l = lisp::cdr(l)) {
    EdgePtr e = edge_of(lisp::car(l), caller);
    WireBody* in = e->body();
    if (in && in != c.geometry.get()) fail(caller, "an edge belongs to another wire body");
    for (const VertexPtr& v : {e->start(), e->end()})
      if (v->body() && v->body() != c.geometry.get()) fail(caller, "a vertex of an edge belongs to another wire body");
    list.push_back(std::move(e));
  }
  std::shared_ptr<WireBody> body = wire_of(c);
  if (!body) {
    body = std::make_shared<WireBody>();
    c.geometry = body;
  }
  for (const EdgePtr& e : list) body->add_edge(e);
}

void register_functions() {
  modeling_inquiry("ELAN", "GET_PART_BODY", "(item)", [](const lisp::Args& a) -> lisp::Values {
    std::shared_ptr<WireBody> w = wire_of(part_contents_arg(a["item"], "GET_PART_BODY"));
    return w ? body_to_lisp(w) : lisp::nil();
  });
  modeling_command("ELAN", "ADD_BODY_TO_PART", "(item body)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "ADD_BODY_TO_PART";
    Path p = wire_part_arg(a["item"], caller);
    WireBodyPtr b = body_of(a["body"], caller);
    Contents& c = *model().contents(model().contents_of(p).id);
    if (c.geometry.get() == b.get()) return make_sel_item(p);
    if (c.geometry && !(wire_of(c) && wire_of(c)->empty()))
      fail(caller, "the part already holds a " + c.geometry->kind() + " body");
    if (std::optional<ItemId> other = model().contents_holding(b.get()))
      fail(caller, "the body already belongs to the part " + model().contents(*other)->name);
    if (c.read_only) fail(caller, "the part is read-only");
    c.geometry = b;
    return make_sel_item(p);
  });
  modeling_command("ELAN-UI", "3DCV-UPDATE-PART", "(item edges)", [](const lisp::Args& a) -> lisp::Values {
    Path p = wire_part_arg(a["item"], "3DCV-UPDATE-PART");
    update_part(p, a["edges"], "3DCV-UPDATE-PART");
    return make_sel_item(p);
  });
  // (vertex_creation :wire_part part :return_vertices :on p1 p2 ...): a free
  // vertex at each point (model coordinates) in the wire part, each carried
  // by a curve-less edge; the answer lists the vertices (selection items,
  // the last made first) with :return_vertices :on, else the part. Every point is read before
  // the part changes.
  modeling_command("LINKS-UI", "VERTEX_CREATION", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "VERTEX_CREATION";
    LAOBJ* part = lisp::nil();
    bool answer_vertices = false;
    std::vector<Point3> points;
    std::vector<lisp::Ref> options = lisp::to_vector(a["options"]);
    for (std::size_t i = 0; i < options.size(); ++i) {
      LAOBJ* o = options[i];
      if (lisp::eq(o, lisp::keyword("WIRE_PART")) && i + 1 < options.size()) {
        part = options[++i];
      } else if (lisp::eq(o, lisp::keyword("RETURN_VERTICES")) && i + 1 < options.size()) {
        answer_vertices = lisp::eq(options[++i], lisp::keyword("ON"));
      } else if (is_point(o)) {
        points.push_back(point_of(o, caller));
      } else {
        bad_argument(caller, "a point, :wire_part or :return_vertices", o);
      }
    }
    if (lisp::is_nil(part)) fail(caller, "no :wire_part given");
    if (points.empty()) fail(caller, "no points given");
    Path p = wire_part_arg(part, caller);
    gp_Trsf into = to_global_trsf(p).Inverted();
    std::vector<lisp::Ref> vertices, edges;
    for (const Point3& at : points) {
      gp_Pnt q = gp_Pnt(at[0], at[1], at[2]).Transformed(into);
      LAOBJ* v = lisp::call_checked(lisp::symbol("VERTEX-3D", "K2"), {make_point({q.X(), q.Y(), q.Z()})}).value();
      vertices.emplace_back(v);
      edges.emplace_back(lisp::call_checked(lisp::symbol("EDGE-3D", "K2"), {lisp::nil(), v, v}).value());
    }
    update_part(p, lisp::list(edges), caller);
    if (!answer_vertices) return make_sel_item(p);
    LAOBJ* path = lisp::call_checked(lisp::symbol("SEL_ITEM-PATH", "ELAN"), {make_sel_item(p)}).value();
    // Newest first, as the host lists what a command made.
    std::vector<lisp::Ref> items;
    for (auto v = vertices.rbegin(); v != vertices.rend(); ++v)
      items.emplace_back(lisp::call_checked(lisp::symbol("MAKE-SEL_ITEM", "ELAN"),
                                            {lisp::keyword("ITEM"), v->get(), lisp::keyword("PATH"), path,
                                             lisp::keyword("TYPE"), lisp::keyword("VERTEX_3D")})
                             .value());
    return lisp::list(items);
  });
  modeling_inquiry(
      "ELAN-UI", "3DCV-XFORM-PT-INTO-PART-COORDINATES", "(pnt body path)",
      [](const lisp::Args& a) -> lisp::Values { return into_part(a, "3DCV-XFORM-PT-INTO-PART-COORDINATES", false); });
  modeling_inquiry(
      "ELAN-UI", "3DCV-XFORM-DIR-INTO-PART-COORDINATES", "(pnt body path)",
      [](const lisp::Args& a) -> lisp::Values { return into_part(a, "3DCV-XFORM-DIR-INTO-PART-COORDINATES", true); });

  modeling_inquiry("ELAN", "PARCEL_PATH_XFORM", "(path)", [](const lisp::Args& a) -> lisp::Values {
    std::optional<Path> p = path_list_arg(a["path"], "PARCEL_PATH_XFORM");
    return transform_to_lisp(p ? to_global_trsf(*p) : gp_Trsf());
  });
  // From the item's own space (its part's or workplane's) into :local (the
  // same: the identity), :global (the model's) or the space of an item.
  modeling_inquiry("OLI", "GI-GET-XFORM", "(item &optional dest-space)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "GI-GET-XFORM";
    LAOBJ* space = a["dest-space"];
    ResolvedItem r = *resolve_item(a["item"], caller, Missing::error, false);
    if (lisp::is_nil(space) || lisp::eq(space, lisp::keyword("LOCAL"))) return transform_to_lisp(gp_Trsf());
    gp_Trsf to_global = r.target.path.empty() ? gp_Trsf() : to_global_trsf(r.target.path);
    if (lisp::eq(space, lisp::keyword("GLOBAL"))) return transform_to_lisp(to_global);
    if (lisp::is_keyword(space))
      lisp::error("~A: unknown space ~S (use :global, :local or an item)", {lisp::string(caller), space});
    return transform_to_lisp(space_of(space, caller).Inverted() * to_global);
  });
  // A body's own transformation within its part: bodies are kept in part coordinates.
  modeling_inquiry("K2", "INQ-BODY-TM", "(body)", [](const lisp::Args& a) -> lisp::Values {
    if (!lisp::is_nil(a["body"])) body_of(a["body"], "INQ-BODY-TM");
    return transform_to_lisp(gp_Trsf());
  });
  // (first second): first applied first, then second.
  modeling_inquiry("K2", "MULT-TRANSFORMATION-3D", "(first second)", [](const lisp::Args& a) -> lisp::Values {
    gp_Trsf first = transform_of(a["first"], "MULT-TRANSFORMATION-3D");
    gp_Trsf second = transform_of(a["second"], "MULT-TRANSFORMATION-3D");
    return transform_to_lisp(second * first);
  });
}

StartupStep step("modeling-wire-parts", 35, [] {
  set_transform_reader(read_transform);
  register_functions();
});

}  // namespace
}  // namespace host
