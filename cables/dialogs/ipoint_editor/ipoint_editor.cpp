// The interpolation-point editor (see ipoint_editor.h). The picked point is
// named by its segment (the row whose point ends the spline) and its place
// n in the working list (S I1 ... Ik E), S the segment's start point; both
// are kept from the pick, since every write redraws the preview wire the
// picked vertex belongs to. Deleting and splitting work by that place, not
// by value, so the segment's own start or end point is never taken for an
// interpolation point that happens to coincide with it.
#include "cables/dialogs/ipoint_editor/ipoint_editor.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/dialogs/point_editor/editor_fields.h"
#include "cables/dialogs/point_editor/point_drag.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/dialog_decl.h"

namespace cables {
namespace {

using editor_fields::check_zero;
using editor_fields::enable;
using editor_fields::point;
using editor_fields::show;
using host::dialogs::CheckResult;
using host::dialogs::DialogDecl;
using host::dialogs::DialogKind;
using host::dialogs::DialogRun;
using host::dialogs::Ending;
using host::dialogs::InputKind;
using host::dialogs::UiType;
using host::dialogs::ValueType;
using host::dialogs::VarDecl;
using lisp::Args;
using lisp::Values;

constexpr const char* kName = "rigid_cable_edit_i_point";
constexpr const char* kLispName = "RIGID_CABLE_EDIT_I_POINT";

bool mode(DialogRun& run, const char* var) { return truthy(run.get(var)); }

bool is_ok(LAOBJ* answer) { return lisp::is_keyword(answer) && lisp::symbol_name(answer) == "OK"; }

bool picked(DialogRun& run) { return !lisp::is_nil(run.get("i_vertex")) && lisp::is_integer(run.local("segment")); }
long long segment(DialogRun& run) { return lisp::to_integer(run.local("segment")); }
long long place(DialogRun& run) { return lisp::to_integer(run.local("sub-point")); }

std::vector<lisp::Ref> spline_points(DialogRun& run) { return lisp::to_vector(run.local("spline-points")); }
void set_spline_points(DialogRun& run, const std::vector<lisp::Ref>& points) {
  run.set_local("spline-points", lisp::list(points));
}

// An interpolation vertex of the preview wire: its row and its place.
bool interpolation_vertex(LAOBJ* v) {
  if (!is_sel_item(v)) return false;
  return is_ok(kcall("IS-INTERPOLATION-PT", {v}));
}

void show_coordinates(DialogRun& run, LAOBJ* p) {
  run.set("x_coor", check_zero(host_call("GPNT3D-X", {p})));
  run.set("y_coor", check_zero(host_call("GPNT3D-Y", {p})));
  run.set("z_coor", check_zero(host_call("GPNT3D-Z", {p})));
  for (const char* v : {"x_coor", "y_coor", "z_coor"}) run.value_to_gui(v);
}

// reset-default-vals: the vertex becomes the edited point.
void take_vertex(DialogRun& run, LAOBJ* v) {
  LAOBJ* attrs = kcall("INQ-FEEDBACK-ATTR", {v});
  LAOBJ* seg = lisp::plist_get(attrs, kw("SEGMENT"));
  LAOBJ* n = lisp::plist_get(attrs, kw("SUB-POINT"));
  run.set_local("segment", seg);
  run.set_local("sub-point", n);
  LAOBJ* at = host_call("HOST-INQ-VERTEX-GEO", {v, kw("DEST-SPACE"), kw("GLOBAL")});
  run.set_local("init_coord", at);
  std::vector<lisp::Ref> points{lisp::Ref(kcall("GET-CABLE-POINT", {seg}))};
  for (const lisp::Ref& p : lisp::to_vector(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {seg}))) points.push_back(p);
  set_spline_points(run, points);
  show_coordinates(run, at);
  enable(run, "next", false);
}

// The picked point is gone (deleted, or its segment split): nothing names
// it until a point is picked again.
void forget_point(DialogRun& run) {
  run.set("i_vertex", lisp::nil());
  run.value_to_gui("i_vertex");
  run.set_local("segment", lisp::nil());
  run.set_local("sub-point", lisp::nil());
}

void delete_polestar(DialogRun& run) {
  LAOBJ* c = run.local("polestar");
  if (!lisp::is_nil(c)) host_call("HOST-DELETE-POLESTAR", {c});
  run.set_local("polestar", lisp::nil());
}

void set_var_visibility(DialogRun& run) {
  bool edit = mode(run, "edit_i_pt");
  bool point = picked(run);
  for (const char* v : {"x_coor", "y_coor", "z_coor"}) {
    show(run, v, edit);
    // Coordinates move the picked point: with none picked they are off.
    enable(run, v, point);
  }
  if (edit) {
    enable(run, "next", run.flag("prev-next"));
  } else {
    run.set_flag("prev-next", run.enabled("next"));
    enable(run, "next", true);
    delete_polestar(run);
  }
}

// save-sub-points: the segment's row takes the working list's sub-points.
void save_sub_points(DialogRun& run) {
  std::vector<lisp::Ref> points = spline_points(run);
  std::vector<lisp::Ref> sub(points.begin() + 1, points.end());
  kcall("KRO-WRITE-SUBPOINTS-TO-LTAB", {run.local("segment"), lisp::list(sub), kw("S-TYPE"), kw("SPLINE-ARC")});
}

// What a write of the editor was, as its message names the rows it wrote:
// they are taken, and what the preview then finds wrong with them says so
// and what the build will need, once.
constexpr const char* kMovedTaken = "The moved interpolation point was taken into the points table";
constexpr const char* kDeletedTaken =
    "The spline without the deleted interpolation point was taken into the points table";
constexpr const char* kSplitTaken = "The two splines of the split were taken into the points table";

LAOBJ* update_edit_points(DialogRun& run) {
  WrittenRows written(kMovedTaken);
  save_sub_points(run);
  return kcall("KRO-UPDATE-CABLE-FEEDBACK");
}

// The split: the segment ends at the picked point, and a new spline from
// there ends where the old one did. Both halves are spline segments: an arc
// split at its middle point keeps no arc without its middle.
void save_splitted_spline(DialogRun& run) {
  long long s = segment(run), n = place(run);
  std::vector<lisp::Ref> sub = spline_points(run);
  sub.erase(sub.begin());  // (I1 ... Ik E)
  std::vector<lisp::Ref> list = lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST", {kw("NUM-ROWS"), lisp::integer(s)}));
  std::vector<lisp::Ref> first(sub.begin(), sub.begin() + n);
  list.emplace_back(lisp::list({lisp::list(first), get_cable_var(kw("BEND_RAD")), kw("SPLINE-ARC")}));
  LAOBJ* own =
      lisp::car(kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(s), kw("NUM-ROWS"), lisp::integer(1)}));
  std::vector<lisp::Ref> rest(sub.begin() + n, sub.end());
  list.emplace_back(lisp::list({lisp::list(rest), lisp::nth(own, 1), kw("SPLINE-ARC")}));
  for (const lisp::Ref& e : lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(s + 1)})))
    list.push_back(e);
  kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {lisp::list(list)});
}

// ok-action, run by Next and OK.
LAOBJ* ok_action(DialogRun& run) {
  if (!picked(run)) return lisp::nil();
  if (mode(run, "delete_i_pt")) {
    std::vector<lisp::Ref> points = spline_points(run);
    long long n = place(run);
    if (n >= 1 && n + 1 < static_cast<long long>(points.size())) points.erase(points.begin() + n);
    set_spline_points(run, points);
  }
  WrittenRows written(mode(run, "split_i_pt") ? kSplitTaken : mode(run, "delete_i_pt") ? kDeletedTaken : kMovedTaken);
  if (mode(run, "split_i_pt"))
    save_splitted_spline(run);
  else
    save_sub_points(run);
  return kcall("KRO-UPDATE-CABLE-FEEDBACK");
}

// The path as the move would leave it: the segment's row with the point
// moved, every other row as the table holds it.
LAOBJ* path_with_point_at(DialogRun& run, LAOBJ* p) {
  std::vector<lisp::Ref> rows = lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST"));
  const long long s = segment(run), n = place(run);
  std::vector<lisp::Ref> points = spline_points(run);
  if (s < 1 || s >= static_cast<long long>(rows.size()) || n < 1 || n + 1 >= static_cast<long long>(points.size()))
    return lisp::nil();
  points[static_cast<std::size_t>(n)] = lisp::Ref(p);
  std::vector<lisp::Ref> row = lisp::to_vector(rows[static_cast<std::size_t>(s)].get());
  row.at(0) = lisp::Ref(lisp::list(std::vector<lisp::Ref>(points.begin() + 1, points.end())));
  row.at(2) = lisp::Ref(kw("SPLINE-ARC"));
  rows[static_cast<std::size_t>(s)] = lisp::Ref(lisp::list(row));
  return lisp::list(rows);
}

// Why the path could not be drawn along these rows, or "".
std::string undrawn(LAOBJ* path) {
  LAOBJ* answer = kcall("KRO-CHECK-FOR-VIOLATION", {lisp::nil(), kw("POINTS-RAD-LIST"), path, kw("CHECK-CONN"),
                                                    lisp::nil(), kw("FDBK-PTS"), lisp::nil()});
  LAOBJ* text = lisp::is_cons(answer) ? lisp::nth(answer, 1) : lisp::nil();
  const std::string head = "The path cannot be drawn: ";
  std::string cause = lisp::is_string(text) ? lisp::to_utf8(text) : std::string();
  return cause.rfind(head, 0) == 0 ? cause.substr(head.size()) : std::string();
}

// A position the path could not be drawn through is refused in the editor's
// words, before anything is written: its way out here is another position.
// A path that cannot be drawn with the point where it stands either is no
// fault of the move.
CheckResult drawn_through(DialogRun& run, LAOBJ* p) {
  lisp::Ref path(path_with_point_at(run, p));
  if (lisp::is_nil(path)) return CheckResult::ok();
  std::string cause = undrawn(path);
  if (cause.empty()) return CheckResult::ok();
  if (lisp::Ref now(path_with_point_at(run, run.local("init_coord"))); !lisp::is_nil(now) && !undrawn(now).empty())
    return CheckResult::ok();
  if (std::size_t at = cause.rfind("; "); at != std::string::npos) cause.resize(at);
  return CheckResult::error("The interpolation point was not moved there: the path could not be drawn through it: " +
                            cause + "; type another position for it");
}

// The points table's own check comes first: a point it would refuse is
// refused here in its words, so the field keeps its value and the editor
// goes on. A point of the cable lies on its path even where a bend rounds
// the drawn wire off it (the segment's start at a bent corner), so it is
// refused as the wire's points are.
CheckResult check_coord(DialogRun& run, LAOBJ* p) {
  if (!run.flag("initialized")) return CheckResult::ok();
  if (std::string why = path_point_problem(p); !why.empty()) return CheckResult::error(why);
  if (!lisp::is_nil(kcall("CHECK-POINT", {p})) || !is_ok(kcall("KRO-CHECK-DUPLICATED-POINT", {p})))
    return CheckResult::error("New position would lie on existing path");
  return drawn_through(run, p);
}

CheckResult check_axis(DialogRun& run, const std::string& axis, LAOBJ* value) {
  bool goes_on = false;
  std::optional<std::array<double, 3>> at = editor_fields::typed_move(run, axis, value, goes_on);
  if (!at) return CheckResult::ok();
  CheckResult r = check_coord(run, point((*at)[0], (*at)[1], (*at)[2]));
  const bool taken = r.is("OK");
  // A refusal drops the rest of its line: a coordinate of the move taken
  // before it shows the point where it stands again.
  if (!taken && run.flag(editor_fields::kMoveGoesOn) && !lisp::is_nil(run.local("init_coord")))
    show_coordinates(run, run.local("init_coord"));
  run.set_flag(editor_fields::kMoveGoesOn, taken && goes_on);
  return r;
}

void move_point(DialogRun& run, LAOBJ* p) {
  run.set_local("init_coord", p);
  std::vector<lisp::Ref> points = spline_points(run);
  long long n = place(run);
  if (n >= 1 && n < static_cast<long long>(points.size())) points[static_cast<std::size_t>(n)] = lisp::Ref(p);
  set_spline_points(run, points);
  update_edit_points(run);
}

void update_coord(DialogRun& run) {
  if (run.flag(editor_fields::kMoveGoesOn)) return run.set_flag(editor_fields::kMoveGoesOn, false);
  if (!picked(run)) return;
  move_point(run, point(lisp::to_double(run.get("x_coor")), lisp::to_double(run.get("y_coor")),
                        lisp::to_double(run.get("z_coor"))));
  enable(run, "next", true);
}

// ------------------------------------------------------------------ the copilot

// A direction of the copilot: its three coordinates.
struct Dir {
  double x = 0, y = 0, z = 0;
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  Dir unit() const {
    double l = length();
    return {x / l, y / l, z / l};
  }
};

Dir cross(const Dir& a, const Dir& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A direction the host answered, when it is one with a length.
std::optional<Dir> direction(LAOBJ* v) {
  if (lisp::is_nil(v) || !frame::truthy(host_call("GPNT3D-P", {v}))) return std::nullopt;
  Dir d{lisp::to_double(host_call("GPNT3D-X", {v})), lisp::to_double(host_call("GPNT3D-Y", {v})),
        lisp::to_double(host_call("GPNT3D-Z", {v}))};
  if (!std::isfinite(d.length()) || d.length() < 1e-9) return std::nullopt;
  return d.unit();
}

// The copilot's axes at a point of a spline segment: its normal, its
// tangent and their cross product. Where the spline runs straight it has no
// normal; the axis across the tangent is then the one nearest to a global
// axis. A spline without a tangent there gets the global axes.
std::vector<Dir> spline_axes(std::optional<Dir> n, std::optional<Dir> t) {
  if (!t) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (!n || cross(*n, *t).length() < 1e-6) {
    Dir axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Dir e = axes[0];
    for (const Dir& a : axes)
      if (std::fabs(a.x * t->x + a.y * t->y + a.z * t->z) < std::fabs(e.x * t->x + e.y * t->y + e.z * t->z)) e = a;
    n = cross(*t, cross(e, *t)).unit();
  }
  return {*n, *t, cross(*n, *t).unit()};
}

// create-i-pt-polestar-components: a line component along each of the
// spline's axes at the point.
LAOBJ* i_pt_components(LAOBJ* seg, LAOBJ* position) {
  LAOBJ* edge = kcall("SELECT-PATH-SEGMENT", {seg});
  if (lisp::is_nil(edge)) return lisp::nil();
  LAOBJ* proj = host_call("HOST-PROJ-PNT-ON-EDGE", {edge, position, kw("SOURCE-SPACE"), kw("GLOBAL")});
  LAOBJ* s = frame::call(frame::sym("K2", "HOST-EDGE-RELAX-PNT-S"), {proj});
  LAOBJ* at = host_call("HOST-INQ-EDGE-PNT", {edge, kw("S"), s, kw("NORMAL"), lisp::t(), kw("TANGENT"), lisp::t(),
                                              kw("DEST-SPACE"), kw("GLOBAL")});
  std::vector<lisp::Ref> out;
  for (const Dir& d :
       spline_axes(direction(lisp::plist_get(at, kw("NORMAL"))), direction(lisp::plist_get(at, kw("TANGENT")))))
    out.emplace_back(lisp::list({kw("TYPE"), kw("LINE"), kw("ORIGIN"), position, kw("DIR"), point(d.x, d.y, d.z)}));
  return lisp::list(out);
}

std::string next_var(DialogRun& run) {
  if (!mode(run, "edit_i_pt") || !picked(run)) return "";
  run.set("polestar_select", lisp::list({run.get("i_vertex"), run.local("init_coord")}));
  return "polestar_select";
}

void init_3d_copilot(DialogRun& run) {
  LAOBJ* value = run.get("polestar_select");
  if (!lisp::is_cons(value) || !picked(run)) return;
  LAOBJ* element = lisp::car(value);
  LAOBJ* position = lisp::car(lisp::cdr(value));
  if (lisp::is_nil(element) || lisp::is_nil(position)) return;
  // The edited point (its vertex may belong to a preview since redrawn)
  // takes the spline's axes; any other pick the host's.
  bool own = lisp::eq(element, run.get("i_vertex"));
  LAOBJ* components = own || interpolation_vertex(element)
                          ? i_pt_components(own ? run.local("segment") : kcall("INQ-SEGMENT-ATTR", {element}), position)
                          : host_call("HOST-CLASSIC-POLESTAR-COMPONENTS", {element, position});
  delete_polestar(run);
  if (lisp::is_nil(components)) return;
  run.set_local("polestar",
                host_call("HOST-CREATE-POLESTAR", {kw("ORIGIN"), lisp::plist_get(lisp::car(components), kw("ORIGIN")),
                                                   kw("PICK-TOKEN"), lisp::string(":POLESTAR_DRAG"),
                                                   kw("FORWARD-PICKING"), lisp::t(), kw("COMPONENTS"), components}));
}

LAOBJ* dynamic_feedback(DialogRun& run) {
  if (lisp::is_nil(run.local("dynamic-feedback")))
    run.set_local("dynamic-feedback", frame::call(frame::sym("FRAME2", "ADD-FBACK"),
                                                  {kw("ALL-GPORTS"), lisp::t(), kw("PERMANENT-FDBCK"), lisp::t()}));
  return run.local("dynamic-feedback");
}

void clear_preview(DialogRun& run) {
  LAOBJ* fb = run.local("dynamic-feedback");
  if (!lisp::is_nil(fb)) frame::call(frame::sym("FRAME2", "DEL-FBACK-ALL-ELEMENTS"), {fb});
}

// The dragged position: the point as it was at the drag's start, moved by
// the drag's transform of this step (never accumulated).
LAOBJ* dragged(LAOBJ* start, LAOBJ* data) { return lisp::car(update_pos_by_polestar(start, data, true)); }

// The curve preview of one drag step: the spline through the segment's
// points with the moved one, with the end tangents the path gives it.
lisp::Ref draw_curve(DialogRun& run, LAOBJ* data, LAOBJ* collected) {
  std::vector<lisp::Ref> points = lisp::to_vector(lisp::car(collected));
  LAOBJ* start = lisp::car(lisp::cdr(collected));
  long long n = place(run), seg = segment(run);
  LAOBJ* moved = dragged(start, data);
  // A position the points table would refuse is not drawn: it is refused in
  // the typed point's words, once a drag, and the drag's end keeps quiet.
  if (std::string why = path_point_problem(moved); !why.empty()) {
    clear_preview(run);
    if (!run.flag("drag-refusal-said")) show_error(lisp::string(why));
    run.set_flag("drag-refusal-said", true);
    return lisp::Ref();
  }
  if (n >= 1 && n < static_cast<long long>(points.size())) points[static_cast<std::size_t>(n)] = lisp::Ref(moved);
  LAOBJ* previous = kcall("SELECT-PATH-SEGMENT", {lisp::integer(seg - 1)});
  LAOBJ* dirs = kcall("CALC-DIRS-FROM-POINTS-LIST", {kcall("CREATE-POINTS-RAD-LIST"), lisp::integer(seg), previous});
  std::vector<lisp::Ref> directions(points.size());
  if (!directions.empty()) {
    directions.front() = lisp::Ref(lisp::car(dirs));
    directions.back() = lisp::Ref(lisp::car(lisp::cdr(dirs)));
  }
  LAOBJ* fb = dynamic_feedback(run);
  clear_preview(run);
  LAOBJ* curve = frame::call(
      frame::sym("ELAN", "MAKE-CURVE_FEEDBACK"),
      {kw("ORDER"), lisp::integer(4), kw("IPNTS"), lisp::list(points), kw("FEEDBACK"), kw("CURVE"), kw("NO-CURSOR"),
       lisp::t(), kw("IDIR"), lisp::list(directions), kw("SISL-INTERPOLATION"), lisp::nil()});
  frame::call(frame::sym("FRAME2", "ADD-FBACK-POLYLINE"),
              {fb, lisp::string("CALCULATE-CURVE-FEEDBACK"), curve, lisp::t()});
  return lisp::Ref(fb);
}

void begin_drag(DialogRun& run) {
  if (!picked(run) || lisp::is_nil(run.local("polestar"))) return;
  if (lisp::is_nil(run.local("quickview"))) run.set_local("quickview", make_point_drag_quickview(kLispName));
  run.set_flag("drag-refusal-said", false);
  // The drag works on copies taken now: a refused drag leaves nothing in
  // the dialog's own list for a later commit to write.
  begin_point_drag(
      run.local("polestar"),
      [&run]() {
        return lisp::Ref(lisp::list({lisp::list(spline_points(run)), run.local("init_coord")}));
      },
      [&run](LAOBJ* data, LAOBJ* collected) { return draw_curve(run, data, collected); },
      [&run](LAOBJ*) { clear_preview(run); });
}

// The drag's transform of this drag only: a drag that ended without a step
// moves nothing.
lisp::Ref end_drag(DialogRun&) { return end_point_drag(); }

void apply_drag(DialogRun& run) {
  lisp::Ref data = end_drag(run);
  clear_preview(run);
  if (!picked(run) || lisp::is_nil(data)) return;
  LAOBJ* p = dragged(run.local("init_coord"), data);
  // A drag the points table would refuse leaves the table as it was.
  if (std::string why = path_point_problem(p); !why.empty()) {
    // Told once a drag: what was typed after its end goes all the same.
    run.refuse(run.flag("drag-refusal-said") ? std::string() : why);
    run.set_flag("drag-refusal-said", false);
    return;
  }
  LAOBJ* check = kcall("KRO-CHECK-DUPLICATED-POINT", {p});
  if (!is_ok(check)) {
    refuse_input(lisp::car(lisp::cdr(check)));
    return;
  }
  if (CheckResult drawn = drawn_through(run, p); !drawn.is("OK")) {
    run.refuse(lisp::to_utf8(drawn.message));
    return;
  }
  move_point(run, p);
  show_coordinates(run, p);
}

void quietly_end_drag(DialogRun& run) {
  end_drag(run);
  clear_preview(run);
}

// ------------------------------------------------------------------ start and end

void start(DialogRun& run) {
  run.set_flag("initialized", false);
  run.set_local("save_points", kcall("MAKE-POINTS-LIST", {lisp::nil()}));
  LAOBJ* v = lisp::plist_get(run.start_data(), kw("EDIT-I-POINT"));
  run.set("edit_i_pt", lisp::t());
  if (!interpolation_vertex(v)) {
    // Nothing to edit: the editor ends as cancelled, the table untouched.
    run.refuse("Pick an interpolation point of a spline segment to edit it");
    run.set_next_variable("abort");  // ends the editor before any prompt
    set_var_visibility(run);
    return;
  }
  run.set("i_vertex", v);
  take_vertex(run, v);
  run.set_flag("initialized", true);
  set_var_visibility(run);
  run.set_next_variable(next_var(run));
}

LAOBJ* restore(DialogRun& run) {
  run.set_flag("dialog_cancelled", true);
  quietly_end_drag(run);
  kcall("KRO-RESTORE-POINTS", {run.local("save_points")});
  return kcall("KRO-UPDATE-CABLE-FEEDBACK");
}

void clean_up(DialogRun& run) {
  quietly_end_drag(run);
  LAOBJ* qv = run.local("quickview");
  if (!lisp::is_nil(qv)) frame::call(frame::sym("NX", "QUICKVIEW-DESTROY"), {qv});
  run.set_local("quickview", lisp::nil());
  delete_polestar(run);
  LAOBJ* fb = run.local("dynamic-feedback");
  if (!lisp::is_nil(fb)) frame::call(frame::sym("FRAME2", "DEL-FBACK"), {fb});
  run.set_local("dynamic-feedback", lisp::nil());
  kcall("KRO-DELETE-FEEDBACK");
}

lisp::Ref i_pt_index(DialogRun&, LAOBJ* v) {
  if (lisp::is_nil(v)) return lisp::Ref(lisp::string(""));
  LAOBJ* attrs = kcall("INQ-FEEDBACK-ATTR", {v});
  if (lisp::is_nil(attrs)) return lisp::Ref(lisp::string(""));
  return lisp::Ref(format("~A.~A", {lisp::plist_get(attrs, kw("SEGMENT")), lisp::plist_get(attrs, kw("SUB-POINT"))}));
}

// What the panel refreshes when a variable changes: the coordinates follow
// the picked point and the mode (shown only in Edit), Next follows every
// edit, and the Bspline Point field follows Next (a delete or split by Next
// leaves no point picked).
void dependent_fields(DialogDecl& d) {
  using host::dialogs::Dependant;
  auto field = [](const char* v, bool value, bool visibility) {
    return Dependant{
        .variable = v, .valuep = value, .sensitivityp = true, .optionalp = true, .visibilityp = visibility};
  };
  auto coordinates = [&](bool value) {
    return std::vector<Dependant>{field("x_coor", value, true), field("y_coor", value, true),
                                  field("z_coor", value, true)};
  };
  const Dependant next{.variable = "next", .valuep = false, .sensitivityp = true};
  auto rows = [&](const std::string& var, std::vector<Dependant> list) {
    for (VarDecl& v : d.vars)
      if (v.name == var) {
        v.dependants = std::move(list);
        v.rows_as_declared = true;
      }
  };
  auto with = [](std::vector<Dependant> head, const std::vector<Dependant>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  rows("i_vertex", with({field("i_vertex", true, false)}, with(coordinates(true), {next})));
  for (const char* m : {"edit_i_pt", "delete_i_pt", "split_i_pt"})
    rows(m, with({{.variable = m, .sensitivityp = true}}, with(coordinates(false), {next})));
  for (const char* c : {"x_coor", "y_coor", "z_coor"}) rows(c, {field(c, true, true), next});
  rows("next", {{.variable = "i_vertex"}, {.variable = "next", .sensitivityp = true}});
  for (const char* b : {"accept", "abort"}) rows(b, {{.variable = b, .sensitivityp = true}});
  rows("polestar_select", {{.variable = "polestar_select"}});
  rows("polestar_drag", with(with({{.variable = "x_coor"}, {.variable = "y_coor"}, {.variable = "z_coor"}}, {next}),
                             {{.variable = "polestar_drag"}}));
}

void declare() {
  DialogDecl d;
  d.name = kName;
  d.package = std::string(kPackage);
  d.kind = DialogKind::subaction;
  d.title = "Edit Interpolation Point";
  d.help_page = "user-manual.html#editing_i_points";
  d.exclusion = {"edit_i_pt", "delete_i_pt", "split_i_pt"};
  d.typed_point = point_refused_in_subdialog("an option");
  // The coordinates move the picked point: with none picked, a pick first.
  d.refuse_typed = typed_refused_in_subdialog(
      true, {}, [](DialogRun& run, const std::string& variable) -> std::pair<std::string, std::string> {
        if (!picked(run) && (variable == "x_coor" || variable == "y_coor" || variable == "z_coor"))
          return {":i_vertex", "to pick the interpolation point to edit first"};
        return {};
      });
  d.block_callbacks_after_refused_ok = true;

  VarDecl& v = d.add("i_vertex", UiType::toggle_data, ValueType::list);
  v.title = "Bspline Point";
  v.long_name = "Bspline Point";
  v.prompt = "Select interpolation point to edit";
  v.input.kind = InputKind::select;
  v.input.selection = {"*host-vertex-3d-seltype*"};
  v.input.typed_point = point_refused_in_subdialog("a pick of the interpolation point to edit");
  v.check = [](DialogRun&, LAOBJ* item) {
    return interpolation_vertex(item) ? CheckResult::ok() : CheckResult::with_status(kw("ERROR"));
  };
  v.after_input = [](DialogRun& run) {
    take_vertex(run, run.get("i_vertex"));
    set_var_visibility(run);
  };
  v.display = i_pt_index;
  // Not a must: OK with no point picked (after a delete or split by Next)
  // writes nothing and ends.
  v.next_fn = [](DialogRun& run, Ending e) { return e == Ending::accepted ? next_var(run) : std::string(); };

  for (const char* m : {"edit_i_pt", "delete_i_pt", "split_i_pt"}) {
    VarDecl& b = d.add(m, UiType::boolean, ValueType::grouped_boolean);
    b.title = std::string(m) == "edit_i_pt" ? "Edit" : std::string(m) == "delete_i_pt" ? "Delete" : "Split";
    b.after_input = [](DialogRun& run) { set_var_visibility(run); };
    b.next_fn = [](DialogRun& run, Ending) { return next_var(run); };
    // Beyond a mode button's own hooks, a refused or cancelled entry of it
    // resets or cancels its field as the coordinate fields' do.
    b.hooks.refuse = VarDecl::HookKinds::Refuse::reset;
    b.hooks.cancel = VarDecl::HookKinds::Cancel::cancel;
  }

  for (const char* axis : {"x_coor", "y_coor", "z_coor"}) {
    VarDecl& c = d.add(axis, UiType::toggle_data, ValueType::length);
    c.title = std::string(1, static_cast<char>(axis[0] - 32));
    c.prompt = std::string("Specify the ") + c.title + " coordinate.";
    std::string name = axis;
    c.check = [name](DialogRun& run, LAOBJ* value) { return check_axis(run, name, value); };
    c.after_input = update_coord;
    c.dynamic_enable = c.dynamic_visible = true;
    c.next_fn = [](DialogRun& run, Ending e) { return e == Ending::accepted ? next_var(run) : std::string(); };
  }

  VarDecl& next = d.add("next", UiType::push_action, ValueType::none);
  next.title = "Next";
  next.enabled = false;
  next.dynamic_enable = true;
  next.push = [](DialogRun& run) {
    enable(run, "next", false);
    ok_action(run);
    // A deleted point, or a split segment, no longer is what the working
    // list describes: the next commit needs a new pick.
    if (mode(run, "delete_i_pt") || mode(run, "split_i_pt")) {
      forget_point(run);
      set_var_visibility(run);
      enable(run, "next", false);
    }
  };

  VarDecl& accept = d.add("accept", UiType::push_action, ValueType::none);
  accept.role = VarDecl::Role::accept;
  VarDecl& abort = d.add("abort", UiType::push_action, ValueType::none);
  abort.role = VarDecl::Role::abort;

  VarDecl& ps = d.add("polestar_select", UiType::invisible, ValueType::list);
  ps.prompt = "Click 3D Copilot and drag, or pick element for new Copilot directions";
  ps.input.kind = InputKind::select_position;
  ps.input.selection = {"*host-face-seltype*",    "*host-edge-3d-seltype*",   "*host-vertex-3d-seltype*",
                        "*host-edge-2d-seltype*", "*host-c-edge-2d-seltype*", "*host-vertex-2d-seltype*",
                        "*host-part-seltype*",    "*host-workplane-seltype*"};
  ps.input.typed_point = point_refused_in_subdialog("a pick of its 3D Copilot or of an element");
  ps.before_entry = init_3d_copilot;
  ps.next_fn = [](DialogRun&, Ending e) { return e == Ending::accepted ? std::string("polestar_select") : ""; };

  VarDecl& drag = d.add("polestar_drag", UiType::invisible, ValueType::list);
  drag.prompt = "Drag the 3D Copilot";
  drag.input.kind = InputKind::drag;
  drag.before_entry = begin_drag;
  drag.after_input = apply_drag;
  drag.on_cancel = quietly_end_drag;
  drag.on_not_ok = quietly_end_drag;
  drag.on_no_result = quietly_end_drag;
  drag.next_fn = [](DialogRun& run, Ending) {
    if (run.flag("dialog_cancelled")) return std::string();
    // The drag's hooks have run: the panel is told at once.
    run.set_variable_status("next", {.enable = true});
    return next_var(run);
  };

  dependent_fields(d);
  d.start = start;
  d.ok_action = [](DialogRun& run) { return lisp::Ref(ok_action(run)); };
  d.cancel_action = [](DialogRun& run) { return lisp::Ref(restore(run)); };
  d.on_exception = [](DialogRun& run) { restore(run); };
  d.cleanup = clean_up;
  // Ended by a new command, a point moved and not yet taken by OK goes back.
  d.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    if (frame::truthy(
            frame::call(frame::cl("EQUALP"), {run.local("save_points"), kcall("MAKE-POINTS-LIST", {lisp::nil()})})))
      return {};
    return "The Edit Interpolation Point dialog was ended by " + command +
           ", and the changes made in it to the interpolation points were not kept";
  };
  host::dialogs::declare_dialog(std::move(d));
}

}  // namespace

void register_ipoint_editor() {
  def("CREATE-I-PT-POLESTAR-COMPONENTS", "(vertex position)",
      [](const Args& a) -> Values { return i_pt_components(kcall("INQ-SEGMENT-ATTR", {a["vertex"]}), a["position"]); });
  define_point_drag_hooks(kLispName);
  declare();
}

}  // namespace cables
