/*
 * Builds the mini toolbar's buttons as Lisp data for the host and decides which of them a picked
 * point makes available. Many button properties are forms, such as (mtbar-is-visible :edit_point),
 * that look up a per-mode property list, so an installed button can change without being installed
 * again. The writers change that list in the run's local, and send_mtbar_options passes it to the
 * GUI, where get_mtbar_mode reads it; a change shows only after a send. add_point_mtbar drives a
 * pick: it resets the list, tests for a vertex, then for a segment, and otherwise appends a point.
 */
#include "cables/dialogs/main/mini_toolbar.h"

#include <vector>

#include "cables/dialogs/main/main_run.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "host/plugin/dialog_run.h"

namespace cables {
namespace {

using host::dialogs::DialogRun;
using lisp::Args;
using lisp::Values;

// The local holds a property list of property lists: mode, then key, then value. After
// offer_connector for end 2, the entry for :CONNECTOR has :IS-VISIBLE t, :TITLE "Connector 2" and
// a :PUSH-ACTION form.
constexpr const char* kOptions = "mtbar-options";

// ---------------------------------------------------------------- forms

// A form of the cable package: (name args...).
LAOBJ* kform(const char* name, std::initializer_list<LAOBJ*> args = {}) {
  std::vector<lisp::Ref> items{lisp::Ref(ksym(name))};
  for (LAOBJ* a : args) items.emplace_back(a);
  return lisp::list(items);
}
LAOBJ* oform(const char* name, std::initializer_list<LAOBJ*> args = {}) {
  std::vector<lisp::Ref> items{lisp::Ref(oli(name))};
  for (LAOBJ* a : args) items.emplace_back(a);
  return lisp::list(items);
}
// Needed wherever data goes into a form that is evaluated later: unquoted, a symbol would be read
// as a variable and a list of rows as a call.
LAOBJ* quoted(LAOBJ* x) { return lisp::list({frame::cl("QUOTE"), x}); }
// Only builds the form; the text reaches the command buffer when the form is evaluated, at the
// push.
LAOBJ* put(LAOBJ* text) { return oform("HOST-PUT-BUFFER", {text}); }
LAOBJ* put(const std::string& text) { return put(lisp::string(text)); }
LAOBJ* str(const char* s) { return lisp::string(s); }
// Fetched at once, so the button list holds the result; an image that must change later has to be
// given as a form instead, as Point Mode does.
LAOBJ* image(const char* file) { return kcall("GET-LUMO-IMAGE", {lisp::string(file)}); }

LAOBJ* dialog_symbol() { return ksym("RIGID_CABLE"); }
// (ui:receive-from-dialog 'symbol 'rigid_cable)
LAOBJ* from_dialog(const char* symbol) {
  return lisp::list({frame::sym("UI", "RECEIVE-FROM-DIALOG"), quoted(ksym(symbol)), quoted(dialog_symbol())});
}

// A button: (kind :key value ...).
LAOBJ* button(const char* kind, std::initializer_list<std::pair<const char*, LAOBJ*>> keys) {
  // Values go in as they are: a form stays a form for later evaluation, and a string stays fixed
  // text.
  std::vector<lisp::Ref> items{lisp::Ref(kw(kind))};
  for (const auto& [k, v] : keys) {
    items.emplace_back(kw(k));
    items.emplace_back(v);
  }
  return lisp::list(items);
}

// A push button offered by a mode of mtbar-options.
LAOBJ* mode_button(const char* title, LAOBJ* push, const char* description, LAOBJ* img, const char* mode) {
  // ENABLE and ISVISIBLE name the mode rather than hold a state, so the button follows whatever
  // mtbar-options says when the form is evaluated.
  return button("PUSHBUTTON", {{"TITLE", str(title)},
                               {"PUSHACTION", push},
                               {"DESCRIPTION", str(description)},
                               {"IMAGE", img},
                               {"ENABLE", kform("MTBAR-IS-ENABLED", {kw(mode)})},
                               {"ISVISIBLE", kform("MTBAR-IS-VISIBLE", {kw(mode)})}});
}

// The indirection lets the action differ from pick to pick. Evaluating this form makes
// get_mtbar_mode evaluate the form stored under the mode's :PUSH-ACTION, and that one selects the
// rows or puts the text.
LAOBJ* push_of(const char* mode) { return kform("MTBAR-PUSH-ACTION", {kw(mode)}); }

// A toggle that shows or hides a dialog shell, set while the shell's control
// is visible.
LAOBJ* shell_toggle(const char* title, LAOBJ* push, LAOBJ* release, const char* description, LAOBJ* img,
                    const char* control) {
  // ISSET asks the host about the control instead of remembering the last push, so the toggle is
  // right even when the shell was opened or closed some other way. The control's name differs from
  // the shell's: KRO-POINTS-DS for KRO-POINTS.
  return button("TOGGLEBUTTON", {{"TITLE", str(title)},
                                 {"PUSHACTION", push},
                                 {"RELEASEACTION", release},
                                 {"DESCRIPTION", str(description)},
                                 {"IMAGE", img},
                                 {"ENABLE", lisp::t()},
                                 {"ISVISIBLE", lisp::t()},
                                 {"ISSET", oform("HOST-CONTROL-VISIBLE-P", {str(control)})}});
}

// ---------------------------------------------------------------- the buttons

LAOBJ* options() {
  // Releasing the command toggle hides the points table along with the panel.
  LAOBJ* show_command_release = lisp::list({frame::cl("PROGN"), oform("HOST-HIDE-DIALOG-SHELL", {str("RIGID_CABLE")}),
                                            oform("HOST-HIDE-DIALOG-SHELL", {str("KRO-POINTS")})});
  // Kept as a form so that the shape's UID is looked up at evaluation; a value computed here would
  // go stale once another shape is chosen.
  LAOBJ* allow_spline =
      kform("KRO-GET-SHAPE-INFO-FROM-LTAB", {kform("GET-CABLE-VAR", {kw("SHAPE-UID")}), kw("ALLOW-SPLINE")});
  // Create/Modify Cable and Point Mode have opposite visibility tests on POINTS-ACTIVE, so one
  // gives way to the other as point input starts and ends. A mode button with fixed text as its
  // action, such as Edit Point, needs only to be offered; one built with push_of also needs its
  // :PUSH-ACTION set for the pick.
  return lisp::list({
      kw("OPTIONS"),
      button("PUSHBUTTON", {{"TITLE", str("Create/Modify Cable")},
                            {"PUSHACTION", str(":points")},
                            {"DESCRIPTION", str("Edit Cable")},
                            {"IMAGE", image("polygon.bmp")},
                            {"ENABLE", lisp::t()},
                            {"ISVISIBLE", lisp::list({frame::cl("NOT"), from_dialog("POINTS-ACTIVE")})}}),
      mode_button("Edit Point", str(":call_edit_point"), "Edit point on Cable", image("clash_analysis_modify.bmp"),
                  "EDIT_POINT"),
      mode_button("Delete Point", str(":cable_points :delete"), "Delete point on Cable", image("delete_2d.bmp"),
                  "DELETE_POINT"),
      mode_button("Move Segment", str(":call_edit_point"), "Move Segment(s)", image("move_2d_cp.bmp"), "MOVE_SEGMENT"),
      mode_button("Delete Segment", str(":cable_points :delete"), "Delete Segment(s)", image("3DC_delete.bmp"),
                  "DELETE_SEGMENT"),
      mode_button("Insert Point", push_of("INSERT_POINT"), "Insert point into segment", image("point.bmp"),
                  "INSERT_POINT"),
      mode_button("Insert Spline Point", push_of("INSERT_I_PT"), "Insert interpolation point into spline",
                  image("bspline_insert_interpolation_point.bmp"), "INSERT_I_PT"),
      mode_button("Move interpolation point", str(":call_edit_i_point :edit_i_pt :polestar_select"),
                  "Move interpolation point", image("bspline_move_interpolation_point.bmp"), "MOVE_I_PT"),
      mode_button("Delete interpolation point", str(":call_edit_i_point :delete_i_pt"), "Delete interpolation point",
                  image("bspline_delete_interpolation_point.bmp"), "DELETE_I_PT"),
      mode_button("Change Radius", push_of("CHANGE_RAD"), "Change bend radius", image("change_rad.bmp"), "CHANGE_RAD"),
      mode_button("Move points", str(""), "Move multiple points", str(""), "MOVE_POINTS"),
      button("PUSHBUTTON", {{"TITLE", kform("MTBAR-GET-TITLE", {kw("CONNECTOR")})},
                            {"PUSHACTION", push_of("CONNECTOR")},
                            {"DESCRIPTION", str("Specify Connector data")},
                            {"IMAGE", image("components_mt.bmp")},
                            {"ENABLE", kform("MTBAR-IS-ENABLED", {kw("CONNECTOR")})},
                            {"ISVISIBLE", kform("MTBAR-IS-VISIBLE", {kw("CONNECTOR")})}}),
      mode_button("Edit Component", push_of("EDIT_COMPONENT"), "Edit selected component", image("3d_note_modify.bmp"),
                  "EDIT_COMPONENT"),
      mode_button("Delete Component", push_of("DELETE_COMPONENT"), "Delete selected component",
                  image("3d_note_delete.bmp"), "DELETE_COMPONENT"),
      mode_button("Add Component", push_of("ADD_COMPONENT"), "Add component to cable", image("3dgeo_labels.bmp"),
                  "ADD_COMPONENT"),
      mode_button("Change/Set Shape", str(":cable_dia_vals"), "Change Shape Parameters", image("wp_off.bmp"),
                  "PROFILE"),
      button("RADIOBUTTON", {{"TITLE", str("Point Mode")},
                             {"PUSHACTION", str(":cable_points :spline-mode")},
                             {"RELEASEACTION", str(":cable_points :polyline-mode")},
                             {"DESCRIPTION", kform("MTBAR-GET-DESCRIPTION", {kw("SPLINE-MODE")})},
                             {"IMAGE", kform("MTBAR-GET-IMAGE", {kw("SPLINE-MODE")})},
                             {"ENABLE", allow_spline},
                             {"ISVISIBLE", from_dialog("POINTS-ACTIVE")},
                             {"ISSET", kform("GET-KRO-VAR", {kw("SPLINE-MODE")})}}),
      shell_toggle("Show Command", oform("HOST-SHOW-DIALOG-SHELL", {str("RIGID_CABLE")}), show_command_release,
                   "Toggle visibility of command", image("cmd_options.bmp"), "RIGID_CABLE-DS"),
      button("PUSHBUTTON", {{"TITLE", str("Build Cable")},
                            {"PUSHACTION", str(":build_cbl")},
                            {"DESCRIPTION", str("Build Cable")},
                            {"IMAGE", image("pipe_add.bmp")},
                            {"ENABLE", lisp::t()},
                            {"ISVISIBLE", kform("GET-CABLE-VAR", {kw("NEED_BUILD")})}}),
  });
}

LAOBJ* post_options() {
  // A form, not a number: Clear Pts has to come and go as rows are added and removed. Likewise the
  // offset toggle keeps no state of its own: its release command enters 0,0,0, and the :IS-SET
  // form from set_mtbar_defaults tests the offset for a null vector.
  LAOBJ* rows_above_zero = lisp::list({frame::cl(">"), kform("KRO-NUM-TABLE-ROWS"), lisp::integer(0)});
  return lisp::list({
      kw("POST-OPTIONS"),
      button("RADIOBUTTON", {{"TITLE", str("Enable Offset")},
                             {"PUSHACTION", str("rigid_cable_offset_point")},
                             {"RELEASEACTION", put("rigid_cable_offset_point :offset_pnt 0,0,0 complete")},
                             {"DESCRIPTION", str("Enable/disable point offsets")},
                             {"IMAGE", image("measure_pnt.bmp")},
                             {"ENABLE", lisp::t()},
                             {"ISVISIBLE", lisp::t()},
                             {"ISSET", kform("MTBAR-IS-SET", {kw("TOGGLE_OFFSET")})}}),
      button("PUSHBUTTON", {{"TITLE", kform("MTBAR-GET-TITLE", {kw("SET_OFFSET")})},
                            {"PUSHACTION", str("rigid_cable_offset_point")},
                            {"DESCRIPTION", str("Offset value")},
                            {"IMAGE", lisp::nil()},
                            {"ENABLE", kform("MTBAR-IS-ENABLED", {kw("SET_OFFSET")})},
                            {"ISVISIBLE", lisp::t()}}),
      shell_toggle("Show Table", kform("SHOW-CABLE-POINTS-TABLE"),
                   oform("HOST-HIDE-DIALOG-SHELL", {str("KRO-POINTS"), kw("IGNOREPIN"), lisp::t()}),
                   "Toggle display of Points Table", image("am_bom_table.bmp"), "KRO-POINTS-DS"),
      button("PUSHBUTTON", {{"TITLE", str("Clear Pts")},
                            {"PUSHACTION", str(":cable_points :clear")},
                            {"DESCRIPTION", str("Clear all cable points")},
                            {"IMAGE", image("sl_clear.bmp")},
                            {"ENABLE", lisp::t()},
                            {"ISVISIBLE", rows_above_zero}}),
  });
}

// ---------------------------------------------------------------- helpers

bool is_form(LAOBJ* x) { return lisp::is_cons(x) && lisp::is_symbol(lisp::car(x)) && !lisp::is_keyword(lisp::car(x)); }

// Selects rows of the points display table (the points panel's own call
// when it is there).
void select_rows(LAOBJ* rows) {
  // The panel's function takes the whole list at once; what follows is for when it is not defined,
  // and does nothing if the display table does not exist.
  LAOBJ* own = ksym("SET-POINT-SELECTION-ROWS");
  if (frame::fbound(own)) {
    frame::call(own, {rows});
    return;
  }
  LAOBJ* dt = lisp::string("KRO-POINTS-21-DT");
  if (!truthy(host_call("HOST-DISPLAY-TABLE-P", {dt}))) return;
  // The first row replaces the old selection and the rest add to it: for (2 3), row 2 goes in with
  // REPLACE and row 3 with ADD. A single row that is not in a list is wrapped in one; an empty
  // list leaves the selection as it was.
  bool first = true;
  for (LAOBJ* l = lisp::is_list(rows) ? rows : lisp::list({rows}); lisp::is_cons(l); l = lisp::cdr(l)) {
    host_call("HOST-SET-DISPLAY-TABLE-SELECTION",
              {dt, kw("ROW"), lisp::car(l), kw("MODE"), kw(first ? "REPLACE" : "ADD"), kw("CALLACTION"), lisp::nil()});
    first = false;
  }
}

// (progn (mtbar-select-rows 'rows) (host-put-buffer text)): at the push,
// the rows are selected and the command put.
LAOBJ* select_then_put(LAOBJ* rows, LAOBJ* text) {
  // The rows are fixed now, while the selection is made at the push, so it is right even if the
  // user has selected other rows in between.
  return lisp::list({frame::cl("PROGN"), kform("MTBAR-SELECT-ROWS", {quoted(rows)}), put(text)});
}

void set(DialogRun& run, const char* mode, const char* key, LAOBJ* value) {
  set_mtbar_option(run, kw(mode), kw(key), value);
}
// Showing is opt-in: a mode without this entry reads as nil and its button stays hidden, which is
// how a reset hides the buttons of the last pick.
void offer(DialogRun& run, const char* mode) { set(run, mode, "IS-VISIBLE", lisp::t()); }

void offer_connector(DialogRun& run, int end) {
  // Both ends share the one CONNECTOR mode, so a second call replaces the title and action of the
  // first. Callers rely on this by offering end 1 last.
  offer(run, "CONNECTOR");
  set(run, "CONNECTOR", "TITLE", str(end == 1 ? "Connector 1" : "Connector 2"));
  set(run, "CONNECTOR", "PUSH-ACTION", put(end == 1 ? ":conn1" : ":conn2"));
}

LAOBJ* multiple_values_call(const char* name, std::initializer_list<LAOBJ*> args, LAOBJ** second) {
  // A function that returns a single value gives nil as the second, which add_point_mtbar takes to
  // mean that nothing was hit. A Lisp error is raised here, not returned.
  lisp::Result r = lisp::call_checked(ksym(name), args);
  *second = r.values.size() > 1 ? r.values[1].get() : lisp::nil();
  return r.value();
}

}  // namespace

// ---------------------------------------------------------------- public

void install_option_mtbar() {
  host_call("HOST-SET-CMD-SPECIFIC-OPTION-MTBAR-ENTRIES", {lisp::string("rigid_cable"), options()});
}

void install_addl_option_mtbar() { host_call("HOST-SET-CURR-CMD-ADDITIONAL-OPTION-MTBAR-ENTRIES", {post_options()}); }

// Reads the options through the dialog interface, not from a DialogRun, so toolbar forms can call
// it without one. A value that is a form is evaluated at every reading; strings, t, keywords and
// lists that do not start with a plain symbol come back unchanged. A mode or key that is not set
// gives nil.
LAOBJ* get_mtbar_mode(LAOBJ* mode, LAOBJ* key) {
  LAOBJ* options = frame::call(frame::sym("UI", "RECEIVE-FROM-DIALOG"), {ksym("MTBAR-OPTIONS"), dialog_symbol()});
  LAOBJ* value = lisp::plist_get(lisp::plist_get(options, mode), key);
  if (!is_form(value)) return value;
  return lisp::checked(lisp::eval(value), "mini toolbar").value();
}

bool mtbar_is_visible(LAOBJ* mode) { return truthy(get_mtbar_mode(mode, kw("IS-VISIBLE"))); }
// The default is the reverse of visibility: a mode with no entry is enabled, and only the value
// :OFF disables it.
bool mtbar_is_enabled(LAOBJ* mode) { return !lisp::eq(get_mtbar_mode(mode, kw("IS-ENABLED")), kw("OFF")); }
LAOBJ* mtbar_get_title(LAOBJ* mode) {
  // A blank string stands in for nil, so the button is given a string even when its mode has no
  // title.
  LAOBJ* title = get_mtbar_mode(mode, kw("TITLE"));
  return lisp::is_nil(title) ? lisp::string(" ") : title;
}

// Changes the run's list only and answers the value. With the mode :RESET the key is ignored, all
// modes are dropped and the defaults are put back, which also sends them to the GUI. The defaults
// are written through this same function with other modes, so the recursion stops there.
LAOBJ* set_mtbar_option(DialogRun& run, LAOBJ* mode, LAOBJ* key, LAOBJ* value) {
  if (lisp::eq(mode, kw("RESET"))) {
    run.set_local(kOptions, lisp::nil());
    set_mtbar_defaults(run);
    return value;
  }
  LAOBJ* options = run.local(kOptions);
  // plist_put's answers have to be stored back, inner list and outer: a mode seen for the first
  // time starts from nil, which cannot be changed in place.
  LAOBJ* entry = lisp::plist_put(lisp::plist_get(options, mode), key, value);
  run.set_local(kOptions, lisp::plist_put(options, mode, entry));
  return value;
}

void send_mtbar_options(DialogRun& run) {
  frame::call(frame::sym("UI", "SEND-TO-GUI"),
              {kw("VAR-SYMBOL"), ksym("MTBAR-OPTIONS"), kw("VAR-VALUE"), run.local(kOptions)});
}

// Writes the entries that hold whatever was picked, and sends the list. It clears nothing: modes
// already offered stay, so a fresh start goes through :RESET.
void set_mtbar_defaults(DialogRun& run) {
  install_addl_option_mtbar();
  // The image and description are chosen here as plain values, so after a change of spline mode
  // this must run again for the button to follow. The offset title and toggle state below are
  // forms and follow by themselves.
  bool spline = truthy(get_kro_var(kw("SPLINE-MODE")));
  set(run, "SPLINE-MODE", "IMAGE", image(spline ? "spline_create.bmp" : "polyline.bmp"));
  set(run, "SPLINE-MODE", "DESCRIPTION", str(spline ? "Switch to polyline mode" : "Switch to spline mode"));
  // The points panel formats the offset; without it the title is blank.
  LAOBJ* format = ksym("FORMAT-POINT-OFFSET");
  set(run, "SET_OFFSET", "TITLE",
      lisp::list(
          {frame::cl("IF"), lisp::list({frame::cl("FBOUNDP"), quoted(format)}), lisp::list({format}), str(" ")}));
  set(run, "TOGGLE_OFFSET", "IS-SET",
      lisp::list({frame::cl("NOT"), oform("HOST-VEC-NULL-P", {kform("GET-KRO-VAR", {kw("PICK_OFFSET")})})}));
  send_mtbar_options(run);
}

// Offers what fits a picked segment, where s is the row of the segment's end point and s - 1 that
// of its start. Rows count from 0, so a table of 4 rows has segments 1 to 3: segment 3 offers
// connector 2, segment 1 offers connector 1 and the profile. The point is the picked place; its
// text goes into the insert and component commands. The caller sends the options.
void set_mtbar_segment(DialogRun& run, long long s, LAOBJ* point, LAOBJ* edge) {
  std::string at = point_as_typed(point);
  LAOBJ* row = lisp::integer(s);
  // A bend offers its radius and nothing else, and the row selection is left alone here. Whether
  // several bends are edited is asked when the action is evaluated, so switching that mode after
  // the pick still counts: then the row is selected and the edit command put, otherwise the radius
  // field is called.
  if (lisp::eq(kcall("INQ-FEEDBACK-ATTR", {edge, kw("KEY"), kw("OPERATION")}), kw("BEND"))) {
    offer(run, "CHANGE_RAD");
    set(run, "CHANGE_RAD", "PUSH-ACTION",
        lisp::list({frame::cl("IF"), kform("KRO-GET-MULTI-BEND-MODE"),
                    select_then_put(lisp::list({row}), str(":call_edit_point")), put(":bend_rad")}));
    return;
  }
  // The delete command's text names no row, so the segment is marked by selecting both its ends:
  // for segment 2, rows 1 and 2.
  select_rows(lisp::list({lisp::integer(s - 1), row}));
  offer(run, "DELETE_SEGMENT");
  // Sub-points mark a segment that takes interpolation points; it gets that kind of insert, and
  // neither the plain insert nor the segment move.
  bool sub_points = truthy(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {row}));
  if (!sub_points) {
    offer(run, "INSERT_POINT");
    set(run, "INSERT_POINT", "PUSH-ACTION", select_then_put(lisp::list({row}), lisp::string(":insert_point " + at)));
    offer(run, "MOVE_SEGMENT");
  } else {
    offer(run, "INSERT_I_PT");
    set(run, "INSERT_I_PT", "PUSH-ACTION", put(":insert_interpolation_point " + at));
  }
  if (s == table_rows() - 1) offer_connector(run, 2);
  if (s == 1) {
    offer_connector(run, 1);  // both ends of a one-segment cable: connector 1 wins
    offer(run, "PROFILE");
  }
  // The text ends at :comp_name with no value after it, so the name is still to be entered, while
  // action and position are already given.
  offer(run, "ADD_COMPONENT");
  set(run, "ADD_COMPONENT", "PUSH-ACTION",
      put(":comp_edit '(:action :add :row nil) :comp_position " + at + " :comp_name"));
}

// Offers what fits a picked vertex, by three cases in this order: an interpolation point, a
// component (the row is no integer), a path point. The sub-point test has to come first, because
// it decides whatever the row is. The caller sends the options.
void set_mtbar_point(DialogRun& run, LAOBJ* row, LAOBJ* vertex) {
  if (truthy(kcall("INQ-FEEDBACK-ATTR", {vertex, kw("KEY"), kw("SUB-POINT")}))) {
    offer(run, "MOVE_I_PT");
    offer(run, "DELETE_I_PT");
    return;
  }
  if (!lisp::is_integer(row)) {
    LAOBJ* comp = kcall("INQ-FEEDBACK-ATTR", {vertex, kw("KEY"), kw("COMP")});
    // A vertex with neither a row nor a component offers nothing beyond the defaults.
    if (lisp::is_nil(comp)) return;
    // The component is printed into the command as a one-element row list: component 2 gives
    // :comp_edit '(:action :edit :row (2)).
    std::string c = lisp::princ(comp);
    offer(run, "EDIT_COMPONENT");
    set(run, "EDIT_COMPONENT", "PUSH-ACTION", put(":comp_edit '(:action :edit :row (" + c + "))"));
    offer(run, "DELETE_COMPONENT");
    set(run, "DELETE_COMPONENT", "PUSH-ACTION", put(":comp_edit '(:action :delete :row (" + c + "))"));
    return;
  }
  // With 4 rows, row 0 offers connector 1 and the profile, row 3 connector 2, and rows 1 and 2 no
  // connector. In a table of one row both tests hold, and connector 1, offered last, stays.
  long long s = lisp::to_integer(row);
  select_rows(lisp::list({row}));
  offer(run, "DELETE_POINT");
  offer(run, "EDIT_POINT");
  if (s == table_rows() - 1) offer_connector(run, 2);
  if (s == 0) {
    offer_connector(run, 1);
    offer(run, "PROFILE");
  }
}

// Handles one picked point from start to finish. A pick on an existing vertex or segment changes
// only what the toolbar offers and what the run remembers for editing; a pick elsewhere is added
// to the path as a new point.
void add_point_mtbar(DialogRun& run, LAOBJ* point) {
  // Taken before the table can change, so that a point whose feedback cannot be drawn can be
  // undone below.
  lisp::Ref snapshot = kcall("MAKE-POINTS-LIST", {lisp::nil()});
  // Clears the last pick's modes first; otherwise its buttons would stay next to the new ones.
  set_mtbar_option(run, kw("RESET"), lisp::nil(), lisp::nil());
  bool appended = false;
  LAOBJ* vertex = lisp::nil();
  // The first value is the row, the second the vertex hit. The vertex decides whether anything was
  // hit, since a component's vertex comes without an integer row.
  LAOBJ* s =
      multiple_values_call("KRO-DOES-POINT-ON-FDBK-EXIST", {point, kw("TEST"), ksym("IS-FEEDBACK-ELEM")}, &vertex);
  if (!lisp::is_nil(vertex)) {
    if (lisp::is_integer(s)) {
      // An interpolation point is remembered by its vertex, a path point by its row, each in its
      // own local. A component's vertex sets neither.
      if (truthy(kcall("INQ-FEEDBACK-ATTR", {vertex, kw("KEY"), kw("SUB-POINT")})))
        run.set_local("3d-copilot-i-edit", vertex);
      else
        run.set_local("3d-copilot-edit", s);
    }
    set_mtbar_point(run, s, vertex);
  } else {
    LAOBJ* edge = lisp::nil();
    // A segment hit needs both values, the number and the edge; with either one missing the pick
    // counts as a new point.
    lisp::Ref segment = multiple_values_call("CHECK-POINT", {point}, &edge);
    lisp::Ref edge_kept = edge;
    if (lisp::is_integer(segment) && !lisp::is_nil(edge_kept)) {
      run.set_local("point-feedback", point);
      // Drops the row an earlier vertex pick may have left, so that an edit started now does not
      // take the old point.
      run.set_local("3d-copilot-edit", lisp::nil());
      set_mtbar_segment(run, lisp::to_integer(segment), point, edge_kept);
    } else {
      appended = true;
      // The offset applies to new points only; the hit tests above use the place as picked.
      lisp::Ref p = host_call("HOST-VEC-ADD", {point, get_kro_var(kw("PICK_OFFSET"))});
      set_mtbar_defaults(run);
      LAOBJ* table = kvalue("*KRO-POINTS-TABLE*");
      // Display updates are held back during the append. The append's result is examined only
      // after they resume, because an error raised in between would leave the table's display
      // suspended.
      host_call("HOST-LOGICAL-TABLE-SUSPEND-DISPLAY-TABLE-UPDATES", {table});
      // The point entry's append (polyline or spline), when it is there.
      lisp::Result added;
      // Preset to success so that the check below passes when no append function is defined; the
      // steps after it then run on an unchanged table.
      added.ok = true;
      if (frame::fbound(ksym("ADD-POINT-TO-TABLE"))) added = lisp::call(ksym("ADD-POINT-TO-TABLE"), {p});
      host_call("HOST-LOGICAL-TABLE-RESUME-DISPLAY-TABLE-UPDATES", {table});
      lisp::checked(added, "add-point-to-table");
      // Nil means the path's feedback could not be turned on: the points go back to the snapshot,
      // and neither the length display nor the need for a build is touched.
      if (lisp::is_nil(kcall("TURN-CABLE-POINTS-FEEDBACK-ON"))) {
        kcall("KRO-RESTORE-POINTS", {snapshot});
      } else {
        kcall_if_defined("UPDATE-LEN-DISPLAY");
        kcall_if_defined("NEED-CABLE-BUILD", {lisp::t()});
      }
      // While this toggle button is set, an offset serves for one pick: it returns to zero after
      // the append, also when the points were restored. The variable and the text control are set
      // together, so the panel shows the offset in use.
      if (truthy(lisp::call(oli("HOST-TOGGLEBUTTON-SET-P"), {lisp::string("KRO-POINTS-32-TB")}).value())) {
        set_kro_var(kw("PICK_OFFSET"),
                    frame::call(frame::sym("FRAME2", "MAKE-GPNT3D"),
                                {kw("X"), lisp::integer(0), kw("Y"), lisp::integer(0), kw("Z"), lisp::integer(0)}));
        lisp::call(oli("HOST-SET-TEXT-CONTROL-VALUE"), {lisp::string("KRO-POINTS-32-TX"), kw("TEXT"), str("0,0,0")});
      }
    }
  }
  // The reset sent only the defaults; what was offered since then is in the run's local alone
  // until this call.
  send_mtbar_options(run);
  // Only for a pick that hit something; after an append the command is not called.
  if (!appended) host_call("HOST-CALL-WIN-COMMAND-BY-SYSID", {lisp::integer(32894)});
}

// Gives the functions their Lisp names. The readers work through the dialog interface, while the
// writers act on main_dialog_run() and so raise an error when no main dialog is running.
void register_mini_toolbar_functions() {
  def("INSTALL-OPTION-MTBAR-RIGID_CABLE", "()", [](const Args&) -> Values {
    install_option_mtbar();
    return lisp::t();
  });
  def("INSTALL-ADDL-OPTION-MBTAR-RIGID_CABLE", "()", [](const Args&) -> Values {
    install_addl_option_mtbar();
    return lisp::t();
  });
  // The button forms call several of these by name, so a name changed here must also change in the
  // forms built above.
  def("GET-MTBAR-MODE", "(mode key)", [](const Args& a) { return get_mtbar_mode(a["mode"], a["key"]); });
  def("MTBAR-IS-VISIBLE", "(mode)", [](const Args& a) { return frame::boolean(mtbar_is_visible(a["mode"])); });
  def("MTBAR-IS-ENABLED", "(mode)", [](const Args& a) { return frame::boolean(mtbar_is_enabled(a["mode"])); });
  def("MTBAR-GET-IMAGE", "(mode)", [](const Args& a) { return get_mtbar_mode(a["mode"], kw("IMAGE")); });
  def("MTBAR-GET-DESCRIPTION", "(mode)", [](const Args& a) { return get_mtbar_mode(a["mode"], kw("DESCRIPTION")); });
  def("MTBAR-GET-TITLE", "(mode)", [](const Args& a) { return mtbar_get_title(a["mode"]); });
  def("MTBAR-IS-SET", "(mode)", [](const Args& a) { return get_mtbar_mode(a["mode"], kw("IS-SET")); });
  def("MTBAR-PUSH-ACTION", "(mode)", [](const Args& a) { return get_mtbar_mode(a["mode"], kw("PUSH-ACTION")); });
  // Exists for the form that select_then_put builds: being evaluated as Lisp, it can reach
  // select_rows only through a Lisp name.
  def("MTBAR-SELECT-ROWS", "(rows)", [](const Args& a) -> Values {
    select_rows(a["rows"]);
    return lisp::t();
  });
  // The dialog's local functions, on the run that is on.
  def("SET-MTBAR-OPTION", "(mode key value)",
      [](const Args& a) { return set_mtbar_option(main_dialog_run(), a["mode"], a["key"], a["value"]); });
  def("SET-MTBAR-DEFAULTS", "()", [](const Args&) -> Values {
    set_mtbar_defaults(main_dialog_run());
    return lisp::nil();
  });
  // The row must be an integer and is tested before the run is looked up. Like SET-MTBAR-POINT,
  // this leaves the GUI unchanged until the options are sent.
  def("SET-MTBAR-SEGMENT", "(s point edge)", [](const Args& a) -> Values {
    if (!lisp::is_integer(a["s"])) lisp::type_error(a["s"], "INTEGER");
    set_mtbar_segment(main_dialog_run(), lisp::to_integer(a["s"]), a["point"], a["edge"]);
    return lisp::nil();
  });
  // The row is not tested here: one that is no integer is valid and leads to the component case.
  def("SET-MTBAR-POINT", "(row vertex)", [](const Args& a) -> Values {
    set_mtbar_point(main_dialog_run(), a["row"], a["vertex"]);
    return lisp::nil();
  });
  def("ADD-POINT-MTBAR", "(point)", [](const Args& a) -> Values {
    add_point_mtbar(main_dialog_run(), a["point"]);
    return lisp::nil();
  });
}

}  // namespace cables
