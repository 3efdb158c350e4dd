// The point editor's 3D copilot: seated on the edited row's path vertex,
// re-seated on a picked element, and its drag, which moves the edited rows
// unless a design rule refuses the move (see point_editor.h).
#include "cables/dialogs/point_editor/copilot_vertex.h"
#include "cables/dialogs/point_editor/point_drag.h"
#include "cables/dialogs/point_editor/point_editor_parts.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/preview/path_calls.h"

namespace cables::point_editor {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

namespace {

LAOBJ* data(DialogRun& run, const char* key) { return lisp::plist_get(run.local("polestar-data"), kw(key)); }
void set_data(DialogRun& run, const char* key, LAOBJ* value) {
  run.set_local("polestar-data", lisp::plist_put(run.local("polestar-data"), kw(key), value));
}

// The copilot's seat: the path vertex of a row and the row's point.
LAOBJ* ps_select_vertex_by_row(DialogRun& run, LAOBJ* row) {
  LAOBJ* p = kcall("GET-CABLE-POINT", {lisp::integer(lisp::to_integer(row) + 1)});
  // The preview wire's vertex at the row's point (NIL, with the host's
  // message, when the selection fails).
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  LAOBJ* item = lisp::is_nil(wire) || lisp::is_nil(p) ? lisp::nil() : path::vertex_at(wire, p);
  LAOBJ* value = lisp::list({item, p});
  run.set("polestar_select", value);
  return value;
}

void setup_default_polestar(DialogRun& run) {
  if (lisp::is_nil(data(run, "DEFAULT-ROW"))) set_data(run, "DEFAULT-ROW", run.local("edit_row"));
  ps_select_vertex_by_row(run, data(run, "DEFAULT-ROW"));
}

LAOBJ* add_polestar_norm_if_needed(LAOBJ* components) {
  if (lisp::length(components) != 2) return components;
  LAOBJ* a = lisp::nth(components, 0);
  LAOBJ* b = lisp::nth(components, 1);
  auto line = [](LAOBJ* c) {
    LAOBJ* t = lisp::plist_get(c, kw("TYPE"));
    return lisp::is_keyword(t) && lisp::symbol_name(t) == "LINE";
  };
  if (!line(a) || !line(b)) return components;
  LAOBJ* dir = host_call("HOST-VEC-CROSS-PRODUCT", {lisp::plist_get(a, kw("DIR")), lisp::plist_get(b, kw("DIR"))});
  LAOBJ* third = lisp::list({kw("TYPE"), kw("LINE"), kw("ORIGIN"), lisp::plist_get(a, kw("ORIGIN")), kw("DIR"), dir});
  return lisp::list({a, b, third});
}

// The band's points: the fixed point after the dragged rows, the dragged
// points, the fixed point before (NIL where there is none).
lisp::Ref band_points(DialogRun& run) {
  long long rows = table_rows();
  auto points_of = [rows](long long row) -> std::vector<lisp::Ref> {
    if (row < 0 || row >= rows) return {};
    return lisp::to_vector(kcall("KRO-GET-POINTS-LIST", {lisp::nil(), kw("ROWS"), lisp::list({lisp::integer(row)}),
                                                         kw("WITH-SUB-POINTS"), lisp::t()}));
  };
  std::vector<lisp::Ref> after = points_of(edit_row(run) + 1);
  LAOBJ* a = after.empty() ? lisp::nil() : after.front().get();
  std::vector<lisp::Ref> edited = lisp::to_vector(run.local("edit_rows"));
  long long r = edited.empty() ? -1 : lisp::to_integer(edited.back());
  if (!has_sub_points(r)) --r;
  std::vector<lisp::Ref> before = points_of(r);
  LAOBJ* b = before.empty() ? lisp::nil() : before.size() > 1 ? before[before.size() - 2].get() : before.front().get();
  std::vector<lisp::Ref> band{lisp::Ref(a)};
  for (const lisp::Ref& p : lisp::to_vector(run.local("points-list"))) band.push_back(p);
  band.emplace_back(b);
  return lisp::Ref(lisp::list(band));
}

}  // namespace

void delete_polestar(DialogRun& run) {
  LAOBJ* copilot = run.local("polestar");
  if (!lisp::is_nil(copilot)) host_call("HOST-DELETE-POLESTAR", {copilot});
  run.set_local("polestar", lisp::nil());
}

void delete_quickview(DialogRun& run) {
  LAOBJ* qv = run.local("quickview");
  if (!lisp::is_nil(qv)) frame::call(frame::sym("NX", "QUICKVIEW-DESTROY"), {qv});
  run.set_local("quickview", lisp::nil());
}

bool copilot_usable(DialogRun& run) {
  return edit_mode(run) && !run.flag("rows-stale") && !lisp::is_nil(point_num(run));
}

// get-next-var: the copilot prompt in edit mode, seated on the edited row.
std::string next_var(DialogRun& run) {
  if (!copilot_usable(run)) return "";
  setup_default_polestar(run);
  return "polestar_select";
}

void init_3d_copilot(DialogRun& run) {
  if (!copilot_usable(run)) return;
  LAOBJ* value = run.get("polestar_select");
  if (!lisp::is_cons(value)) return;
  LAOBJ* element = lisp::car(value);
  LAOBJ* position = lisp::car(lisp::cdr(value));
  if (lisp::is_nil(element) || lisp::is_nil(position)) return;
  LAOBJ* components = add_polestar_norm_if_needed(host_call("HOST-CLASSIC-POLESTAR-COMPONENTS", {element, position}));
  delete_polestar(run);
  if (lisp::is_nil(components)) return;
  LAOBJ* origin = lisp::plist_get(lisp::car(components), kw("ORIGIN"));
  run.set_local("polestar", host_call("HOST-CREATE-POLESTAR",
                                      {kw("ORIGIN"), origin, kw("PICK-TOKEN"), lisp::string(":POLESTAR_DRAG"),
                                       kw("FORWARD-PICKING"), lisp::t(), kw("COMPONENTS"), components}));
}

// update-vertex-row: a picked path vertex becomes the copilot's row.
void update_vertex_row(DialogRun& run) {
  set_data(run, "DEFAULT-ROW", lisp::nil());
  LAOBJ* value = run.get("polestar_select");
  LAOBJ* position = lisp::car(lisp::cdr(value));
  if (lisp::is_nil(lisp::car(value)) || lisp::is_nil(position)) return;
  LAOBJ* row = kcall("KRO-DOES-POINT-ON-FDBK-EXIST", {position});
  if (lisp::is_integer(row)) set_data(run, "DEFAULT-ROW", row);
}

void begin_drag(DialogRun& run) {
  if (!copilot_usable(run) || lisp::is_nil(run.local("polestar"))) return;
  if (lisp::is_nil(run.local("quickview"))) run.set_local("quickview", make_point_drag_quickview(kLispName));
  begin_point_drag(run.local("polestar"), [&run]() { return band_points(run); });
}

// The drag's data come back when the drag ends, however it ends.
void end_drag(DialogRun& run) {
  if (!point_drag_running()) return;
  lisp::Ref d = end_point_drag();
  set_data(run, "MODE", lisp::plist_get(d, kw("MODE")));
  set_data(run, "LINEAR", lisp::plist_get(d, kw("LINEAR")));
  set_data(run, "CIRCULAR", lisp::plist_get(d, kw("CIRCULAR")));
}

// apply-polestar-feedback: the dragged rows take the drag's move unless a
// design rule refuses it; the copilot goes back to its row.
void apply_polestar_feedback(DialogRun& run) {
  end_drag(run);
  run.set_local("violation_mesg", lisp::nil());
  if (!copilot_usable(run)) return;
  LAOBJ* moved = update_pos_by_polestar(run.local("points-list"), run.local("polestar-data"), true);
  // A moved point the points table would refuse is refused in its words;
  // the table stays as it was.
  for (LAOBJ* l = moved; lisp::is_cons(l); l = lisp::cdr(l))
    if (std::string why = path_point_problem(lisp::car(l)); !why.empty()) {
      run.refuse(why);
      kcall("KRO-UPDATE-CABLE-FEEDBACK");
      show_edit_feedback(run);
      if (!lisp::is_nil(data(run, "DEFAULT-ROW"))) ps_select_vertex_by_row(run, data(run, "DEFAULT-ROW"));
      return;
    }
  std::vector<lisp::Ref> numbers;
  for (const lisp::Ref& r : lisp::to_vector(run.local("edit_rows")))
    numbers.emplace_back(lisp::integer(lisp::to_integer(r) + 1));
  LAOBJ* index = numbers.size() == 1 ? numbers.front().get() : lisp::list(numbers);
  LAOBJ* subject = numbers.size() == 1 ? lisp::car(moved) : moved;
  CheckResult c = rule_answer(kcall("KRO-CHECK-FOR-VIOLATION", {subject, kw("INDEX"), index}));
  if (c.is("OK")) {
    run.set_local("points-list", moved);
    update_edit_points(run);
    show_coordinates(run, lisp::car(moved));
  } else {
    run.set_local("violation_mesg", c.message);
    refuse_input(c.message);
    // The preview and the markers show the table as it stands.
    kcall("KRO-UPDATE-CABLE-FEEDBACK");
    show_edit_feedback(run);
  }
  if (!lisp::is_nil(data(run, "DEFAULT-ROW"))) ps_select_vertex_by_row(run, data(run, "DEFAULT-ROW"));
}

}  // namespace cables::point_editor
