#include "cables/model/cable_lengths.h"

#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// Connector columns that count as 0 when the cell is empty or the part
// number has no row: a missing connector adds no length.
bool zero_default_column(LAOBJ* col) {
  for (const char* name : {"REF_PLANE_OFFSET", "STRIP_LEN", "TIP_DIST", "MIN_STR"})
    if (lisp::eq(col, kw(name))) return true;
  return false;
}

LAOBJ* conn_data(LAOBJ* part_num, LAOBJ* col, bool internal) {
  LAOBJ* table = generate_table_name(get_cable_var(kw("SHAPE-UID")), true);
  LAOBJ* cell = host_call("HOST-READ-LOGICAL-TABLE-CELL",
                          {table, kw("PLIST"), lisp::list({kw("PART_NUM"), part_num}), kw("COLUMN"), col, kw("UNITS"),
                           kw(internal ? "INTERNAL" : "EXTERNAL")});
  if (lisp::is_nil(cell) && zero_default_column(col)) return lisp::integer(0);
  // The offset column holds points, which the table does not convert.
  if (lisp::eq(col, kw("CABLE_OFFSET")) && !internal && !lisp::is_nil(cell))
    return host_call("HOST-SYS-TO-USER-UNITS", {kw("3D-CRD"), cell});
  return cell;
}

bool physical_mode() { return lisp::eq(get_cable_var(kw("LENGTH_MODE")), kw("PHYSICAL-LENGTH")); }

// From nominal to mode length the electrical mode adds the reference-plane
// offsets and the physical mode takes off the tip distances; back, the other way.
bool adds(bool physical, bool to_mode) { return physical != to_mode; }

LAOBJ* convert_len(LAOBJ* len, bool to_mode, bool physical, LAOBJ* conn1, LAOBJ* conn2) {
  LAOBJ* col = kw(physical ? "TIP_DIST" : "REF_PLANE_OFFSET");
  LAOBJ* c1 = conn_data(conn1, col, true);
  LAOBJ* c2 = conn_data(conn2, col, true);
  return frame::call(frame::cl(adds(physical, to_mode) ? "+" : "-"), {len, c1, c2});
}

}  // namespace

void register_cable_length_functions() {
  def("KRO-GET-CONN-DATA", "(part-num &key col (units :external))",
      [](const Args& a) { return conn_data(a["part-num"], a["col"], lisp::eq(a["units"], kw("INTERNAL"))); });
  def("KRO-PHY-LEN-MODE", "()", [](const Args&) { return frame::boolean(physical_mode()); });
  def("GET-LEN-OPERATOR", "(phy-len-mode to-mode-len)", [](const Args& a) {
    return frame::cl(adds(frame::truthy(a["phy-len-mode"]), frame::truthy(a["to-mode-len"])) ? "+" : "-");
  });
  def("KRO-CONVERT-LEN", "(len to-mode-len phy-len-mode conn1 conn2)", [](const Args& a) {
    return convert_len(a["len"], frame::truthy(a["to-mode-len"]), frame::truthy(a["phy-len-mode"]), a["conn1"],
                       a["conn2"]);
  });
  def("KRO-NOM-LEN-TO-MODE-LEN", "(len phy-len-mode conn1 conn2)", [](const Args& a) {
    return convert_len(a["len"], true, frame::truthy(a["phy-len-mode"]), a["conn1"], a["conn2"]);
  });
  def("KRO-MODE-LEN-TO-NOM-LEN", "(len phy-len-mode conn1 conn2)", [](const Args& a) {
    return convert_len(a["len"], false, frame::truthy(a["phy-len-mode"]), a["conn1"], a["conn2"]);
  });
  // The path's own length comes from the path walk over the preview wire
  // (get-cable-length), called by name.
  def("KRO-CALC-LENGTH", "(&key (check-illegal-cond *kro-check-illegal-cond*) conn1 conn2)", [](const Args& a) {
    LAOBJ* check = a.supplied("check-illegal-cond") ? a["check-illegal-cond"] : kvalue("*KRO-CHECK-ILLEGAL-COND*");
    LAOBJ* nominal = kcall("GET-CABLE-LENGTH", {kw("CHECK-ILLEGAL-COND"), check});
    LAOBJ* conn1 = lisp::is_nil(a["conn1"]) ? get_cable_var(kw("CONN1")) : a["conn1"];
    LAOBJ* conn2 = lisp::is_nil(a["conn2"]) ? get_cable_var(kw("CONN2")) : a["conn2"];
    return set_cable_var(kw("TOT_LENGTH"), convert_len(nominal, true, physical_mode(), conn1, conn2));
  });
}

}  // namespace cables
