// The path preview wire read back as a cable path: the edges at a vertex and
// the vertices of an edge, the walk from the start vertex along the path
// edges (those whose "cable-path" value holds :segment), each edge's facts
// for the lengths and the design rules, and the points table rebuilt from a
// wire. The lengths written back are path_lengths.cpp's.
//
// The walk accepts only an open chain: a wire that closes or branches is
// refused with a message, so every edge is visited at most once.
#include "cables/preview/path_topology.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "cables/model/points_table.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/path_wire.h"
#include "cables/preview/standing_path.h"
#include "host/plugin/wire_walk.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

constexpr const char* kNotAChain =
    "The wire's path is closed or branches: a cable path must be one open chain of edges";

// Why a wire's path is no open chain: where the rows it was drawn from (the
// wire as that drawing left it: the preview of the table, or a check's
// preview of rows not in it) run back along a whole segment and meet
// themselves, that point; else that it closes or branches.
LAOBJ* not_a_chain(LAOBJ* wire) {
  if (const LaidPath* laid = drawn_rows_of(wire))
    if (long long point = first_turn_back(*laid)) return lisp::string("The path " + turn_back_text(*laid, point));
  return lisp::string(kNotAChain);
}

// ------------------------------------------------------------ entities at an entity

// Whether the host takes the entity for a 2D element (of a workplane). A host
// that has no 2D elements does not define the test; the host's functions are
// all there before the plug-in loads, so the lookup is made once.
bool two_d(LAOBJ* entity) {
  static const lisp::Ref* test = [] {  // lives for the process
    bool found = false;
    LAOBJ* s = lisp::find_symbol("TWO-D-EDGE-OR-VERTEX-P", "PPG", &found);
    return new lisp::Ref(found && frame::fbound(s) ? s : lisp::nil());
  }();
  if (lisp::is_nil(entity) || lisp::is_nil(*test)) return false;
  return frame::truthy(frame::call(*test, {sel_item_item(entity)}));
}

LAOBJ* seltype(bool two_d, bool vertex) {
  const char* name = vertex ? (two_d ? "*HOST-VERTEX-2D-SELTYPE*" : "*HOST-VERTEX-3D-SELTYPE*")
                            : (two_d ? "*HOST-EDGE-2D-SELTYPE*" : "*HOST-EDGE-3D-SELTYPE*");
  return lisp::symbol_value(oli(name));
}

// A single remaining entity stands alone, several make a list.
LAOBJ* single_or_list(const std::vector<lisp::Ref>& items) {
  if (items.size() == 1) return items.front();
  return lisp::list(items);
}

LAOBJ* entities_of_ref(LAOBJ* entity, LAOBJ* type, LAOBJ* ref) {
  if (lisp::is_nil(entity)) return lisp::nil();
  // The vertices of a wire edge and the edges at a wire vertex come from the
  // host natively; other entities and types through the selection calls.
  bool vertices = lisp::eq(type, lisp::symbol_value(oli("*HOST-VERTEX-3D-SELTYPE*")));
  if (vertices || lisp::eq(type, lisp::symbol_value(oli("*HOST-EDGE-3D-SELTYPE*"))))
    if (std::optional<std::vector<lisp::Ref>> found = host::wire::adjacent_entities(entity, vertices, ref))
      return single_or_list(*found);
  std::vector<lisp::Ref> kept;
  for (LAOBJ* l = pcall("ELAN", "SELECT_BY_GROUPING", {entity, type}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_nil(ref) || !frame::truthy(pcall("CUST_FEAT", "SAME-ENTITY", {lisp::car(l), ref})))
      kept.emplace_back(lisp::car(l));
  return single_or_list(kept);
}

std::vector<lisp::Ref> as_items(LAOBJ* x) {
  if (lisp::is_nil(x)) return {};
  if (!lisp::is_cons(x)) return {lisp::Ref(x)};
  return lisp::to_vector(x);
}

// A path edge with its :segment value, read once by the walk.
struct PathEdge {
  lisp::Ref edge;
  lisp::Ref segment;
};

// The path edges at a vertex but ref_edge (those with a :segment value).
std::vector<PathEdge> path_edges_at(LAOBJ* vertex, LAOBJ* ref_edge) {
  std::vector<PathEdge> path_edges;
  for (const lisp::Ref& e : as_items(entities_of_ref(vertex, seltype(two_d(vertex), false), ref_edge))) {
    if (lisp::is_nil(e)) continue;
    LAOBJ* segment = feedback_attr(e, "SEGMENT");
    if (!lisp::is_nil(segment)) path_edges.push_back({e, lisp::Ref(segment)});
  }
  return path_edges;
}

LAOBJ* edges_of_vertex(LAOBJ* vertex, LAOBJ* ref_edge, bool on_path) {
  if (!on_path) return entities_of_ref(vertex, seltype(two_d(vertex), false), ref_edge);
  std::vector<lisp::Ref> path_edges;
  for (PathEdge& e : path_edges_at(vertex, ref_edge)) path_edges.push_back(std::move(e.edge));
  return single_or_list(path_edges);
}

LAOBJ* vertices_of_edge(LAOBJ* edge, LAOBJ* ref_vertex) {
  return entities_of_ref(edge, seltype(two_d(edge), true), ref_vertex);
}

// ------------------------------------------------------------ the walk

std::size_t edge_count(LAOBJ* wire) {
  LAOBJ* body = part_body(wire);
  return lisp::is_nil(body) ? 0 : lisp::length(pcall("K2", "GET-ENTITIES", {body, kw("EDGES")}));
}

// The walk's first vertex: the one marked as the path's first point.
lisp::Ref start_vertex(LAOBJ* wire) { return kcall("SELECT-PATH-VERTEX", {lisp::integer(0), kw("WIRE-PART"), wire}); }

// The walk over a workplane's 2D elements, step by step through the
// selection calls.
std::optional<std::vector<PathEdge>> walk_path_by_calls(LAOBJ* wire, lisp::Ref vertex) {
  std::vector<PathEdge> path;
  lisp::Ref previous = lisp::nil();
  // An open chain visits each edge once; more steps than edges means a loop.
  std::size_t limit = lisp::is_nil(vertex) ? 0 : edge_count(wire);
  while (!lisp::is_nil(vertex)) {
    std::vector<PathEdge> at = path_edges_at(vertex, previous);
    if (at.empty()) break;
    if (at.size() > 1 || path.size() >= limit) {
      tell_path_refusal(not_a_chain(wire));
      return std::nullopt;
    }
    LAOBJ* edge = at.front().edge;
    path.push_back(std::move(at.front()));
    LAOBJ* next = vertices_of_edge(edge, vertex);
    // Only an edge that does not end at the vertex answers two: no way on.
    if (lisp::is_cons(next)) break;
    vertex = next;
    previous = edge;
  }
  return path;
}

// The walk: the path edges in order, each with its :segment value; nullopt
// (with the message shown) for a wire that closes or branches.
std::optional<std::vector<PathEdge>> walk_path(LAOBJ* wire_arg) {
  LAOBJ* wire = wire_or_current(wire_arg);
  if (lisp::is_nil(wire)) return std::vector<PathEdge>{};
  lisp::Ref vertex = start_vertex(wire);
  // A wire body's path is walked by the host in one call; a workplane's 2D
  // elements step by step through the selection calls.
  if (two_d(vertex)) return walk_path_by_calls(wire, vertex);
  std::optional<std::vector<host::wire::MarkedEdge>> walked =
      host::wire::walk_marked_edges(vertex, "cable-path", kw("SEGMENT"));
  if (!walked) {
    tell_path_refusal(not_a_chain(wire));
    return std::nullopt;
  }
  std::vector<PathEdge> path;
  path.reserve(walked->size());
  for (host::wire::MarkedEdge& e : *walked) path.push_back({std::move(e.edge), std::move(e.value)});
  return path;
}

LAOBJ* cable_path(LAOBJ* wire_arg) {
  std::optional<std::vector<PathEdge>> path = walk_path(wire_arg);
  if (!path) return lisp::nil();
  std::vector<lisp::Ref> edges;
  edges.reserve(path->size());
  for (PathEdge& e : *path) edges.push_back(std::move(e.edge));
  return lisp::list(edges);
}

// ------------------------------------------------------------ geometry read back

struct Xyz {
  double x, y, z;
};

Xyz xyz(LAOBJ* p) { return {coord(p, "GPNT3D-X"), coord(p, "GPNT3D-Y"), coord(p, "GPNT3D-Z")}; }

LAOBJ* edge_geo_global(LAOBJ* edge) { return host_call("HOST-INQ-EDGE-GEO", {edge, kw("DEST-SPACE"), kw("GLOBAL")}); }
LAOBJ* curve_global(LAOBJ* edge) { return host_call("HOST-INQ-GEO-PROPS", {edge, kw("DEST-SPACE"), kw("GLOBAL")}); }
LAOBJ* k2(const char* accessor, LAOBJ* x) { return pcall("K2", accessor, {x}); }
bool circle_p(LAOBJ* curve) { return frame::truthy(k2("HOST-CIRCLE-P", curve)); }

LAOBJ* point_on_edge(LAOBJ* edge, double s) {
  LAOBJ* answer = host_call("HOST-INQ-EDGE-PNT", {edge, kw("S"), lisp::real(s), kw("COORDINATES"), lisp::t(),
                                                  kw("DEST-SPACE"), kw("GLOBAL")});
  return lisp::plist_get(answer, kw("COORDINATES"));
}

double mid_parameter(LAOBJ* edge_geo) {
  return (lisp::to_double(k2("HOST-EDGE-S-START", edge_geo)) + lisp::to_double(k2("HOST-EDGE-S-END", edge_geo))) / 2.0;
}

double angle_between(LAOBJ* a, LAOBJ* b) { return lisp::to_double(host_call("HOST-VEC-ANGLE-BETWEEN", {a, b})); }

// The central angle of a circular edge, up to a full turn: the angle between
// the end radii alone cannot tell an arc of more than half a circle, so the
// middle of the arc decides which side it runs on.
LAOBJ* bnd_ang(LAOBJ* edge, LAOBJ* curve) {
  if (!circle_p(curve)) return lisp::integer(0);
  LAOBJ* geo = edge_geo_global(edge);
  LAOBJ* center = k2("HOST-CIRCLE-CENTER", curve);
  LAOBJ* to_start = vec_subtract(k2("HOST-EDGE-START-PNT", geo), center);
  double a = angle_between(to_start, vec_subtract(k2("HOST-EDGE-END-PNT", geo), center));
  double half = angle_between(to_start, vec_subtract(point_on_edge(edge, mid_parameter(geo)), center));
  return lisp::real(half > std::numbers::pi / 2 ? 2 * std::numbers::pi - a : a);
}

LAOBJ* bnd_ang(LAOBJ* edge) { return bnd_ang(edge, curve_global(edge)); }

std::array<double, 3> coords(LAOBJ* p) {
  Xyz c = xyz(p);
  return {c.x, c.y, c.z};
}

// An edge's facts asked of the host call by call: what the native walk
// answers for a wire body's edge, here for any edge the calls take.
host::wire::EdgeFacts facts_by_calls(LAOBJ* edge) {
  using host::wire::EdgeCurve;
  host::wire::EdgeFacts f;
  f.length = lisp::to_double(pcall("ELAN", "PRIM-EDGE-LENGTH", {sel_item_item(edge)}));
  LAOBJ* geo = edge_geo_global(edge);
  f.start = coords(k2("HOST-EDGE-START-PNT", geo));
  f.end = coords(k2("HOST-EDGE-END-PNT", geo));
  lisp::Ref curve = curve_global(edge);
  if (lisp::is_nil(curve)) return f;
  if (circle_p(curve)) {
    f.curve = EdgeCurve::circle;
    f.center = coords(k2("HOST-CIRCLE-CENTER", curve));
    f.normal = coords(k2("HOST-CIRCLE-NORMAL", curve));
    f.radius = lisp::to_double(k2("HOST-CIRCLE-RADIUS", curve));
    f.angle = lisp::to_double(bnd_ang(edge, curve));
  } else {
    f.curve = frame::truthy(k2("HOST-LINE-P", curve))         ? EdgeCurve::line
              : frame::truthy(k2("HOST-BSPLINE-CV-P", curve)) ? EdgeCurve::bspline
                                                              : EdgeCurve::other;
  }
  return f;
}

LAOBJ* bnd_plane_of_curve(LAOBJ* curve, bool circle) {
  return circle ? k2("HOST-CIRCLE-NORMAL", curve) : point(0, 0, 0);
}
LAOBJ* bnd_plane(LAOBJ* edge) {
  LAOBJ* curve = curve_global(edge);
  return bnd_plane_of_curve(curve, circle_p(curve));
}

LAOBJ* arc_subpoints(LAOBJ* edge, LAOBJ* row_point) {
  LAOBJ* geo = host_call("HOST-INQ-EDGE-GEO", {edge});
  return lisp::list({point_on_edge(edge, mid_parameter(geo)), row_point});
}

LAOBJ* spline_subpoints(LAOBJ* edge, LAOBJ* row_point) {
  LAOBJ* data = host_call("HOST-INQ-BSPLINE-EDGE-INTERPOLATION-DATA",
                          {edge, kw("COORDINATES"), lisp::t(), kw("DEST-SPACE"), kw("GLOBAL")});
  std::vector<lisp::Ref> points = lisp::to_vector(lisp::plist_get(data, kw("COORDINATES")));
  std::vector<lisp::Ref> inner;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) inner.push_back(points[i]);
  inner.emplace_back(row_point);
  return lisp::list(inner);
}

// The sharp corner a fillet rounds: on the bisector of the fillet's end
// radii, at radius / cos(half the bend angle) from the fillet's centre.
LAOBJ* corner_of_fillet(LAOBJ* fillet) {
  LAOBJ* curve = curve_global(fillet);
  if (!circle_p(curve)) return lisp::nil();
  LAOBJ* geo = edge_geo_global(fillet);
  Xyz c = xyz(k2("HOST-CIRCLE-CENTER", curve));
  Xyz s = xyz(k2("HOST-EDGE-START-PNT", geo)), e = xyz(k2("HOST-EDGE-END-PNT", geo));
  double r = lisp::to_double(k2("HOST-CIRCLE-RADIUS", curve));
  Xyz m{(s.x + e.x) / 2 - c.x, (s.y + e.y) / 2 - c.y, (s.z + e.z) / 2 - c.z};
  double len = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  double cos_half = len / r;  // the chord's midpoint lies at r cos(theta/2) from the centre
  if (len <= 0 || cos_half <= 1e-9) return lisp::nil();
  double d = r / cos_half / len;
  return point(c.x + m.x * d, c.y + m.y * d, c.z + m.z * d);
}

// The vertex of edge that carries :segment seg (the end of a segment edge).
LAOBJ* vertex_with_segment(LAOBJ* edge, long long seg) {
  for (const lisp::Ref& v : as_items(kcall("GET-VERTICES-OF-EDGE", {edge})))
    if (same_number(kcall("INQ-SEGMENT-ATTR", {v}), seg)) return v;
  return lisp::nil();
}

// ------------------------------------------------------------ the points table from a wire

// The row's point and radius are found by the edge's own segment number (the
// table row it ends), which stays right when a degenerate segment was left
// out of the wire. Rows that have no point vertex (sharp corners, the last
// point, a rounded corner of a wire built for export) take the point from the
// segment edge's end vertex or from the fillet.
LAOBJ* contents_of_row(LAOBJ* edge, LAOBJ* row, LAOBJ* wire, bool no_str) {
  LAOBJ* seg = lisp::is_nil(edge) ? lisp::nil() : kcall("INQ-SEGMENT-ATTR", {edge});
  LAOBJ* key = lisp::is_integer(seg) ? seg : row;
  LAOBJ* vertex = kcall("SELECT-PATH-VERTEX", {key, kw("WIRE-PART"), wire});
  LAOBJ* fillet = kcall("SELECT-PATH-ELEM",
                        {key, kw("WIRE-PART"), wire, kw("OP-TYPE"), kw("BEND"), kw("ELEM-TYPE"), kw("EDGE_3D")});
  LAOBJ* radius = lisp::is_nil(fillet) ? lisp::nil() : kcall("INQ-FEEDBACK-ATTR", {fillet, kw("KEY"), kw("RAD")});
  // A fillet without its radius mark (a wire made elsewhere): the arc's own.
  if (lisp::is_nil(radius) && !lisp::is_nil(fillet)) {
    LAOBJ* curve = curve_global(fillet);
    if (circle_p(curve)) radius = k2("HOST-CIRCLE-RADIUS", curve);
  }
  if (lisp::is_nil(radius)) radius = lisp::integer(0);
  LAOBJ* p = lisp::nil();
  if (!lisp::is_nil(vertex)) {
    p = host_call("HOST-INQ-VERTEX-GEO", {vertex, kw("DEST-SPACE"), kw("GLOBAL")});
  } else if (!lisp::is_nil(fillet)) {
    p = corner_of_fillet(fillet);
  } else if (!lisp::is_nil(edge) && lisp::is_integer(key)) {
    LAOBJ* end = vertex_with_segment(edge, lisp::to_integer(key));
    // A bend that follows at once rounds this row's point, though it carries
    // the number of a left-out repeated row: the point is its corner.
    LAOBJ* next = lisp::is_nil(end) ? lisp::nil() : kcall("GET-EDGES-OF-VERTEX", {end, kw("REF-EDGE"), edge});
    if (is_sel_item(next) && lisp::eq(kcall("INQ-FEEDBACK-ATTR", {next, kw("KEY"), kw("OPERATION")}), kw("BEND"))) {
      LAOBJ* corner = kcall("SELECT-PATH-VERTEX", {kcall("INQ-SEGMENT-ATTR", {next}), kw("WIRE-PART"), wire});
      p = lisp::is_nil(corner) ? corner_of_fillet(next)
                               : host_call("HOST-INQ-VERTEX-GEO", {corner, kw("DEST-SPACE"), kw("GLOBAL")});
      radius = kcall("INQ-FEEDBACK-ATTR", {next, kw("KEY"), kw("RAD")});
    } else if (!lisp::is_nil(end)) {
      p = host_call("HOST-INQ-VERTEX-GEO", {end, kw("DEST-SPACE"), kw("GLOBAL")});
    }
  }
  if (lisp::is_nil(p)) return lisp::nil();
  LAOBJ* curve = no_str || lisp::is_nil(edge) ? lisp::nil() : host_call("HOST-INQ-GEO-PROPS", {edge});
  LAOBJ* type = kw("LINE");
  LAOBJ* subs = lisp::nil();
  if (lisp::is_nil(curve) || frame::truthy(k2("HOST-LINE-P", curve))) {
  } else if (circle_p(curve)) {
    type = kw("CIRCULAR-ARC");
    subs = kcall("GEN-ARC-SUBPOINTS", {edge, p});
  } else if (frame::truthy(k2("HOST-BSPLINE-CV-P", curve))) {
    type = kw("SPLINE-ARC");
    subs = kcall("GEN-SPLINE-SUBPOINTS", {edge, p});
  } else {
    show_error(lisp::string("Programming error:  illegal edge cond found in generate-contents-from-path-edge"));
    type = lisp::nil();
  }
  LAOBJ* zero = lisp::integer(0);
  return lisp::list({zero, host_call("GPNT3D-X", {p}), host_call("GPNT3D-Y", {p}), host_call("GPNT3D-Z", {p}), radius,
                     lisp::nil(), zero, zero, zero, lisp::nil(), subs, type});
}

// The far end of a path's last edge: its end that the edge before it (or,
// for a path of one edge, the path's start row) does not share.
LAOBJ* path_end_point(LAOBJ* path) {
  std::vector<lisp::Ref> edges = lisp::to_vector(path);
  if (edges.empty()) return lisp::nil();
  auto ends = [](LAOBJ* edge) {
    LAOBJ* geo = edge_geo_global(edge);
    return std::pair<lisp::Ref, lisp::Ref>(k2("HOST-EDGE-START-PNT", geo), k2("HOST-EDGE-END-PNT", geo));
  };
  auto [s, e] = ends(edges.back());
  std::vector<lisp::Ref> before;
  if (edges.size() > 1) {
    auto [bs, be] = ends(edges[edges.size() - 2]);
    before = {bs, be};
  } else {
    before.emplace_back(kcall("GET-CABLE-POINT", {lisp::integer(1)}));
  }
  for (const lisp::Ref& b : before)
    if (!lisp::is_nil(b) && vec_equal(b, s)) return e;
  return s;
}

LAOBJ* build_ltab_from_wire(LAOBJ* wire_arg) {
  LAOBJ* wire = wire_or_current(wire_arg);
  LAOBJ* path = kcall("GET-CABLE-PATH", {kw("WIRE-PART"), wire});
  if (lisp::is_nil(path)) return lisp::nil();
  kcall("KRO-CHANGE-POINTS-TABLE-CONTENTS", {kw("CONTENTS"), lisp::nil()});
  long long row = 0;
  // Whether a segment edge comes just before: its row is the corner of a bend
  // that follows it. A bend with none before it (at the path's start, or
  // right after another bend) has its corner as a row of its own.
  bool after_segment = false;
  bool last_is_bend = false;
  for (LAOBJ* l = lisp::cons(lisp::nil(), path); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* e = lisp::car(l);
    LAOBJ* op = lisp::is_nil(e) ? lisp::nil() : kcall("INQ-FEEDBACK-ATTR", {e, kw("KEY"), kw("OPERATION")});
    LAOBJ* contents = lisp::nil();
    bool bend = lisp::eq(op, kw("BEND"));
    if (bend) {
      if (!after_segment)
        contents = kcall("GENERATE-CONTENTS-FROM-PATH-EDGE", {e, lisp::integer(row), wire, kw("NO-STR"), lisp::t()});
    } else {
      contents = kcall("GENERATE-CONTENTS-FROM-PATH-EDGE", {e, lisp::integer(row), wire});
    }
    if (!lisp::is_nil(contents)) {
      kcall("KRO-INSERT-POINTS-TABLE-ROW", {kw("POSITION"), kw("BOTTOM"), kw("CONTENTS"), contents});
      ++row;
    }
    after_segment = !lisp::is_nil(e) && !bend;
    last_is_bend = bend;
  }
  // A bend that ends the path: its far end is the last row.
  if (last_is_bend) {
    LAOBJ* end = path_end_point(path);
    if (!lisp::is_nil(end))
      kcall("KRO-INSERT-POINTS-TABLE-ROW",
            {kw("POSITION"), kw("BOTTOM"), kw("CONTENTS"),
             lisp::list({lisp::integer(0), host_call("GPNT3D-X", {end}), host_call("GPNT3D-Y", {end}),
                         host_call("GPNT3D-Z", {end}), lisp::integer(0), lisp::nil(), lisp::integer(0),
                         lisp::integer(0), lisp::integer(0), lisp::nil(), lisp::nil(), kw("LINE")})});
  }
  return path;
}

}  // namespace

std::optional<host::wire::WalkedPath> path_edge_facts(LAOBJ* wire_arg) {
  LAOBJ* wire = wire_or_current(wire_arg);
  if (lisp::is_nil(wire)) return std::make_shared<const std::vector<PathEdgeFacts>>();
  lisp::Ref vertex = start_vertex(wire);
  if (!two_d(vertex)) {
    std::optional<host::wire::WalkedPath> walked =
        host::wire::walk_marked_edge_facts(vertex, "cable-path", kw("SEGMENT"), {kw("SEGMENT"), kw("OPERATION")});
    if (!walked) tell_path_refusal(not_a_chain(wire));
    return walked;
  }
  std::optional<std::vector<PathEdge>> path = walk_path_by_calls(wire, vertex);
  if (!path) return std::nullopt;
  auto out = std::make_shared<std::vector<PathEdgeFacts>>();
  out->reserve(path->size());
  for (const PathEdge& e : *path) {
    PathEdgeFacts f;
    f.marks[0] = e.segment;
    f.marks[1] = feedback_attr(e.edge, "OPERATION");
    f.facts = facts_by_calls(e.edge);
    out->push_back(std::move(f));
  }
  return host::wire::WalkedPath(std::move(out));
}

LAOBJ* path_vertices_of_edge(LAOBJ* edge, LAOBJ* ref_vertex) { return vertices_of_edge(edge, ref_vertex); }
LAOBJ* path_edges_of_vertex(LAOBJ* vertex, LAOBJ* ref_edge, bool on_path) {
  return edges_of_vertex(vertex, ref_edge, on_path);
}

void register_path_topology_functions() {
  def("GET-ENTITIES-OF-REF", "(entity type &key ref-entity)",
      [](const Args& a) { return entities_of_ref(a["entity"], a["type"], a["ref-entity"]); });
  def("GET-VERTICES-OF-EDGE", "(edge &key ref-vertex)",
      [](const Args& a) { return vertices_of_edge(a["edge"], a["ref-vertex"]); });
  def("GET-EDGES-OF-VERTEX", "(vertex &key ref-edge (on-path t))", [](const Args& a) {
    return edges_of_vertex(a["vertex"], a["ref-edge"], !a.supplied("on-path") || frame::truthy(a["on-path"]));
  });
  def("GET-CABLE-PATH", "(&key wire-part)", [](const Args& a) { return cable_path(a["wire-part"]); });
  def("KRO-BUILD-LTAB-FROM-WIRE-PATH", "(wire-part)",
      [](const Args& a) { return build_ltab_from_wire(a["wire-part"]); });
  def("GENERATE-CONTENTS-FROM-PATH-EDGE", "(edge row wire-part &key no-str)",
      [](const Args& a) { return contents_of_row(a["edge"], a["row"], a["wire-part"], frame::truthy(a["no-str"])); });
  def("GEN-ARC-SUBPOINTS", "(edge point)", [](const Args& a) { return arc_subpoints(a["edge"], a["point"]); });
  def("GEN-SPLINE-SUBPOINTS", "(edge point)", [](const Args& a) { return spline_subpoints(a["edge"], a["point"]); });
  def("BLEND-EDGE-P", "(edge)", [](const Args& a) { return frame::boolean(circle_p(curve_global(a["edge"]))); });
  def("GET-BND-ANG", "(edge)", [](const Args& a) { return bnd_ang(a["edge"]); });
  def("GET-BND-PLANE", "(edge)", [](const Args& a) { return bnd_plane(a["edge"]); });
}

}  // namespace cables
