// The rounded corners of the path preview. Each corner of the preview wire is
// rounded, as soon as its second segment edge exists, by a fillet edge of the
// corner's bend radius (the host's curve fillet, which trims both segment
// edges in place). Unless the wire is built for export, the sharp corner is
// put back as a vertex joined to the fillet's ends by two straight extension
// edges, so the table point stays visible and pickable where it is.
//
// A wire built without bends (:with-bends nil) keeps its corners sharp.
#include "cables/preview/path_bends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <optional>
#include <string>

#include "cables/build/profile.h"
#include "cables/model/cable_state.h"
#include "cables/model/point_text.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/fillet_refusal.h"
#include "host/plugin/geometry_limits.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

constexpr double kDefaultResolution = 1.0e-6;

LAOBJ* global() { return kw("GLOBAL"); }

LAOBJ* edge_point(LAOBJ* edge, LAOBJ* s, const char* what) {
  LAOBJ* answer = host_call("HOST-INQ-EDGE-PNT", {edge, kw("S"), s, kw(what), lisp::t(), kw("DEST-SPACE"), global()});
  return lisp::plist_get(answer, kw(what));
}

}  // namespace

// The resolution of the cable part being edited serves as angle tolerance.
LAOBJ* path_tangency_tolerance() {
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  LAOBJ* r = lisp::is_nil(part) ? lisp::nil() : host_call("HOST-INQ-PART-GEO-RESOLUTION", {part});
  return lisp::is_real(r) ? r : lisp::real(kDefaultResolution);
}

namespace {

// Whether two edges meet at p without a corner: their tangents there
// parallel within the path's tolerance, either way; or, for a bend of radius,
// turning so little that the bend would be shorter than the path's fit
// tolerance (the corner is built straight).
bool tangent_edges(LAOBJ* e1, LAOBJ* e2, LAOBJ* p, double radius = 0) {
  auto tangent = [&](LAOBJ* e) {
    LAOBJ* foot = host_call("HOST-PROJ-PNT-ON-EDGE", {e, p, kw("SOURCE-SPACE"), global()});
    return edge_point(e, pcall("K2", "HOST-EDGE-RELAX-PNT-S", {foot}), "TANGENT");
  };
  LAOBJ* t1 = tangent(e1);
  LAOBJ* t2 = tangent(e2);
  LAOBJ* a = lisp::real(std::abs(lisp::to_double(host_call("HOST-VEC-ANGLE-BETWEEN", {t1, t2}))));
  LAOBJ* tol = path_tangency_tolerance();
  return frame::truthy(host_call("HOST-NUM-EQUAL-P", {a, lisp::real(0.0), kw("RESOLUTION"), tol})) ||
         frame::truthy(host_call("HOST-NUM-EQUAL-P", {a, lisp::real(std::numbers::pi), kw("RESOLUTION"), tol})) ||
         host::corner_built_straight(radius, lisp::to_double(a));
}

// A tenth of the edge's parameter range away from its end at point.
LAOBJ* offset_pt_on_curve(LAOBJ* edge, LAOBJ* p) {
  LAOBJ* geo = host_call("HOST-INQ-EDGE-GEO", {edge, kw("DEST-SPACE"), global()});
  double s0 = lisp::to_double(pcall("K2", "HOST-EDGE-S-START", {geo}));
  double s1 = lisp::to_double(pcall("K2", "HOST-EDGE-S-END", {geo}));
  bool at_start = vec_equal(p, pcall("K2", "HOST-EDGE-START-PNT", {geo}));
  double from = at_start ? s0 : s1, to = at_start ? s1 : s0;
  return edge_point(edge, lisp::real(from + (to - from) / 10.0), "COORDINATES");
}

LAOBJ* path_xform(LAOBJ* part) { return pcall("ELAN", "PARCEL_PATH_XFORM", {sel_item_path(part)}); }

LAOBJ* vertex_position(LAOBJ* v, LAOBJ* space) {
  return host_call("HOST-INQ-VERTEX-GEO", {v, kw("DEST-SPACE"), space});
}

// The vertex of edge that is not at p: where the fillet ends on edge.
LAOBJ* other_vertex(LAOBJ* edge, LAOBJ* at_vertex, LAOBJ* p) {
  LAOBJ* v = path_vertices_of_edge(edge, at_vertex);
  if (!lisp::is_cons(v)) return v;
  // No vertex was selected at p: tell the two apart by position.
  for (LAOBJ* l = v; lisp::is_cons(l); l = lisp::cdr(l))
    if (!vec_equal(vertex_position(lisp::car(l), global()), p)) return lisp::car(l);
  return lisp::nil();
}

LAOBJ* straight_edge(LAOBJ* from, LAOBJ* to, LAOBJ* v1, LAOBJ* v2) {
  LAOBJ* line = pcall("GEO", "STRAIGHT", {kw("POS"), from, kw("DIR"), vec_subtract(to, from)});
  return pcall("K2", "EDGE-3D", {line, v1, v2});
}

// The corner vertex and the two extension edges from the fillet's ends to it.
void add_corner(LAOBJ* part, LAOBJ* body, LAOBJ* va, LAOBJ* vb, LAOBJ* corner, long long index) {
  LAOBJ* s = vertex_position(va, kw("LOCAL"));
  LAOBJ* e = vertex_position(vb, kw("LOCAL"));
  LAOBJ* c = into_part(corner, body, lisp::nil());
  // A fillet that ends at the corner itself needs no extension.
  if (vec_equal(c, s) || vec_equal(c, e)) return;
  LAOBJ* vc = pcall("K2", "VERTEX-3D", {c});
  LAOBJ* ext1 = straight_edge(s, c, sel_item_item(va), vc);
  LAOBJ* ext2 = straight_edge(c, e, vc, sel_item_item(vb));
  LAOBJ* item = sel_item_item(part);
  pcall("ELAN-UI", "3DCV-UPDATE-PART", {item, lisp::list({ext1, ext2})});
  LAOBJ* path = sel_item_path(part);
  LAOBJ* ext1_item = make_sel_item(ext1, path, "*HOST-EDGE-3D-SELTYPE*");
  LAOBJ* ext2_item = make_sel_item(ext2, path, "*HOST-EDGE-3D-SELTYPE*");
  LAOBJ* corner_vertex = path_vertices_of_edge(ext1_item, va);
  LAOBJ* n = lisp::integer(index);
  LAOBJ* values = lisp::list({kw("SEGMENT"), n, kw("OPERATION"), kw("VERTEX")});
  // A path that passes again through an earlier corner meets that corner's
  // vertex: it stays the earlier row's and is this row's too.
  LAOBJ* earlier = path_inq_feedback_attr(corner_vertex, kw("VALUES"));
  LAOBJ* earlier_row = lisp::plist_get(earlier, kw("SEGMENT"));
  if (lisp::eq(lisp::plist_get(earlier, kw("OPERATION")), kw("VERTEX")) && lisp::is_integer(earlier_row) &&
      !same_number(earlier_row, index)) {
    LAOBJ* rows = lisp::plist_get(earlier, kw("SEGMENTS"));
    if (lisp::is_nil(rows)) rows = lisp::list({earlier_row});
    rows = frame::call(frame::cl("APPEND"), {rows, lisp::list({n})});
    values = lisp::list({kw("SEGMENT"), earlier_row, kw("OPERATION"), kw("VERTEX"), kw("SEGMENTS"), rows});
  }
  path_attach_feedback_attr(corner_vertex, kw("VALUES"), values);
  path_attach_feedback_attr(ext1_item, kw("EXTENSION"), n);
  path_attach_feedback_attr(ext2_item, kw("EXTENSION"), lisp::integer(index + 1));
}

// Bend failures are shown unless a trial preview (a candidate point's
// check, a polyline for the build) is being drawn: the preview of the table
// that follows shows them once.
int g_quiet_bends = 0;

LAOBJ* wire_feedback_fillet(LAOBJ* part, LAOBJ* prev, LAOBJ* edge, LAOBJ* corner, LAOBJ* next, LAOBJ* radius,
                            LAOBJ* index_arg, LAOBJ* with_bends, bool* reported) {
  long long index = lisp::is_integer(index_arg) ? lisp::to_integer(index_arg) : 0;
  LAOBJ* body = part_body(part);
  LAOBJ* pick1 = offset_pt_on_curve(prev, corner);
  LAOBJ* pick2 = offset_pt_on_curve(edge, corner);
  LAOBJ* e1 = sel_item_item(prev);
  LAOBJ* e2 = sel_item_item(edge);
  LAOBJ* xform = path_xform(part);
  LAOBJ* setup = pcall("K2", "K2-FILLET-CURVE-SETUP", {e1, xform, e2, xform, corner, pick1, pick2});
  if (lisp::is_nil(setup)) return lisp::nil();
  LAOBJ* result = pcall("K2", "K2-FILLET-CURVE-CREATE",
                        {e1, xform, e2, xform, setup, radius, body, xform, kw("MERGE"), lisp::nil()});
  if (lisp::is_nil(result)) {
    // Told by what the kernel's fillet found, never guessed from the chords.
    *reported = true;
    path_bend_not_made(index + 1, host::wire::last_fillet_refusal());
    return lisp::nil();
  }
  LAOBJ* at_next = vertex_at(part, next);
  // A fillet that used up the whole second edge ends at the next point's
  // vertex, where it is now the only edge.
  bool edge_left = edge_exists(edge);
  LAOBJ* vb = edge_left ? other_vertex(edge, at_next, next) : at_next;
  LAOBJ* fillet = path_edges_of_vertex(vb, edge_left ? edge : lisp::nil(), false);
  if (lisp::is_nil(fillet) || lisp::is_cons(fillet)) return lisp::nil();
  LAOBJ* va = path_vertices_of_edge(fillet, vb);
  if (!lisp::eq(with_bends, kw("FOR-EXPORT")) && !lisp::is_nil(va) && !lisp::is_cons(va))
    add_corner(part, result, va, vb, corner, index);
  pcall("DSM", "NOTE-STATE", {lisp::symbol_value(frame::sym("K2", "*K2-STATE-MANAGER*"))});
  return fillet;
}

}  // namespace

LAOBJ* path_wire_feedback_bend(LAOBJ* part, LAOBJ* prev_edge, LAOBJ* edge, LAOBJ* vertex, LAOBJ* corner, LAOBJ* next,
                               LAOBJ* radius, LAOBJ* row_arg, LAOBJ* with_bends) {
  // Without bends the corners stay sharp.
  if (lisp::is_nil(with_bends)) return lisp::nil();
  if (lisp::is_nil(prev_edge) || lisp::is_nil(edge) || lisp::is_nil(vertex)) return lisp::nil();
  if (!lisp::is_real(radius) || !(lisp::to_double(radius) > 0)) return lisp::nil();
  if (tangent_edges(prev_edge, edge, corner, lisp::to_double(radius))) return lisp::nil();
  long long row = lisp::is_integer(row_arg) ? lisp::to_integer(row_arg) : 1;
  LAOBJ* index = lisp::integer(row - 1);
  bool reported = false;
  LAOBJ* fillet = wire_feedback_fillet(part, prev_edge, edge, corner, next, radius, index, with_bends, &reported);
  if (lisp::is_nil(fillet)) {
    if (!reported) path_no_blend(row);
    return lisp::nil();
  }
  bend_made(row);
  LAOBJ* vertices = path_vertices_of_edge(fillet, lisp::nil());
  path_attach_feedback_attr(fillet, kw("RAD"), radius);
  path_attach_feedback_attr(fillet, kw("OPERATION"), kw("BEND"));
  path_attach_feedback_attr(fillet, kw("SEGMENT"), index);
  for (LAOBJ* l = lisp::is_cons(vertices) ? vertices : lisp::list({vertices}); lisp::is_cons(l); l = lisp::cdr(l))
    path_attach_feedback_attr(lisp::car(l), kw("SEGMENT"), index);
  return fillet;
}

namespace {

// The refusals of the fill under way, and those kept with the wires that
// fills left (the last few: a build sweeps the wire of a recent preview), by
// what the wire holds: a return to a checkpoint (a failed build, a trial
// profile) gives the wire back with its refusals.
std::vector<std::pair<long long, host::FilletRefusal>> g_filling;
// The corners (their points, 1-based) the fill under way rounded with a bend.
std::vector<long long> g_bent;
int g_fills = 0;
struct KeptRefusals {
  std::uint64_t stamp;
  std::vector<std::pair<long long, host::FilletRefusal>> bends;
  // Whether the fill looked for the radii that fit a corner it refused: one
  // that did not (a trial asking only whether the bends are made) answers
  // only such a trial.
  bool fits_sought = true;
};
std::deque<KeptRefusals> g_kept;
constexpr std::size_t kKeptFills = 16;

}  // namespace

void path_bend_not_made(long long point, const host::FilletRefusal& why) {
  g_filling.emplace_back(point, why);
  if (g_quiet_bends != 0) return;
  // A path that turns back on itself there is told so once the fill is done.
  const LaidPath* laid = fill_rows();
  if (laid && turns_back(*laid, point)) return;
  // With no cable dialog running the path is a caller's, whose build checks
  // no design rule: the words ask none either, as the build's do, so that
  // the preview and the build name one limit for one path.
  const bool callers = !cable_dialog_runs();
  std::optional<RulesNotApplied> no_rules;
  if (callers) no_rules.emplace();
  tell_preview_message(lisp::string(bend_refusal_text(point, why, bend_setting(laid, point, callers))),
                       PreviewSaid::advice);
}

void bend_made(long long point) { g_bent.push_back(point); }

void bends_made(const host::wire::BuiltPath& built) {
  for (const host::wire::BuiltRow& row : built.rows)
    if (row.fillet != 0) g_bent.push_back(row.row);
}

void tell_turn_back(const LaidPath& path) {
  if (g_quiet_bends != 0) return;
  // A corner the fill rounded is a hairpin bend, which the build sweeps as
  // drawn: only a turn back left sharp is one the sweep takes for a reversal.
  for (long long point = 2; point < static_cast<long long>(path.size()); ++point)
    if (turns_back(path, point) && std::find(g_bent.begin(), g_bent.end(), point) == g_bent.end()) {
      tell_preview_message(lisp::string("The path " + turn_back_text(path, point)), PreviewSaid::advice);
      return;
    }
}

BendFill::BendFill() {
  if (g_fills++ == 0) {
    g_filling.clear();
    g_bent.clear();
  }
}
BendFill::~BendFill() { --g_fills; }

void BendFill::done(LAOBJ* part) {
  std::uint64_t stamp = host::wire::wire_content_stamp(part);
  if (stamp == 0) return;
  // One entry for each wire's content: a fill that sought the fits takes
  // its place; one that did not leaves a fill's that did (the same bends
  // refused, with their fits), kept as the latest.
  const bool sought = !host::fits_unsought();
  KeptRefusals kept{stamp, g_filling, sought};
  for (const KeptRefusals& k : g_kept)
    if (k.stamp == stamp && k.fits_sought && !sought) kept = k;
  std::erase_if(g_kept, [&](const KeptRefusals& k) { return k.stamp == stamp; });
  g_kept.push_back(std::move(kept));
  if (g_kept.size() <= kKeptFills) return;
  // The standing preview's refusals stay however many trial wires (a limit
  // searched for, a radius tried) are filled after it: a build sweeps that
  // wire and names the cause its fill found.
  LAOBJ* standing = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  const std::uint64_t standing_stamp = lisp::is_nil(standing) ? 0 : host::wire::wire_content_stamp(standing);
  auto oldest =
      std::find_if(g_kept.begin(), g_kept.end(), [&](const KeptRefusals& k) { return k.stamp != standing_stamp; });
  g_kept.erase(oldest == g_kept.end() ? g_kept.begin() : oldest);
}

std::optional<host::FilletRefusal> refused_bend(LAOBJ* wire, long long point) {
  // No path drawn (its rows cannot be drawn): no bend of it was refused.
  if (lisp::is_nil(wire)) return std::nullopt;
  std::uint64_t stamp = host::wire::wire_content_stamp(wire);
  // A fill that did not seek the fits answers only a trial that does not.
  const bool unsought = host::fits_unsought();
  for (const KeptRefusals& k : g_kept)
    if (k.stamp == stamp && (k.fits_sought || unsought))
      for (const auto& [at, why] : k.bends)
        if (at == point) return why;
  return std::nullopt;
}

void path_no_blend(long long point) {
  if (g_quiet_bends == 0)
    tell_preview_message(format("Failed to create the blend at point ~A", {lisp::integer(point)}), PreviewSaid::advice);
}

FillApart::FillApart() : refused_(std::move(g_filling)), bent_(std::move(g_bent)) {
  g_filling.clear();
  g_bent.clear();
}
FillApart::~FillApart() {
  g_filling = std::move(refused_);
  g_bent = std::move(bent_);
}

QuietBends::QuietBends() { ++g_quiet_bends; }
QuietBends::~QuietBends() { --g_quiet_bends; }

void register_path_bends_functions() {
  def("TANGENT-EDGES", "(edge1 edge2 point)",
      [](const Args& a) { return frame::boolean(tangent_edges(a["edge1"], a["edge2"], a["point"])); });
  def("CALC-OFFSET-PT-ON-CURVE", "(edge point)",
      [](const Args& a) { return offset_pt_on_curve(a["edge"], a["point"]); });
  def("CALC-WIRE-FEEDBACK-BEND", "(wire-part prev-edge edge vertex corner-point next-point radius row with-bends)",
      [](const Args& a) {
        return path_wire_feedback_bend(a["wire-part"], a["prev-edge"], a["edge"], a["vertex"], a["corner-point"],
                                       a["next-point"], a["radius"], a["row"], a["with-bends"]);
      });
  def("CALC-WIRE-FEEDBACK-FILLET", "(wire-part prev-edge edge vertex corner-point next-point radius index with-bends)",
      [](const Args& a) {
        bool reported = false;
        return wire_feedback_fillet(a["wire-part"], a["prev-edge"], a["edge"], a["corner-point"], a["next-point"],
                                    a["radius"], a["index"], a["with-bends"], &reported);
      });
}

host::wire::PathBuildOptions path_build_options(LAOBJ* with_bends) {
  host::wire::PathBuildOptions o;
  o.attribute = "cable-path";
  o.bends = lisp::is_nil(with_bends)                 ? host::wire::Bends::none
            : lisp::eq(with_bends, kw("FOR-EXPORT")) ? host::wire::Bends::for_export
                                                     : host::wire::Bends::with_corners;
  o.tangency_tolerance = lisp::to_double(path_tangency_tolerance());
  return o;
}

// What the build tells a person, in the words the step-by-step build uses:
// a bend the kernel refused once, with the room it needs.
void show_build_notes(LAOBJ* part, const std::vector<host::wire::PathRow>& rows,
                      const std::vector<host::wire::BuildNote>& notes) {
  using Kind = host::wire::BuildNote::Kind;
  long long refused = -1;
  for (const host::wire::BuildNote& n : notes) {
    switch (n.kind) {
      case Kind::bend_refused:
        path_bend_not_made(n.row, n.refusal);
        refused = n.row;
        break;
      case Kind::no_blend:
        if (n.row != refused) path_no_blend(n.row);
        break;
      case Kind::no_vertex:
        // Looked for again through the selection call, which says why it failed.
        vertex_at(part, point(n.point[0], n.point[1], n.point[2]));
        break;
    }
  }
}

}  // namespace cables
