#include "cables/dialogs/points/points_dialog.h"

#include "cables/catalogs/catalog_registry.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/stored_record.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cables {
namespace {

// Edit and Delete act on selected rows: with none selected they are off.
LAOBJ* set_point_selection_cmds_insensitive() {
  disable_controls({"KRO-POINTS-11-PB", "KRO-POINTS-12-PB"});
  return lisp::t();
}

LAOBJ* clear_cable_points() {
  kcall("TURN-CABLE-LINE-FEEDBACK-OFF");
  kcall("KRO-REMOVE-LTAB-ROW", {kw("ALL")});
  set_point_selection_cmds_insensitive();
  return host_call("HOST-REQUEST-REDRAW-VP");
}

lisp::Values module_active_pre_cond() {
  LAOBJ* rows = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {kvalue("+KRO-SHAPE-LTAB+")});
  if (lisp::is_integer(rows) && lisp::to_integer(rows) > 0) return kw("OK");
  return lisp::Values{kw("ERROR"),
                      kcall("KRO-DISPLAY-ERROR", {kw("NO-SHAPES-REGISTERED"), kw("DISPLAY"), lisp::nil()})};
}

// A call on a control of the points panel, which is built on first use:
// nothing while it is not there.
void panel_call(const char* function, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(oli(function), args);
  (void)r;
}

void set_spline_append_mode(bool append, bool select) {
  LAOBJ* range = lisp::string("KRO-POINTS-16-RA");
  if (!append) {
    panel_call("HOST-SET-RANGE-CONTROL-ITEMS", {range, kw("RANGE"), lisp::list({kw("CREATE")})});
    panel_call("HOST-SET-RANGE-CONTROL-SELECTED-ITEM", {range, kw("ITEM"), kw("CREATE")});
    return;
  }
  panel_call("HOST-SET-RANGE-CONTROL-ITEMS", {range, kw("RANGE"), lisp::list({kw("CREATE"), kw("APPEND")})});
  if (select) panel_call("HOST-SET-RANGE-CONTROL-SELECTED-ITEM", {range, kw("ITEM"), kw("APPEND")});
}

bool shape_allows_spline() {
  return frame::truthy(kcall("KRO-GET-SHAPE-INFO-FROM-LTAB", {get_cable_var(kw("SHAPE-UID")), kw("ALLOW-SPLINE")}));
}

bool last_row_is_spline() {
  LAOBJ* last = kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SEG-TYPE")});
  return lisp::is_keyword(last) && lisp::symbol_name(last) == "SPLINE-ARC";
}

// The two mode toggles as the entry mode is: spline when it is a number.
void show_mode_toggles(bool spline) {
  panel_call(spline ? "HOST-SET-TOGGLEBUTTON" : "HOST-RESET-TOGGLEBUTTON",
             {lisp::string("KRO-POINTS-15-TB"), kw("CALLACTION"), lisp::nil()});
  panel_call(spline ? "HOST-RESET-TOGGLEBUTTON" : "HOST-SET-TOGGLEBUTTON",
             {lisp::string("KRO-POINTS-14-TB"), kw("CALLACTION"), lisp::nil()});
}

// A panel built anew shows the entry mode the cable state holds: in spline
// mode the Spline toggle and the spline range (Append chosen while points of
// a segment are being appended); a spline mode the shape cannot carry is
// polyline mode.
void show_entry_mode() {
  LAOBJ* spline = get_kro_var(kw("SPLINE-MODE"));
  if (lisp::is_integer(spline) && !shape_allows_spline()) {
    set_kro_var(kw("SPLINE-MODE"), lisp::nil());
    spline = lisp::nil();
  }
  bool on = lisp::is_integer(spline);
  if (on) {
    bool appending = lisp::to_integer(spline) > 0;
    set_spline_append_mode(appending || last_row_is_spline(), appending);
    panel_call("HOST-SHOW-CONTROL", {lisp::string("KRO-POINTS-16-RA")});
  }
  show_mode_toggles(on);
}

// Polyline or spline entry of new points: the kro var :spline-mode and the
// panel's two mode toggles and spline range. A shape without splines stays
// in polyline mode.
LAOBJ* toggle_spline_mode(LAOBJ* mode) {
  std::string m = lisp::is_keyword(mode) ? lisp::symbol_name(mode) : "";
  bool allowed = shape_allows_spline();
  LAOBJ* range = lisp::string("KRO-POINTS-16-RA");
  lisp::Ref spline;
  if (m == "POLYLINE-MODE") {
    panel_call("HOST-HIDE-CONTROL", {range});
  } else if (m == "SPLINE-MODE" && allowed) {
    spline = lisp::Ref(lisp::integer(0));
    set_spline_append_mode(last_row_is_spline(), false);
    panel_call("HOST-SHOW-CONTROL", {range});
  } else if (m == "APPEND-SPLINE" && allowed) {
    panel_call("HOST-SHOW-CONTROL", {range});
    set_spline_append_mode(true, true);
    LAOBJ* sub = kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SUB-POINTS")});
    spline = lisp::Ref(lisp::integer(static_cast<long long>(lisp::length(sub))));
  }
  set_kro_var(kw("SPLINE-MODE"), spline);
  show_mode_toggles(lisp::is_integer(spline));
  return spline;
}

LAOBJ* delete_cable_point() {
  std::vector<lisp::Ref> rows = lisp::to_vector(kcall("KRO-GET-SELECTED-ROW-NUMS"));
  if (rows.empty()) {
    LAOBJ* why = kcall("KRO-DISPLAY-ERROR", {kw("SELECT-POINT-FIRST"), kw("DISPLAY"), lisp::nil()});
    refuse_input(why);
    return why;
  }
  std::sort(rows.begin(), rows.end(),
            [](const lisp::Ref& a, const lisp::Ref& b) { return lisp::to_integer(a) > lisp::to_integer(b); });
  for (const lisp::Ref& r : rows) kcall("KRO-REMOVE-LTAB-ROW", {r});
  set_point_selection_cmds_insensitive();
  kcall("UPDATE-CABLE-PATH-FEEDBACK");
  return host_call("HOST-REQUEST-REDRAW-VP");
}

void create_dt(bool with_rad);

LAOBJ* set_multi_bend_mode(LAOBJ* on) {
  set_cable_var(kw("MULTI-BEND"), frame::boolean(frame::truthy(on)));
  create_dt(frame::truthy(on));
  LAOBJ* toggle = format("~A-MULTI-BEND-TB", {kcall("GENERATE-BEND-DTABNAME", {get_cable_var(kw("SHAPE-UID"))})});
  panel_call(frame::truthy(on) ? "HOST-SET-TOGGLEBUTTON" : "HOST-RESET-TOGGLEBUTTON",
             {toggle, kw("CALLACTION"), lisp::nil()});
  return on;
}

// The bend radius stored with the cable part being edited, else the cable's.
LAOBJ* get_curr_bend_rad(bool update_ui) {
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  LAOBJ* props = lisp::plist_get(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}), kw("PROP_LIST"));
  lisp::Ref mode, radius;
  if (!lisp::is_nil(props)) {
    mode = lisp::Ref(lisp::plist_get(props, kw("MULTI-BEND")));
    radius = lisp::Ref(lisp::plist_get(props, kw("BEND_RAD")));
    // A stored radius the record's check refuses was replaced when the
    // cable was opened: the cable's own is the one it takes.
    if (!stored_record::value_problem(*stored_record::find_key("BEND_RAD"), radius, props).empty())
      radius = lisp::Ref(get_cable_var(kw("BEND_RAD")));
  } else {
    mode = lisp::Ref(kcall("KRO-GET-MULTI-BEND-MODE"));
    radius = lisp::Ref(get_cable_var(kw("BEND_RAD")));
  }
  if (update_ui) set_multi_bend_mode(mode);
  return radius;
}

LAOBJ* num(long long n) { return lisp::integer(n); }

// Creates a control of the points panel at its grid place.
void control(const char* function, const char* name, const char* area, long long x, long long y, long long w,
             long long h, std::initializer_list<LAOBJ*> more) {
  std::vector<lisp::Ref> args = {lisp::Ref(lisp::string(name)),
                                 lisp::Ref(lisp::string(area)),
                                 lisp::Ref(kw("X")),
                                 lisp::Ref(num(x)),
                                 lisp::Ref(kw("Y")),
                                 lisp::Ref(num(y)),
                                 lisp::Ref(kw("WIDTH")),
                                 lisp::Ref(num(w)),
                                 lisp::Ref(kw("HEIGHT")),
                                 lisp::Ref(num(h))};
  for (LAOBJ* m : more) args.emplace_back(m);
  lisp::checked(lisp::apply(oli(function), lisp::list(args)));
}

LAOBJ* format_point_offset() {
  LAOBJ* offset = get_kro_var(kw("PICK_OFFSET"));
  if (!frame::truthy(frame::call(oli("GPNT3D-P"), {offset}))) return lisp::string("0,0,0");
  return lisp::string(vector_as_typed(offset));
}

// The points panel "KRO-POINTS", built anew (with the Rad column in
// multi-bend mode): its mode toggles, Edit, Delete, the point operations,
// the points table and the offset row.
void create_dt(bool with_rad) {
  LAOBJ* dt = lisp::string("KRO-POINTS-21-DT");
  if (frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {dt}))) panel_call("HOST-DESTROY-DISPLAY-TABLE", {dt});
  host_call("HOST-CREATE-DIALOG-SHELL", {lisp::string("KRO-POINTS"), kw("TITLE"), lisp::string("Cable Points"),
                                         kw("BOTTOMLINE"), kw("HELP"), kw("BACKGROUND"), kw("COMMAND")});
  LAOBJ* aa = lisp::string("KRO-POINTS-AA");
  auto cells = [](long long w, long long h) {
    return frame::call(oli("MAKE-GPNT2D"), {kw("X"), num(w), kw("Y"), num(h)});
  };
  host_call("HOST-APPEND-GRID-AREA",
            {aa, lisp::string("KRO-POINTS-1-GA"), kw("FRAME"), lisp::nil(), kw("WIDTH"), num(250), kw("HEIGHT"),
             num(50), kw("SPACING"), num(1), kw("MARGIN"), num(0), kw("CELLSIZE"), cells(10, 12)});
  const char* ga1 = "KRO-POINTS-1-GA";
  control("HOST-CREATE-LABEL-CONTROL", "KRO-POINTS-14-LB", ga1, 0, 0, 4, 2, {kw("TITLE"), lisp::string("Mode")});
  control(
      "HOST-CREATE-TOGGLEBUTTON-CONTROL", "KRO-POINTS-14-TB", ga1, 4, 0, 7, 2,
      {kw("TITLE"), lisp::string("Poly Line"), kw("INDICATOR"), kw("RADIO"), kw("PUSHACTION"),
       lisp::string(":cable_points :polyline-mode"), kw("RELEASEACTION"), lisp::string(":cable_points :spline-mode")});
  panel_call("HOST-SET-TOGGLEBUTTON", {lisp::string("KRO-POINTS-14-TB"), kw("CALLACTION"), lisp::nil()});
  control(
      "HOST-CREATE-TOGGLEBUTTON-CONTROL", "KRO-POINTS-15-TB", ga1, 11, 0, 6, 2,
      {kw("TITLE"), lisp::string("Spline"), kw("INDICATOR"), kw("RADIO"), kw("PUSHACTION"),
       lisp::string(":cable_points :spline-mode"), kw("RELEASEACTION"), lisp::string(":cable_points :polyline-mode")});
  control("HOST-CREATE-RANGE-CONTROL", "KRO-POINTS-16-RA", ga1, 17, 0, 8, 2,
          {kw("SELECTIONACTION"), ksym("PICK-SPLINE-MODE-RANGE")});
  panel_call("HOST-HIDE-CONTROL", {lisp::string("KRO-POINTS-16-RA")});
  host_call("HOST-APPEND-NEWLINE", {aa});
  control("HOST-CREATE-PUSHBUTTON-CONTROL", "KRO-POINTS-11-PB", ga1, 0, 2, 8, 2,
          {kw("TITLE"), lisp::string("Edit"), kw("ACTION"), lisp::list({ksym("EDIT-CABLE-POINT")})});
  control("HOST-CREATE-PUSHBUTTON-CONTROL", "KRO-POINTS-12-PB", ga1, 8, 2, 9, 2,
          {kw("TITLE"), lisp::string("Delete"), kw("ACTION"), lisp::string(":cable_points :delete")});
  control("HOST-CREATE-RANGE-CONTROL", "KRO-POINTS-13-RA", ga1, 17, 2, 8, 2,
          {kw("RANGE"),
           lisp::list({lisp::list({kw("CLEAR"), kw("TITLE"), lisp::string("Clear")}),
                       lisp::list({kw("EXPORT"), kw("TITLE"), lisp::string("Export")}),
                       lisp::list({kw("IMPORT"), kw("TITLE"), lisp::string("Import")}),
                       lisp::list({kw("MERGE"), kw("TITLE"), lisp::string("Merge")})}),
           kw("SELECTIONACTION"), ksym("PICK-POINT-OP-RANGE")});
  host_call("HOST-APPEND-NEWLINE", {aa});
  host_call("HOST-APPEND-GRID-AREA", {aa, lisp::string("KRO-POINTS-2-GA"), kw("FRAME"), lisp::t(), kw("TITLE"),
                                      lisp::string("Points"), kw("WIDTH"), num(250), kw("HEIGHT"), num(170)});
  std::vector<lisp::Ref> columns = {lisp::Ref(kw("NUM")), lisp::Ref(kw("X_COOR")), lisp::Ref(kw("Y_COOR")),
                                    lisp::Ref(kw("Z_COOR"))};
  if (with_rad) columns.emplace_back(kw("RAD"));
  bool cells_on = frame::truthy(kvalue("*KRO-ENABLE-CELL-EDITING*"));
  LAOBJ* three = oli("HOST-DISPLAY-TABLE-FORMAT-3-DIGITS");
  control("HOST-CREATE-DISPLAY-TABLE-CONTROL", "KRO-POINTS-21-DT", "KRO-POINTS-2-GA", 0, 0, 24, 15,
          {kw("LOGICALTABLE"), kvalue("*KRO-POINTS-TABLE*"), kw("COLUMNS"), lisp::list(columns),
           kw("DOUBLECLICKACTION"), cells_on ? kw("EDIT-CELL") : ksym("EDIT-CABLE-POINT"), kw("SELECTIONMODE"),
           cells_on ? kw("SINGLE-CELL") : kw("MULTIPLE-ROWS"), kw("SELECTIONACTION"),
           ksym("SET-POINT-SELECTION-CMDS-SENSITIVE"), kw("FORMATFUNCTIONS"),
           lisp::list({ksym("DISPLAY-TABLE-FORMAT-ROW-NUMBER"), three, three, three}), kw("ENTRYALIGNMENT"),
           lisp::list({kw("RIGHT"), kw("RIGHT"), kw("RIGHT"), kw("RIGHT")}), kw("EDITCELLCHECKFUNCTION"),
           ksym("KRO-POINTS-CELL-CHECK"), kw("AFTEREDITCELLACTION"), ksym("KRO-AFTER-EDIT-CELL-ACTION")});
  host_call("HOST-APPEND-NEWLINE", {aa});
  host_call("HOST-APPEND-GRID-AREA",
            {aa, lisp::string("KRO-POINTS-3-GA"), kw("FRAME"), lisp::nil(), kw("WIDTH"), num(250), kw("HEIGHT"),
             num(30), kw("SPACING"), num(1), kw("MARGIN"), num(0), kw("CELLSIZE"), cells(5, 12)});
  control("HOST-CREATE-PUSHBUTTON-CONTROL", "KRO-POINTS-31-PB", "KRO-POINTS-3-GA", 0, 0, 14, 2,
          {kw("TITLE"), lisp::string("Offset by"), kw("ACTION"), lisp::string("rigid_cable_offset_point :offset_pnt")});
  control("HOST-CREATE-TEXT-CONTROL", "KRO-POINTS-32-TX", "KRO-POINTS-3-GA", 14, 0, 18, 2,
          {kw("EDITABLE"), lisp::t(), kw("SINGLELINE"), lisp::t(), kw("SHOWMODIFICATION"), lisp::t(), kw("SHOWFOCUS"),
           lisp::t(), kw("TEXT"), format_point_offset(), kw("ENTERACTION"),
           lisp::list({ksym("KRO-POINTS-OFFSET-ENTERED")})});
  control("HOST-CREATE-PUSHBUTTON-CONTROL", "KRO-POINTS-32-PB", "KRO-POINTS-3-GA", 37, 0, 12, 2,
          {kw("TITLE"), lisp::string("Clr Offst"), kw("ACTION"),
           lisp::string("rigid_cable_offset_point :offset_pnt 0,0,0 complete")});
  control(
      "HOST-CREATE-TOGGLEBUTTON-CONTROL", "KRO-POINTS-32-TB", "KRO-POINTS-3-GA", 34, 0, 4, 2,
      {kw("INDICATOR"), kw("CHECK"), kw("PUSHACTION"), lisp::list({ksym("KRO-POINTS-AUTO-CLEAR-OFFSET"), lisp::t()}),
       kw("RELEASEACTION"), lisp::list({ksym("KRO-POINTS-AUTO-CLEAR-OFFSET"), lisp::nil()})});
  panel_call(
      frame::truthy(kvalue("*KRO-AUTO-CLEAR-OFFSET-POINTS*")) ? "HOST-SET-TOGGLEBUTTON" : "HOST-RESET-TOGGLEBUTTON",
      {lisp::string("KRO-POINTS-32-TB"), kw("CALLACTION"), lisp::t()});
  show_entry_mode();
}

LAOBJ* selected_rows() { return kcall("KRO-GET-SELECTED-ROW-NUMS"); }

LAOBJ* points_table_reset() {
  panel_call("HOST-RESET-DISPLAY-TABLE-SELECTION", {lisp::string("KRO-POINTS-21-DT"), kw("ROW"), lisp::t()});
  return set_point_selection_cmds_insensitive();
}

LAOBJ* set_point_selection_cmds_sensitive() {
  panel_call("HOST-ENABLE-CONTROL", {lisp::string("KRO-POINTS-11-PB")});
  panel_call("HOST-ENABLE-CONTROL", {lisp::string("KRO-POINTS-12-PB")});
  return kcall("KRO-HIGHLIGHT-FEEDBACK-COORDS", {selected_rows()});
}

// Selects the rows (one 0-based index or a list of them) as the main
// dialog's mini toolbar and the point editor ask; Edit and Delete follow.
LAOBJ* set_point_selection_rows(LAOBJ* rows) {
  LAOBJ* dt = lisp::string("KRO-POINTS-21-DT");
  // Before the points panel is first built there are no rows to select.
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {dt}))) return lisp::nil();
  std::vector<lisp::Ref> list = lisp::to_vector(lisp::is_list(rows) ? rows : lisp::list({rows}));
  host_call("HOST-RESET-DISPLAY-TABLE-SELECTION", {dt, kw("ROW"), lisp::t()});
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i == 0)
      host_call("HOST-SET-DISPLAY-TABLE-SELECTION", {dt, kw("ROW"), list[i], kw("CALLACTION"), lisp::nil()});
    else
      host_call("HOST-SET-DISPLAY-TABLE-SELECTION",
                {dt, kw("ROW"), list[i], kw("MODE"), kw("ADD"), kw("CALLACTION"), lisp::nil()});
  }
  return set_point_selection_cmds_sensitive();
}

LAOBJ* edit_cable_point() {
  if (lisp::is_nil(kcall("KRO-GET-SELECTED-ROW-NUM"))) {
    LAOBJ* why = kcall("KRO-DISPLAY-ERROR", {kw("ROW-MUST-BE-SELECTED"), kw("DISPLAY"), lisp::nil()});
    refuse_input(why);
    return why;
  }
  return host_call("HOST-PUT-BUFFER", {lisp::string(":CALL_EDIT_POINT")});
}

LAOBJ* put(const char* text) { return host_call("HOST-PUT-BUFFER", {lisp::string(text)}); }

// The point operations' range: each item sends its command (or says why
// not); the range then shows no choice again.
LAOBJ* pick_point_op_range(LAOBJ* item) {
  lisp::Ref rows(selected_rows());
  std::string op = lisp::is_keyword(item) ? lisp::symbol_name(item) : "";
  if (op == "CLEAR") {
    put(":CABLE_POINTS :CLEAR");
  } else if (op == "IMPORT") {
    put(":CALL_IMPORT_POINTS");
  } else if (op == "MERGE") {
    if (shape_allows_spline())
      put(":CALL_MERGE_POINTS");
    else
      refuse_input(lisp::string("The current shape does not allow splines in the path"));
  } else if (op == "EXPORT") {
    if (lisp::length(rows) == 1)
      refuse_input(lisp::string("Must select at least 2 rows to export a curve"));
    else
      put(":CALL_EXPORT_POINTS");
  } else {
    refuse_input(format("Unknown range value ~A supplied for point-op", {item}));
  }
  panel_call("HOST-SET-RANGE-CONTROL-SELECTED-ITEM", {lisp::string("KRO-POINTS-13-RA"), kw("ITEM"), lisp::nil()});
  panel_call("HOST-SET-CONTROL-FOCUS", {lisp::string("KRO-POINTS-14-TB")});
  return lisp::t();
}

// The points of the selected rows, in selection order; rows without a point
// are left out.
LAOBJ* read_coords_of_selected_rows() {
  std::vector<lisp::Ref> points;
  for (const lisp::Ref& row : lisp::to_vector(selected_rows())) {
    LAOBJ* p = kcall("KRO-READ-COORD-FROM-LTAB", {row});
    if (!lisp::is_nil(p)) points.emplace_back(p);
  }
  return lisp::list(points);
}

// A typed cell value is in the user's units, as the table shows it; the
// points table keeps millimetres.
LAOBJ* typed_length(LAOBJ* value) {
  if (!lisp::is_real(value)) return lisp::nil();
  return host_call("HOST-USER-TO-SYS-UNITS", {kw("LENGTH"), value});
}

// The points table's cell check: the "#" cell is never edited (the point
// editor is asked for instead); a coordinate the table would refuse is
// refused in its words before the cell changes, so the cell keeps its value
// and the path, its length and its preview stay as they were (a bend radius
// likewise, as the bend radius field refuses it); any other edit makes the
// cable need a build.
lisp::Values cell_check(LAOBJ* row, LAOBJ* value, LAOBJ* column) {
  if (lisp::eq(column, kw("NUM"))) {
    edit_cable_point();
    return kw("ERROR");
  }
  // A number that is no finite length in millimetres goes to the check as
  // one that is not finite.
  LAOBJ* mm = value;
  if (finite_real(value)) {
    lisp::Result converted = lisp::call(oli("HOST-USER-TO-SYS-UNITS"), {kw("LENGTH"), value});
    mm = converted.ok ? converted.value() : lisp::real(std::copysign(HUGE_VAL, lisp::to_double(value)));
  }
  // A segment type or sub-points the table itself would refuse (a row that
  // could not be drawn) are refused here alike, before the host writes.
  bool coordinate = lisp::eq(column, kw("X_COOR")) || lisp::eq(column, kw("Y_COOR")) || lisp::eq(column, kw("Z_COOR"));
  std::string why = lisp::eq(column, kw("RAD")) ? radius_cell_problem(row, mm)
                    : coordinate                ? coordinate_cell_problem(row, column, mm)
                                                : cell_refusal(row, column, value);
  if (!why.empty()) {
    lisp::Ref text(lisp::string(why));
    refuse_input(text);
    return lisp::Values{kw("ERROR"), text};
  }
  set_cable_var(kw("NEED_BUILD"), lisp::t());
  return kw("OK");
}

LAOBJ* after_edit_cell(LAOBJ* value) {
  LAOBJ* selection = kcall("KRO-GET-SELECTED-ROW", {kw("UNITS"), kw("EXTERNAL")});
  lisp::Ref row(lisp::car(selection));
  lisp::Ref column(lisp::nth(selection, 1));
  if (!lisp::is_integer(row)) return lisp::nil();
  lisp::Ref point(kcall("KRO-READ-COORD-FROM-LTAB", {row}));
  if (lisp::is_nil(point)) return lisp::nil();
  lisp::Ref mm(typed_length(value));
  double xyz[3];
  const char* accessors[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
  const char* columns[] = {"X_COOR", "Y_COOR", "Z_COOR"};
  for (int i = 0; i < 3; ++i) {
    xyz[i] = lisp::to_double(frame::call(oli(accessors[i]), {point}));
    if (lisp::eq(column, kw(columns[i])) && lisp::is_real(mm)) xyz[i] = lisp::to_double(mm);
  }
  lisp::Ref moved(frame::call(oli("MAKE-GPNT3D"),
                              {kw("X"), lisp::real(xyz[0]), kw("Y"), lisp::real(xyz[1]), kw("Z"), lisp::real(xyz[2])}));
  set_kro_var(kw("EDIT-CELL"), lisp::t());
  if (frame::fbound(ksym("KRO-UPDATE-EDIT-POINT"))) {
    kcall("KRO-UPDATE-EDIT-POINT", {lisp::list({row}), lisp::list({moved})});
  } else {
    // Without the point editor the row is written here and the preview
    // refreshed, which sends the shape update once it is rebuilt.
    kcall("KRO-WRITE-COORD-TO-LTAB", {row, lisp::real(xyz[0]), lisp::real(xyz[1]), lisp::real(xyz[2])});
    kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  }
  // One edit, one report: the path drawn anew reports the change itself
  // (:update-shape, taking the flag); a path that could not be drawn leaves
  // the report to the edit.
  if (lisp::is_nil(get_kro_var(kw("EDIT-CELL")))) return lisp::t();
  return put(":cable_points :edit");
}

LAOBJ* show_cable_points_table() {
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {lisp::string("KRO-POINTS-21-DT")})))
    create_dt(frame::truthy(kcall("KRO-GET-MULTI-BEND-MODE")));
  LAOBJ* widget = kvalue("*KRO-WIDGET-POINTS-TB*");
  if (frame::truthy(widget))
    panel_call("HOST-SHOW-DIALOG-SHELL",
               {lisp::string("KRO-POINTS-DS"), kw("POSITION"), lisp::list({widget, kw("LEFTTOP")})});
  else
    panel_call("HOST-SHOW-DIALOG-SHELL", {lisp::string("KRO-POINTS-DS")});
  LAOBJ* result = points_table_reset();
  // The mode toggles show the mode the cable state holds: one pressed while
  // a question was open, and not carried out, is up again.
  show_mode_toggles(lisp::is_integer(get_kro_var(kw("SPLINE-MODE"))));
  LAOBJ* highlight = get_kro_var(kw("HIGHLIGHT-POINT"));
  if (lisp::is_cons(highlight)) {
    // Rows kept selected for the point to be entered again: selected as a
    // click selects them, the row commands with them.
    std::vector<lisp::Ref> rows;
    for (const lisp::Ref& r : lisp::to_vector(highlight))
      if (lisp::is_integer(r) && lisp::to_integer(r) >= 0 && lisp::to_integer(r) < table_rows()) rows.push_back(r);
    set_kro_var(kw("HIGHLIGHT-POINT"), lisp::nil());
    if (!rows.empty()) result = set_point_selection_rows(lisp::list(rows));
  } else if (lisp::is_integer(highlight)) {
    panel_call("HOST-SET-DISPLAY-TABLE-SELECTION", {lisp::string("KRO-POINTS-21-DT"), kw("ROW"), highlight,
                                                    kw("COLUMN"), kw("NUM"), kw("CALLACTION"), lisp::nil()});
    set_kro_var(kw("HIGHLIGHT-POINT"), lisp::nil());
  }
  // Typing goes on in the main dialog: its points button has the focus.
  panel_call("HOST-SET-CONTROL-FOCUS", {lisp::string("RIGID_CABLE-OPTIONS-POINTS-TB")});
  return result;
}

}  // namespace

void register_points_dialog_functions() {
  def("KRO-MODULE-ACTIVE-PRE-COND", "()", [](const lisp::Args&) { return module_active_pre_cond(); });
  def("TOGGLE-SPLINE-MODE", "(mode)", [](const lisp::Args& a) { return toggle_spline_mode(a["mode"]); });
  def("SET-SPLINE-APPEND-MODE", "(append &optional (select t))", [](const lisp::Args& a) {
    set_spline_append_mode(frame::truthy(a["append"]), !a.supplied("select") || frame::truthy(a["select"]));
    return lisp::nil();
  });
  def("DELETE-CABLE-POINT", "()", [](const lisp::Args&) { return delete_cable_point(); });
  def("KRO-SET-MULTI-BEND-MODE", "(on)", [](const lisp::Args& a) { return set_multi_bend_mode(a["on"]); });
  def("KRO-GET-CURR-BEND-RAD", "(&key (update-ui t))",
      [](const lisp::Args& a) { return get_curr_bend_rad(!a.supplied("update-ui") || frame::truthy(a["update-ui"])); });
  def("KRO-CREATE-DT", "(&key with_rad)", [](const lisp::Args& a) {
    create_dt(frame::truthy(a["with_rad"]));
    return lisp::nil();
  });
  def("FORMAT-POINT-OFFSET", "()", [](const lisp::Args&) { return format_point_offset(); });
  def("SET-POINT-SELECTION-CMDS-SENSITIVE", "(&rest ignored)",
      [](const lisp::Args&) { return set_point_selection_cmds_sensitive(); });
  def("SET-POINT-SELECTION-ROWS", "(rows)", [](const lisp::Args& a) { return set_point_selection_rows(a["rows"]); });
  def("RIGID-CABLE-POINTS-TABLE-RESET", "()", [](const lisp::Args&) { return points_table_reset(); });
  def("EDIT-CABLE-POINT", "(&optional ignored)", [](const lisp::Args&) { return edit_cable_point(); });
  def("PICK-SPLINE-MODE-RANGE", "(item)", [](const lisp::Args& a) {
    bool append = lisp::eq(a["item"], kw("APPEND"));
    return put(append ? ":cable_points :append-spline" : ":cable_points :spline-mode");
  });
  def("PICK-POINT-OP-RANGE", "(item)", [](const lisp::Args& a) { return pick_point_op_range(a["item"]); });
  def("KRO-READ-COORDS-OF-SELECTED-ROWS", "()", [](const lisp::Args&) { return read_coords_of_selected_rows(); });
  def("KRO-TABLE-PRECONDITION-TEST", "()", [](const lisp::Args&) -> lisp::Values {
    if (!lisp::is_nil(kcall("KRO-GET-SELECTED-ROW-NUM"))) return kw("OK");
    return lisp::Values{kw("ERROR"),
                        kcall("KRO-DISPLAY-ERROR", {kw("ROW-MUST-BE-SELECTED"), kw("DISPLAY"), lisp::nil()})};
  });
  // The host calls the check with the row, the value and the column, the
  // after-edit action with the row and the value.
  def("KRO-POINTS-CELL-CHECK", "(row value column)",
      [](const lisp::Args& a) { return cell_check(a["row"], a["value"], a["column"]); });
  def("KRO-AFTER-EDIT-CELL-ACTION", "(ignored value)", [](const lisp::Args& a) { return after_edit_cell(a["value"]); });
  def("KRO-POINTS-AUTO-CLEAR-OFFSET", "(on)", [](const lisp::Args& a) {
    bool on = frame::truthy(a["on"]);
    panel_call("HOST-SET-CONTROL-TITLE",
               {lisp::string("KRO-POINTS-32-PB"), kw("TITLE"), lisp::string(on ? "AutoClr" : "Clr Offst")});
    lisp::set_symbol_value(ksym("*KRO-AUTO-CLEAR-OFFSET-POINTS*"), frame::boolean(on));
    return frame::boolean(on);
  });
  def("KRO-POINTS-OFFSET-ENTERED", "(&rest ignored)", [](const lisp::Args&) {
    // An emptied field clears the offset, as Clr Offst does; a text that is
    // no offset is refused in words and the field shows the offset in force.
    LAOBJ* text = host_call("HOST-GET-TEXT-CONTROL-VALUE", {lisp::string("KRO-POINTS-32-TX")});
    LAOBJ* command =
        kcall("OFFSET-FIELD-COMMAND", {text, lisp::string("rigid_cable_offset_point :offset_pnt ~A complete"),
                                       lisp::string("rigid_cable_offset_point :offset_pnt 0,0,0 complete")});
    if (lisp::is_nil(command)) {
      host_call("HOST-SET-TEXT-CONTROL-VALUE", {lisp::string("KRO-POINTS-32-TX"), kw("TEXT"), format_point_offset()});
      return lisp::nil();
    }
    return host_call("HOST-PUT-BUFFER", {command});
  });
  def("SHOW-CABLE-POINTS-TABLE", "()", [](const lisp::Args&) { return show_cable_points_table(); });
  def("SET-POINT-SELECTION-CMDS-INSENSITIVE", "()",
      [](const lisp::Args&) { return set_point_selection_cmds_insensitive(); });
  def("CLEAR-CABLE-POINTS", "()", [](const lisp::Args&) { return clear_cable_points(); });
  def("CLEAR-CABLE-COMPS", "()", [](const lisp::Args&) {
    kcall("DELETE-LBL-CMP-FDBK");
    kcall("KRO-REMOVE-LTAB-ROW", {kw("ALL"), kw("TABLE"), kvalue("*KRO-COMPS-TABLE*")});
    return kcall("SET-COMP-SELECTION-CMDS-INSENSITIVE");
  });
  def("KRO-VALID-TABLE-VALUE", "(table column data &optional validate)", [](const lisp::Args& a) {
    LAOBJ* validate = a.supplied("validate") ? a["validate"] : kvalue("*KRO-ONLY-USE-TABLE-VALUES*");
    return valid_table_value(a["table"], a["column"], a["data"], frame::truthy(validate));
  });
}

}  // namespace cables
