// A standing path of straight segments moved in place (host/plugin/wire_build.h):
// the rows that changed have their segment edges and bends made again, the
// rest of the wire stays as it is.
#include <algorithm>
#include <vector>

#include "host/modeling/path_wire_build.h"
#include "host/modeling/wire_changes.h"

namespace host::wire {

using namespace build;

std::optional<BuiltPath> move_straight_path(LAOBJ* part, const BuiltPath& built, const std::vector<PathRow>& old_rows,
                                            const std::vector<PathRow>& rows, const PathBuildOptions& options) {
  const long long n = static_cast<long long>(rows.size());
  // A row appended at the end: the old last row is made again with it (its
  // segment gets a bend at its end).
  const long long old_n = static_cast<long long>(old_rows.size());
  const bool appended = old_n + 1 == n && old_n >= 2;
  if (n < 2 || (old_n != n && !appended) || options.bends == Bends::none) return std::nullopt;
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
  change.contents = w.contents();
  change.version_before = w.version_before();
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
