// The point editor rigid_cable_edit_point (see point_editor.h). The edit
// works on the rows handed in by the main dialog: typed coordinates and the
// radius go to the first of them, an offset and a copilot drag move all of
// them; each accepted edit reaches the points table at once. Delete mode
// removes a picked point's row with Next. After a deletion the rows the
// editor started on no longer name the same points: radius, offset and
// copilot stay off until a point is picked again.
#include "cables/dialogs/point_editor/point_editor.h"
#include "cables/dialogs/main/typed_point_refusal.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cables/dialogs/main/radius_advice.h"
#include "cables/dialogs/main/rule_refusal_ways.h"
#include "cables/dialogs/point_editor/copilot_vertex.h"
#include "cables/dialogs/point_editor/editor_fields.h"
#include "cables/dialogs/point_editor/offset_point.h"
#include "cables/dialogs/point_editor/point_drag.h"
#include "cables/dialogs/point_editor/point_editor_parts.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_calls.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/text.h"

namespace cables {
namespace point_editor {

using editor_fields::check_zero;
using editor_fields::enable;
using editor_fields::point;
using editor_fields::show;
using host::dialogs::CheckResult;
using host::dialogs::Confirmation;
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

constexpr const char* kName = "rigid_cable_edit_point";
constexpr const char* kDeleteQuestion = "Deleting the selected point(s), will delete the associated bspline as well";

// ------------------------------------------------------------------ small helpers

bool edit_mode(DialogRun& run) { return truthy(run.get("edit_mode")); }
bool delete_mode(DialogRun& run) { return truthy(run.get("delete_mode")); }

LAOBJ* zero_vector() { return point(0, 0, 0); }
bool is_vector(LAOBJ* v) { return !lisp::is_nil(v) && !lisp::is_cons(v) && !lisp::is_real(v) && !lisp::is_string(v); }
bool null_vector(LAOBJ* v) { return truthy(host_call("HOST-VEC-NULL-P", {v})); }

// A check answer of the design rules: :ok, or (key message).
CheckResult rule_answer(LAOBJ* answer) {
  if (lisp::is_keyword(answer) && lisp::symbol_name(answer) == "OK") return CheckResult::ok();
  LAOBJ* message = lisp::car(lisp::cdr(answer));
  return CheckResult::error(lisp::is_string(message) ? lisp::to_utf8(message) : lisp::princ(answer));
}

bool has_sub_points(long long row) {
  return !lisp::is_nil(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {lisp::integer(row)}));
}

LAOBJ* auto_clear_offsets() {
  if (truthy(kvalue("*KRO-AUTO-CLEAR-OFFSET-POINTS*"))) set_kro_var(kw("MOD_OFFSET"), zero_vector());
  return lisp::nil();
}

// ------------------------------------------------------------------ global functions

// check-edit-multi-bsplines: among several selected rows, a row with
// sub-points passes only as the last, and only one.
CheckResult check_edit_multi_bsplines() {
  CheckResult refused = CheckResult::error("Can only edit one bspline point at a time");
  // Without the points panel's table nothing is selected there.
  lisp::Result selected = lisp::call(ksym("KRO-GET-SELECTED-ROW-NUMS"), {});
  std::vector<lisp::Ref> rows =
      selected.ok && lisp::is_list(selected.value()) ? lisp::to_vector(selected.value()) : std::vector<lisp::Ref>{};
  auto sub = [](const lisp::Ref& r) { return lisp::is_integer(r) && has_sub_points(lisp::to_integer(r)); };
  if (rows.size() > 1 && sub(rows.front())) return refused;
  int counter = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && sub(rows[i - 1])) ++counter;
    if (sub(rows[i])) ++counter;
    if (counter > 1) return refused;
  }
  return CheckResult::ok();
}

// kro-update-edit-point: the rows' coordinates from the points, the point
// markers at the points, the path preview rebuilt. All or nothing: a point
// the points table would refuse is refused in its words before any row
// changes.
LAOBJ* update_edit_point(LAOBJ* rows, LAOBJ* coords) {
  for (LAOBJ* c = coords; lisp::is_cons(c); c = lisp::cdr(c))
    if (std::string why = path_point_problem(lisp::car(c)); !why.empty()) {
      refuse_input(lisp::string(why));
      return lisp::nil();
    }
  LAOBJ* r = rows;
  LAOBJ* c = coords;
  for (; lisp::is_cons(r) && lisp::is_cons(c); r = lisp::cdr(r), c = lisp::cdr(c)) {
    LAOBJ* p = lisp::car(c);
    kcall("KRO-WRITE-COORD-TO-LTAB",
          {lisp::car(r), host_call("GPNT3D-X", {p}), host_call("GPNT3D-Y", {p}), host_call("GPNT3D-Z", {p})});
  }
  kcall("KRO-SHOW-FEEDBACK-POINT", {coords});
  return kcall("KRO-UPDATE-CABLE-FEEDBACK");
}

// ------------------------------------------------------------------ the edit

void show_edit_feedback(DialogRun& run) { kcall("KRO-SHOW-FEEDBACK-POINT", {run.local("points-list")}); }
void hide_edit_feedback() { kcall("KRO-DELETE-FEEDBACK"); }

long long edit_row(DialogRun& run) { return lisp::to_integer(run.local("edit_row")); }
LAOBJ* point_num(DialogRun& run) { return run.local("point_num"); }

void update_edit_points(DialogRun& run) {
  LAOBJ* rad = run.get("bend_edit_rad");
  if (!lisp::is_nil(rad)) kcall("KRO-WRITE-TO-LTAB", {run.local("edit_row"), kw("RAD"), rad});
  update_edit_point(run.local("edit_rows"), run.local("points-list"));
  show_edit_feedback(run);
}

void show_coordinates(DialogRun& run, LAOBJ* p) {
  run.set("x_coor", check_zero(host_call("GPNT3D-X", {p})));
  run.set("y_coor", check_zero(host_call("GPNT3D-Y", {p})));
  run.set("z_coor", check_zero(host_call("GPNT3D-Z", {p})));
  for (const char* v : {"x_coor", "y_coor", "z_coor"}) run.value_to_gui(v);
}

// The rows the editor works on, their points, the point number, the
// coordinate and radius fields: at the start, and again when a point is
// picked in delete mode after a deletion moved the rows.
void take_rows(DialogRun& run, LAOBJ* rows) {
  LAOBJ* list = lisp::is_cons(rows) ? rows : lisp::list({rows});
  run.set_local("edit_rows", list);
  run.set_local("edit_row", lisp::car(list));
  run.set_local("points-list", kcall("KRO-GET-POINTS-LIST", {lisp::nil(), kw("ROWS"), list}));
  run.set_flag("multiple_points", lisp::length(run.local("points-list")) > 1);
  run.set_local("point_num", lisp::integer(edit_row(run) + 1));
  LAOBJ* first = lisp::car(run.local("points-list"));
  if (!lisp::is_nil(first)) show_coordinates(run, first);
  LAOBJ* rad = kcall("KRO-READ-FROM-LTAB", {run.local("edit_row"), kw("RAD")});
  run.set("bend_edit_rad", rad);
  run.value_to_gui("bend_edit_rad");
}

// A position the path could not be drawn through is refused in the editor's
// words: its way out here is another position (the rules' advice names
// changes of the path's rows, which the editor does not make).
CheckResult moved_point_answer(LAOBJ* answer) {
  CheckResult r = rule_answer(answer);
  if (r.is("OK") || !lisp::is_string(r.message)) return r;
  const std::string text = lisp::to_utf8(r.message);
  const std::string head = "The path cannot be drawn: ";
  if (text.rfind(head, 0) != 0) return r;
  std::string cause = text.substr(head.size());
  if (std::size_t at = cause.rfind("; "); at != std::string::npos) cause.resize(at);
  return CheckResult::error("The point was not moved there: the path could not be drawn through it: " + cause +
                            "; type another position for it");
}

CheckResult check_coord(DialogRun& run, LAOBJ* p) {
  if (!run.flag("initialized")) return CheckResult::ok();
  if (std::string why = path_point_problem(p); !why.empty()) return CheckResult::error(why);
  return moved_point_answer(kcall("KRO-CHECK-FOR-VIOLATION", {p, kw("INDEX"), point_num(run)}));
}

CheckResult check_axis(DialogRun& run, const char* axis, LAOBJ* value) {
  bool goes_on = false;
  std::optional<std::array<double, 3>> at = editor_fields::typed_move(run, axis, value, goes_on);
  if (!at) return CheckResult::ok();
  CheckResult r = check_coord(run, point((*at)[0], (*at)[1], (*at)[2]));
  const bool taken = r.is("OK");
  // A refusal drops the rest of its line: a coordinate of the move taken
  // before it shows the point where it stands again.
  if (!taken && run.flag(editor_fields::kMoveGoesOn) && lisp::is_cons(run.local("points-list")))
    show_coordinates(run, lisp::car(run.local("points-list")));
  run.set_flag(editor_fields::kMoveGoesOn, taken && goes_on);
  return r;
}

// The radius the points table's radius cell takes, first: then the bend
// table's and the design rules' checks.
CheckResult check_rad(DialogRun& run, LAOBJ* rad) {
  if (!run.flag("initialized")) return CheckResult::ok();
  if (std::string why = bend_radius_problem(rad); !why.empty()) return CheckResult::error(why);
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  lisp::Result valid = lisp::call_checked(ksym("KRO-VALID-TABLE-VALUE"), {table, kw("BEND_RAD"), rad});
  LAOBJ* status = valid.values.empty() ? lisp::nil() : valid.values.front().get();
  if (!(lisp::is_keyword(status) && lisp::symbol_name(status) == "OK")) {
    LAOBJ* message = valid.values.size() > 1 ? valid.values[1].get() : lisp::nil();
    return CheckResult::with_status(status, message);
  }
  LAOBJ* at = lisp::car(run.local("points-list"));
  lisp::Ref answer(kcall("KRO-CHECK-FOR-VIOLATION", {at, kw("INDEX"), point_num(run), kw("BEND-RAD"), rad}));
  const auto ok = [](LAOBJ* a) { return lisp::is_keyword(a) && lisp::symbol_name(a) == "OK"; };
  if (ok(answer) || !main_dialog::switched_by_rules(answer)) return rule_answer(answer);
  // The rule's words, then the largest radius of the point at which the
  // field takes it and the cable builds, where one is proven (the rules'
  // switch is the cable dialog's).
  const double typed = lisp::to_double(rad);
  const long long point = lisp::to_integer(point_num(run));
  const LaidPath laid = laid_table_path();
  const std::vector<double> reaches = bend_reaches(&laid);
  const double reach =
      point >= 1 && point <= static_cast<long long>(reaches.size()) ? reaches[static_cast<std::size_t>(point - 1)] : 0;
  const std::string at_most = main_dialog::largest_radius_built(typed, reach, [&](double r, bool swept) {
    lisp::Ref candidate(lisp::real(r));
    if (!bend_radius_problem(candidate).empty()) return false;
    lisp::Result taken = lisp::call_checked(ksym("KRO-VALID-TABLE-VALUE"), {table, kw("BEND_RAD"), candidate});
    if (!taken.ok || taken.values.empty() || !ok(taken.values.front().get())) return false;
    if (!ok(kcall("KRO-CHECK-FOR-VIOLATION",
                  {at, kw("INDEX"), lisp::integer(point), kw("BEND-RAD"), candidate, kw("FDBK-PTS"), lisp::nil()})))
      return false;
    // The path as the check weighs it: the point where the editor has it.
    lisp::Ref rows(
        kcall("CREATE-PREVIEW-PTS-FOR-VIOLATION", {at, kw("INDEX"), lisp::integer(point), kw("BEND-RAD"), candidate}));
    return main_dialog::path_builds_with(rows, swept);
  });
  return CheckResult::error(main_dialog::rule_refusal_with_way(
      answer, at_most, false, "the radius " + length_as_typed(typed) + " of point " + std::to_string(point),
      ":bend_edit_rad " + length_as_typed(typed)));
}

void update_coord(DialogRun& run) {
  if (run.flag(editor_fields::kMoveGoesOn)) return run.set_flag(editor_fields::kMoveGoesOn, false);
  LAOBJ* p =
      point(lisp::to_double(run.get("x_coor")), lisp::to_double(run.get("y_coor")), lisp::to_double(run.get("z_coor")));
  LAOBJ* list = run.local("points-list");
  run.set_local("points-list", lisp::cons(p, lisp::cdr(list)));
  update_edit_points(run);
}

// The edits that write the rows the editor started on: off while a deletion
// has moved those rows, until a point is picked again.
void enable_row_edits(DialogRun& run, bool on) {
  bool single = !run.flag("multiple_points");
  enable(run, "x_coor", on && single);
  enable(run, "y_coor", on && single);
  enable(run, "z_coor", on && single);
  enable(run, "bend_edit_rad", on && truthy(kcall("KRO-GET-MULTI-BEND-MODE")));
  enable(run, "offset_vec", on);
  enable(run, "apply_ofst",
         on && edit_mode(run) && is_vector(run.get("offset_vec")) && !lisp::is_nil(run.local("back-list")));
  enable(run, "back", on && !lisp::is_nil(run.local("back-list")));
}

// ------------------------------------------------------------------ offsets

// Why the offset cannot move the edited points, for a person: a moved point
// would leave the working extent or land on a point of the path. Empty when
// it can; then moved holds the moved points.
std::string offset_problem(DialogRun& run, LAOBJ* offset, std::vector<lisp::Ref>& moved) {
  for (const lisp::Ref& p : lisp::to_vector(run.local("points-list"))) {
    LAOBJ* q = host_call("HOST-VEC-ADD", {p, offset});
    if (!path_point_problem(q).empty())
      return "The offset would move a point out of the modeler's working extent: enter a smaller offset";
    LAOBJ* answer = kcall("KRO-CHECK-DUPLICATED-POINT", {q});
    if (!(lisp::is_keyword(answer) && lisp::symbol_name(answer) == "OK")) {
      LAOBJ* text = lisp::car(lisp::cdr(answer));
      return lisp::is_string(text) ? lisp::to_utf8(text) : lisp::princ(answer);
    }
    moved.emplace_back(q);
  }
  return {};
}

// The offset field's check: an offset that offset_problem() refuses is
// refused in its words; the field keeps the offset it held.
CheckResult check_offset(DialogRun& run, LAOBJ* offset) {
  if (!run.flag("initialized") || !is_vector(offset) || null_vector(offset)) return CheckResult::ok();
  std::vector<lisp::Ref> moved;
  std::string why = offset_problem(run, offset, moved);
  return why.empty() ? CheckResult::ok() : CheckResult::error(why);
}

// apply-offset: every edited point moved by the offset, unless
// offset_problem() refuses it. True when the points moved.
bool apply_offset(DialogRun& run, LAOBJ* offset, bool back_mode) {
  if (!is_vector(offset) || null_vector(offset)) return false;
  std::vector<lisp::Ref> moved;
  if (std::string why = offset_problem(run, offset, moved); !why.empty()) {
    run.refuse(why);
    return false;
  }
  run.set_local("points-list", lisp::list(moved));
  if (!moved.empty()) show_coordinates(run, moved.front());
  if (!back_mode) run.set_local("back-list", lisp::cons(offset, run.local("back-list")));
  update_edit_points(run);
  return true;
}

LAOBJ* negated(LAOBJ* v) { return host_call("HOST-VEC-SCALE", {v, lisp::real(-1.0)}); }

void set_var_visibility(DialogRun& run);

// Undoes the newest applied offset; the history keeps it when the move back
// is refused.
bool undo_newest_offset(DialogRun& run) {
  LAOBJ* list = run.local("back-list");
  if (!lisp::is_cons(list)) return false;
  if (!apply_offset(run, negated(lisp::car(list)), true)) return false;
  run.set_local("back-list", lisp::cdr(list));
  return true;
}

void after_offset_vec(DialogRun& run) {
  LAOBJ* v = run.get("offset_vec");
  if (is_vector(v)) {
    set_kro_var(kw("MOD_OFFSET"), v);
    run.set_flag("offset-live", apply_offset(run, v, false));
  } else if (run.flag("offset-live")) {
    // The indicator switched off takes back the offset it applied.
    undo_newest_offset(run);
    run.set_flag("offset-live", false);
  }
  set_var_visibility(run);
}

void go_back(DialogRun& run) {
  undo_newest_offset(run);
  run.set_flag("offset-live", false);
  set_var_visibility(run);
  run.set_next_variable(next_var(run));
}

void re_apply(DialogRun& run) {
  apply_offset(run, run.get("offset_vec"), false);
  set_var_visibility(run);
  run.set_next_variable(next_var(run));
}

// ------------------------------------------------------------------ modes and deletion

void set_var_visibility(DialogRun& run) {
  bool edit = edit_mode(run);
  for (const char* v :
       {"x_coor", "y_coor", "z_coor", "bend_edit_rad", "offset_vec", "apply_ofst", "back", "offset_title"})
    show(run, v, edit);
  show(run, "next", !edit);
  // No applied offset left to undo: the field is empty and its indicator
  // off; switching it on brings back the offset last entered.
  if (lisp::is_nil(run.local("back-list"))) {
    run.set("offset_vec", lisp::nil());
    run.set_indicator("offset_vec", false);
    run.value_to_gui("offset_vec");
    run.set_flag("offset-live", false);
  }
  // The offset area is a panel of its own: shown in edit mode only.
  lisp::Result area = lisp::call(frame::sym("PERS", "HOST-GET-EMBEDDED-AREA-NAME"),
                                 {lisp::symbol(text::upper(kName), kPackage), kw("OFFSET_CUST")});
  if (area.ok) lisp::call(oli(edit ? "HOST-SHOW-CONTROL" : "HOST-HIDE-CONTROL"), {area.value()});
  if (!edit) {
    run.set_flag("prev-next", run.enabled("next"));
    enable(run, "next", true);
    delete_polestar(run);
  } else {
    enable(run, "next", run.flag("prev-next"));
  }
  enable_row_edits(run, !run.flag("rows-stale"));
}

void enable_coord(DialogRun& run, bool on) {
  enable(run, "x_coor", on);
  enable(run, "y_coor", on);
  enable(run, "z_coor", on);
}

// The main dialog's next input: the editor again on the point chosen while
// it ran, unless the points table (where there is one) has no row selected
// any more (a deleted row leaves the selection), else point input.
LAOBJ* result_status(DialogRun& run) {
  if (!run.flag("new_point_selected")) return ksym("POINTS");
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {lisp::string("KRO-POINTS-21-DT")})))
    return ksym("CALL_EDIT_POINT");
  lisp::Result rows = lisp::call(ksym("KRO-GET-SELECTED-ROW-NUMS"), {});
  return rows.ok && lisp::is_nil(rows.value()) ? ksym("POINTS") : ksym("CALL_EDIT_POINT");
}

// ok-action: in delete mode the point's row goes; the answer names the main
// dialog's next input.
LAOBJ* ok_action(DialogRun& run) {
  LAOBJ* num = point_num(run);
  if (delete_mode(run) && lisp::is_integer(num)) {
    kcall("KRO-REMOVE-LTAB-ROW", {lisp::integer(lisp::to_integer(num) - 1)});
    kcall("KRO-UPDATE-CABLE-FEEDBACK");
    run.set_local("point_num", lisp::nil());
    run.set_flag("delete-pending", false);
    run.set("point_sel", lisp::nil());
    run.value_to_gui("point_sel");
    enable_coord(run, false);
    // The rows the editor started on have moved: nothing writes them now.
    run.set_flag("rows-stale", true);
    run.set_local("back-list", lisp::nil());
    enable_row_edits(run, false);
    delete_polestar(run);
  }
  return result_status(run);
}

// The Next that OK ran in delete mode is done: OK goes on.
void ok_after_next(DialogRun& run) {
  if (!run.flag("ok-after-next")) return;
  run.set_flag("ok-after-next", false);
  run.set_next_variable("accept_it");
}

CheckResult check_next(DialogRun& run) {
  LAOBJ* num = point_num(run);
  if (!delete_mode(run) || !lisp::is_integer(num)) return CheckResult::ok();
  return has_sub_points(lisp::to_integer(num) - 1) ? CheckResult::confirm() : CheckResult::ok();
}

// ------------------------------------------------------------------ the point entry

CheckResult valid_point_entry(LAOBJ* entry) {
  if (lisp::is_integer(entry)) {
    long long n = lisp::to_integer(entry);
    if (n >= 1 && n <= table_rows()) return CheckResult::ok();
    return CheckResult::error("The entered point number does not exist");
  }
  if (is_sel_item(entry) && truthy(kcall("IS-VERTEX-PT", {entry}))) return CheckResult::ok();
  return CheckResult::with_status(kw("ERROR"));
}

LAOBJ* get_point_num(LAOBJ* entry) {
  if (lisp::is_integer(entry)) return entry;
  if (is_sel_item(entry)) {
    LAOBJ* seg = kcall("INQ-SEGMENT-ATTR", {entry});
    if (lisp::is_integer(seg)) return lisp::integer(lisp::to_integer(seg) + 1);
  }
  return lisp::string("");
}

void after_point_sel(DialogRun& run) {
  LAOBJ* num = get_point_num(run.get("point_sel"));
  if (!lisp::is_integer(num)) return;
  run.set_local("point_num", num);
  enable(run, "next", true);
  run.set_flag("new_point_selected", true);
  LAOBJ* rows = lisp::list({lisp::integer(lisp::to_integer(num) - 1)});
  if (truthy(frame::call(frame::cl("FBOUNDP"), {ksym("SET-POINT-SELECTION-ROWS")})))
    kcall("SET-POINT-SELECTION-ROWS", {rows});
  if (edit_mode(run)) {
    host_call("HOST-PUT-BUFFER", {lisp::string(":accept_it")});
    return;
  }
  // Delete mode: the picked point is the one the editor works on now.
  run.set_flag("rows-stale", false);
  run.set_flag("delete-pending", true);
  run.set_local("back-list", lisp::nil());
  take_rows(run, lisp::car(rows));
  run.set_local("point_num", num);
  enable_row_edits(run, true);
}

// ------------------------------------------------------------------ start and end

// The offset controls in the panel's embedded area: the indicator, the
// Offset button, and the field whose text is entered as one vector.
void create_offset_controls() {
  LAOBJ* area = frame::call(frame::sym("PERS", "HOST-GET-EMBEDDED-AREA-NAME"),
                            {lisp::symbol(text::upper(kName), kPackage), kw("OFFSET_CUST")});
  auto make = [area](const char* fn, const char* name, std::initializer_list<LAOBJ*> options) {
    std::vector<lisp::Ref> args{lisp::Ref(lisp::string(name)), lisp::Ref(area)};
    for (LAOBJ* o : options) args.emplace_back(o);
    lisp::apply(oli(fn), lisp::list(args));
  };
  make("HOST-CREATE-TOGGLEBUTTON-CONTROL", "EDIT_POINT_OFFSET_VEC-INDI-TB",
       {kw("INDICATOR"), kw("CHECK"), kw("PUSHACTION"), lisp::string(":OFFSET_VEC :ON"), kw("RELEASEACTION"),
        lisp::string(":OFFSET_VEC :OFF")});
  make("HOST-CREATE-PUSHBUTTON-CONTROL", "EDIT_POINT_OFFSET_VEC-TB",
       {kw("TITLE"), lisp::string("Offset"), kw("PUSHACTION"), lisp::string(":offset_vec"), kw("RELEASEACTION"),
        lisp::string(":offset_vec")});
  make("HOST-CREATE-TEXT-CONTROL", "EDIT_POINT_OFFSET_VEC-TX",
       {kw("EDITABLE"), lisp::t(), kw("ENTERACTION"),
        lisp::list({ksym("PUT-OFFSET-FIELD-COMMAND"), lisp::string("EDIT_POINT_OFFSET_VEC-TX"),
                    lisp::string(":OFFSET_VEC ~A"), kw("VARIABLE"),
                    lisp::list({frame::cl("QUOTE"), lisp::symbol("EXT-RIGID_CABLE_EDIT_POINT-OFFSET_VEC", "PERS")})})});
}

void start(DialogRun& run) {
  create_offset_controls();
  run.set_flag("initialized", false);
  run.set_local("back-list", lisp::nil());
  run.set_local("polestar-data", lisp::nil());
  LAOBJ* manual = kvalue("*ROW-MANUALLY-EDITED*");
  LAOBJ* rows = lisp::plist_get(manual, kw("EDIT_ROW"));
  if (lisp::is_nil(rows)) rows = lisp::plist_get(run.start_data(), kw("EDIT_ROW"));
  lisp::set_symbol_value(ksym("*ROW-MANUALLY-EDITED*"), lisp::nil());
  // The whole table as it is now: what cancel puts back.
  run.set_local("save_points", kcall("MAKE-POINTS-LIST", {lisp::nil()}));
  bool valid = lisp::is_integer(rows) || (lisp::is_cons(rows) && lisp::is_integer(lisp::car(rows)));
  if (valid) {
    for (const lisp::Ref& r : lisp::to_vector(lisp::is_cons(rows) ? rows : lisp::list({rows})))
      if (!lisp::is_integer(r) || lisp::to_integer(r) < 0 || lisp::to_integer(r) >= table_rows()) valid = false;
  }
  if (!valid) {
    // Nothing to edit: the editor ends as cancelled, the table untouched.
    lisp::Ref why(lisp::is_nil(rows)
                      ? kcall("KRO-DISPLAY-ERROR", {kw("SELECT-POINT-FIRST"), kw("DISPLAY"), lisp::nil()})
                      : format("There is no row ~A to edit", {rows}));
    run.refuse(lisp::is_string(why) ? lisp::to_utf8(why) : std::string());
    run.set_next_variable("abort");  // ends the editor before any prompt
    run.set_flag("rows-stale", true);
    return;
  }
  take_rows(run, rows);
  bool multiple = run.flag("multiple_points");
  LAOBJ* vertex = kcall("SELECT-PATH-VERTEX", {run.local("edit_row")});
  run.set("point_sel", !lisp::is_nil(vertex) && valid_point_entry(vertex).is("OK") ? vertex : lisp::nil());
  run.set("edit_mode", lisp::t());
  run.set("delete_mode", lisp::nil());
  LAOBJ* mod = get_kro_var(kw("MOD_OFFSET"));
  run.set_previous_indicator_value("offset_vec", is_vector(mod) && !null_vector(mod) ? mod : lisp::nil());
  run.set_indicator("offset_vec", false);
  enable(run, "point_sel", !multiple);
  enable_coord(run, !multiple);
  enable(run, "bend_edit_rad", truthy(kcall("KRO-GET-MULTI-BEND-MODE")));
  enable(run, "next", !multiple);
  for (const char* v : {"back", "apply_ofst", "next"}) show(run, v, false);
  show_edit_feedback(run);
  run.set_flag("initialized", true);
  CheckResult pre = check_edit_multi_bsplines();
  if (!pre.is("OK")) {
    refuse_input(pre.message);
    run.set_next_variable("abort");  // ends the editor before any prompt
    return;
  }
  run.set_next_variable(next_var(run));
}

LAOBJ* do_it(DialogRun& run) {
  // OK with a point picked for deletion and not deleted yet: it is deleted
  // as Next would, asking first where Next asks, then the editor ends.
  if (delete_mode(run) && run.flag("delete-pending") && lisp::is_integer(point_num(run)) && !run.programmatic()) {
    host_call("HOST-PUT-BUFFER", {lisp::string(":next")});
    run.set_flag("ok-after-next", true);
    return kw("DEFER-DIALOG-TERMINATION");
  }
  LAOBJ* status = result_status(run);
  auto_clear_offsets();
  return status;
}

void clean_up(DialogRun& run) {
  end_drag(run);
  delete_quickview(run);
  delete_polestar(run);
  hide_edit_feedback();
}

// Cancel, an exit input of the caller, and a failure all put the table back
// as it was at the start: no edit of an unfinished run stays.
LAOBJ* restore(DialogRun& run) {
  run.set_flag("dialog_cancelled", true);
  end_drag(run);
  kcall("KRO-RESTORE-POINTS", {run.local("save_points")});
  auto_clear_offsets();
  return ksym("POINTS");
}

std::string after_drag(DialogRun& run, Ending) {
  if (run.flag("dialog_cancelled")) return "";
  enable(run, "next", true);
  return next_var(run);
}

// The offset as its field shows it; the offset area's own text and
// indicator toggle show the same (once the panel has made them).
lisp::Ref offset_text(DialogRun& run, LAOBJ* v) {
  lisp::Ref text(offset_display_text(v));
  LAOBJ* shown = lisp::is_string(text) ? text.get() : lisp::string("");
  lisp::call(oli("HOST-SET-TEXT-CONTROL-VALUE"), {lisp::string("EDIT_POINT_OFFSET_VEC-TX"), kw("TEXT"), shown});
  lisp::call(oli(run.indicator_on("offset_vec") ? "HOST-SET-TOGGLEBUTTON" : "HOST-RESET-TOGGLEBUTTON"),
             {lisp::string("EDIT_POINT_OFFSET_VEC-INDI-TB"), kw("CALLACTION"), lisp::nil()});
  return text;
}

void declare() {
  DialogDecl d;
  d.name = kName;
  d.package = std::string(kPackage);
  d.kind = DialogKind::subaction;
  d.title = "Edit Point";
  d.help_page = "user-manual.html#editing_points";
  d.exclusion = {"edit_mode", "delete_mode"};
  d.typed_point = point_refused_in_subdialog("an option");
  // The row edits are off while a deletion has moved the rows the editor
  // started on: a point picked turns them on again.
  d.refuse_typed = typed_refused_in_subdialog(
      true, {}, [](DialogRun& run, const std::string& variable) -> std::pair<std::string, std::string> {
        bool row_edit =
            variable == "x_coor" || variable == "y_coor" || variable == "z_coor" || variable == "offset_vec";
        if (row_edit && run.flag("rows-stale") && run.enabled("point_sel"))
          return {":point_sel", "to pick the point to edit first"};
        return {};
      });
  d.block_callbacks_after_refused_ok = true;
  d.callback_values = {"point_sel", "edit_mode",     "delete_mode", "x_coor",         "y_coor",
                       "z_coor",    "bend_edit_rad", "offset_vec",  "polestar_select"};

  VarDecl& sel = d.add("point_sel", UiType::toggle_data, ValueType::list);
  sel.title = "Point Number";
  sel.prompt = "Select cable point to edit";
  sel.input.kind = InputKind::select;
  sel.input.selection = {"*host-vertex-3d-seltype*"};
  sel.input.accept_number = true;
  sel.input.typed_point = point_refused_in_subdialog("the point to edit, picked or given by its number");
  sel.check = [](DialogRun&, LAOBJ* entry) { return valid_point_entry(entry); };
  sel.after_input = after_point_sel;
  sel.display = [](DialogRun&, LAOBJ* v) { return lisp::Ref(format("~A", {get_point_num(v)})); };
  sel.optional = true;
  sel.dynamic_enable = true;

  VarDecl& em = d.add("edit_mode", UiType::boolean, ValueType::grouped_boolean);
  em.title = "Edit Pt";
  em.after_input = [](DialogRun& run) { set_var_visibility(run); };
  em.next_fn = [](DialogRun& run, Ending) { return next_var(run); };
  VarDecl& dm = d.add("delete_mode", UiType::boolean, ValueType::grouped_boolean);
  dm.title = "Delete Pt";
  dm.after_input = [](DialogRun& run) { set_var_visibility(run); };

  auto axis = [&d](const char* name, const char* title, const char* prompt) {
    VarDecl& v = d.add(name, UiType::toggle_data, ValueType::length);
    v.title = title;
    v.prompt = prompt;
    v.check = [name](DialogRun& run, LAOBJ* value) { return check_axis(run, name, value); };
    v.after_input = update_coord;
    v.next_fn = [](DialogRun& run, Ending e) { return e == Ending::accepted ? next_var(run) : std::string(); };
    v.dynamic_enable = v.dynamic_visible = true;
  };
  axis("x_coor", "X", "Specify the X coordinate.");
  axis("y_coor", "Y", "Specify the Y coordinate.");
  axis("z_coor", "Z", "Specify the Z coordinate.");
  VarDecl& rad = d.add("bend_edit_rad", UiType::toggle_data, ValueType::length);
  rad.title = "Radius";
  rad.prompt = "Specify new bend radius";
  rad.check = check_rad;
  rad.after_input = update_edit_points;
  rad.next_fn = [](DialogRun& run, Ending e) { return e == Ending::accepted ? next_var(run) : std::string(); };
  rad.dynamic_enable = rad.dynamic_visible = true;

  VarDecl& title = d.add("offset_title", UiType::subtitle, ValueType::none);
  title.title = "Offset Point";
  title.dynamic_visible = true;

  d.add("offset_cust", UiType::embedded_area, ValueType::none).size = "half";

  VarDecl& off = d.add("offset_vec", UiType::indicator_toggle_data, ValueType::measure_vector);
  off.title = "Offset";
  off.prompt = "Use Copilot to select offset or enter an offset vector";
  off.input.kind = InputKind::vector;
  off.input.ref_variable = "offset_vec";
  off.indicator = true;
  off.optional = true;
  off.dynamic_enable = off.dynamic_visible = true;
  off.before_entry = delete_polestar;
  off.check = check_offset;
  off.after_input = after_offset_vec;
  off.display = offset_text;
  off.next_fn = [](DialogRun& run, Ending) { return next_var(run); };

  VarDecl& back = d.add("back", UiType::push_action, ValueType::none);
  back.title = "Back";
  back.push = go_back;
  back.dynamic_enable = back.dynamic_visible = true;
  VarDecl& apply = d.add("apply_ofst", UiType::push_action, ValueType::none);
  apply.title = "Re-Apply";
  apply.push = re_apply;
  apply.dynamic_enable = apply.dynamic_visible = true;

  VarDecl& next = d.add("next", UiType::push_action, ValueType::none);
  next.title = "Next";
  next.dynamic_enable = next.dynamic_visible = true;
  next.check = [](DialogRun& run, LAOBJ*) { return check_next(run); };
  next.confirm = Confirmation{};
  next.confirm->message = kDeleteQuestion;
  next.confirm->question = "Do you want to continue";
  next.confirm->ask_again_on_no = false;
  // An option typed instead of an answer answers no and is not acted on.
  next.confirm->on_keyword = Confirmation::OnKeyword::answer_no;
  next.confirm->on_yes = [](DialogRun& run) { run.set_next_variable("point_sel"); };
  // Declined: the picked point stays, and OK no longer offers to delete it.
  next.confirm->on_no = [](DialogRun& run) {
    run.set_flag("delete-pending", false);
    ok_after_next(run);
  };
  next.push = [](DialogRun& run) {
    enable(run, "next", false);
    ok_action(run);
    ok_after_next(run);
  };

  VarDecl& accept = d.add("accept_it", UiType::push_action, ValueType::none);
  accept.title = "Accept_It";
  accept.role = VarDecl::Role::accept;
  VarDecl& abort = d.add("abort", UiType::push_action, ValueType::none);
  abort.title = "Abort";
  abort.role = VarDecl::Role::abort;

  VarDecl& ps = d.add("polestar_select", UiType::invisible, ValueType::list);
  ps.prompt = "Click 3D Copilot and drag, or pick element for new Copilot directions";
  ps.input.kind = InputKind::select_position;
  ps.input.selection = {"*host-face-seltype*",    "*host-edge-3d-seltype*",   "*host-vertex-3d-seltype*",
                        "*host-edge-2d-seltype*", "*host-c-edge-2d-seltype*", "*host-vertex-2d-seltype*",
                        "*host-part-seltype*",    "*host-workplane-seltype*"};
  ps.input.typed_point = point_refused_in_subdialog("a pick of its 3D Copilot or of an element");
  ps.before_entry = init_3d_copilot;
  ps.after_input = update_vertex_row;
  ps.next_fn = [](DialogRun& run, Ending e) {
    if (e != Ending::accepted) return std::string();
    return copilot_usable(run) ? std::string("polestar_select") : std::string();
  };

  VarDecl& drag = d.add("polestar_drag", UiType::invisible, ValueType::list);
  drag.input.kind = InputKind::drag;
  drag.prompt = "Drag the 3D Copilot";
  drag.before_entry = begin_drag;
  drag.after_input = apply_polestar_feedback;
  drag.on_cancel = end_drag;
  drag.on_not_ok = end_drag;
  drag.on_no_result = end_drag;
  drag.next_fn = after_drag;

  d.start = start;
  d.ok_action = [](DialogRun& run) { return lisp::Ref(do_it(run)); };
  d.cancel_action = [](DialogRun& run) { return lisp::Ref(restore(run)); };
  d.on_exception = [](DialogRun& run) { restore(run); };
  d.cleanup = clean_up;
  // Ended by a new command, points moved and not yet taken by OK go back,
  // and a point picked for deletion and not yet deleted (by Next or OK)
  // stays.
  d.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    std::vector<std::string> lost;
    if (!frame::truthy(
            frame::call(frame::cl("EQUALP"), {run.local("save_points"), kcall("MAKE-POINTS-LIST", {lisp::nil()})})))
      lost.emplace_back("the changes made in it to the points were not kept");
    if (delete_mode(run) && run.flag("delete-pending") && lisp::is_integer(point_num(run)))
      lost.push_back("point " + std::to_string(lisp::to_integer(point_num(run))) +
                     " picked to be deleted was not deleted");
    if (lost.empty()) return {};
    return "The Edit Point dialog was ended by " + command + ", and " + lost.front() +
           (lost.size() > 1 ? ", and " + lost.back() : std::string());
  };
  host::dialogs::declare_dialog(std::move(d));
}

}  // namespace point_editor

void register_point_editor() {
  using namespace point_editor;
  register_point_drag_functions();
  register_copilot_vertex_functions();
  def("CHECK-EDIT-MULTI-BSPLINES", "()", [](const Args&) -> Values {
    CheckResult c = check_edit_multi_bsplines();
    if (c.is("OK")) return c.status.get();
    return Values{c.status.get(), c.message.get()};
  });
  def("KRO-UPDATE-EDIT-POINT", "(rows coords)",
      [](const Args& a) -> Values { return update_edit_point(a["rows"], a["coords"]); });
  define_point_drag_hooks(kLispName);
  declare();
}

}  // namespace cables
