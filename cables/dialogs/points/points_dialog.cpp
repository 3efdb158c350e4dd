#include "cables/dialogs/points/points_dialog.h"

#include "cables/catalogs/catalog_registry.h"
#include "cables/model/package.h"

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

}  // namespace

void register_points_dialog_functions() {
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
