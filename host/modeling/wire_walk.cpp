// The native walk along a wire part's marked edges (host/plugin/wire_walk.h):
// the body's own adjacency indexes and the model's attributes, with one
// selection item made per walked edge, or the edges' facts as plain numbers
// and no selection item at all. The other questions asked of a wire part's
// entities are in wire_queries.cpp.
#include "host/plugin/wire_walk.h"

#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "host/geometry/points.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/modeling/wire_changes.h"
#include "host/plugin/wire_build.h"
#include "host/tables/vectors.h"

namespace host::wire {

const Attribute* stored_attribute(const Contents& part, EntityId id, std::string_view attribute) {
  auto it = part.entity_attributes.find(id);
  if (it == part.entity_attributes.end()) return nullptr;
  for (const Attribute& a : it->second)
    if (a.name == attribute) return &a;
  return nullptr;
}

namespace {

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
  std::vector<EntityId> from;  // the vertex each edge was taken at
  EntityId end = 0;            // the vertex where no edge led on; 0: the last edge had no way on
};

// One step of the walk at vertex, come there by previous (0: none): the one
// marked edge with a curve but previous, found; none: the walk ends; several
// (answers false): the marked edges branch.
bool step(const WireBody& body, const Contents& part, const Vertex& vertex, EntityId previous,
          std::string_view attribute, LAOBJ* key, Walked& found) {
  found = {nullptr, nullptr};
  for (const EdgePtr& e : body.edges_at_view(vertex)) {
    if (!e->has_curve() || e->id() == previous) continue;
    const Attribute* a = stored_attribute(part, e->id(), attribute);
    if (!a || lisp::is_nil(lisp::plist_get(a->values, key))) continue;
    if (found.edge) return false;
    found = {e.get(), a};
  }
  return true;
}

// The way on after edge, reached at vertex: its vertex other than that one;
// none (a closed edge) or both (an edge that does not end there) is no way on.
const Vertex* way_on(const Edge& edge, const Vertex& vertex) {
  const Vertex* next = nullptr;
  int others = 0;
  for (const Vertex* v : {edge.start().get(), edge.end().get()})
    if (v->id() != vertex.id() && (others == 0 || next->id() != v->id())) {
      if (others++ == 0) next = v;
    }
  return others == 1 ? next : nullptr;
}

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
  EntityId previous = 0;
  while (vertex) {
    Walked found;
    if (!step(*body, part, *vertex, previous, attribute, key, found)) return std::nullopt;
    if (!found.edge) {
      out.end = vertex->id();
      break;
    }
    if (out.edges.size() >= limit) return std::nullopt;
    out.edges.push_back(found);
    out.from.push_back(vertex->id());
    const Vertex* next = way_on(*found.edge, *vertex);
    previous = found.edge->id();
    vertex = next;
  }
  return out;
}

std::array<double, 3> xyz(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

}  // namespace

EdgeFacts edge_facts(const Edge& e, const gp_Trsf& t) {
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
  const Geom_Circle& circle = e.curve()->circle();
  gp_Ax2 ax = circle.Position().Transformed(t);
  f.center = xyz(ax.Location());
  f.normal = {ax.Direction().X(), ax.Direction().Y(), ax.Direction().Z()};
  f.radius = circle.Radius();
  // The end radii alone cannot tell an arc of more than half a circle: the
  // middle of the arc decides which side it runs on.
  Vec3 to_start = vec_subtract(f.start, f.center);
  double a = vec_angle_between(to_start, vec_subtract(f.end, f.center));
  double half =
      vec_angle_between(to_start, vec_subtract(xyz(e.point((e.s_start() + e.s_end()) / 2.0).Transformed(t)), f.center));
  f.angle = half > std::numbers::pi / 2 ? 2 * std::numbers::pi - a : a;
  return f;
}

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

// A walk answered as facts, with the entities it went by: each edge, the
// vertex it was taken at, and the vertex where it ended finding no edge on
// (0: the last edge had no way on). A null path: the walk was refused.
struct FactsWalk {
  std::shared_ptr<std::vector<WalkedEdgeFacts>> path;
  std::vector<EntityId> edges, from;
  EntityId end = 0;
};

void read_walked(const Walked& e, std::initializer_list<LAOBJ*> keys, const gp_Trsf& placed, WalkedEdgeFacts& out) {
  std::size_t m = 0;
  for (LAOBJ* k : keys) out.marks[m++] = copy_value(lisp::plist_get(e.attribute->values, k));
  for (; m < WalkedEdgeFacts::kMaxMarks; ++m) out.marks[m] = lisp::Ref();
  out.facts = edge_facts(*e.edge, placed);
  static std::uint64_t serials = 0;
  out.serial = ++serials;
}

WalkedEdgeFacts facts_of_walked(const Walked& e, std::initializer_list<LAOBJ*> keys, const gp_Trsf& placed) {
  WalkedEdgeFacts out;
  read_walked(e, keys, placed, out);
  return out;
}

// The elements changed since the last walk. Outside LastWalk, so that it is
// complete (default member initialisers and all) where LastWalk holds one.
struct WalkChanges {
  std::uint64_t stamp = 0, version = 0;   // the body's stamp and the contents' version after the last change
  std::vector<EntityId> vertices, edges;  // sorted
};

// What a walk reads of the model besides the wire body: the part's contents
// (its entities' marks) at a version, and where the part stands (the facts
// are in model coordinates). The same mark again: the walk reads the same.
struct PartMark {
  ItemId contents = 0;
  std::uint64_t version = 0;
  Placement placed;
};

PartMark mark_of(const Path& path) {
  const ItemId id = std::as_const(model()).contents_of(path).id;
  return {id, model().contents_version(id), model().global_placement(path)};
}

// The same placement to the bit: facts worked out with one are those a
// fresh walk works out with the other.
bool same_placement(const Placement& a, const Placement& b) {
  for (auto [u, v] : {std::pair{&a.origin, &b.origin}, {&a.x, &b.x}, {&a.y, &b.y}, {&a.z, &b.z}})
    for (std::size_t i = 0; i < 3; ++i)
      if (std::bit_cast<std::uint64_t>((*u)[i]) != std::bit_cast<std::uint64_t>((*v)[i])) return false;
  return true;
}

bool same_mark(const PartMark& a, const PartMark& b) {
  return a.contents == b.contents && a.version == b.version && same_placement(a.placed, b.placed);
}

// The last walk answered, with what it was worked out from, and the changes
// made in place since, which its next read follows.
struct LastWalk {
  std::weak_ptr<WireBody> body;
  std::uint64_t body_stamp = 0;
  PartMark mark;
  EntityId start = 0;
  Path part_path;
  std::string attribute;
  lisp::Ref key;
  std::array<lisp::Ref, WalkedEdgeFacts::kMaxMarks> keys;
  std::size_t key_count = 0;
  FactsWalk walked;
  using Changes = WalkChanges;
  std::optional<Changes> changes;
  // A path just built, handed over for the next walk: its marked edges in
  // order, for the body as it was then.
  struct Handed {
    std::weak_ptr<WireBody> body;
    std::uint64_t stamp = 0;
    PartMark mark;
    Path part_path;
    std::string attribute;
    // The body's own, alive while its stamp is the same.
    std::vector<const Edge*> edges;
  };
  std::optional<Handed> handed;
  WalkAnswer answered = WalkAnswer::walked;

  // The same walk asked for, from any start, whatever the state.
  bool asks(const std::shared_ptr<WireBody>& b, const Path& path, std::string_view attr, LAOBJ* k,
            std::initializer_list<LAOBJ*> ks) const {
    if (body.lock() != b || part_path != path || attribute != attr || !lisp::eq(key, k) || key_count != ks.size())
      return false;
    std::size_t i = 0;
    for (LAOBJ* x : ks)
      if (!lisp::eq(keys[i++], x)) return false;
    return true;
  }
  // Storage for a new answer's facts: a long path's facts are a large block,
  // which the system would hand out afresh page by page, so the block of an
  // answer nobody holds any more is kept for the next one.
  std::shared_ptr<std::vector<WalkedEdgeFacts>> spare;
  std::shared_ptr<std::vector<WalkedEdgeFacts>> empty_facts() {
    if (spare && spare.use_count() == 1) {
      std::shared_ptr<std::vector<WalkedEdgeFacts>> out = std::move(spare);
      out->clear();
      return out;
    }
    return std::make_shared<std::vector<WalkedEdgeFacts>>();
  }
  // m facts to fill in place: the kept answer's own block when nobody else
  // holds it (the kept answer is then gone).
  std::shared_ptr<std::vector<WalkedEdgeFacts>> recycled(std::size_t m) {
    std::shared_ptr<std::vector<WalkedEdgeFacts>> out;
    if (walked.path && walked.path.use_count() == 1) {
      out = std::move(walked.path);
      walked = FactsWalk{};
      body.reset();
      changes.reset();
    } else {
      out = empty_facts();
    }
    out->resize(m);
    return out;
  }
  // The answer kept from now on; the one before leaves its block spare.
  void replace(FactsWalk w) {
    if (walked.path && walked.path != w.path && walked.path.use_count() == 1) spare = std::move(walked.path);
    walked = std::move(w);
  }
  std::optional<WalkedPath> answer() const {
    if (!walked.path) return std::nullopt;
    return WalkedPath(walked.path);
  }
};

LastWalk& last_walk() {
  static LastWalk* last = new LastWalk();  // lives for the process
  return *last;
}

bool among(const std::vector<EntityId>& sorted, EntityId id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

// The kept walk followed through the changes since, from start: its steps
// that no change reaches are taken as they were, the others walked again,
// until the walk is back on the kept one where nothing ahead changed. The
// answer is the whole walk's; nullopt when it cannot be followed (walk again).
std::optional<FactsWalk> follow(LastWalk& last, const WireBody& body, const Contents& part, EntityId start,
                                std::string_view attribute, LAOBJ* key, std::initializer_list<LAOBJ*> keys) {
  const LastWalk::Changes& changes = *last.changes;
  const FactsWalk& kept = last.walked;
  const std::size_t m = kept.edges.size();
  // The kept walk's steps a change reaches, in order (m: its end). A few
  // entities changed: a filter of their ids sends nearly no step to the
  // searches.
  std::array<std::uint64_t, 16> filter{};
  auto bit = [](EntityId id) { return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 54); };
  for (const std::vector<EntityId>* ids : {&changes.edges, &changes.vertices})
    for (EntityId id : *ids) filter[bit(id) >> 6] |= std::uint64_t{1} << (bit(id) & 63);
  auto maybe = [&](EntityId id) { return (filter[bit(id) >> 6] >> (bit(id) & 63)) & 1; };
  std::vector<std::size_t> hits;
  for (std::size_t k = 0; k < m; ++k)
    if ((maybe(kept.edges[k]) && among(changes.edges, kept.edges[k])) ||
        (maybe(kept.from[k]) && among(changes.vertices, kept.from[k])))
      hits.push_back(k);
  // From step `clean` on no change reaches the kept walk (its end aside).
  const std::size_t clean = hits.empty() ? 0 : hits.back() + 1;
  if (maybe(kept.end) && among(changes.vertices, kept.end)) hits.push_back(m);
  // The first step from k on that a change reaches (past m: none).
  auto next_hit = [&](std::size_t k) {
    auto it = std::lower_bound(hits.begin(), hits.end(), k);
    return it == hits.end() ? m + 1 : *it;
  };

  FactsWalk out;
  // Nobody else holds the kept answer: its facts move over. Walked from the
  // same start, the answer is made in the kept answer's own vectors: the
  // steps before the first change stay where they are, and those from it on
  // (from step split) are set aside, to be moved back where the walk meets
  // them again.
  const bool move = kept.path.use_count() == 1;
  const bool in_place = move && start == last.start;
  const std::size_t split = in_place ? std::min(hits.empty() ? m : hits.front(), m) : 0;
  std::vector<WalkedEdgeFacts> tail;
  std::vector<EntityId> tail_edges, tail_from;
  if (in_place) {
    out.path = std::move(last.walked.path);
    const auto at = out.path->begin() + static_cast<std::ptrdiff_t>(split);
    tail.assign(std::make_move_iterator(at), std::make_move_iterator(out.path->end()));
    out.path->erase(at, out.path->end());
    tail_edges.assign(kept.edges.begin() + static_cast<std::ptrdiff_t>(split), kept.edges.end());
    tail_from.assign(kept.from.begin() + static_cast<std::ptrdiff_t>(split), kept.from.end());
    out.edges = std::move(last.walked.edges);
    out.from = std::move(last.walked.from);
    out.edges.resize(split);
    out.from.resize(split);
  } else {
    out.path = last.empty_facts();
    out.path->reserve(m + 16);
    out.edges.reserve(m + 16);
    out.from.reserve(m + 16);
  }
  // The kept walk's step k: its edge, and the vertex it was taken at (k = m:
  // where the walk ended).
  auto edge_of = [&](std::size_t k) {
    if (!in_place) return kept.edges[k];
    return k >= split ? tail_edges[k - split] : out.edges[k];
  };
  auto vertex_of = [&](std::size_t k) {
    if (k >= m) return kept.end;
    if (!in_place) return kept.from[k];
    return k >= split ? tail_from[k - split] : out.from[k];
  };
  // Where the walk, at vertex come by previous, is back on the kept walk
  // before its step k >= clean.
  std::unordered_map<EntityId, std::size_t> kept_at;
  auto back_on = [&](EntityId vertex, EntityId previous) -> std::optional<std::size_t> {
    std::size_t first = std::max<std::size_t>(clean, 1);
    if (first > m) return std::nullopt;
    if (kept_at.empty()) {
      if (vertex_of(first) == vertex && edge_of(first - 1) == previous) return first;
      for (std::size_t k = first; k <= m; ++k) kept_at.emplace(vertex_of(k), k);
    }
    auto it = kept_at.find(vertex);
    if (it == kept_at.end() || edge_of(it->second - 1) != previous) return std::nullopt;
    return it->second;
  };

  const std::size_t limit = body.edges().size();
  std::optional<gp_Trsf> placed;
  EntityId vertex = start, previous = 0;
  std::optional<std::size_t> on = start == last.start ? std::optional<std::size_t>(0) : std::nullopt;
  if (in_place && split > 0) {
    // Where the loop is once it took the kept steps before the first change.
    if (split > limit) return FactsWalk{};
    previous = out.edges[split - 1];
    vertex = vertex_of(split);
    on = split;
    if (vertex == 0) return out;
  }
  for (;;) {
    if (on) {
      const std::size_t k = *on, hit = next_hit(k);
      if (hit != k) {
        if (k == m) {
          out.end = kept.end;
          return out;
        }
        // The kept steps k up to the next change (or the kept walk's end), as they were.
        const std::size_t until = std::min(hit, m);
        if (out.edges.size() + (until - k) > limit) return FactsWalk{};
        if (in_place) {
          auto first = tail.begin() + static_cast<std::ptrdiff_t>(k - split);
          auto past = tail.begin() + static_cast<std::ptrdiff_t>(until - split);
          out.path->insert(out.path->end(), std::make_move_iterator(first), std::make_move_iterator(past));
        } else {
          auto first = kept.path->begin() + static_cast<std::ptrdiff_t>(k);
          auto past = kept.path->begin() + static_cast<std::ptrdiff_t>(until);
          if (move)
            out.path->insert(out.path->end(), std::make_move_iterator(first), std::make_move_iterator(past));
          else
            out.path->insert(out.path->end(), first, past);
        }
        for (std::size_t i = k; i < until; ++i) {
          out.edges.push_back(edge_of(i));
          out.from.push_back(vertex_of(i));
        }
        previous = edge_of(until - 1);
        vertex = vertex_of(until);
        on = until;
        if (vertex == 0) return out;  // the kept walk's last edge had no way on
        continue;
      }
      on.reset();
    }
    VertexPtr v = body.find_vertex(vertex);
    if (!v) return std::nullopt;
    Walked found;
    if (!step(body, part, *v, previous, attribute, key, found)) return FactsWalk{};
    if (!found.edge) {
      out.end = vertex;
      return out;
    }
    if (out.edges.size() >= limit) return FactsWalk{};
    if (!placed) placed = to_global_trsf(last.part_path);
    out.path->push_back(facts_of_walked(found, keys, *placed));
    out.edges.push_back(found.edge->id());
    out.from.push_back(vertex);
    const Vertex* next = way_on(*found.edge, *v);
    if (!next) return out;
    previous = found.edge->id();
    vertex = next->id();
    on = back_on(vertex, previous);
  }
}

// The walk from start along a path handed over by its build: the edges the
// build made, checked to make one open chain from start where no vertex has
// a marked edge but the chain's own (which the build's marks guarantee for
// the rest of the wire), and each read as the walk reads it. nullopt when
// the check fails (walk again).
std::optional<FactsWalk> walk_handed(LastWalk& last, const WireBody& body, const Contents& part, EntityId start,
                                     std::string_view attribute, LAOBJ* key, std::initializer_list<LAOBJ*> keys) {
  const LastWalk::Handed& handed = *last.handed;
  const std::size_t m = handed.edges.size();
  VertexPtr first = body.find_vertex(start);
  if (m == 0 || !first) return std::nullopt;
  const std::vector<const Edge*>& edges = handed.edges;
  for (const Edge* e : edges)
    if (e->body() != &body || !e->has_curve() || e->start() == e->end()) return std::nullopt;
  // The edges form one open chain when each goes on from where the one before
  // ended and no vertex is reached twice: the vertices seen, in a flat set.
  std::vector<const Vertex*> seen(std::bit_ceil(2 * (m + 1)), nullptr);
  const int shift = std::countl_zero(seen.size() - 1);
  auto first_visit = [&](const Vertex* v) {
    const std::size_t mask = seen.size() - 1;
    for (std::size_t i = (reinterpret_cast<std::uintptr_t>(v) * 0x9E3779B97F4A7C15ull) >> shift;; i = (i + 1) & mask) {
      if (!seen[i]) {
        seen[i] = v;
        return true;
      }
      if (seen[i] == v) return false;
    }
  };
  auto ends_at = [](const Edge& e, const Vertex* v) { return e.start().get() == v || e.end().get() == v; };
  FactsWalk out;
  out.from.reserve(m);
  const Vertex* vertex = first.get();
  if (!ends_at(*edges[0], vertex)) return std::nullopt;
  first_visit(vertex);
  for (std::size_t i = 0; i < m; ++i) {
    out.from.push_back(vertex->id());
    const Vertex* next = way_on(*edges[i], *vertex);
    if (!next || !first_visit(next) || (i + 1 < m && !ends_at(*edges[i + 1], next))) return std::nullopt;
    vertex = next;
  }
  out.end = vertex->id();
  out.edges.reserve(m);
  for (const Edge* e : edges) out.edges.push_back(e->id());
  // The attributes looked up in id order: the build made the path's entities
  // one after another, so each is a few steps on from the one before.
  std::vector<std::pair<EntityId, std::size_t>> by_id(m);
  for (std::size_t i = 0; i < m; ++i) by_id[i] = {out.edges[i], i};
  // A corner's fillet is made after the segment that follows it, so the ids
  // are in order but for neighbours: an insertion sort moves each a step or
  // two. Any other order is sorted in full.
  std::size_t moves = 0;
  for (std::size_t i = 1; i < m && moves <= 4 * m; ++i) {
    std::pair<EntityId, std::size_t> x = by_id[i];
    std::size_t j = i;
    for (; j > 0 && x < by_id[j - 1]; --j, ++moves) by_id[j] = by_id[j - 1];
    by_id[j] = x;
  }
  if (moves > 4 * m) std::sort(by_id.begin(), by_id.end());
  std::vector<const Attribute*> attributes(m, nullptr);
  auto it = part.entity_attributes.begin();
  const auto none = part.entity_attributes.end();
  for (const auto& [id, i] : by_id) {
    for (int steps = 0; it != none && it->first < id && steps < 16; ++steps) ++it;
    if (it == none || it->first < id) it = part.entity_attributes.lower_bound(id);
    if (it == none || it->first != id) return std::nullopt;
    for (const Attribute& a : it->second)
      if (a.name == attribute) {
        attributes[i] = &a;
        break;
      }
    if (!attributes[i] || lisp::is_nil(lisp::plist_get(attributes[i]->values, key))) return std::nullopt;
  }
  out.path = last.recycled(m);
  gp_Trsf placed = to_global_trsf(handed.part_path);
  for (std::size_t i = 0; i < m; ++i) read_walked(Walked{edges[i], attributes[i]}, keys, placed, (*out.path)[i]);
  return out;
}

}  // namespace

void keep_built_walk(LAOBJ* part, const BuiltPath& built, const PathBuildOptions& options) {
  LastWalk& last = last_walk();
  last.handed.reset();
  if (!built.whole) return;
  std::optional<ResolvedItem> r = resolve_item(part, "keep_built_walk", Missing::nil, false);
  if (!r || r->target.entity || r->target.path.empty()) return;
  std::shared_ptr<WireBody> body = wire_of(model().contents_of(r->target.path));
  if (!body || body->stamp() != built.body_version) return;
  LastWalk::Handed handed{body, body->stamp(), mark_of(r->target.path), r->target.path, options.attribute, {}};
  handed.edges.reserve(2 * built.rows.size());
  for (const BuiltRow& b : built.rows)
    for (std::uint64_t id : {b.fillet, b.kept ? b.edge : 0})
      if (id) {
        EdgePtr e = body->find_edge(id);
        if (!e) return;
        handed.edges.push_back(e.get());
      }
  last.handed = std::move(handed);
}

void note_wire_change(const WireBody& body, WireChange change) {
  LastWalk& last = last_walk();
  bool from_kept =
      !last.changes && last.body_stamp == change.stamp_before && last.mark.version == change.version_before;
  bool from_changes =
      last.changes && last.changes->stamp == change.stamp_before && last.changes->version == change.version_before;
  if (last.body.lock().get() != &body || last.mark.contents != change.contents || !last.walked.path ||
      !(from_kept || from_changes)) {
    last.changes.reset();
    return;
  }
  if (!last.changes) last.changes.emplace();
  LastWalk::Changes& changes = *last.changes;
  auto merge = [](std::vector<EntityId>& into, std::vector<EntityId>& more) {
    into.insert(into.end(), more.begin(), more.end());
    std::sort(into.begin(), into.end());
    into.erase(std::unique(into.begin(), into.end()), into.end());
  };
  merge(changes.vertices, change.vertices);
  merge(changes.edges, change.edges);
  // Changes that reach much of the path are followed no faster than walked.
  if (changes.vertices.size() + changes.edges.size() > 2 * last.walked.edges.size() + 256) {
    last.changes.reset();
    return;
  }
  changes.stamp = body.stamp();
  changes.version = model().contents_version(change.contents);
}

WalkAnswer last_walk_answer() { return last_walk().answered; }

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
  // What the walk reads of the model now.
  PartMark now;
  if (body) now = mark_of(r->target.path);
  auto keep = [&](FactsWalk walked, WalkAnswer how) {
    last.body = body;
    last.body_stamp = body->stamp();
    last.mark = now;
    last.start = *r->target.entity;
    last.part_path = r->target.path;
    last.attribute = attribute;
    last.key = key;
    last.key_count = 0;
    for (LAOBJ* k : keys) last.keys[last.key_count++] = k;
    last.replace(std::move(walked));
    last.changes.reset();
    last.handed.reset();
    last.answered = how;
    return last.answer();
  };
  if (body && last.asks(body, r->target.path, attribute, key, keys)) {
    if (last.start == *r->target.entity && last.body_stamp == body->stamp() && same_mark(last.mark, now)) {
      last.answered = WalkAnswer::kept;
      return last.answer();
    }
    // The changes since the kept walk are all there is to follow: nothing
    // else changed the body or the part's contents, and the part stands
    // where it stood.
    if (last.changes && last.walked.path && last.changes->stamp == body->stamp() &&
        last.changes->version == now.version && last.mark.contents == now.contents &&
        same_placement(last.mark.placed, now.placed))
      if (std::optional<FactsWalk> followed =
              follow(last, *body, model().contents_of(r->target.path), *r->target.entity, attribute, key, keys))
        return keep(std::move(*followed), WalkAnswer::followed);
  }

  if (body && last.handed) {
    const LastWalk::Handed& handed = *last.handed;
    if (handed.body.lock() == body && handed.stamp == body->stamp() && same_mark(handed.mark, now) &&
        handed.part_path == r->target.path && handed.attribute == attribute && lisp::eq(key, lisp::keyword("SEGMENT")))
      if (std::optional<FactsWalk> walked =
              walk_handed(last, *body, model().contents_of(r->target.path), *r->target.entity, attribute, key, keys))
        return keep(std::move(*walked), WalkAnswer::handed);
  }

  std::optional<Walk> w = walk(start, attribute, key);
  FactsWalk walked;
  if (w) {
    walked.path = last.recycled(w->edges.size());
    if (!w->edges.empty()) {
      gp_Trsf placed = to_global_trsf(w->part_path);
      for (std::size_t i = 0; i < w->edges.size(); ++i) read_walked(w->edges[i], keys, placed, (*walked.path)[i]);
    }
    walked.edges.reserve(w->edges.size());
    for (const Walked& e : w->edges) walked.edges.push_back(e.edge->id());
    walked.from = std::move(w->from);
    walked.end = w->end;
  }
  if (body) return keep(std::move(walked), WalkAnswer::walked);
  last.answered = WalkAnswer::walked;
  if (!walked.path) return std::nullopt;
  return WalkedPath(std::move(walked.path));
}

}  // namespace host::wire
