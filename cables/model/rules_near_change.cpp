#include "cables/model/rules_near_change.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/preview/path_wire.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using host::wire::PathRow;

enum class Change { typed, inserted, moved };

// Below this many rows the whole path is checked: it is as quick.
constexpr long long kFewestRows = 6;

// The rows either side of a changed row that a build of the rows near it
// takes: its own corner and the corners either side change, and the
// segments they trim; one row more each way holds the corners that trim
// those.
constexpr long long kReach = 3;

// How far past the changed row the window may grow before the whole path is
// checked instead.
constexpr long long kFarthestReach = 3 * kReach;

// Two bends at one corner (nullptr: no bend) that trim its legs alike: the
// same arc between the same two points, up to the rounding of their builds.
bool same_bend(const host::wire::EdgeFacts* x, const host::wire::EdgeFacts* y) {
  if (!x || !y) return x == y;
  auto near = [](double u, double v) { return std::abs(u - v) <= 1e-9 * std::max({1.0, std::abs(u), std::abs(v)}); };
  auto same_point = [&](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return near(p[0], q[0]) && near(p[1], q[1]) && near(p[2], q[2]);
  };
  return x->curve == y->curve && near(x->radius, y->radius) && near(x->length, y->length) &&
         ((same_point(x->start, y->start) && same_point(x->end, y->end)) ||
          (same_point(x->start, y->end) && same_point(x->end, y->start)));
}

// The standing preview's walk by row: the walk position of segment s and of
// the bend at corner k (-1: none); nothing when the walk is not the one a
// whole build of the standing rows makes, in its order.
struct WalkIndex {
  std::vector<long long> segment, bend;
};

std::optional<WalkIndex> index_walk(const std::vector<PathEdgeFacts>& walk, long long m) {
  WalkIndex w{std::vector<long long>(static_cast<std::size_t>(m), -1),
              std::vector<long long>(static_cast<std::size_t>(m), -1)};
  LAOBJ* bend = kw("BEND");
  LAOBJ* nil = lisp::nil();
  for (std::size_t i = 0; i < walk.size(); ++i) {
    LAOBJ* op = path_operation(walk[i]);
    std::optional<long long> row = path_row(walk[i]);
    if (!row) return std::nullopt;
    long long s = *row;
    // The marks are symbols: the same symbol is the same object.
    bool is_bend = op == bend;
    if (!is_bend && op != nil && op != nullptr) return std::nullopt;
    if (s < 1 || s >= m || (is_bend && s >= m - 1)) return std::nullopt;
    long long& at = (is_bend ? w.bend : w.segment)[static_cast<std::size_t>(s)];
    if (at >= 0) return std::nullopt;
    at = static_cast<long long>(i);
  }
  // Segment 1, then for each row the bend at its start (where there is one) and its segment.
  long long next = 0;
  for (long long s = 1; s < m; ++s) {
    long long b = s >= 2 ? w.bend[static_cast<std::size_t>(s - 1)] : -1;
    if (b >= 0 && b != next++) return std::nullopt;
    if (w.segment[static_cast<std::size_t>(s)] != next++) return std::nullopt;
  }
  if (next != static_cast<long long>(walk.size())) return std::nullopt;
  return w;
}

}  // namespace

bool candidate_edges_near_change(LAOBJ* point, LAOBJ* index, bool insert_mode, LAOBJ* bend_rad, CandidateEdges& out) {
  if (!lisp::is_nil(bend_rad) || lisp::is_nil(point)) return false;
  std::optional<StandingPreview> standing = standing_table_preview();
  if (!standing) return false;
  const std::vector<PathRow>& old_rows = *standing->rows;
  const long long m = static_cast<long long>(old_rows.size());
  if (m < kFewestRows || table_rows() != m) return false;
  // A point the preview would refuse is refused by the whole path's check, with its message.
  std::optional<host::wire::Point> p = host::wire::point_coordinates(point);
  if (!p || !std::isfinite((*p)[0]) || !std::isfinite((*p)[1]) || !std::isfinite((*p)[2]) ||
      !host::within_working_extent(*p))
    return false;
  Change change;
  long long j;  // the candidate's row that changed
  lisp::Ref radius;
  if (lisp::is_nil(index)) {
    if (!lisp::is_nil(get_kro_var(kw("SPLINE-MODE")))) return false;
    change = Change::typed;
    j = m;
    radius = lisp::Ref(get_cable_var(kw("BEND_RAD")));
  } else if (!lisp::is_integer(index)) {
    return false;
  } else if (insert_mode) {
    // Before the first row the inserted row's type is the first row's
    // question; the whole path answers it.
    long long i = lisp::to_integer(index);
    if (i < 2 || i > m + 1) return false;
    change = Change::inserted;
    j = i - 1;
    radius = lisp::Ref(get_cable_var(kw("BEND_RAD")));
  } else {
    long long i = lisp::to_integer(index);
    if (i < 1 || i > m) return false;
    change = Change::moved;
    j = i - 1;
    radius = lisp::Ref(kcall("KRO-GET-CABLE-RAD", {index}));
  }
  const PathRow fresh{*p, {}, radius};
  const long long n = change == Change::moved ? m : m + 1;
  // The candidate's row c, and the standing row it was (-1: the fresh one).
  auto was = [&](long long c) -> long long {
    if (c == j) return -1;
    return change == Change::inserted && c > j ? c - 1 : c;
  };
  auto row = [&](long long c) -> const PathRow& {
    long long o = was(c);
    return o < 0 ? fresh : old_rows[static_cast<std::size_t>(o)];
  };
  if (host::wire::same_point(row(0).point, row(n - 1).point)) return false;  // the path would close
  std::optional<host::wire::WalkedPath> walked = path_edge_facts(standing->wire);
  if (!walked) return false;
  const std::vector<PathEdgeFacts>& walk = **walked;
  std::optional<WalkIndex> at = index_walk(walk, m);
  if (!at) return false;
  // The rows a..b are built anew, with the rows either side where the path
  // goes on. Before a nothing changed. After b the standing edges hold only
  // where the bend at corner b - 1 trims its second leg as it did in the
  // standing path: a bend the standing path could not fit (or fitted only
  // by taking a whole leg) may fit once its neighbour changed, and trim the
  // segments after it. The window then reaches one row further.
  const long long a = std::max(0LL, j - kReach);
  const bool before = a > 0;
  long long b = std::min(n - 1, j + kReach);
  bool after = b < n - 1;
  std::optional<std::vector<host::wire::WindowEdge>> made;
  for (;;) {
    std::vector<PathRow> near;
    for (long long c = a - (before ? 1 : 0); c <= b + (after ? 1 : 0); ++c) near.push_back(row(c));
    made = host::wire::straight_window_edges(standing->wire, near, before, after, *standing->options);
    if (!made) return false;
    if (!after) break;
    // The window's bend at corner b - 1 (its segment, counted from the window's first row).
    const long long shift = a - (before ? 1 : 0);
    const host::wire::EdgeFacts* fresh_bend = nullptr;
    for (const host::wire::WindowEdge& e : *made)
      if (e.bend && e.segment + shift == b - 1) fresh_bend = &e.facts;
    const long long was_bend = at->bend[static_cast<std::size_t>(was(b - 1))];
    const host::wire::EdgeFacts* standing_bend =
        was_bend >= 0 ? &walk[static_cast<std::size_t>(was_bend)].facts : nullptr;
    if (same_bend(fresh_bend, standing_bend)) break;
    if (b - j >= kFarthestReach) return false;
    after = ++b < n - 1;
  }

  out = CandidateEdges{};
  out.rows = n;
  out.standing = *walked;
  // The edges worked out anew, by their segment in the candidate.
  const long long shift = a - (before ? 1 : 0);
  // By segment from the window's first row on (the rows built anew and those either side).
  const auto span = static_cast<std::size_t>(b + (after ? 1 : 0) - shift + 1);
  std::vector<const PathEdgeFacts*> new_segment(span, nullptr), new_bend(span, nullptr);
  auto at_window = [&](long long s) { return static_cast<std::size_t>(s - shift); };
  for (const host::wire::WindowEdge& e : *made) {
    long long s = e.segment + shift;
    if (s < 1 || s >= n) return false;
    if (s < shift || at_window(s) >= span) continue;  // outside the window: never read
    PathEdgeFacts f;
    f.marks[0] = lisp::Ref(lisp::integer(s));
    f.marks[1] = lisp::Ref(e.bend ? kw("BEND") : lisp::nil());
    f.facts = e.facts;
    out.made.push_back(std::move(f));
    (e.bend ? new_bend : new_segment)[at_window(s)] = &out.made.back();
  }
  // Which of the candidate's segments and corners the rows built anew answer for.
  auto new_corner = [&](long long k) { return k >= a + 1 && k <= b - 1; };
  auto new_seg = [&](long long s) {
    return (s >= a + 2 || (!before && s >= a + 1)) && (s <= b - 1 || (!after && s <= b));
  };
  // A standing edge in the candidate: as it was, or renumbered where a row went in before it.
  auto standing_edge = [&](long long walk_at, long long s) -> const PathEdgeFacts* {
    const PathEdgeFacts& e = walk[static_cast<std::size_t>(walk_at)];
    if (path_row(e) == s) return &e;
    PathEdgeFacts f = e;
    f.marks[0] = lisp::Ref(lisp::integer(s));
    f.serial = 0;  // no longer the walked edge: its mark changed
    out.made.push_back(std::move(f));
    return &out.made.back();
  };
  out.path.reserve(walk.size() + 4);
  for (long long s = 1; s < n; ++s) {
    if (s >= 2) {
      long long k = s - 1;
      if (new_corner(k)) {
        if (const PathEdgeFacts* e = new_bend[at_window(k)]) out.path.push_back(e);
      } else {
        // The corner of standing row was(k): unchanged, as its neighbours are.
        long long o = was(k);
        if (o < 1 || o >= m - 1) return false;
        long long w = at->bend[static_cast<std::size_t>(o)];
        if (w >= 0) out.path.push_back(standing_edge(w, k));
      }
    }
    if (new_seg(s)) {
      const PathEdgeFacts* e = new_segment[at_window(s)];
      if (!e) return false;
      out.path.push_back(e);
    } else {
      // The segment ending at standing row was(s), which starts where it did.
      long long o = was(s);
      if (o < 1 || was(s - 1) != o - 1) return false;
      out.path.push_back(standing_edge(at->segment[static_cast<std::size_t>(o)], s));
    }
  }
  return true;
}

}  // namespace cables
