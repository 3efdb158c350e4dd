// The components panel "KRO-COMPS": the components table with Add, Edit,
// Delete and Clear. The buttons talk to the main dialog only through the
// input buffer (":comp_edit '(:action ... :row ...)"), which starts the
// component dialog with that start list; the table's selection marks the
// chosen components on the path preview.
#include "cables/dialogs/main/components_panel.h"

#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

constexpr const char* kTable = "KRO-COMPS-21-DT";

LAOBJ* str(const char* s) { return lisp::string(s); }

// Edit and Delete act on selected rows: with none selected they are off, and
// the selected rows' point markers go.
LAOBJ* set_comp_selection_cmds_insensitive() {
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
  disable_controls({"KRO-COMPS-12-PB", "KRO-COMPS-13-PB"});
  return lisp::t();
}

LAOBJ* selected_rows() { return kcall("KRO-GET-SELECTED-ROW-NUMS", {kw("DTABLE"), str(kTable)}); }

// The table's selection marks its components; a selection enables Edit and
// Delete (an emptied one leaves them as they are).
LAOBJ* set_comp_selection_cmds_sensitive() {
  lisp::Ref rows = selected_rows();
  kcall("KRO-SHOW-PT-FEEDBACK-COMP", {rows});
  if (!lisp::is_nil(rows))
    for (const char* name : {"KRO-COMPS-12-PB", "KRO-COMPS-13-PB"}) host_call("HOST-ENABLE-CONTROL", {str(name)});
  return lisp::t();
}

// The start list of the component dialog, read by the main dialog as the
// value of its comp_edit variable. ~A prints a row list as (0 2).
LAOBJ* put_comp_command(const char* action, LAOBJ* rows) {
  std::string control = std::string(":comp_edit '(:action :") + action + " :row ~A)";
  return host_call("HOST-PUT-BUFFER", {format(control.c_str(), {rows})});
}

LAOBJ* create_comp_dt() {
  if (truthy(host_call("HOST-DISPLAY-TABLE-P", {str(kTable)}))) host_call("HOST-DESTROY-DISPLAY-TABLE", {str(kTable)});
  host_call("HOST-CREATE-DIALOG-SHELL", {str("KRO-COMPS"), kw("TITLE"), str("Cable Comps")});
  host_call("HOST-APPEND-GRID-AREA",
            {str("KRO-COMPS-AA"), str("KRO-COMPS-1-GA"), kw("FRAME"), lisp::nil(), kw("WIDTH"), lisp::integer(250),
             kw("HEIGHT"), lisp::integer(30), kw("SPACING"), lisp::integer(1), kw("MARGIN"), lisp::integer(0),
             kw("CELLSIZE"), lisp::list({lisp::real(10.0), lisp::real(12.0)})});
  struct Button {
    const char* name;
    int x, width;
    const char* title;
    LAOBJ* action;
  };
  for (const Button& b :
       {Button{"KRO-COMPS-11-PB", 0, 6, "Add", ksym("ADD-CABLE-COMP")},
        Button{"KRO-COMPS-12-PB", 6, 6, "Edit", ksym("EDIT-CABLE-COMP")},
        Button{"KRO-COMPS-13-PB", 12, 7, "Delete", ksym("DELETE-CABLE-COMP")},
        Button{"KRO-COMPS-14-PB", 19, 6, "Clear", lisp::list({ksym("DELETE-CABLE-COMP"), kw("CLEAR"), lisp::t()})}})
    host_call("HOST-CREATE-PUSHBUTTON-CONTROL",
              {str(b.name), str("KRO-COMPS-1-GA"), lisp::integer(b.x), lisp::integer(0), lisp::integer(b.width),
               lisp::integer(2), kw("TITLE"), str(b.title), kw("ACTION"), b.action});
  host_call("HOST-APPEND-NEWLINE", {str("KRO-COMPS-AA")});
  host_call("HOST-APPEND-GRID-AREA", {str("KRO-COMPS-AA"), str("KRO-COMPS-2-GA"), kw("FRAME"), lisp::t(), kw("TITLE"),
                                      str("Comps"), kw("WIDTH"), lisp::integer(250), kw("HEIGHT"), lisp::integer(170)});
  return host_call("HOST-CREATE-DISPLAY-TABLE-CONTROL",
                   {str(kTable),
                    str("KRO-COMPS-2-GA"),
                    lisp::integer(0),
                    lisp::integer(0),
                    lisp::integer(24),
                    lisp::integer(15),
                    kw("LOGICALTABLE"),
                    kvalue("*KRO-COMPS-TABLE*"),
                    kw("COLUMNS"),
                    lisp::list({kw("NUM"), kw("COMPONENT")}),
                    kw("ENTRYALIGNMENT"),
                    lisp::list({kw("RIGHT"), kw("RIGHT"), kw("RIGHT"), kw("RIGHT")}),
                    kw("FORMATFUNCTIONS"),
                    lisp::list({ksym("DISPLAY-TABLE-FORMAT-ROW-NUMBER")}),
                    kw("SELECTIONMODE"),
                    kw("MULTIPLE-ROWS"),
                    kw("DOUBLECLICKACTION"),
                    ksym("EDIT-CABLE-COMP"),
                    kw("SELECTIONACTION"),
                    ksym("SET-COMP-SELECTION-CMDS-SENSITIVE")});
}

LAOBJ* show_cable_comps_table() {
  host_call("HOST-SHOW-DIALOG-SHELL",
            {str("KRO-COMPS-DS"), kw("POSITION"), lisp::list({kvalue("*KRO-WIDGET-POINTS-TB*"), kw("LEFTTOP")})});
  host_call("HOST-RESET-DISPLAY-TABLE-SELECTION", {str(kTable), kw("ROW"), lisp::t()});
  return kcall("SET-COMP-SELECTION-CMDS-INSENSITIVE");
}

// The component catalog window of a shape, filtered by the cable's size; a
// shape without one shows the placeholder catalog "No registered items" and
// answers :error with the reason (not shown).
Values show_comp_table(LAOBJ* uid) {
  lisp::Ref name = kcall("GENERATE-TABLE-NAME", {uid, kw("OBJ-TYPE"), kw("COMPONENT")});
  LAOBJ* position = lisp::list({str("RIGID_CABLE-OPT-MENU-DS"), kw("LEFTCENTER")});
  if (!truthy(host_call("HOST-DISPLAY-TABLE-P", {name}))) {
    host_call("HOST-SHOW-DISPLAY-TABLE",
              {kcall("GENERATE-TABLE-NAME", {str("Rigid-Cable-No")}), kw("POSITION"), position});
    LAOBJ* text = kcall("KRO-DISPLAY-ERROR", {kw("NO-DTAB"), kw("PARAM"), name, kw("DISPLAY"), lisp::nil()});
    return Values{kw("ERROR"), text};
  }
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {name});
  for (LAOBJ* k = keys; lisp::is_cons(k); k = lisp::cdr(k))
    if (lisp::eq(lisp::car(k), kw("PREF"))) {
      host_call("HOST-SORT-DISPLAY-TABLE", {name, kw("COLUMN"), kw("PREF"), kw("REVERSE"), lisp::t()});
      break;
    }
  lisp::Ref filter = host_call(
      "HOST-READ-LOGICAL-TABLE-CELL",
      {kvalue("+KRO-COMPONENT-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FILTER")});
  host_call("HOST-RESET-DISPLAY-TABLE-FILTER", {name, kw("COLUMN"), lisp::t()});
  lisp::Ref params = kcall("GET-CABLE-VAR", {kw("CURRENT-SHAPE-PARAMS")});
  for (const lisp::Ref& entry : lisp::to_vector(filter)) {
    if (lisp::length(entry) < 3) continue;
    host_call("HOST-FILTER-DISPLAY-TABLE", {name, kw("COLUMN"), lisp::nth(entry, 0), kw("TEST1"), lisp::nth(entry, 1),
                                            kw("VALUE1"), lisp::plist_get(params, lisp::nth(entry, 2))});
  }
  return host_call("HOST-SHOW-DISPLAY-TABLE", {name, kw("POSITION"), position});
}

}  // namespace

void register_components_panel_functions() {
  def("SET-COMP-SELECTION-CMDS-INSENSITIVE", "()", [](const Args&) { return set_comp_selection_cmds_insensitive(); });
  def("SET-COMP-SELECTION-CMDS-SENSITIVE", "()", [](const Args&) { return set_comp_selection_cmds_sensitive(); });
  def("KRO-CREATE-COMP-DT", "()", [](const Args&) { return create_comp_dt(); });
  def("SHOW-CABLE-COMPS-TABLE", "()", [](const Args&) { return show_cable_comps_table(); });
  def("ADD-CABLE-COMP", "()", [](const Args&) { return put_comp_command("add", str("nil")); });
  def("EDIT-CABLE-COMP", "(&optional ignored)", [](const Args&) { return put_comp_command("edit", selected_rows()); });
  def("DELETE-CABLE-COMP", "(&key clear)",
      // The keyword written with its colon: ~A of :all alone prints ALL, a
      // plain symbol that names no rows.
      [](const Args& a) { return put_comp_command("delete", truthy(a["clear"]) ? str(":all") : selected_rows()); });
  def("SHOW-COMP-TABLE", "(uid)", [](const Args& a) { return show_comp_table(a["uid"]); });
  // A display table's row number column: the 0-based row index as 1-based text.
  def("DISPLAY-TABLE-FORMAT-ROW-NUMBER", "(table column row value)",
      [](const Args& a) { return format("~D", {lisp::integer(lisp::to_integer(a["row"]) + 1)}); });
}

}  // namespace cables
