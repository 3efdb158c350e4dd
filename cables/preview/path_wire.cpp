// The path preview wire: a temporary wire part that shows the cable path in
// the model while the user edits it, and that the cable build later sweeps
// the profile along. Every preview is a new part built from the points table
// (or from a candidate points-rad list for a check), filled segment by
// segment: one edge per segment, a bend at every corner as soon as both of its
// edges exist, then the "cable-path" markings, a free vertex per sub-point and
// the interpolation points as viewport markers.
//
// The drawn list (what was drawn) leaves out every element whose point equals
// the next one's: such a segment has no edge.
#include "cables/preview/path_wire.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "cables/model/cable_state.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/preview_messages.h"
#include "cables/preview/standing_path.h"
#include "host/plugin/error_text.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

// The start and end vertex of a segment edge, told apart by position: the
// builders run every segment edge from its start to its end, and a bend
// trims an edge without turning it, so the end vertex is the one at the
// edge's end point, whichever order the host lists them in.
std::pair<LAOBJ*, LAOBJ*> segment_ends(LAOBJ* edge) {
  LAOBJ* vertices = path_vertices_of_edge(edge, lisp::nil());
  if (!lisp::is_cons(vertices)) return {vertices, vertices};
  LAOBJ* first = lisp::car(vertices);
  LAOBJ* second = lisp::car(lisp::cdr(vertices));
  LAOBJ* end =
      pcall("K2", "HOST-EDGE-END-PNT", {host_call("HOST-INQ-EDGE-GEO", {edge, kw("DEST-SPACE"), kw("GLOBAL")})});
  if (vec_equal(host_call("HOST-INQ-VERTEX-GEO", {first, kw("DEST-SPACE"), kw("GLOBAL")}), end)) return {second, first};
  return {first, second};
}

bool bend_possible(LAOBJ* with_bends, LAOBJ* prev_edge, LAOBJ* radius) {
  return !lisp::is_nil(with_bends) && !lisp::is_nil(prev_edge) && lisp::is_real(radius) && lisp::to_double(radius) > 0;
}

// A row that cannot give its point or its segment from its own data (an arc
// without exactly its middle and end point, sub-points that are no points, a
// segment its builder could not make), or rows missing from the table: the
// rows after it would be left out of the path, which is refused instead.
bool refuse_row(const std::string& problem) {
  tell_path_refusal(lisp::string("The path cannot be drawn: " + problem));
  return true;
}

bool refused_path(const Rows& points, LAOBJ* list) {
  long long n = points.size();
  for (long long i = 0; i < n; ++i) {
    if (refused_point(points.end_point(i), i)) return true;
    for (LAOBJ* l = points.sub_points(i); lisp::is_cons(l); l = lisp::cdr(l))
      if (refused_point(lisp::car(l), i)) return true;
    if (std::string problem = path_row_problem(points.row(i), i, i + 1 == n, list); !problem.empty())
      return refuse_row(problem);
  }
  return n >= 3 && vec_equal(points.end_point(0), points.end_point(n - 1)) && refuse_closed_path();
}

LAOBJ* part_pathname(LAOBJ* part) {
  LAOBJ* name = host_call("HOST-INQ-OBJ-PATHNAME", {part});
  return lisp::is_string(name) ? name : lisp::nil();
}

// The rows of the last wires drawn from rows, each by its wire's name and
// change stamp (a stamp changes with every change of the wire's body).
struct DrawnRows {
  std::string wire;
  std::uint64_t stamp = 0;
  LaidPath path;
};
constexpr std::size_t kDrawnKept = 4;
std::deque<DrawnRows>& drawn_rows() {
  static auto* kept = new std::deque<DrawnRows>();  // lives for the process
  return *kept;
}

void keep_drawn_rows(LAOBJ* part, const LaidPath& path) {
  LAOBJ* name = part_pathname(part);
  const std::uint64_t stamp = host::wire::wire_stamp(part);
  if (!lisp::is_string(name) || stamp == 0) return;
  std::deque<DrawnRows>& kept = drawn_rows();
  const std::string wire = lisp::to_utf8(name);
  std::erase_if(kept, [&](const DrawnRows& d) { return d.wire == wire; });
  kept.push_back({wire, stamp, path});
  if (kept.size() > kDrawnKept) kept.pop_front();
}

// want_edges: the edges' selection items are made only for a caller that takes them.
Values straight_wire(LAOBJ* part, const Rows& points, const std::vector<PathRow>& rows, bool fdbk_pts,
                     LAOBJ* with_bends, bool want_edges) {
  if (refused_rows(rows)) return Values{lisp::nil(), lisp::nil()};
  host::wire::PathBuildOptions options = path_build_options(with_bends);
  host::wire::BuiltPath built = host::wire::build_straight_path(part, rows, options);
  show_build_notes(part, rows, built.notes);
  bends_made(built);
  long long n = points.size();
  std::vector<lisp::Ref> drawn;
  for (long long row = 1; row < n; ++row)
    if (!host::wire::same_point(rows[static_cast<std::size_t>(row)].point,
                                rows[static_cast<std::size_t>(row - 1)].point))
      drawn.emplace_back(points.row(row - 1));
  if (n > 0) drawn.emplace_back(points.row(n - 1));
  std::vector<lisp::Ref> edges, sub_points;
  for (const host::wire::BuiltRow& b : built.rows) {
    if (!b.kept) continue;
    if (want_edges) edges.emplace_back(host::wire::edge_item(part, b.edge));
    for (LAOBJ* l = points.sub_points(b.row); lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(l))
      sub_points.emplace_back(lisp::car(l));
  }
  if (fdbk_pts && !sub_points.empty())
    kcall("KRO-SHOW-FEEDBACK-POINT",
          {lisp::list(sub_points), kw("FEEDBACK-TYPE"), kw("I-PTS"), kw("COLOR"), kvalue("*KRO-I-PT-FEEDBACK-COLOR*")});
  LAOBJ* name = part_pathname(part);
  if (lisp::is_string(name))
    standing_path() = StandingPath{lisp::to_utf8(name), rows, options, std::move(built), lisp::Ref(), std::nullopt, {}};
  return Values{lisp::list(edges), lisp::list(drawn)};
}

Values segmentwise_wire(LAOBJ* part, LAOBJ* list, const Rows& points, bool fdbk_pts, LAOBJ* with_bends);

// The wire of a points list (list) whose rows the caller has read.
Values wire_feedback_segments(LAOBJ* part, LAOBJ* list, const Rows& points,
                              const std::optional<std::vector<PathRow>>& straight, bool fdbk_pts, LAOBJ* with_bends,
                              bool want_edges) {
  BendFill fill;
  FillRows laid(straight ? laid_path(*straight) : laid_path(points));
  unmade_segment().clear();
  Values out = straight ? straight_wire(part, points, *straight, fdbk_pts, with_bends, want_edges)
                        : segmentwise_wire(part, list, points, fdbk_pts, with_bends);
  fill.done(part);
  keep_drawn_rows(part, laid.path());
  // A path drawn whole that turns back on itself is named by its point.
  if (out.n > 1 && !lisp::is_nil(out.v[1])) {
    // The answer is held where the collector sees it while the word is shown.
    lisp::Ref edges(out.v[0]), drawn(out.v[1]);
    tell_turn_back(laid.path());
    out = Values{edges.get(), drawn.get()};
  }
  return out;
}

Values wire_feedback_segments(LAOBJ* part, LAOBJ* given_points, bool fdbk_pts, LAOBJ* with_bends,
                              bool want_edges = true) {
  lisp::Ref list = lisp::is_nil(given_points) ? kcall("CREATE-POINTS-RAD-LIST") : given_points;
  Rows points(list);
  return wire_feedback_segments(part, list, points, straight_rows(points), fdbk_pts, with_bends, want_edges);
}

// The drawn rows of a wire's values.
LAOBJ* drawn_rows(const Values& v) { return v.n > 1 ? v.v[1] : lisp::nil(); }

// A path with arcs or splines, segment by segment through the preview's own
// calls (a spline takes its end directions from the edges next to it).
Values segmentwise_wire(LAOBJ* part, LAOBJ* list, const Rows& points, bool fdbk_pts, LAOBJ* with_bends) {
  if (refused_path(points, list)) return Values{lisp::nil(), lisp::nil()};
  long long n = points.size();
  LAOBJ* item = sel_item_item(part);
  LAOBJ* path = sel_item_path(part);
  std::vector<lisp::Ref> drawn;
  struct Built {
    lisp::Ref edge;
    long long row;
  };
  std::vector<Built> built;

  // Pass 1: segment edges, each corner rounded as soon as both its edges exist.
  LAOBJ* prev_point = points.end_point(0);
  LAOBJ* prev_edge = lisp::nil();
  for (long long row = 1; row < n; ++row) {
    LAOBJ* p = points.end_point(row);
    LAOBJ* type = points.type(row);
    // Only a spline segment takes directions from its neighbours.
    LAOBJ* dirs = lisp::eq(type, kw("SPLINE-ARC"))
                      ? kcall("CALC-DIRS-FROM-POINTS-LIST", {list, lisp::integer(row), prev_edge})
                      : lisp::nil();
    if (!vec_equal(p, prev_point)) {
      drawn.emplace_back(points.row(row - 1));
      LAOBJ* edge = kcall("EDGE-BY-TWO-PTS", {lisp::list({prev_point, p}), points.sub_points(row), type, dirs, part});
      if (lisp::is_nil(edge)) {
        if (std::string problem =
                unmade_segment_problem(points.type(row), row, p, row + 1 == n, points.radius(row), list);
            !problem.empty()) {
          unmade_segment() = problem;
          return Values{lisp::nil(), lisp::nil()};
        }
      } else {
        pcall("ELAN-UI", "3DCV-UPDATE-PART", {item, lisp::list({edge})});
        LAOBJ* e = make_sel_item(edge, path, "*HOST-EDGE-3D-SELTYPE*");
        LAOBJ* radius = points.radius(row - 1);
        // The corner's vertex is looked for only where a bend can be made.
        LAOBJ* vertex = bend_possible(with_bends, prev_edge, radius) ? vertex_at(part, prev_point) : lisp::nil();
        path_wire_feedback_bend(part, prev_edge, e, vertex, prev_point, p, radius, lisp::integer(row), with_bends);
        prev_edge = e;
        built.push_back({lisp::Ref(e), row});
      }
    }
    prev_point = p;
  }
  if (n > 0) drawn.emplace_back(points.row(n - 1));

  // Pass 2: the markings, in the order the edges were built.
  std::vector<lisp::Ref> edges, sub_points;
  LAOBJ* path_start = n > 0 ? points.end_point(0) : lisp::nil();
  bool first = true;
  auto mark_start = [&](LAOBJ* vertex) {
    if (!lisp::is_nil(vertex) && !lisp::is_cons(vertex))
      path_attach_feedback_attr(vertex, kw("VALUES"),
                                lisp::list({kw("SEGMENT"), lisp::integer(0), kw("OPERATION"), kw("VERTEX")}));
  };
  for (const Built& b : built) {
    LAOBJ* e = b.edge;
    LAOBJ* row = lisp::integer(b.row);
    // The path's start vertex: on the first edge, when it starts at the path's
    // first point (rows at one place before it were left out).
    bool at_start = first && vec_equal(points.end_point(b.row - 1), path_start);
    first = false;
    if (!edge_exists(e)) {
      // A bend used the whole segment up: the bend starts at the path's start.
      if (at_start) mark_start(vertex_at(part, path_start));
      continue;
    }
    edges.push_back(b.edge);
    path_attach_feedback_attr(e, kw("SEGMENT"), row);
    auto [start, end] = segment_ends(e);
    if (at_start) mark_start(start);
    path_attach_feedback_attr(end, kw("SEGMENT"), row);
    long long k = 1;
    for (LAOBJ* l = points.sub_points(b.row); lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(l), ++k) {
      LAOBJ* v = kcall("CREATE-WIRE-VTX", {part, lisp::car(l)});
      if (!lisp::is_nil(v))
        path_attach_feedback_attr(v, kw("VALUES"), lisp::list({kw("SEGMENT"), row, kw("SUB-POINT"), lisp::integer(k)}));
      sub_points.emplace_back(lisp::car(l));
    }
  }
  if (fdbk_pts && !sub_points.empty())
    kcall("KRO-SHOW-FEEDBACK-POINT",
          {lisp::list(sub_points), kw("FEEDBACK-TYPE"), kw("I-PTS"), kw("COLOR"), kvalue("*KRO-I-PT-FEEDBACK-COLOR*")});
  return Values{lisp::list(edges), lisp::list(drawn)};
}

// A wire refused for a segment its builder could not make says so.
Values told_unmade(const Values& v) {
  if (!unmade_segment().empty()) refuse_row(unmade_segment());
  return v;
}

LAOBJ* wire_feedback(LAOBJ* part, LAOBJ* points, LAOBJ* with_bends, LAOBJ* fdbk_pts) {
  return drawn_rows(told_unmade(wire_feedback_segments(part, points, frame::truthy(fdbk_pts), with_bends, false)));
}

// ------------------------------------------------------------ deleting

LAOBJ* delete_wire_obj(LAOBJ* w) {
  // A pathname stands for the part it names; anything but a model item is no
  // wire part, and nothing is deleted.
  if (lisp::is_string(w)) w = host_call("HOST-PATHNAME-TO-OBJ", {w});
  if (!is_sel_item(w) || !frame::truthy(host_call("HOST-INQ-WIRE-PART-P", {w}))) return lisp::nil();
  std::vector<lisp::Ref> path = lisp::to_vector(sel_item_path(w));
  if (path.size() < 2) return lisp::nil();
  LAOBJ* part = path[path.size() - 1];
  LAOBJ* owner = path[path.size() - 2];
  LAOBJ* position = pcall("ELAN", "INQ_CHILD_POSITION", {owner, part, lisp::integer(0)});
  if (lisp::is_integer(position) && lisp::to_integer(position) >= 0)
    pcall("ELAN", "ELIMINATE_CHILD", {owner, position});
  pcall("DSM", "NOTE-STATE", {lisp::symbol_value(frame::sym("K2", "*K2-STATE-MANAGER*"))});
  pcall("EVENT", "PROCESS-EVENT", {lisp::symbol_value(frame::sym("EVENT", "*CHANGED-PARCEL-TREE-EVENT*"))});
  pcall("EVENT", "PROCESS-EVENT", {lisp::symbol_value(frame::sym("EVENT", "*CHANGE-CURRENT-EVENT*"))});
  return lisp::t();
}

LAOBJ* delete_cable_wire_feedback(bool keep) {
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  if (lisp::is_nil(wire)) {
    set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());  // a stale pathname is dropped
    return lisp::nil();
  }
  if (!keep) {
    kcall("DELETE-WIRE-OBJ", {wire});
    set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());
  }
  return lisp::t();
}

// ------------------------------------------------------------ the preview

LAOBJ* color_value(LAOBJ* color) { return lisp::is_integer(color) ? color : host_call("HOST-RGB-TO-COLOR", {color}); }

// The standing preview moved in place to rows (which it takes over): only
// the segments and bends next to the rows that changed are made again. NIL
// when it cannot be (no standing preview of straight rows in that colour, or
// the host declines); rows are left as they were then.
LAOBJ* moved_in_place(std::vector<PathRow>& rows, LAOBJ* with_bends, LAOBJ* color) {
  std::optional<StandingPath>& standing = standing_path();
  if (!standing || lisp::is_nil(standing->color) || !lisp::equal(standing->color, color)) return lisp::nil();
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  LAOBJ* name = lisp::is_nil(wire) ? lisp::nil() : part_pathname(wire);
  if (!lisp::is_string(name) || lisp::to_utf8(name) != standing->wire) return lisp::nil();
  host::wire::PathBuildOptions options = path_build_options(with_bends);
  if (options.bends != standing->options.bends || options.tangency_tolerance != standing->options.tangency_tolerance)
    return lisp::nil();
  std::optional<host::wire::BuiltPath> moved =
      host::wire::move_straight_path(wire, standing->built, standing->rows, rows, options);
  if (!moved) return lisp::nil();
  standing->rows = std::move(rows);
  standing->built = std::move(*moved);
  BendFill fill;
  FillRows laid(laid_path(standing->rows));
  show_build_notes(wire, standing->rows, standing->built.notes);
  bends_made(standing->built);
  fill.done(wire);
  keep_drawn_rows(wire, laid.path());
  tell_turn_back(laid.path());
  return wire;
}

// A check wire is built and read beside the standing preview: what the
// preview's own build left stays for the preview (a point typed or moved
// next changes it in place), whatever way the check ends.
class StandingKept {
 public:
  explicit StandingKept(bool check) : check_(check) {
    if (check_) kept_ = std::move(standing_path());
  }
  ~StandingKept() {
    if (check_) standing_path() = std::move(kept_);
  }
  StandingKept(const StandingKept&) = delete;
  StandingKept& operator=(const StandingKept&) = delete;

 private:
  bool check_;
  std::optional<StandingPath> kept_;
};

// The last preview drawn from the points table, however it was drawn: its
// part, what its wire held then (the content stamp, which measuring the
// path leaves as it is and a return to a checkpoint taken since gives back
// with the copy of the wire) and the table as the rows were read from it.
struct DrawnFromTable {
  std::string wire;
  std::uint64_t content = 0;
  TableSource source;
};
std::optional<DrawnFromTable>& drawn_from_table() {
  static auto* drawn = new std::optional<DrawnFromTable>();  // lives for the process
  return *drawn;
}

LAOBJ* wire_feedback_of_table(LAOBJ* check_points, LAOBJ* with_bends, LAOBJ* fdbk_pts, LAOBJ* color);

LAOBJ* turn_wire_feedback_on(LAOBJ* check_points, LAOBJ* with_bends, LAOBJ* fdbk_pts, LAOBJ* color) {
  if (!lisp::is_nil(check_points)) {
    PreviewMessages told(std::nullopt);
    return wire_feedback_of_table(check_points, with_bends, fdbk_pts, color);
  }
  drawn_from_table().reset();
  TableSource source = TableSource::now();
  // The preview is drawn again after inputs that change nothing it says:
  // what it said already, and still says, is not told again.
  PreviewMessages told(source);
  LAOBJ* wire = wire_feedback_of_table(check_points, with_bends, fdbk_pts, color);
  if (!lisp::is_nil(wire)) told.drawn();
  // The preview's name, as the transient variable keeps it (no host call on
  // the typing path).
  LAOBJ* name = get_kro_var(kw("WIRE-FEEDBACK"));
  if (!lisp::is_nil(wire) && lisp::is_string(name))
    drawn_from_table() = DrawnFromTable{lisp::to_utf8(name), host::wire::wire_content_stamp(wire), std::move(source)};
  return wire;
}

LAOBJ* wire_feedback_of_table(LAOBJ* check_points, LAOBJ* with_bends, LAOBJ* fdbk_pts, LAOBJ* color) {
  bool check = !lisp::is_nil(check_points);
  StandingKept standing_kept(check);
  // A refusal below tells its own reason: none is left from an earlier wire.
  unmade_segment().clear();
  std::optional<TableSource> source;
  // The readers the table's rows are read through (those in effect as the
  // reading starts: the plug-in's own redefine nothing on the way).
  std::vector<lisp::Ref> readers;
  if (!check) {
    table_refusal().clear();
    source = TableSource::now();
    readers = own_readers().in_effect();
  }
  // A typed, inserted or moved point changes a row or two of the standing
  // preview's: the rows are read again only where they changed.
  bool move_tried = false;
  if (std::optional<StandingPath>& standing = standing_path(); !check && standing && standing->source)
    if (std::optional<RowsAgain> again = table_rows_again(*standing, own_readers().own(readers))) {
      if (refused_rows(again->rows)) return lisp::nil();
      move_tried = true;
      if (LAOBJ* moved = moved_in_place(again->rows, with_bends, color_value(color)); !lisp::is_nil(moved)) {
        standing_path()->source = source;
        standing_path()->readers = std::move(readers);
        standing_path()->cells = std::move(again->cells);
        standing_path()->head_known = again->head;
        standing_path()->tail_known = again->tail;
        return moved;
      }
    }
  // The table's path is read and parsed once, for the check and for the wire.
  lisp::Ref points = check ? check_points : kcall("CREATE-POINTS-RAD-LIST");
  // A row without all its coordinates ends the list read from the table: the
  // path is refused there, not drawn short of it.
  if (!check)
    if (std::string missing = path_rows_missing(points); !missing.empty()) {
      table_refusal() = missing;
      refuse_row(missing);
      return lisp::nil();
    }
  // A refused path is refused before the preview it would replace goes.
  Rows rows(points);
  std::optional<std::vector<PathRow>> straight = straight_rows(rows);
  if (straight ? refused_rows(*straight) : refused_path(rows, points)) return lisp::nil();
  if (!check && straight && !move_tried)
    if (LAOBJ* moved = moved_in_place(*straight, with_bends, color_value(color)); !lisp::is_nil(moved)) {
      // Rows read whole (perhaps through a customized reader) are known by no table cells.
      standing_path()->source = source;
      standing_path()->readers = std::move(readers);
      standing_path()->cells.clear();
      standing_path()->head_known = standing_path()->tail_known = 0;
      return moved;
    }
  if (!check) standing_path().reset();
  kcall("DELETE-CABLE-WIRE-FEEDBACK", {kw("KEEP-WIRE"), frame::boolean(check)});
  LAOBJ* old_color = host_call("HOST-INQ-DEFAULT-PART-COLOR");
  LAOBJ* current = host_call("HOST-INQ-CURR-PART");
  LAOBJ* base = host_call("HOST-GEN-OBJ-BASENAME", {kw("PART"), kw("PREFIX"), lisp::string("cable-fdbk")});
  LAOBJ* name = lisp::string("/" + lisp::to_utf8(base));
  pcall("ELAN", "SET-DEFAULT-PART-COLOR", {color_value(color)});
  lisp::Result made = lisp::call(frame::sym("ELAN-UI", "3DCV-MAKE-NEW-PART-FROM-STRING"), {name});
  pcall("ELAN", "SET-DEFAULT-PART-COLOR", {old_color});
  lisp::checked(made);
  LAOBJ* part = host_call("HOST-PATHNAME-TO-OBJ", {name});
  // An empty wire body from the start: the preview is a wire part even before
  // (or without) its first edge, so deleting it never misses it.
  host::wire::add_empty_body(part);
  auto restore_current = [&] {
    if (!lisp::is_nil(current)) pcall("ELAN", "SET_CURR_NPARCEL", {current});
  };
  LAOBJ* drawn = lisp::nil();
  try {
    std::optional<QuietBends> quiet;
    if (check) quiet.emplace();
    drawn =
        drawn_rows(wire_feedback_segments(part, points, rows, straight, frame::truthy(fdbk_pts), with_bends, false));
  } catch (const lisp::Error& e) {
    // A failure half-way leaves no half-built preview behind.
    kcall("DELETE-WIRE-OBJ", {part});
    restore_current();
    // A fault inside the geometry kernel while a segment or a corner is
    // worked out refuses the path in words, and the dialog goes on: a check
    // tells its caller why, a preview of the table tells the user.
    if (!kernel_failed(e.what())) throw;
    unmade_segment() =
        text::without_function_names(e.what()) + "; change the points of the path near it, or draw it again";
    if (!check) {
      table_refusal() = unmade_segment();
      refuse_row(unmade_segment());
    }
    return lisp::nil();
  } catch (...) {
    kcall("DELETE-WIRE-OBJ", {part});
    restore_current();
    throw;
  }
  restore_current();
  if (lisp::is_nil(drawn)) {
    kcall("DELETE-WIRE-OBJ", {part});
    // A check tells its caller why (unmade_segment); a preview of
    // the table tells the user, and the build.
    if (!check && !unmade_segment().empty()) {
      table_refusal() = unmade_segment();
      refuse_row(unmade_segment());
    }
    return lisp::nil();
  }
  if (!check) {
    set_kro_var(kw("WIRE-FEEDBACK"), name);
    // A preview of straight rows can later be moved in place.
    if (std::optional<StandingPath>& standing = standing_path(); standing && standing->wire == lisp::to_utf8(name)) {
      standing->color = lisp::Ref(color_value(color));
      standing->source = source;
      standing->readers = std::move(readers);
      // The lengths that follow walk the path the build has just made.
      host::wire::keep_built_walk(part, standing->built, standing->options);
    }
  }
  return part;
}

}  // namespace

const LaidPath* drawn_rows_of(LAOBJ* wire) {
  if (lisp::is_nil(wire)) return nullptr;
  LAOBJ* name = part_pathname(wire);
  if (!lisp::is_string(name)) return nullptr;
  const std::string named = lisp::to_utf8(name);
  const std::uint64_t stamp = host::wire::wire_stamp(wire);
  for (const DrawnRows& d : drawn_rows())
    if (d.wire == named && d.stamp == stamp) return &d.path;
  return nullptr;
}

const host::wire::BuiltPath* standing_preview_build(LAOBJ* wire) {
  const std::optional<StandingPath>& standing = standing_path();
  if (!standing || lisp::is_nil(wire)) return nullptr;
  LAOBJ* name = part_pathname(wire);
  if (!lisp::is_string(name) || lisp::to_utf8(name) != standing->wire) return nullptr;
  if (host::wire::wire_stamp(wire) != standing->built.body_version) return nullptr;
  return &standing->built;
}

std::optional<StandingPreview> standing_table_preview() {
  std::optional<StandingPath>& standing = standing_path();
  if (!standing || !standing->source || lisp::is_nil(standing->color)) return std::nullopt;
  // Rows read through a customization may read otherwise now, the table
  // unchanged: the rows must have been read through the plug-in's own
  // readers, and those must be in effect now (a redefinition given back
  // in between left rows read through it).
  if (!own_readers().own(standing->readers) || !own_readers().intact()) return std::nullopt;
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  const host::wire::BuiltPath* built = standing_preview_build(wire);
  if (!built || !standing->source->same(TableSource::now())) return std::nullopt;
  // The preview stands as a check would build it.
  host::wire::PathBuildOptions options = path_build_options(lisp::t());
  if (options.bends != standing->options.bends || options.tangency_tolerance != standing->options.tangency_tolerance)
    return std::nullopt;
  return StandingPreview{wire, &standing->rows, built, &standing->options};
}

bool preview_shows_table() {
  const std::optional<DrawnFromTable>& drawn = drawn_from_table();
  if (!drawn) return false;
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  if (lisp::is_nil(wire)) return false;  // none, or its part is gone
  LAOBJ* name = get_kro_var(kw("WIRE-FEEDBACK"));
  return lisp::is_string(name) && lisp::to_utf8(name) == drawn->wire &&
         host::wire::wire_content_stamp(wire) == drawn->content && drawn->source.same(TableSource::now());
}

PreviewMarksChange::PreviewMarksChange() : showed_(false) {
  try {
    showed_ = preview_shows_table();
  } catch (const lisp::Error&) {
    drawn_from_table().reset();  // not known: the next build draws the preview again
  }
}

PreviewMarksChange::~PreviewMarksChange() {
  std::optional<DrawnFromTable>& drawn = drawn_from_table();
  if (!showed_ || !drawn) return;
  try {
    LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
    if (!lisp::is_nil(wire)) drawn->content = host::wire::wire_content_stamp(wire);
  } catch (const lisp::Error&) {
    drawn.reset();  // not known: the next build draws the preview again
  }
}

void points_table_lengths_written(std::uint64_t revision_before) {
  const std::uint64_t now = host::tables::revision(kvalue("*KRO-POINTS-TABLE*"));
  std::optional<StandingPath>& standing = standing_path();
  if (standing && standing->source && standing->source->revision == revision_before) standing->source->revision = now;
  std::optional<DrawnFromTable>& drawn = drawn_from_table();
  if (drawn && drawn->source.revision == revision_before) drawn->source.revision = now;
}

void register_path_wire_functions() {
  def("TURN-CABLE-WIRE-FEEDBACK-ON", "(&key check-points (with-bends t) (fdbk-pts t) color)", [](const Args& a) {
    LAOBJ* color = lisp::is_nil(a["color"]) ? kvalue("*KRO-FEEDBACK-COLOR*") : a["color"];
    return turn_wire_feedback_on(a["check-points"], a.supplied("with-bends") ? a["with-bends"] : lisp::t(),
                                 a.supplied("fdbk-pts") ? a["fdbk-pts"] : lisp::t(), color);
  });
  def("CALC-WIRE-FEEDBACK", "(wire-part &key points-list with-bends (fdbk-pts t))", [](const Args& a) {
    return wire_feedback(a["wire-part"], a["points-list"], a["with-bends"],
                         a.supplied("fdbk-pts") ? a["fdbk-pts"] : lisp::t());
  });
  def("CALC-WIRE-FEEDBACK-SEGMENTS", "(wire-part &key points fdbk-pts with-bends)", [](const Args& a) {
    return told_unmade(
        wire_feedback_segments(a["wire-part"], a["points"], frame::truthy(a["fdbk-pts"]), a["with-bends"]));
  });
  def("DELETE-CABLE-WIRE-FEEDBACK", "(&key keep-wire)",
      [](const Args& a) { return delete_cable_wire_feedback(frame::truthy(a["keep-wire"])); });
  def("DELETE-WIRE-OBJ", "(wire-part)", [](const Args& a) { return delete_wire_obj(a["wire-part"]); });
  own_readers().keep();
}

}  // namespace cables
