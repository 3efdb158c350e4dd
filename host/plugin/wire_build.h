// The path wire of straight segments built natively: a plug-in that shows a
// path of points as a wire part (the cable preview) hands the host its rows
// once, and the host makes in the part's wire body what the step-by-step
// modeling calls would make, in the same order: the segment edges, the
// rounded corner at every point with its corner vertex and extension edges,
// the free vertices of sub-points, and the attribute marks that tie each
// entity to its row. The part's body changes in place; no selection item,
// kernel handle or inquiry value is made on the way.
//
// A standing path can then be moved in place: rows that changed have their
// segment edges and bends rebuilt, everything else stays as it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin/fillet_refusal.h"
#include "host/plugin/lisp.h"
#include "host/plugin/sweep_measures.h"
#include "host/plugin/wire_walk.h"

namespace host::wire {

using Point = std::array<double, 3>;

// The coordinates of a host 3D point with real coordinates; nothing for
// anything else.
std::optional<Point> point_coordinates(LAOBJ* x);
// A host 3D point of three coordinate values as they are (make-gpnt3d).
LAOBJ* make_point(LAOBJ* x, LAOBJ* y, LAOBJ* z);
// Two points the host takes for one (host-vec-equal-p).
bool same_point(const Point& a, const Point& b);

struct PathRow {
  Point point;                    // where the row's segment ends (its last sub-point)
  std::vector<Point> sub_points;  // the row's sub-points, point last; empty when it has none
  lisp::Ref radius;               // the bend radius at the row's point, as given (any value)
};

enum class Bends { none, with_corners, for_export };

struct PathBuildOptions {
  std::string attribute;              // the mark's attribute name ("cable-path")
  Bends bends = Bends::with_corners;  // for_export leaves out corner vertices and extension edges
  double tangency_tolerance = 1e-6;   // corner angles this near 0 or pi are no corner
};

// Something a person is told about a corner or a vertex, in build order.
struct BuildNote {
  enum class Kind {
    bend_refused,  // the kernel refused the fillet: message, then "no blend"
    no_blend,      // no blend was made at the corner of row
    no_vertex,     // no vertex at point: the selection call tells why
  };
  Kind kind;
  long long row = 0;
  std::string message;          // the kernel's text (bend_refused)
  host::FilletRefusal refusal;  // why the kernel refused the fillet (bend_refused)
  Point point{};                // no_vertex
};

// Why the last fillet k2::k2-fillet-curve-create refused (answering NIL) was
// refused, as the kernel found it.
host::FilletRefusal last_fillet_refusal();

// The measures the last refusal of a sweep named (the cable's build's, or a
// trial's), where message (the host's error text) holds that refusal's
// text: the numbers as the sweep found them, which its text writes to six
// digits. Nothing for a message of another refusal.
std::optional<host::SweepMeasures> sweep_measures(std::string_view message);

// The entities a segment row made, by entity id (0: none).
struct BuiltRow {
  long long row = 0;
  std::uint64_t edge = 0;         // the segment edge
  bool kept = false;              // whether the edge is in the wire (a bend may have used it up)
  double s_start = 0, s_end = 0;  // the edge's curve range as made, before bends trimmed it
  std::uint64_t fillet = 0, corner = 0, extension1 = 0, extension2 = 0;  // the bend at the row's start
  std::vector<std::uint64_t> sub_point_vertices;
};

struct BuiltPath {
  std::vector<BuiltRow> rows;  // the rows that made a segment edge, in build order
  std::vector<BuildNote> notes;
  std::uint64_t body_version = 0;  // the body's change count when the build ended
  // Built into an empty body: the path's marked edges (with the attribute's
  // "SEGMENT" key) are exactly the rows' bends and kept segment edges.
  bool whole = false;
};

// Builds the path of straight segments into part (a selection item of a wire
// part with a wire body) from rows in model coordinates. A row at the same
// place as the one before makes no segment. Fails (a host error) for a part
// that holds no wire body or is read-only; the rows are not checked for
// closing or finiteness (the caller refuses those first).
BuiltPath build_straight_path(LAOBJ* part, const std::vector<PathRow>& rows, const PathBuildOptions& options);

// Gives part (a selection item of a wire part) an empty wire body where it
// has none, as (add_body_to_part part (make-body-from-cvs nil)) would, but
// with no Lisp handle to the body: the body goes when its part goes, not
// when the collector next finalizes a handle. Fails as build_straight_path.
void add_empty_body(LAOBJ* part);

// The selection item of an entity of part's wire body, and whether the
// entity is still in that body.
LAOBJ* edge_item(LAOBJ* part, std::uint64_t edge);
bool in_wire(LAOBJ* part, std::uint64_t entity);
// The vertex that item (a selection item of a vertex of a wire part, as
// create-wire-vtx answers it) names, as the part's wire body holds it now,
// found by its id: a return to a checkpoint gives the wire back as a copy
// whose entities are new objects under the old ids, so a vertex handle kept
// from before belongs to no body any more. NIL when the part, its wire or
// the vertex is gone, and for anything that is no such item.
LAOBJ* wire_vertex_now(LAOBJ* item);
// The change stamp of part's wire body (0: no wire body): equal to a
// BuiltPath's body_version while the wire is as that build left it.
std::uint64_t wire_stamp(LAOBJ* part);
// The content stamp of part's wire body (0: no wire body): the same for a
// wire given back by a return to a checkpoint while it holds what it held.
std::uint64_t wire_content_stamp(LAOBJ* part);

// Hands a path just built into part (whole, the wire as the build left it)
// to the kept path walk (wire_walk.h): the next walk along the path's marks
// from its start takes the path's edges from the build, checked to make one
// open chain, instead of looking for them vertex by vertex. Whatever changes
// the model or the wire before that walk makes it walk as ever.
void keep_built_walk(LAOBJ* part, const BuiltPath& built, const PathBuildOptions& options);

// Whether the kernel's fillet rounds the corner between the straight from
// before to corner and the one from corner to after with a bend of radius,
// each straight as short as the bend at its far end leaves it (before_taken
// and after_taken of it taken there): tried as the path's build makes the
// bend, in a body of its own, the model unchanged.
bool straight_bend_fits(const Point& before, const Point& corner, const Point& after, double before_taken,
                        double after_taken, double radius);

// An edge a full build of a path makes, as the path walk reads it: the
// :segment mark it carries (a segment edge its row, a bend its corner's
// row) and its facts.
struct WindowEdge {
  long long segment = 0;
  bool bend = false;
  EdgeFacts facts;
};

// The edges a full build of a path of straight rows makes near a few of its
// rows, worked out in a scratch wire placed as part (a selection item of a
// wire part), without building the path or changing the model. rows are
// the path's rows from a to b, with the row before a first where the path
// goes on before it (before) and the row after b last where it goes on
// after it (after); segment numbers count from the first of rows. The
// answer, in the walk's order, holds the bends at the corners a+1 .. b-1 and
// the segments a+2 .. b-1, and a+1 or b too where the path starts at a or
// ends at b: what a build of the rows a .. b alone makes as the whole path
// makes it. Nothing when the answer might not be the whole path's: a corner
// near the rows whose bend the build might or might not make, or whose bend
// could reach the next one, rows with sub-points or at one place, a bend
// the kernel refuses.
std::optional<std::vector<WindowEdge>> straight_window_edges(LAOBJ* part, const std::vector<PathRow>& rows, bool before,
                                                             bool after, const PathBuildOptions& options);

// Moves a standing path in place: built is what build_straight_path (or an
// earlier move) answered for old_rows in part, and rows are the same number
// of rows with a few changed. The segment edges, bends, corner vertices and
// sub-point vertices next to the changed rows are rebuilt, the rest kept; the
// answer is what a full build of rows would answer, the wire the same but
// for entity ids and body order. rows may also hold one more row than
// old_rows, appended at the end: the old last row's segment and the new one
// are made again with the bend between them. Nothing when the move cannot be made in
// place (the part changed since or is not its owner's last child, a bend
// near the rows uses a segment up, fails or goes, rows at one place,
// sub-points, another count of rows, no row changed): the part is then
// left as it was.
std::optional<BuiltPath> move_straight_path(LAOBJ* part, const BuiltPath& built, const std::vector<PathRow>& old_rows,
                                            const std::vector<PathRow>& rows, const PathBuildOptions& options);

// Why the section drawn on the workplane wp, swept along the path of
// straight rows as build_straight_path rounds it, would be refused: the
// sweep's own refusal, or nothing where the sweep makes the solid. The
// whole sweep is tried (its checks and the kernel's solid) along a scratch
// wire placed as part; nothing is built and the model is unchanged. The
// workplane stands where the cable's profile stands at the path's start.
std::optional<std::string> straight_path_sweep_refusal(LAOBJ* part, LAOBJ* wp, const std::vector<PathRow>& rows,
                                                       const PathBuildOptions& options);

}  // namespace host::wire
