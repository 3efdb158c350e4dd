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
#include <numbers>
#include <string_view>
#include <utility>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/points.h"
#include "host/lisp/bridge.h"
#include "host/model/items.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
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

namespace {

constexpr const char* kCaller = "BUILD-STRAIGHT-PATH";

// The keywords of the "cable-path" marks the build writes: their keys and
// the operations. A key is compared as a number while the marks are
// gathered; each keyword is found by its name once.
enum class Word : std::uint8_t { segment, operation, segments, extension, rad, sub_point, vertex, bend };
constexpr const char* kWordNames[] = {"SEGMENT", "OPERATION", "SEGMENTS", "EXTENSION",
                                      "RAD",     "SUB-POINT", "VERTEX",   "BEND"};
using Keywords = std::array<lisp::Ref, std::size(kWordNames)>;
const Keywords& keywords() {
  static const Keywords* made = [] {
    auto* k = new Keywords();  // lives for the process
    for (std::size_t i = 0; i < k->size(); ++i) (*k)[i] = lisp::Ref(lisp::keyword(kWordNames[i]));
    return k;
  }();
  return *made;
}
LAOBJ* kw(Word word) { return keywords()[static_cast<std::size_t>(word)]; }

// The vertices of an edge, at most two: a list that costs no allocation.
using EdgeVertices = SmallVector<VertexPtr, 2>;

// The wire part being built, and the calls the step-by-step build makes on it.
class PathWire {
 public:
  PathWire(LAOBJ* part, const PathBuildOptions& options) : options_(options) {
    std::optional<ResolvedItem> r = resolve_item(part, kCaller, Missing::error, false);
    if (!r || r->target.entity || r->target.path.empty()) bad_argument(kCaller, "a wire part", part);
    path_ = r->target.path;
    Contents& c = *model().contents(model().contents_of(path_).id);
    contents_ = c.id;
    if (c.geometry && !wire_of(c)) fail(kCaller, "the part holds a " + c.geometry->kind() + ", not a wire body");
    if (c.read_only) fail(kCaller, "the part is read-only");
    body_ = wire_of(c);
    placement_ = model().global_placement(path_);
    to_global_ = to_global_trsf(path_);
    into_part_ = to_global_.Inverted();
  }

  // The part's wire body, made with the first edge when the part has none.
  WireBody& body() {
    if (!body_) {
      body_ = std::make_shared<WireBody>();
      model().contents(contents_)->geometry = body_;
    }
    return *body_;
  }
  bool has_body() const { return body_ != nullptr; }
  const Path& path() const { return path_; }
  const gp_Trsf& to_global() const { return to_global_; }
  ItemId contents() const { return contents_; }

  // A model point in the part's coordinates, as 3dcv-xform-pt-into-part-coordinates answers it.
  gp_Pnt local(const Point& p) const {
    Point3 q = to_local(placement_, p, false);
    return gp_Pnt(q[0], q[1], q[2]);
  }
  // A model point as the kernel calls take one (through the part's transformation).
  gp_Pnt through_xform(const Point& p) const { return gp_Pnt(p[0], p[1], p[2]).Transformed(into_part_); }
  Point global(const gp_Pnt& p) const {
    gp_Pnt g = p.Transformed(to_global_);
    return {g.X(), g.Y(), g.Z()};
  }

  // The vertex at a model point, as get_selection :vertex_3d finds it.
  VertexPtr vertex_at(const Point& p) const {
    if (!body_) return nullptr;
    const Contents& part = *std::as_const(model()).contents(contents_);
    if (part.geometry != body_) return nullptr;
    Point3 q = to_local(placement_, p, false);
    return body_->nearest_vertex(gp_Pnt(q[0], q[1], q[2]), pick_tolerance(part), kDefaultResolution);
  }
  bool in_body(const Edge& e) const { return body_ && e.body() == body_.get(); }

  // The vertices of an edge (start first, each once) but left_out.
  EdgeVertices vertices_of(const Edge& e, const Vertex* left_out) const {
    EdgeVertices out;
    if (!in_body(e)) return out;
    for (const VertexPtr* v : {&e.start(), &e.end()})
      if (v->get() != left_out && (out.empty() || out.front() != *v)) out.push_back(*v);
    return out;
  }
  // The edges with a curve at a vertex but left_out, in body order.
  SmallVector<EdgePtr, 2> edges_at(const Vertex& v, const Edge* left_out) const {
    SmallVector<EdgePtr, 2> out;
    if (!body_ || v.body() != body_.get()) return out;
    for (const EdgePtr& e : body_->edges_at_view(v))
      if (e->has_curve() && e.get() != left_out) out.push_back(e);
    return out;
  }

  // ------------------------------------------------------------ marks
  // The marks are gathered per entity while the wire is made and written
  // into the part's entity attributes once per entity (write_marks), as
  // host-add-item-attribute-values and host-attach-item-attribute write them
  // (the part was checked writable): one fresh value list of the model's own
  // per entity, instead of a copy of the list for every key. What the build
  // reads back (marks_of) sees the gathered marks over those written before.
  ItemTarget target(EntityId id) const { return ItemTarget{path_, contents_, id}; }
  // Room for the marks of about this many entities (an entity has one or
  // two marks, a bend three).
  void reserve_marks(std::size_t entities) {
    pending_.reserve(entities);
    pairs_.reserve(entities + entities / 2);
    if (slots_.size() < 2 * entities) slots_.assign(std::max<std::size_t>(256, std::bit_ceil(2 * entities)), 0);
  }
  // The key's value in the entity's marks: replaced where the key is there,
  // added at the end where not.
  void mark(EntityId id, Word key, LAOBJ* value) { put(pending(id), key, value); }
  // The entity's marks become these keys and values, whatever they were.
  void set_marks(EntityId id, std::initializer_list<std::pair<Word, LAOBJ*>> marks) {
    PendingMarks& p = pending(id);
    p.replace = true;
    p.first = p.last = kNone;
    for (const auto& [key, value] : marks) put(p, key, value);
  }
  bool has_marks(EntityId id) const {
    if (const PendingMarks* p = find_pending(id)) {
      if (p->first != kNone) return true;
      if (p->replace) return false;
    }
    const Attribute* a = written_marks(id);
    return a && !lisp::is_nil(a->values.get());
  }
  LAOBJ* mark_of(EntityId id, Word key) const {
    if (const PendingMarks* p = find_pending(id)) {
      for (std::uint32_t i = p->first; i != kNone; i = pairs_[i].next)
        if (pairs_[i].key == key) return pairs_[i].value.get();
      if (p->replace) return lisp::nil();
    }
    const Attribute* a = written_marks(id);
    return a ? lisp::plist_get(a->values.get(), kw(key)) : lisp::nil();
  }
  // Writes the gathered marks into the model, in entity order.
  void write_marks() {
    if (pending_.empty()) return;
    sort_pending();
    EntityAttributes& all = model().contents(contents_)->entity_attributes;
    if (all.empty()) all.reserve(pending_.size());  // a fresh part: later growth stays geometric
    auto hint = all.end();
    lisp::ConsBatch conses;
    const Keywords& words = keywords();
    for (std::uint32_t k : in_order_) {
      if (k == kNone) continue;
      const PendingMarks& p = pending_[k];
      auto it = all.try_emplace(hint, p.id);
      hint = std::next(it);
      Attributes& list = it->second;
      auto a = std::find_if(list.begin(), list.end(), [&](const Attribute& x) { return x.name == options_.attribute; });
      if (a == list.end()) {
        list.emplace_back(options_.attribute, lisp::Ref(plist(p, words, conses)), SharedAttributeOptions{});
      } else if (p.replace) {
        a->values = lisp::Ref(plist(p, words, conses));
        a->options = {};
      } else {
        LAOBJ* values = a->values.get();
        for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next)
          values = lisp::plist_put(values, kw(pairs_[i].key), pairs_[i].value.get());
        a->values = lisp::Ref(values);
      }
    }
    pending_.clear();
    pairs_.clear();
    in_order_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
  }

  const PathBuildOptions& options() const { return options_; }

 private:
  // A key, its value, and the entity's next pair.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct MarkPair {
    lisp::Ref value;
    std::uint32_t next = kNone;
    Word key;
  };
  // An entity's gathered marks: its pairs in pairs_, in key order.
  struct PendingMarks {
    EntityId id = 0;
    bool replace = false;  // the written marks give way to these
    std::uint32_t first = kNone, last = kNone;
  };
  // Lists the pending marks in entity order (in_order_: indexes into
  // pending_, kNone where an id has none). The build made the entities one
  // after another, so their ids are nearly dense: each goes to its place in a
  // table by id, in time in proportion to their number. Sparser ids are
  // sorted.
  void sort_pending() {
    auto by_id = [](const PendingMarks& a, const PendingMarks& b) { return a.id < b.id; };
    auto [lo, hi] = std::minmax_element(pending_.begin(), pending_.end(), by_id);
    const EntityId first = lo->id, span = hi->id - first + 1;
    if (span > 4 * pending_.size() + 64) {
      in_order_.resize(pending_.size());
      for (std::uint32_t i = 0; i < in_order_.size(); ++i) in_order_[i] = i;
      std::sort(in_order_.begin(), in_order_.end(),
                [&](std::uint32_t a, std::uint32_t b) { return pending_[a].id < pending_[b].id; });
      return;
    }
    in_order_.assign(span, kNone);
    for (std::size_t i = 0; i < pending_.size(); ++i) in_order_[pending_[i].id - first] = static_cast<std::uint32_t>(i);
  }
  void put(PendingMarks& p, Word key, LAOBJ* value) {
    for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next)
      if (pairs_[i].key == key) {
        pairs_[i].value = copy_value(value);
        return;
      }
    pairs_.push_back(MarkPair{copy_value(value), kNone, key});
    auto at = static_cast<std::uint32_t>(pairs_.size() - 1);
    (p.first == kNone ? p.first : pairs_[p.last].next) = at;
    p.last = at;
  }
  // A fresh plist of the entity's pairs, each value a copy of the model's own.
  LAOBJ* plist(const PendingMarks& p, const Keywords& words, lisp::ConsBatch& conses) const {
    LAOBJ* head = lisp::nil();
    LAOBJ* tail = lisp::nil();
    for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next) {
      LAOBJ* cell =
          conses.cons(words[static_cast<std::size_t>(pairs_[i].key)], conses.cons(pairs_[i].value.get(), lisp::nil()));
      if (lisp::is_nil(head))
        head = cell;
      else
        lisp::set_cdr(tail, cell);
      tail = lisp::cdr(cell);
    }
    return head;
  }
  const Attribute* written_marks(EntityId id) const {
    const Contents& c = *std::as_const(model()).contents(contents_);
    auto it = c.entity_attributes.find(id);
    if (it == c.entity_attributes.end()) return nullptr;
    for (const Attribute& a : it->second)
      if (a.name == options_.attribute) return &a;
    return nullptr;
  }
  // The gathered marks by entity id: an open-addressed table of indexes
  // (plus one; 0 is a free slot) into pending_, kept at most half full.
  std::size_t slot_of(EntityId id) const {
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots_.size())));
  }
  const PendingMarks* find_pending(EntityId id) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = slot_of(id); slots_[i]; i = (i + 1) & (slots_.size() - 1))
      if (pending_[slots_[i] - 1].id == id) return &pending_[slots_[i] - 1];
    return nullptr;
  }
  PendingMarks& pending(EntityId id) {
    if (2 * (pending_.size() + 1) > slots_.size()) {
      slots_.assign(std::max<std::size_t>(256, 2 * slots_.size()), 0);
      for (std::size_t k = 0; k < pending_.size(); ++k) {
        std::size_t i = slot_of(pending_[k].id);
        while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = static_cast<std::uint32_t>(k + 1);
      }
    }
    std::size_t i = slot_of(id);
    for (; slots_[i]; i = (i + 1) & (slots_.size() - 1))
      if (pending_[slots_[i] - 1].id == id) return pending_[slots_[i] - 1];
    pending_.push_back(PendingMarks{id, false, kNone, kNone});
    slots_[i] = static_cast<std::uint32_t>(pending_.size());
    return pending_.back();
  }

  std::vector<PendingMarks> pending_;
  std::vector<std::uint32_t> in_order_;  // made by sort_pending
  std::vector<MarkPair> pairs_;
  std::vector<std::uint32_t> slots_;
  const PathBuildOptions& options_;
  Path path_;
  ItemId contents_ = 0;
  std::shared_ptr<WireBody> body_;
  Placement placement_;
  gp_Trsf to_global_, into_part_;
};

// The segment edge from one model point to the next (straight-edge-by-two-pts).
EdgePtr straight_segment(PathWire& w, const Point& from, const Point& to) {
  gp_Pnt start = w.local(from), end = w.local(to);
  return w.body().add_edge(Edge::make_line(Vertex::make(start), Vertex::make(end)));
}

// Whether two edges meet at p without a corner (tangent-edges): their
// tangents there are parallel within the tolerance, either way; or they turn
// so little that the bend of radius would be shorter than the path's fit
// tolerance, and the corner is built straight.
bool tangent_edges(PathWire& w, const Edge& e1, const Edge& e2, const Point& p, double radius) {
  gp_Pnt at = w.through_xform(p);
  auto tangent = [&](const Edge& e) {
    gp_Vec t = e.tangent(e.curve()->relax_parameter(at)).Transformed(w.to_global());
    return Vec3{t.X(), t.Y(), t.Z()};
  };
  double a = std::abs(vec_angle_between(tangent(e1), tangent(e2)));
  double tol = w.options().tangency_tolerance;
  return num_equal(a, 0.0, tol) || num_equal(a, std::numbers::pi, tol) || radius * a < kPathFitTolerance;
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
    std::string message = std::string("k2::k2-fillet-curve-create: ") + e.what();
    set_pending_error({message, {}, {}});
    built.notes.push_back({BuildNote::Kind::bend_refused, index + 1, message, {}});
    return nullptr;
  }
  VertexPtr at_next = w.vertex_at(next);
  if (!at_next) built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, next});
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
    built.notes.push_back({BuildNote::Kind::no_blend, row, {}, {}});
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
        built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, path_start});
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

}  // namespace

BuiltPath build_straight_path(LAOBJ* part, const std::vector<PathRow>& rows, const PathBuildOptions& options) {
  PathWire w(part, options);
  // A row makes a segment, a bend and two extensions, and three vertices.
  w.reserve_marks(7 * rows.size() + 8);
  if (w.has_body()) w.body().reserve(4 * rows.size(), 3 * rows.size() + 2);
  BuiltPath built;
  built.whole = !w.has_body() || w.body().empty();
  long long n = static_cast<long long>(rows.size());
  // Pass 1: segment edges, each corner rounded as soon as both its edges exist.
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
    if (bend_possible(options, prev_edge, radius)) {
      // The corner's vertex is looked for only where a bend can be made.
      if (w.vertex_at(prev_point))
        corner_bend(w, built, b, prev_edge, edge, prev_point, p, radius, r);
      else
        built.notes.push_back({BuildNote::Kind::no_vertex, 0, {}, prev_point});
    }
    prev_edge = edge;
    built.rows.push_back(std::move(b));
  }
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

std::uint64_t wire_stamp(LAOBJ* part) {
  std::optional<ResolvedItem> r = resolve_item(part, "wire_stamp", Missing::nil, false);
  if (!r || r->target.path.empty() || r->target.entity) return 0;
  std::shared_ptr<WireBody> body = wire_of(model().contents_of(r->target.path));
  return body ? body->stamp() : 0;
}

bool in_wire(LAOBJ* part, std::uint64_t entity) {
  std::optional<ResolvedItem> r = resolve_item(part, "in_wire", Missing::nil, false);
  if (!r || r->target.path.empty()) return false;
  std::shared_ptr<WireBody> body = wire_of(model().contents_of(r->target.path));
  return body && (body->find_edge(entity) || body->find_vertex(entity));
}

namespace {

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

}  // namespace

std::optional<BuiltPath> move_straight_path(LAOBJ* part, const BuiltPath& built, const std::vector<PathRow>& old_rows,
                                            const std::vector<PathRow>& rows, const PathBuildOptions& options) {
  const long long n = static_cast<long long>(rows.size());
  // A row appended at the end: the old last row is made again with it (its
  // segment gets a bend at its end).
  const long long old_n = static_cast<long long>(old_rows.size());
  const bool appended = old_n + 1 == n && old_n >= 2;
  if (n < 2 || (old_n != n && !appended) || options.bends == Bends::none) return std::nullopt;
  // Before anything touches the model: what the kept path walk was worked out from.
  const std::uint64_t version_before = model().version();
  PathWire w(part, options);
  if (!w.has_body() || w.body().stamp() != built.body_version || !built.notes.empty()) return std::nullopt;
  // The part stays where a new preview would be made: its owner's last child.
  const Path& path = w.path();
  if (path.size() < 2) return std::nullopt;
  std::vector<Path> siblings = model().children(Path(path.begin(), path.end() - 1));
  if (siblings.empty() || siblings.back() != path) return std::nullopt;
  // Every row made a segment that is still whole in the wire, and no row has sub-points.
  if (built.rows.size() != static_cast<std::size_t>(old_n - 1)) return std::nullopt;
  for (long long i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (rows[k].sub_points.size() > 0 || (i < old_n && old_rows[k].sub_points.size() > 0)) return std::nullopt;
    if (i > 0 && same_point(rows[k].point, rows[k - 1].point)) return std::nullopt;
    if (i > 0 && i < old_n && (built.rows[k - 1].row != i || !built.rows[k - 1].kept)) return std::nullopt;
  }
  long long cmin = -1, cmax = -1;
  for (long long i = 0; i < old_n; ++i)
    if (!same_row(rows[static_cast<std::size_t>(i)], old_rows[static_cast<std::size_t>(i)])) {
      if (cmin < 0) cmin = i;
      cmax = i;
    }
  if (appended) {
    cmin = cmin < 0 ? old_n - 1 : std::min(cmin, old_n - 1);
    cmax = n - 1;
  }
  if (cmin < 0) return std::nullopt;  // nothing moved: a preview turned on again is a new one
  // Segment s runs from row s-1 to row s; corner k is at row k, between
  // segments k and k+1. A kept segment at either side has its trim at the
  // moved side taken back and its bend made again.
  const bool left_keep = cmin >= 2, right_keep = cmax + 2 <= n - 1;
  const long long f = left_keep ? cmin : 1, l = right_keep ? cmax + 1 : n - 1;
  const long long first = left_keep ? f - 1 : f, last = right_keep ? l + 1 : l;
  auto row_of = [&](long long i) -> const PathRow& { return rows[static_cast<std::size_t>(i)]; };
  auto built_of = [&](long long s) -> const BuiltRow& { return built.rows[static_cast<std::size_t>(s - 1)]; };
  // Whether segment s was in the old path (an appended row's was not).
  auto was_built = [&](long long s) { return s <= old_n - 1; };
  // Each corner from first to last-1 gets a bend now and had one; the legs
  // keep some straight length between their bends.
  std::vector<double> need(static_cast<std::size_t>(n), 0.0);
  for (long long k = std::max(1LL, first - 1); k <= std::min(n - 2, last); ++k) {
    std::optional<double> d = bend_need(row_of(k - 1), row_of(k), row_of(k + 1), options.tangency_tolerance);
    bool rebuilt = k >= first && k <= last - 1;
    // A corner that is new (at the old path's end) had no bend to have.
    bool had = was_built(k + 1) ? built_of(k + 1).fillet != 0 : rebuilt;
    if (rebuilt ? !(d && had) : (d.has_value() != had)) return std::nullopt;
    need[static_cast<std::size_t>(k)] = d.value_or(0.0);
  }
  for (long long s = first; s <= last; ++s) {
    double room = leg_length(row_of(s - 1), row_of(s)) - need[static_cast<std::size_t>(s - 1)] -
                  (s <= n - 2 ? need[static_cast<std::size_t>(s)] : 0.0);
    if (!(room > 1e-3)) return std::nullopt;
  }
  WireBody& body = w.body();
  // What goes: the rebuilt segments, and the bends, corner vertices and
  // extensions of the rebuilt corners, with the vertices left without edges.
  std::vector<EdgePtr> going;
  for (long long s = f; s <= std::min(l, old_n - 1); ++s) going.push_back(body.find_edge(built_of(s).edge));
  for (long long s = first + 1; s <= std::min(last, old_n - 1); ++s)
    for (std::uint64_t id : {built_of(s).fillet, built_of(s).extension1, built_of(s).extension2})
      if (id) going.push_back(body.find_edge(id));
  std::vector<VertexPtr> ends;
  for (const EdgePtr& e : going) {
    if (!e) return std::nullopt;
    for (const VertexPtr& v : {e->start(), e->end()})
      if (std::find(ends.begin(), ends.end(), v) == ends.end()) ends.push_back(v);
  }
  EdgePtr left = left_keep ? body.find_edge(built_of(first).edge) : nullptr;
  EdgePtr right = right_keep ? body.find_edge(built_of(last).edge) : nullptr;
  if ((left_keep && !left) || (right_keep && !right)) return std::nullopt;
  // A vertex that stays (another edge ends there) must be a kept segment's
  // own end; anything else (the path passing through itself) is rebuilt whole.
  auto stays = [&](const VertexPtr& v) {
    for (const EdgePtr& e : body.edges_at(*v))
      if (std::find(going.begin(), going.end(), e) == going.end()) return true;
    return false;
  };
  for (const VertexPtr& v : ends)
    if (stays(v) && !((left && v == left->end()) || (right && v == right->start()))) return std::nullopt;
  // New entities must not meet any that stay: a full build would share them in another order.
  auto meets_kept = [&](const Point& p) {
    for (const VertexPtr& v : body.vertices_near(w.local(p), 1e-3))
      if (std::find(ends.begin(), ends.end(), v) == ends.end()) return true;
    return false;
  };
  for (long long i = left_keep ? first : 0; i <= (right_keep ? last - 1 : n - 1); ++i)
    if (meets_kept(row_of(i).point)) return std::nullopt;

  // What the kept path walk is told: every entity the move takes away or
  // re-ends, and (below) every one it makes, each with its ends.
  WireChange change;
  change.stamp_before = body.stamp();
  change.version_before = version_before;
  auto changed = [&](const Edge& e) {
    change.edges.push_back(e.id());
    change.vertices.push_back(e.start()->id());
    change.vertices.push_back(e.end()->id());
  };
  for (const EdgePtr& e : going) changed(*e);
  for (const EdgePtr& e : {left, right})
    if (e) changed(*e);

  // The model changes from here on.
  for (const EdgePtr& e : going) {
    body.remove_edge(*e);
    model().detach_attribute(w.target(e->id()), Attachment::contents, options.attribute);
  }
  for (const VertexPtr& v : ends)
    if (v->body() == &body && body.edges_at(*v).empty()) {
      body.delete_isolated_vertex(*v);
      model().detach_attribute(w.target(v->id()), Attachment::contents, options.attribute);
    }
  BuiltPath out = built;
  out.notes.clear();
  out.rows.resize(static_cast<std::size_t>(n - 1));
  // A kept segment's end at the moved side goes back to its row's point; the
  // bend's vertex it ended at leaves the wire with its marks.
  auto untrim = [&](const EdgePtr& e, bool at_end, double s, const Point& p) {
    VertexPtr old = at_end ? e->end() : e->start();
    VertexPtr v = body.vertex_at(w.local(p));
    body.retrim_edge(*e, at_end, s, v ? v : Vertex::make(w.local(p)));
    if (old->body() != &body) model().detach_attribute(w.target(old->id()), Attachment::contents, options.attribute);
  };
  EdgePtr prev_edge;
  if (left) {
    untrim(left, true, built_of(first).s_end, row_of(first).point);
    prev_edge = left;
  }
  for (long long s = f; s <= l; ++s) {
    EdgePtr edge = straight_segment(w, row_of(s - 1).point, row_of(s).point);
    BuiltRow b;
    b.row = s;
    b.edge = edge->id();
    b.s_start = edge->s_start();
    b.s_end = edge->s_end();
    b.kept = true;
    if (prev_edge && bend_possible(options, prev_edge, row_of(s - 1).radius) && w.vertex_at(row_of(s - 1).point))
      corner_bend(w, out, b, prev_edge, edge, row_of(s - 1).point, row_of(s).point, row_of(s - 1).radius, s);
    prev_edge = edge;
    out.rows[static_cast<std::size_t>(s - 1)] = std::move(b);
  }
  if (right) {
    BuiltRow& b = out.rows[static_cast<std::size_t>(last - 1)];
    w.write_marks();  // what untrimming takes away goes with its marks
    untrim(right, false, b.s_start, row_of(last - 1).point);
    b.fillet = b.corner = b.extension1 = b.extension2 = 0;
    corner_bend(w, out, b, prev_edge, right, row_of(last - 1).point, row_of(last).point, row_of(last - 1).radius, last);
  }
  // The marks of the new segments, as a full build's second pass makes them.
  for (long long s = f; s <= l; ++s)
    mark_row(w, out, out.rows[static_cast<std::size_t>(s - 1)], row_of(s), row_of(0).point, s == 1);
  w.write_marks();
  // The rebuilt rows, and the kept right segment with its new bend.
  for (long long s = f; s <= last; ++s) {
    const BuiltRow& b = out.rows[static_cast<std::size_t>(s - 1)];
    for (std::uint64_t id : {b.edge, b.fillet, b.extension1, b.extension2})
      if (EdgePtr e = id ? body.find_edge(id) : nullptr) changed(*e);
    if (b.corner) change.vertices.push_back(b.corner);
  }
  for (const EdgePtr& e : {left, right})
    if (e) changed(*e);
  note_wire_change(body, std::move(change));
  out.body_version = body.stamp();
  return out;
}

}  // namespace host::wire
