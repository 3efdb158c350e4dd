#include "cables/dialogs/points/points_dialog.h"

#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"

namespace cables {

lisp::Values valid_table_value(LAOBJ* table, LAOBJ* column, LAOBJ* value, bool validate) {
  if (!validate) return kw("OK");
  LAOBJ* found = frame::call(oli("HOST-READ-LOGICAL-TABLE-CELL"),
                             {table, kw("COLUMN"), column, kw("PLIST"), lisp::list({column, value})});
  if (!lisp::is_nil(found)) return kw("OK");
  return lisp::Values{kw("ERROR"), display_error(kw("NON-EXISTANT-VALUE"), lisp::nil(), false)};
}

namespace {

// Edit and Delete of the points panel, and of the components panel, act on a
// selected row: with none selected they are off.
void disable_controls(std::initializer_list<const char*> names) {
  for (const char* name : names) host_call("HOST-DISABLE-CONTROL", {lisp::string(name)});
}

LAOBJ* set_point_selection_cmds_insensitive() {
  disable_controls({"KRO-POINTS-11-PB", "KRO-POINTS-12-PB"});
  return lisp::t();
}

LAOBJ* clear_cable_points() {
  frame::call(ksym("TURN-CABLE-LINE-FEEDBACK-OFF"), {});
  frame::call(ksym("KRO-REMOVE-LTAB-ROW"), {kw("ALL")});
  set_point_selection_cmds_insensitive();
  return host_call("HOST-REQUEST-REDRAW-VP");
}

}  // namespace

void register_points_dialog_functions() {
  lisp::defun(kPackage, "SET-POINT-SELECTION-CMDS-INSENSITIVE", "()",
              [](const lisp::Args&) { return set_point_selection_cmds_insensitive(); });
  lisp::defun(kPackage, "CLEAR-CABLE-POINTS", "()", [](const lisp::Args&) { return clear_cable_points(); });
  lisp::defun(kPackage, "CLEAR-CABLE-COMPS", "()", [](const lisp::Args&) {
    frame::call(ksym("DELETE-LBL-CMP-FDBK"), {});
    frame::call(ksym("KRO-REMOVE-LTAB-ROW"), {kw("ALL"), kw("TABLE"), lisp::symbol_value(ksym("*KRO-COMPS-TABLE*"))});
    return frame::call(ksym("SET-COMP-SELECTION-CMDS-INSENSITIVE"), {});
  });
  lisp::defun(kPackage, "KRO-VALID-TABLE-VALUE", "(table column data &optional validate)", [](const lisp::Args& a) {
    LAOBJ* validate = a.supplied("validate") ? a["validate"] : lisp::symbol_value(ksym("*KRO-ONLY-USE-TABLE-VALUES*"));
    return valid_table_value(a["table"], a["column"], a["data"], frame::truthy(validate));
  });
}

}  // namespace cables
