#include "cables/dialogs/main/shape_selection_panel.h"

#include <string>
#include <vector>

#include "cables/build/profile.h"
#include "cables/catalogs/catalog_registry.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

using lisp::Args;

// The size selection table over a shape's size table; NIL when there is none.
LAOBJ* create_dtab(LAOBJ* ltab) {
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {ltab}))) return lisp::nil();
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab});
  LAOBJ* action = ksym("KRO-GET-CABLEDATA-SELECTION");
  return host_call(
      "HOST-CREATE-DISPLAY-TABLE-CONTROL",
      {lisp::string("KRO-SHAPE-DT"), lisp::string("KRO-SHAPE-DTT-GA"), kw("LOGICALTABLE"), ltab, kw("WIDTH"),
       lisp::integer(401), kw("HEIGHT"), lisp::integer(100), kw("COLUMNS"), keys, kw("APPLYCOLUMNS"), keys,
       kw("SELECTIONMODE"), kw("SINGLE-ROW"), kw("DOUBLECLICKACTION"), action, kw("APPLYACTION"), action});
}

LAOBJ* show_bitmap(LAOBJ* bitmap) {
  return host_call("HOST-CREATE-LABEL-CONTROL",
                   {lisp::string("KRO-SHAPE-LA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("X"), lisp::integer(160),
                    kw("Y"), lisp::integer(0), kw("WIDTH"), lisp::integer(200), kw("HEIGHT"), lisp::integer(64),
                    kw("IMAGE"), bitmap, kw("ALIGNMENT"), kw("CENTRE")});
}

LAOBJ* set_shape(LAOBJ* uid) {
  if (lisp::is_nil(create_dtab(uid))) return lisp::nil();
  set_cable_var(kw("SHAPE-UID"), uid);
  LAOBJ* name = shape_info(uid, kw("DISPLAY-NAME"));
  // The points panel is built when the main dialog first sets the multi-bend
  // mode; a shape made current before that (a new cable, a customization
  // file's default shape) has no panel title to set yet.
  lisp::call(oli("HOST-SET-CONTROL-TITLE"), {lisp::string("KRO-POINTS-DS"), kw("TITLE"), format("~A Points", {name})});
  frame::call(frame::sym("UI", "SEND-TO-GUI"),
              {kw("VAR-VALUE"), name, kw("VAR-SYMBOL"), frame::sym("PERS", "EXT-RIGID_CABLE-DIALOG-TITLE")});
  show_bitmap(uid);
  return lisp::t();
}

// Where the catalog windows and the panel open: the left centre of the main
// dialog's option menu.
LAOBJ* default_position() { return lisp::list({lisp::string("RIGID_CABLE-OPT-MENU-DS"), kw("LEFTCENTER")}); }

bool numeric_value(LAOBJ* type) {
  for (const char* kind : {"LENGTH", "ANGLE", "MASS"})
    if (lisp::eq(type, kw(kind))) return true;
  return false;
}

// The row of the size table whose key columns hold the shape parameters
// (millimetres); -1 when none does.
long long size_row(LAOBJ* ltab, LAOBJ* params) {
  if (lisp::is_nil(params)) return -1;
  LAOBJ* count = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {ltab});
  std::vector<lisp::Ref> keys = lisp::to_vector(host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab}));
  for (long long i = 0, n = lisp::is_integer(count) ? lisp::to_integer(count) : 0; i < n; ++i) {
    LAOBJ* row =
        host_call("HOST-READ-LOGICAL-TABLE-ROW", {ltab, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
    bool all = !keys.empty();
    for (const lisp::Ref& key : keys) {
      if (!all) break;
      LAOBJ* cell = lisp::plist_get(row, key);
      LAOBJ* want = lisp::plist_get(params, key);
      all = lisp::plist_has(params, key) &&
            (lisp::is_real(cell) && lisp::is_real(want) ? num_equal(cell, want) : lisp::equal(cell, want));
    }
    if (all) return i;
  }
  return -1;
}

LAOBJ* show_shape_table(LAOBJ* position) {
  LAOBJ* shown = host_call("HOST-SHOW-DIALOG-SHELL", {lisp::string("KRO-SHAPE-DS"), kw("POSITION"), position});
  LAOBJ* dt = lisp::string("KRO-SHAPE-DT");
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {dt}))) return shown;
  LAOBJ* ltab = host_call("HOST-GET-DISPLAY-TABLE-LOGICAL-TABLE", {dt});
  host_call("HOST-RESET-DISPLAY-TABLE-SELECTION", {dt, kw("ROW"), lisp::t()});
  long long row = size_row(ltab, get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  if (row < 0) return lisp::nil();
  return host_call("HOST-SET-DISPLAY-TABLE-SELECTION",
                   {dt, kw("ROW"), lisp::integer(row), kw("CALLACTION"), lisp::nil()});
}

LAOBJ* hide_shape_table() { return host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-SHAPE")}); }

// The size text of a row: each key column's value as a person types it
// (numbers in user units as typed, a text as it
// stands), separated by blanks.
LAOBJ* size_text(LAOBJ* keys, LAOBJ* values) {
  std::string text;
  for (const lisp::Ref& key : lisp::to_vector(keys)) {
    LAOBJ* v = lisp::plist_get(values, key);
    std::string piece = lisp::is_real(v) ? real_as_typed(v) : lisp::princ(v);
    text += (text.empty() ? "" : " ") + piece;
  }
  std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  return lisp::string(b == std::string::npos ? "" : text.substr(b, e - b + 1));
}

LAOBJ* get_cabledata_selection() {
  LAOBJ* dt = lisp::string("KRO-SHAPE-DT");
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {dt}))) return lisp::nil();
  lisp::Ref shown(kcall("KRO-GET-SELECTED-ROW", {kw("DTABLE"), dt, kw("UNITS"), kw("EXTERNAL")}));
  if (lisp::is_nil(shown)) return lisp::nil();
  lisp::Ref params(lisp::nth(kcall("KRO-GET-SELECTED-ROW", {kw("DTABLE"), dt, kw("UNITS"), kw("INTERNAL")}), 1));
  lisp::Ref ltab(host_call("HOST-GET-DISPLAY-TABLE-LOGICAL-TABLE", {dt}));
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab});
  lisp::Ref text(size_text(keys, lisp::nth(shown, 1)));
  // The running main dialog takes the text as its size and keeps the size's
  // parameters once it has taken it (a question it asks first may still be
  // answered no). Without it the pick is the cable's size at once, and the
  // text, which nothing would read, is not sent.
  // The main dialog takes the size text, checks it and keeps its shape
  // parameters only once the size is taken.
  if (cable_dialog_runs())
    host_call("HOST-PUT-BUFFER", {format("~S", {text})});
  else if (LAOBJ* refused = size_refusal(ltab, params); !lisp::is_nil(refused))
    show_error(refused);  // a catalog row the modeler cannot draw is not taken
  else if (LAOBJ* undrawn = section_refusal(ltab, params); !lisp::is_nil(undrawn))
    show_error(undrawn);  // nor one the shape's own function does not draw
  else
    set_cable_var(kw("CURRENT-SHAPE-PARAMS"), params);
  return hide_shape_table();
}

LAOBJ* master_cell(LAOBJ* master, LAOBJ* uid, const char* column) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {master, kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw(column)});
}

void sort_by_pref(LAOBJ* window, LAOBJ* ltab) {
  for (const lisp::Ref& key : lisp::to_vector(host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab})))
    if (lisp::eq(key, kw("PREF"))) {
      host_call("HOST-SORT-DISPLAY-TABLE", {window, kw("COLUMN"), kw("PREF"), kw("REVERSE"), lisp::t()});
      return;
    }
}

// Each filter entry (test column key) of a catalog keeps the rows whose
// column passes the test against the current size's key value. A size
// without that key filters nothing on it.
void add_filters(LAOBJ* window, LAOBJ* ltab, LAOBJ* filter) {
  LAOBJ* params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  for (const lisp::Ref& entry : lisp::to_vector(lisp::is_list(filter) ? filter : lisp::nil())) {
    LAOBJ* test = lisp::nth(entry, 0);
    LAOBJ* column = lisp::nth(entry, 1);
    LAOBJ* key = lisp::nth(entry, 2);
    if (!lisp::plist_has(params, key)) continue;
    LAOBJ* value = catalog_filter_value(ltab, column, lisp::plist_get(params, key));
    host_call("HOST-FILTER-DISPLAY-TABLE", {window, kw("COLUMN"), column, kw("TEST1"), test, kw("VALUE1"), value});
  }
}

lisp::Values show_obj_table(LAOBJ* uid, LAOBJ* table_name, LAOBJ* data_ltab) {
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {table_name}))) {
    host_call("HOST-SHOW-DISPLAY-TABLE",
              {generate_table_name(lisp::string("Rigid-Cable-No"), true), kw("POSITION"), default_position()});
    return lisp::Values{kw("ERROR"), display_error(kw("NO-DTAB"), table_name, false)};
  }
  sort_by_pref(table_name, table_name);
  lisp::Ref filter(master_cell(data_ltab, uid, "FILTER"));
  host_call("HOST-RESET-DISPLAY-TABLE-FILTER", {table_name, kw("COLUMN"), lisp::t()});
  add_filters(table_name, table_name, filter);
  return host_call("HOST-SHOW-DISPLAY-TABLE", {table_name, kw("POSITION"), default_position()});
}

lisp::Values show_bend_table(LAOBJ* uid) {
  lisp::Ref window(kcall("GENERATE-BEND-DTABNAME", {uid}));
  lisp::Ref ltab(kcall("GENERATE-BEND-LTABNAME", {uid}));
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {window})))
    return lisp::Values{kw("ERROR"), display_error(kw("NO-DTAB"), window, true)};
  // The window's "Allow Multiple Bends" toggle follows the cable.
  kcall("KRO-SET-MULTI-BEND-MODE", {kcall("KRO-GET-MULTI-BEND-MODE")});
  sort_by_pref(window, ltab);
  add_filters(window, ltab, master_cell(kvalue("+KRO-BEND-LTAB+"), uid, "FILTER"));
  return host_call("HOST-SHOW-DISPLAY-TABLE", {window, kw("POSITION"), default_position()});
}

}  // namespace

void create_shape_selection_panel() {
  LAOBJ* kro_form = frame::sym(kPackage, "KRO-GET-CABLEDATA-SELECTION");
  LAOBJ* hide_form = frame::sym(kPackage, "KRO-HIDE-SHAPE-TABLE");
  host_call("HOST-CREATE-DIALOG-SHELL",
            {lisp::string("KRO-SHAPE"), kw("TITLE"), lisp::string("Cable shapes and sizes"), kw("BOTTOMLINE"),
             kw("HELP"), kw("OKACTION"), lisp::list({kro_form}), kw("CANCELACTION"), lisp::list({hide_form})});
  LAOBJ* cell = kvalue("+KRO-GA-CELSIZE+");
  host_call("HOST-APPEND-GRID-AREA",
            {lisp::string("KRO-SHAPE-AA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("FRAME"), lisp::t(), kw("TITLE"),
             lisp::string("Cable type:"), kw("WIDTH"), kvalue("+KRO-DS-WIDTH+"), kw("HEIGHT"),
             kvalue("+KRO-GA-TOPBUTTON-HEIGTH+"), kw("CELLSIZE"), cell, kw("TITLEFOREGROUND"), lisp::string("#ffffff"),
             kw("BACKGROUND"), kw("COMMAND")});
  host_call("HOST-CREATE-RANGE-CONTROL",
            {lisp::string("KRO-SHAPE-RA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("X"), lisp::integer(4), kw("Y"),
             lisp::integer(10), kw("WIDTH"), kvalue("+KRO-BUTTON-WIDTH+"), kw("HEIGHT"), kvalue("+KRO-BUTTON-HEIGTH+"),
             kw("ALIGNMENT"), kw("LEFT"), kw("SELECTIONACTION"), ksym("KRO-SET-SHAPE")});
  host_call("HOST-APPEND-NEWLINE", {lisp::string("KRO-SHAPE-AA")});
  host_call("HOST-APPEND-GRID-AREA",
            {lisp::string("KRO-SHAPE-AA"), lisp::string("KRO-SHAPE-DTT-GA"), kw("FRAME"), lisp::nil(), kw("WIDTH"),
             kvalue("+KRO-DS-WIDTH+"), kw("HEIGHT"), kvalue("+KRO-DT-HEIGHT+"), kw("MARGIN"), lisp::integer(0),
             kw("CELLSIZE"), cell, kw("TITLEFOREGROUND"), lisp::string("#ffffff"), kw("BACKGROUND"), kw("COMMAND")});
}

LAOBJ* catalog_filter_value(LAOBJ* table, LAOBJ* column, LAOBJ* value) {
  if (!lisp::is_real(value)) return value;
  LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {table, column});
  return numeric_value(type) ? host_call("HOST-SYS-TO-USER-UNITS", {type, value}) : value;
}

void register_shape_selection_panel_functions() {
  def("KRO-SET-SHAPE", "(uid)", [](const Args& a) { return set_shape(a["uid"]); });
  def("KRO-CREATE-DTAB", "(ltab_name)", [](const Args& a) { return create_dtab(a["ltab_name"]); });
  def("SHOW-BITMAP", "(bitmap)", [](const Args& a) { return show_bitmap(a["bitmap"]); });
  def("SHOW-SHAPE-TABLE", "(&key position)",
      [](const Args& a) { return show_shape_table(a.supplied("position") ? a["position"] : default_position()); });
  def("KRO-HIDE-SHAPE-TABLE", "()", [](const Args&) { return hide_shape_table(); });
  // The panel's OK, and the table's apply and double click, which may hand
  // over arguments of their own.
  def("KRO-GET-CABLEDATA-SELECTION", "(&rest ignored)", [](const Args&) { return get_cabledata_selection(); });
  def("SHOW-OBJ-TABLE", "(uid &key table-name data-ltab)",
      [](const Args& a) { return show_obj_table(a["uid"], a["table-name"], a["data-ltab"]); });
  def("SHOW-CONNECTOR-TABLE", "(uid)", [](const Args& a) {
    return show_obj_table(a["uid"], generate_table_name(a["uid"], true), kvalue("+KRO-CONNECTOR-LTAB+"));
  });
  def("SHOW-BEND-TABLE", "(uid)", [](const Args& a) { return show_bend_table(a["uid"]); });
  def("HIDE-BEND-TABLE", "(uid &key ignorepin)", [](const Args& a) {
    return host_call("HOST-HIDE-DISPLAY-TABLE",
                     {kcall("GENERATE-BEND-DTABNAME", {a["uid"]}), kw("IGNOREPIN"), a["ignorepin"]});
  });
}

}  // namespace cables
