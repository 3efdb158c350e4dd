// The native path wire of straight segments (host/plugin/wire_build.h): the
// same steps, in the same order, as the modeling calls a plug-in would make
// one by one (vertex-3d, straight, edge-3d, 3dcv-update-part, the fillet
// set-up and creation, the vertices looked up at points, the attribute
// marks), made here on the part's own wire body, so the wire, its entity
// order and its marks are what those calls make.
#include "host/plugin/wire_build.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/geometry_lisp.h"
#include "host/geometry/points.h"
#include "host/geometry/sweep.h"
#include "host/lisp/bridge.h"
#include "host/model/items.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/modeling/path_wire_build.h"
#include "host/modeling/wire_changes.h"
#include "host/plugin/geometry_limits.h"
#include "host/runtime/action_call.h"
#include "host/tables/numbers.h"
#include "host/tables/vectors.h"

namespace host::wire {

std::optional<Point> point_coordinates(LAOBJ* x) {
  std::optional<Point3> p = real_point(x);
  if (!p) return std::nullopt;
  return Point{(*p)[0], (*p)[1], (*p)[2]};
}

LAOBJ* make_point(LAOBJ* x, LAOBJ* y, LAOBJ* z) { return host::make_point(x, y, z); }

bool same_point(const Point& a, const Point& b) { return vec_equal(a, b); }

FilletRefusal last_fillet_refusal() { return host::last_fillet_refusal(); }

std::optional<SweepMeasures> sweep_measures(std::string_view message) {
  const SweepMeasures& last = host::last_sweep_measures();
  if (last.text.empty() || message.find(last.text) == std::string_view::npos) return std::nullopt;
  return last;
}

namespace build {

// The segment edge from one model point to the next (straight-edge-by-two-pts).
EdgePtr straight_segment(PathWire& w, const Point& from, const Point& to) {
  gp_Pnt start = w.local(from), end = w.local(to);
  return w.body().add_edge(Edge::make_line(Vertex::make(start), Vertex::make(end)));
}

// Whether two edges meet at p without a corner (tangent-edges): their
// tangents there are parallel within the tolerance, either way; or they turn
// so little that the bend of radius would be shorter than the path's fit
// tolerance (corner_built_straight).
bool tangent_edges(PathWire& w, const Edge& e1, const Edge& e2, const Point& p, double radius) {
  gp_Pnt at = w.through_xform(p);
  auto tangent = [&](const Edge& e) {
    gp_Vec t = e.tangent(e.curve()->relax_parameter(at)).Transformed(w.to_global());
    return Vec3{t.X(), t.Y(), t.Z()};
  };
  double a = std::abs(vec_angle_between(tangent(e1), tangent(e2)));
  double tol = w.options().tangency_tolerance;
  return num_equal(a, 0.0, tol) || num_equal(a, std::numbers::pi, tol) || corner_built_straight(radius, a);
}

// A tenth of the edge's parameter range away from its end at p (calc-offset-pt-on-curve), in part coordinates.
gp_Pnt offset_pick(PathWire& w, const Edge& e, const Point& p) {
  double s0 = e.s_start(), s1 = e.s_end();
  bool at_start = same_point(p, w.global(e.point(s0)));
  double from = at_start ? s0 : s1, to = at_start ? s1 : s0;
  return e.point(from + (to - from) / 10.0);
}

// The corner vertex and the two extension edges from the fillet's ends to it.
void add_corner(PathWire& w, BuiltRow& out, const VertexPtr& va, const VertexPtr& vb, const Point& corner,
                long long index) {
  gp_Pnt s = va->position(), e = vb->position();
  gp_Pnt c = w.local(corner);
  auto same = [](const gp_Pnt& a, const gp_Pnt& b) { return vec_equal({a.X(), a.Y(), a.Z()}, {b.X(), b.Y(), b.Z()}); };
  // A fillet that ends at the corner itself needs no extension.
  if (same(c, s) || same(c, e)) return;
  VertexPtr vc = Vertex::make(c);
  EdgePtr ext1 = Edge::make_line(va, vc);
  EdgePtr ext2 = Edge::make_line(vc, vb);
  w.body().add_edge(ext1);
  w.body().add_edge(ext2);
  EdgeVertices at = w.vertices_of(*ext1, va.get());
  LAOBJ* n = lisp::integer(index);
  if (at.size() == 1) {
    EntityId corner_vertex = at.front()->id();
    // A path that passes again through an earlier corner meets that corner's
    // vertex: it stays the earlier row's and is this row's too.
    LAOBJ* earlier_row = w.mark_of(corner_vertex, Word::segment);
    if (lisp::eq(w.mark_of(corner_vertex, Word::operation), kw(Word::vertex)) && lisp::is_integer(earlier_row) &&
        !(lisp::is_real(earlier_row) && lisp::to_double(earlier_row) == double(index))) {
      std::vector<lisp::Ref> rows;
      LAOBJ* given = w.mark_of(corner_vertex, Word::segments);
      if (lisp::is_nil(given))
        rows.emplace_back(earlier_row);
      else
        for (LAOBJ* l = given; lisp::is_cons(l); l = lisp::cdr(l)) rows.emplace_back(lisp::car(l));
      rows.emplace_back(n);
      w.set_marks(
          corner_vertex,
          {{Word::segment, earlier_row}, {Word::operation, kw(Word::vertex)}, {Word::segments, lisp::list(rows)}});
    } else {
      w.set_marks(corner_vertex, {{Word::segment, n}, {Word::operation, kw(Word::vertex)}});
    }
    out.corner = corner_vertex;
  }
  w.mark(ext1->id(), Word::extension, n);
  w.mark(ext2->id(), Word::extension, lisp::integer(index + 1));
  out.extension1 = ext1->id();
  out.extension2 = ext2->id();
}

// The fillet at the corner between prev and edge (calc-wire-feedback-fillet); null when none was made.
EdgePtr corner_fillet(PathWire& w, BuiltPath& built, BuiltRow& out, const EdgePtr& prev, const EdgePtr& edge,
                      const Point& corner, const Point& next, LAOBJ* radius, long long index) {
  gp_Pnt pick1 = offset_pick(w, *prev, corner);
  gp_Pnt pick2 = offset_pick(w, *edge, corner);
  std::optional<FilletSetup> setup = fillet_setup(prev, edge, w.through_xform(corner), pick1, pick2);
  if (!setup) return nullptr;
  try {
    fillet_create(w.body(), *setup, lisp::to_double(radius));
  } catch (const GeometryError& e) {
    // The build's note carries the cause to the preview and the build.
    std::string message = std::string("k2::k2-fillet-curve-create: ") + e.what();
    if (!w.scratch()) set_pending_error({message, {}, {}});
    built.notes.push_back({BuildNote::Kind::bend_refused, index + 1, message, refusal_of(e), {}});
    return nullptr;
  }
  VertexPtr at_next = w.vertex_at(next);
  if (!at_next) built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, {}, next});
  // A fillet that used up the whole second edge ends at the next point's
  // vertex, where it is now the only edge.
  bool edge_left = w.in_body(*edge);
  VertexPtr vb;
  if (edge_left) {
    EdgeVertices others = w.vertices_of(*edge, at_next.get());
    if (others.size() == 1) {
      vb = others.front();
    } else {
      for (const VertexPtr& v : others)
        if (!same_point(w.global(v->position()), next)) {
          vb = v;
          break;
        }
    }
  } else {
    vb = at_next;
  }
  if (!vb) return nullptr;
  SmallVector<EdgePtr, 2> fillets = w.edges_at(*vb, edge_left ? edge.get() : nullptr);
  if (fillets.size() != 1) return nullptr;
  EdgePtr fillet = fillets.front();
  EdgeVertices va = w.vertices_of(*fillet, vb.get());
  if (w.options().bends != Bends::for_export && va.size() == 1) add_corner(w, out, va.front(), vb, corner, index);
  return fillet;
}

// The bend at the corner between prev and edge (calc-wire-feedback-bend).
void corner_bend(PathWire& w, BuiltPath& built, BuiltRow& out, const EdgePtr& prev, const EdgePtr& edge,
                 const Point& corner, const Point& next, LAOBJ* radius, long long row) {
  if (tangent_edges(w, *prev, *edge, corner, lisp::to_double(radius))) return;
  long long index = row - 1;
  EdgePtr fillet = corner_fillet(w, built, out, prev, edge, corner, next, radius, index);
  if (!fillet) {
    built.notes.push_back({BuildNote::Kind::no_blend, row, {}, {}, {}});
    return;
  }
  out.fillet = fillet->id();
  LAOBJ* n = lisp::integer(index);
  if (!w.has_marks(fillet->id())) {
    w.set_marks(fillet->id(), {{Word::rad, radius}, {Word::operation, kw(Word::bend)}, {Word::segment, n}});
  } else {
    w.mark(fillet->id(), Word::rad, radius);
    w.mark(fillet->id(), Word::operation, kw(Word::bend));
    w.mark(fillet->id(), Word::segment, n);
  }
  for (const VertexPtr& v : w.vertices_of(*fillet, nullptr)) w.mark(v->id(), Word::segment, n);
}

bool bend_possible(const PathBuildOptions& o, const EdgePtr& prev, LAOBJ* radius) {
  return o.bends != Bends::none && prev && lisp::is_real(radius) && lisp::to_double(radius) > 0;
}

// The start and end vertex of a segment edge, told apart by position.
std::pair<VertexPtr, VertexPtr> segment_ends(PathWire& w, const Edge& e) {
  EdgeVertices v = w.vertices_of(e, nullptr);
  if (v.size() != 2) return {v.empty() ? nullptr : v.front(), v.empty() ? nullptr : v.front()};
  if (same_point(w.global(v[0]->position()), w.global(e.point(e.s_end())))) return {v[1], v[0]};
  return {v[0], v[1]};
}

void mark_start(PathWire& w, EntityId id) {
  w.set_marks(id, {{Word::segment, lisp::integer(0)}, {Word::operation, kw(Word::vertex)}});
}

// Pass 2 for one built row: its marks and its sub-point vertices.
void mark_row(PathWire& w, BuiltPath& built, BuiltRow& b, const PathRow& row, const Point& path_start, bool at_start) {
  EdgePtr e = w.has_body() ? w.body().find_edge(b.edge) : nullptr;
  b.kept = e != nullptr;
  if (!e) {
    // A bend used the whole segment up: the bend starts at the path's start.
    if (at_start) {
      VertexPtr v = w.vertex_at(path_start);
      if (v)
        mark_start(w, v->id());
      else
        built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, {}, path_start});
    }
    return;
  }
  LAOBJ* n = lisp::integer(b.row);
  w.mark(e->id(), Word::segment, n);
  auto [start, end] = segment_ends(w, *e);
  if (at_start && start) mark_start(w, start->id());
  if (end) w.mark(end->id(), Word::segment, n);
  for (std::size_t k = 0; k + 1 < row.sub_points.size(); ++k) {
    VertexPtr v = Vertex::make(w.local(row.sub_points[k]));
    w.body().add_edge(Edge::make(nullptr, v, v));
    w.set_marks(v->id(), {{Word::segment, n}, {Word::sub_point, lisp::integer(static_cast<long long>(k + 1))}});
    b.sub_point_vertices.push_back(v->id());
  }
}

// Pass 1 of a build: the segment edges, each corner rounded as soon as both
// its edges exist.
void build_segments(PathWire& w, const std::vector<PathRow>& rows, BuiltPath& built) {
  built.rows.reserve(rows.size());  // one row made per segment: no copies while a long path grows
  const long long n = static_cast<long long>(rows.size());
  EdgePtr prev_edge;
  for (long long r = 1; r < n; ++r) {
    const Point& prev_point = rows[static_cast<std::size_t>(r - 1)].point;
    const Point& p = rows[static_cast<std::size_t>(r)].point;
    if (same_point(p, prev_point)) continue;
    EdgePtr edge = straight_segment(w, prev_point, p);
    BuiltRow b;
    b.row = r;
    b.edge = edge->id();
    b.s_start = edge->s_start();
    b.s_end = edge->s_end();
    LAOBJ* radius = rows[static_cast<std::size_t>(r - 1)].radius;
    if (bend_possible(w.options(), prev_edge, radius)) {
      // The corner's vertex is looked for only where a bend can be made.
      if (w.vertex_at(prev_point))
        corner_bend(w, built, b, prev_edge, edge, prev_point, p, radius, r);
      else
        built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, {}, prev_point});
    }
    prev_edge = edge;
    built.rows.push_back(std::move(b));
  }
}

}  // namespace build

using namespace build;

BuiltPath build_straight_path(LAOBJ* part, const std::vector<PathRow>& rows, const PathBuildOptions& options) {
  PathWire w(part, options);
  // A row makes a segment, a bend and two extensions, and three vertices.
  w.reserve_marks(7 * rows.size() + 8);
  if (w.has_body()) w.body().reserve(4 * rows.size(), 3 * rows.size() + 2);
  BuiltPath built;
  built.whole = !w.has_body() || w.body().empty();
  build_segments(w, rows, built);
  long long n = static_cast<long long>(rows.size());
  // Pass 2: the marks, in the order the edges were built.
  bool first = true;
  for (BuiltRow& b : built.rows) {
    bool at_start = first && n > 0 && same_point(rows[static_cast<std::size_t>(b.row - 1)].point, rows[0].point);
    first = false;
    mark_row(w, built, b, rows[static_cast<std::size_t>(b.row)], rows[0].point, at_start);
  }
  w.write_marks();
  built.body_version = w.has_body() ? w.body().stamp() : 0;
  return built;
}

void add_empty_body(LAOBJ* part) {
  PathBuildOptions options;
  PathWire(part, options).body();
}

LAOBJ* edge_item(LAOBJ* part, std::uint64_t edge) {
  std::optional<ResolvedItem> r = resolve_item(part, "edge_item", Missing::error, false);
  return make_sel_item(r->target.path, EntityRef{r->target.contents, edge}, SelType::edge_3d);
}

namespace {

std::shared_ptr<WireBody> wire_body_of(LAOBJ* part, const char* fn) {
  std::optional<ResolvedItem> r = resolve_item(part, fn, Missing::nil, false);
  if (!r || r->target.path.empty() || r->target.entity) return nullptr;
  return wire_of(model().contents_of(r->target.path));
}

}  // namespace

std::uint64_t wire_stamp(LAOBJ* part) {
  std::shared_ptr<WireBody> body = wire_body_of(part, "wire_stamp");
  return body ? body->stamp() : 0;
}

std::uint64_t wire_content_stamp(LAOBJ* part) {
  std::shared_ptr<WireBody> body = wire_body_of(part, "wire_content_stamp");
  return body ? body->content_stamp() : 0;
}

LAOBJ* wire_vertex_now(LAOBJ* item) {
  if (!is_sel_item(item)) return lisp::nil();
  std::optional<ResolvedItem> r = resolve_item(item, "wire_vertex_now", Missing::nil, false);
  if (!r || r->type != SelType::vertex_3d || !r->target.entity || r->target.path.empty()) return lisp::nil();
  std::shared_ptr<WireBody> body = wire_of(model().contents_of(r->target.path));
  VertexPtr v = body ? body->find_vertex(*r->target.entity) : nullptr;
  return v ? vertex_to_lisp(v) : lisp::nil();
}

bool in_wire(LAOBJ* part, std::uint64_t entity) {
  std::optional<ResolvedItem> r = resolve_item(part, "in_wire", Missing::nil, false);
  if (!r || r->target.path.empty()) return false;
  std::shared_ptr<WireBody> body = wire_of(model().contents_of(r->target.path));
  return body && (body->find_edge(entity) || body->find_vertex(entity));
}

namespace build {

// The fillet of radius r at the corner of two straight legs takes r tan(theta/2)
// of each; nothing when the corner is no corner (in line, doubling back) or the
// radius makes no bend.
std::optional<double> bend_need(const PathRow& before, const PathRow& at, const PathRow& after, double tolerance) {
  LAOBJ* r = at.radius;
  if (!lisp::is_real(r) || !(lisp::to_double(r) > 0)) return std::nullopt;
  Vec3 d1 = vec_subtract(at.point, before.point), d2 = vec_subtract(after.point, at.point);
  double theta = vec_angle_between(d1, d2);
  // Only corners well away from the tangency test and a reversal.
  if (!(theta > 100 * tolerance + 1e-9) || !(theta < std::numbers::pi - 1e-6)) return std::nullopt;
  // A bend shorter than the fit tolerance is none (the corner is built straight).
  if (lisp::to_double(r) * theta < 100 * kPathFitTolerance) return std::nullopt;
  return lisp::to_double(r) * std::tan(theta / 2.0);
}

double leg_length(const PathRow& a, const PathRow& b) { return vec_length(vec_subtract(b.point, a.point)); }

bool same_row(const PathRow& a, const PathRow& b) {
  return a.point == b.point && a.sub_points == b.sub_points && lisp::equal(a.radius, b.radius);
}

}  // namespace build

std::optional<std::vector<WindowEdge>> straight_window_edges(LAOBJ* part, const std::vector<PathRow>& rows, bool before,
                                                             bool after, const PathBuildOptions& options) {
  const long long n = static_cast<long long>(rows.size());
  const long long a = before ? 1 : 0, b = after ? n - 2 : n - 1;  // the rows built
  if (b - a < 1 || options.bends == Bends::none) return std::nullopt;
  auto row = [&](long long i) -> const PathRow& { return rows[static_cast<std::size_t>(i)]; };
  for (long long i = 0; i < n; ++i)
    if (!row(i).sub_points.empty() || (i > 0 && same_point(row(i).point, row(i - 1).point))) return std::nullopt;
  // Every corner near the rows rounds for certain (or has no radius to round
  // with), and its bend leaves room on both legs: each bend is then made
  // from its own corner alone, whatever was built before it.
  std::vector<double> need(static_cast<std::size_t>(n), 0.0);
  for (long long k = 1; k + 1 < n; ++k) {
    LAOBJ* r = row(k).radius;
    if (!lisp::is_real(r) || !(lisp::to_double(r) > 0)) continue;
    std::optional<double> d = bend_need(row(k - 1), row(k), row(k + 1), options.tangency_tolerance);
    if (!d) return std::nullopt;
    need[static_cast<std::size_t>(k)] = *d;
  }
  for (long long s = 1; s < n; ++s)
    if (!(leg_length(row(s - 1), row(s)) - need[static_cast<std::size_t>(s - 1)] - need[static_cast<std::size_t>(s)] >
          1e-3))
      return std::nullopt;
  PathWire w(part, options, PathWire::Scratch{});
  BuiltPath built;
  std::vector<BuiltRow> made;
  EdgePtr prev_edge;
  for (long long r = a + 1; r <= b; ++r) {
    EdgePtr edge = straight_segment(w, row(r - 1).point, row(r).point);
    BuiltRow m;
    m.row = r;
    m.edge = edge->id();
    LAOBJ* radius = row(r - 1).radius;
    if (bend_possible(options, prev_edge, radius)) {
      if (!w.vertex_at(row(r - 1).point)) return std::nullopt;
      corner_bend(w, built, m, prev_edge, edge, row(r - 1).point, row(r).point, radius, r);
      if (!m.fillet) return std::nullopt;
    }
    prev_edge = edge;
    made.push_back(m);
  }
  if (!built.notes.empty()) return std::nullopt;
  WireBody& body = w.body();
  std::vector<WindowEdge> out;
  for (const BuiltRow& m : made) {
    const long long s = m.row;
    if (m.fillet && s - 1 > a) {
      EdgePtr fillet = body.find_edge(m.fillet);
      if (!fillet) return std::nullopt;
      out.push_back({s - 1, true, edge_facts(*fillet, w.to_global())});
    }
    EdgePtr edge = body.find_edge(m.edge);
    if (!edge) return std::nullopt;  // a bend used the segment up
    if ((s > a + 1 || !before) && (s < b || !after)) out.push_back({s, false, edge_facts(*edge, w.to_global())});
  }
  return out;
}

bool straight_bend_fits(const Point& before, const Point& corner, const Point& after, double before_taken,
                        double after_taken, double radius) {
  const gp_Pnt c(corner[0], corner[1], corner[2]);
  // The straight from the corner towards far, as the bend at far leaves it:
  // none where that bend takes all of it (within the path's fit tolerance).
  auto left = [&](const Point& far, double taken) -> std::optional<gp_Pnt> {
    const gp_Vec v(c, gp_Pnt(far[0], far[1], far[2]));
    const double length = v.Magnitude();
    if (!(length - taken > kPathFitTolerance) || !std::isfinite(length)) return std::nullopt;
    return c.Translated(v * ((length - taken) / length));
  };
  const std::optional<gp_Pnt> from = left(before, before_taken), to = left(after, after_taken);
  if (!from || !to || !(radius > 0)) return false;
  // Tried in a body of its own, as the path's build rounds its corners.
  auto body = std::make_shared<WireBody>();
  EdgePtr first = body->add_edge(Edge::make_line(Vertex::make(*from), Vertex::make(c)));
  EdgePtr second = body->add_edge(Edge::make_line(Vertex::make(c), Vertex::make(*to)));
  std::optional<FilletSetup> setup =
      fillet_setup(first, second, c, first->point_at_fraction(0.9), second->point_at_fraction(0.1));
  if (!setup) return false;
  try {
    fillet_create(*body, *setup, radius);
    return true;
  } catch (const GeometryError&) {
    return false;
  }
}

}  // namespace host::wire
