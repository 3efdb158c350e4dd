#include "cables/dialogs/main/point_entry.h"

#include <string>
#include <vector>

#include "cables/build/end_faces.h"
#include "cables/dialogs/main/field_calls.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"

namespace cables::main_dialog {

namespace {

// The path preview's vertex of a row or interpolation point at q, or NIL:
// the lookup answers the vertex's segment first and the vertex second.
lisp::Ref path_vertex_at(LAOBJ* q) {
  lisp::Result r = kvalues("KRO-DOES-POINT-ON-FDBK-EXIST", {q});
  return lisp::Ref(second_value(r));
}

// Whether add_point_to_table adds one plain row at the table's end (not a
// point of a spline being appended).
bool appends_row() { return !lisp::is_integer(get_kro_var(kw("SPLINE-MODE"))) || table_rows() == 0; }

void add_point_to_table(DialogRun& run, LAOBJ* q) {
  LAOBJ* rad = run.get("bend_rad");
  LAOBJ* spline = get_kro_var(kw("SPLINE-MODE"));
  LAOBJ* x = coord(q, "GPNT3D-X");
  LAOBJ* y = coord(q, "GPNT3D-Y");
  LAOBJ* z = coord(q, "GPNT3D-Z");
  long rows = table_rows();
  if (!lisp::is_integer(spline) || rows == 0) {
    kcall("KRO-INSERT-POINTS-TABLE-ROW", {kw("POSITION"), kw("BOTTOM"), kw("X"), x, kw("Y"), y, kw("Z"), z, kw("RAD"),
                                          rad, kw("SEG-TYPE"), kw("LINE")});
    return;
  }
  LAOBJ* sub = lisp::list({q});
  if (lisp::to_integer(spline) == 0) {
    kcall_if_defined("SET-SPLINE-APPEND-MODE", {lisp::t()});
  } else {
    std::vector<lisp::Ref> points = lisp::to_vector(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {lisp::integer(rows - 1)}));
    points.emplace_back(q);
    sub = lisp::list(points);
    if (rows > 1) kcall("KRO-REMOVE-LTAB-ROW", {lisp::integer(rows - 1)});
  }
  lisp::Ref held(sub);
  set_kro_var(kw("SPLINE-MODE"), lisp::integer(static_cast<long long>(lisp::length(sub))));
  kcall("KRO-INSERT-POINTS-TABLE-ROW", {kw("POSITION"), kw("BOTTOM"), kw("X"), x, kw("Y"), y, kw("Z"), z, kw("RAD"),
                                        rad, kw("SUB-POINTS"), sub, kw("SEG-TYPE"), kw("SPLINE-ARC")});
}

void insert_row_above(DialogRun& run, LAOBJ* target, LAOBJ* q) {
  kcall("KRO-INSERT-POINTS-TABLE-ROW",
        {kw("POSITION"), kw("ABOVE-SPECIFIC"), kw("ROW"), target, kw("X"), coord(q, "GPNT3D-X"), kw("Y"),
         coord(q, "GPNT3D-Y"), kw("Z"), coord(q, "GPNT3D-Z"), kw("RAD"), run.get("bend_rad"), kw("SEG-TYPE"),
         kw("LINE")});
  run.set_local("3d-copilot-edit", target);
  kcall("SET-POINT-SELECTION-CMDS-INSENSITIVE");
}

void insert_i_point_data(LAOBJ* row, LAOBJ* edge, LAOBJ* point) {
  LAOBJ* sub = kcall("CALC-I-POINT-DATA", {row, edge, point});
  kcall("KRO-WRITE-SUBPOINTS-TO-LTAB", {row, sub, kw("S-TYPE"), kw("SPLINE-ARC")});
}

// The points list as it was before a point went in, for putting back when
// the point's preview fails. A change that inserts one row at a known place
// leaves every other row as it was: the list is then made only when it is
// asked for, from the table without that row, so a typed point does not
// read the whole path. Any other change takes the list up front.
class TableBefore {
 public:
  TableBefore() : rows_(table_rows()) {}
  long long rows() const { return rows_; }
  void take() { list_ = lisp::Ref(kcall("MAKE-POINTS-LIST", {lisp::nil()})); }
  void row_inserted_at(long long row) {
    if (row >= 0 && row <= rows_)
      inserted_ = row;
    else
      take();
  }
  // The last row gives way to another (a spline's last point typed): the
  // row alone is kept.
  void last_row_replaced() {
    if (rows_ < 1) return take();
    last_row_ = lisp::Ref(points_list_row(lisp::nil(), rows_ - 1));
  }
  LAOBJ* points_list() {
    bool replaced = !lisp::is_nil(last_row_);
    if ((inserted_ < 0 && !replaced) || !lisp::is_nil(list_)) return list_;
    lisp::Ref now(kcall("MAKE-POINTS-LIST", {lisp::nil()}));
    std::vector<lisp::Ref> rows = lisp::to_vector(now);
    auto count = static_cast<long long>(rows.size());
    if (replaced && count == rows_)
      rows.back() = last_row_;
    else if (!replaced && count == rows_ + 1)
      rows.erase(rows.begin() + inserted_);
    list_ = lisp::Ref(lisp::list(rows));
    return list_;
  }

 private:
  long long rows_;
  long long inserted_ = -1;
  lisp::Ref last_row_;
  lisp::Ref list_;
};

// Where a point goes depends on the pick offset and the row selected when
// its check ran. A question about the point stays open while the person may
// change either (the offset dialog, a click on a row): the answer places the
// point the question was about, where it was checked; what changed
// meanwhile holds for the next point.
struct CheckedPlace {
  lisp::Ref offset;
  lisp::Ref row;
};

void keep_checked_place(DialogRun& run, LAOBJ* value) {
  run.set_local("checked-point", value);
  run.set_local("checked-offset", get_kro_var(kw("PICK_OFFSET")));
  run.set_local("checked-row", kcall("KRO-GET-SELECTED-ROW-NUM"));
}

// The place the value was checked with (the one object the check saw), or
// the place as it stands now for a value no check saw.
CheckedPlace checked_place(DialogRun& run, LAOBJ* value) {
  CheckedPlace place;
  if (!lisp::is_nil(value) && lisp::eq(run.local("checked-point"), value)) {
    place.offset = lisp::Ref(run.local("checked-offset"));
    place.row = lisp::Ref(run.local("checked-row"));
  } else {
    place.offset = lisp::Ref(get_kro_var(kw("PICK_OFFSET")));
    place.row = lisp::Ref(kcall("KRO-GET-SELECTED-ROW-NUM"));
  }
  for (const char* local : {"checked-point", "checked-offset", "checked-row", "asked", "asked-rows"})
    run.set_local(local, lisp::nil());
  return place;
}

void add_point_orig(DialogRun& run, LAOBJ* value, LAOBJ* p) {
  TableBefore before;
  CheckedPlace place = checked_place(run, value);
  lisp::Ref selected(place.row);
  lisp::Ref applied(place.offset);
  lisp::Ref q(host_call("HOST-VEC-ADD", {p, applied}));
  lisp::Ref vertex(path_vertex_at(q));
  if (!lisp::is_nil(vertex)) {
    LAOBJ* attr = kcall("INQ-FEEDBACK-ATTR", {vertex});
    if (frame::truthy(lisp::plist_get(attr, kw("SUB-POINT"))))
      run.set_local("3d-copilot-i-edit", vertex);
    else
      run.set_local("3d-copilot-edit", lisp::plist_get(attr, kw("SEGMENT")));
    return;
  }
  lisp::Ref target(selected);
  bool on_segment = false;
  bool spline = false;
  lisp::Ref edge;
  if (lisp::is_nil(selected)) {
    lisp::Result seg = kvalues("CHECK-POINT", {q});
    if (lisp::is_integer(seg.value())) {
      long s = static_cast<long>(lisp::to_integer(seg.value()));
      edge = lisp::Ref(second_value(seg));
      run.set_local("point-feedback", q);
      spline = frame::truthy(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {seg.value()}));
      run.set_local("3d-copilot-edit", lisp::integer(s - 1));
      target = lisp::Ref(seg.value());
      on_segment = true;
    }
  }
  LAOBJ* table = kvalue("*KRO-POINTS-TABLE*");
  host_call("HOST-LOGICAL-TABLE-SUSPEND-DISPLAY-TABLE-UPDATES", {table});
  if (lisp::is_nil(target)) {
    // A spline's point typed at its end replaces its last row, but for the
    // spline's first point or a table of one row: those add a row.
    LAOBJ* spline = get_kro_var(kw("SPLINE-MODE"));
    if (!appends_row() && lisp::to_integer(spline) > 0 && before.rows() > 1)
      before.last_row_replaced();
    else
      before.row_inserted_at(before.rows());
    add_point_to_table(run, q);
  } else if (!spline) {
    if (lisp::is_integer(target))
      before.row_inserted_at(lisp::to_integer(target));
    else
      before.take();
    insert_row_above(run, target, q);
  } else {
    before.take();
    insert_i_point_data(target, edge, q);
  }
  host_call("HOST-LOGICAL-TABLE-RESUME-DISPLAY-TABLE-UPDATES", {table});
  if (frame::truthy(kcall("TURN-CABLE-POINTS-FEEDBACK-ON"))) {
    update_len_display(run);
    need_cable_build(run, true);
    // The point put into a segment is marked now, not by a queued points
    // command: the point editor opens next and would read that command as
    // its own input, which ends it.
    if (on_segment) show_point_fback(run);
  } else {
    kcall("KRO-RESTORE-POINTS", {before.points_list()});
    // The point taken back is no row to edit: point input goes on, with
    // the row commands as the selection left them.
    if (!lisp::is_nil(target)) {
      run.set_local("3d-copilot-edit", lisp::nil());
      run.set_local("point-feedback", lisp::nil());
      kcall("SET-POINT-SELECTION-CMDS-SENSITIVE");
    }
  }
  // Cleared after use, the offset goes once; one set while the point's
  // question was open was not used yet and stays for the next point.
  bool unchanged = frame::truthy(host_call("HOST-VEC-EQUAL-P", {applied, get_kro_var(kw("PICK_OFFSET"))}));
  if (unchanged && frame::truthy(control_call("HOST-TOGGLEBUTTON-SET-P", "KRO-POINTS-32-TB"))) {
    set_kro_var(kw("PICK_OFFSET"), frame::call(oli("MAKE-GPNT3D"), {kw("X"), lisp::integer(0), kw("Y"),
                                                                    lisp::integer(0), kw("Z"), lisp::integer(0)}));
    host_call("HOST-SET-TEXT-CONTROL-VALUE", {lisp::string("KRO-POINTS-32-TX"), kw("TEXT"), lisp::string("0,0,0")});
  }
}

}  // namespace

void end_point_input(DialogRun& run) {
  kcall("KRO-DELETE-FEEDBACK");
  run.set("tot_length", get_cable_var(kw("TOT_LENGTH")));
  run.value_to_gui("tot_length");
  set_points_active(run, false);
}

void keep_asked_rows(DialogRun& run) {
  if (!run.flag("asked")) return;
  // The table shown again for point input selects them (and no other).
  if (lisp::is_cons(run.local("asked-rows"))) set_kro_var(kw("HIGHLIGHT-POINT"), run.local("asked-rows"));
  run.set_local("asked", lisp::nil());
  run.set_local("asked-rows", lisp::nil());
}

void start_point_input(DialogRun& run) {
  set_points_active(run, true);
  // The live feedback starts at the last point (or inside an open spline).
  LAOBJ* fback = lisp::nil();
  if (table_rows() > 0) fback = lisp::list({kcall("GET-CABLE-POINT", {kw("LAST")}), lisp::nil()});
  run.set_local("fback-points", fback);
}

std::string check_component(DialogRun& run) {
  std::string next = "points";
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*"))) return next;
  if (frame::truthy(run.local("3d-copilot-edit")))
    next = "call_edit_point";
  else if (frame::truthy(run.local("3d-copilot-i-edit")))
    next = "call_edit_i_point";
  if (next != "points") host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-POINTS"), kw("IGNOREPIN"), lisp::t()});
  return next;
}

CheckResult check_insert_point(DialogRun& run, LAOBJ* point) {
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {lisp::string("KRO-POINTS-21-DT")})))
    return CheckResult::error("Select a Cable Part first: points are inserted into its path");
  LAOBJ* n = kcall("KRO-GET-SELECTED-ROW-NUM");
  if (lisp::is_nil(n)) n = kcall("CHECK-POINT", {point});
  if (lisp::is_integer(n)) n = lisp::integer(lisp::to_integer(n) + 1);
  LAOBJ* v = kcall("KRO-CHECK-FOR-VIOLATION", {point, kw("INDEX"), n, kw("INSERT-MODE"), n});
  run.set_local("confirmation_mesg", v);
  if (is_status(v, "OK")) return CheckResult::ok();
  LAOBJ* key = lisp::car(v);
  LAOBJ* text = lisp::nth(v, 1);
  if (is_status(key, "ERROR") || (is_status(key, "DUPLICATED_POINT") && table_rows() == 1))
    return CheckResult::with_status(kw("ERROR"), text);
  run.set_local("confirmation_mesg", text);
  // Kept while the question is open: the rows selected, for the point
  // dropped there (see keep_asked_rows).
  run.set_local("asked", lisp::t());
  run.set_local("asked-rows", kcall("KRO-GET-SELECTED-ROW-NUMS"));
  return CheckResult::confirm();
}

CheckResult check_point_to_insert(DialogRun& run, LAOBJ* point) {
  keep_checked_place(run, point);
  bool panel = frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {lisp::string("KRO-POINTS-21-DT")}));
  if (panel && lisp::is_nil(kcall("KRO-GET-SELECTED-ROW-NUM")) && !lisp::is_integer(kcall("CHECK-POINT", {point})))
    return CheckResult::error(
        "Nothing was inserted: the point lies on no segment of the path and no row is selected. Enter a point on "
        "a segment, or select the row to insert the point above");
  return check_insert_point(run, point);
}

CheckResult check_add_point(DialogRun& run, LAOBJ* value) {
  LAOBJ* p = lisp::is_cons(value) ? lisp::car(value) : value;
  keep_checked_place(run, value);
  if (!is_point(p)) return CheckResult::with_status(kw("ERROR"));
  if (std::string why = path_point_problem(p); !why.empty()) return CheckResult::error(why);
  // The point that enters the table is the pick moved by the pick offset.
  lisp::Ref q(host_call("HOST-VEC-ADD", {p, get_kro_var(kw("PICK_OFFSET"))}));
  if (std::string why = path_point_problem(q); !why.empty()) return CheckResult::error(why);
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*"))) {
    // The mini toolbar takes picks on the path as they are; a point that
    // repeats the last one is refused as in table mode.
    if (!lisp::is_nil(path_vertex_at(p)) || table_rows() == 0) return CheckResult::ok();
    lisp::Ref last(kcall("GET-CABLE-POINT", {kw("LAST")}));
    if (!frame::truthy(host_call("HOST-VEC-EQUAL-P", {q, last}))) return CheckResult::ok();
    return check_insert_point(run, q);
  }
  if (!lisp::is_nil(path_vertex_at(q))) return CheckResult::ok();
  return check_insert_point(run, q);
}

CheckResult check_insert_i_point(DialogRun&, LAOBJ* point) {
  lisp::Ref s(kcall("CHECK-POINT", {point}));
  lisp::Ref sub(lisp::is_integer(s) ? kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {s}) : lisp::nil());
  if (!frame::truthy(sub)) return CheckResult::error("Point does not lie on bspline");
  // The spline's own points (its start, its interpolation points and its
  // end) are no new points of it: a second point on one of them leaves a
  // path without a direction there.
  std::vector<lisp::Ref> own = lisp::to_vector(sub);
  own.emplace_back(kcall("GET-CABLE-POINT", {s}));
  for (const lisp::Ref& q : own)
    if (frame::truthy(host_call("HOST-VEC-EQUAL-P", {point, q})))
      return CheckResult::error("The spline already has this point: pick a point between its points");
  return CheckResult::ok();
}

void after_points(DialogRun& run, bool without_feedback) {
  if (!without_feedback) end_point_input(run);
  LAOBJ* value = run.get("points");
  LAOBJ* p = lisp::is_cons(value) ? lisp::car(value) : value;
  lisp::Ref held(p);
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*")) && frame::fbound(ksym("ADD-POINT-MTBAR")))
    kcall("ADD-POINT-MTBAR", {p});
  else
    add_point_orig(run, value, p);
}

void after_insert_point(DialogRun& run) {
  lisp::Ref p(run.get("insert_point"));
  lisp::Ref target(checked_place(run, p).row);
  if (lisp::is_nil(target)) {
    LAOBJ* s = kcall("CHECK-POINT", {p});
    if (lisp::is_integer(s)) {
      target = lisp::Ref(s);
      run.set_local("point-feedback", p);
      host_call("HOST-PUT-BUFFER", {lisp::string(":cable_points :point-fback")});
    }
  }
  if (frame::truthy(target)) insert_row_above(run, target, p);
  // Point input goes on after an insert: the inserted row is no point picked
  // for editing, or the next point typed would open the editor on it.
  run.set_local("3d-copilot-edit", lisp::nil());
  need_cable_build(run, true);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  update_len_display(run);
}

void after_insert_i_point(DialogRun& run) {
  lisp::Ref p(run.get("insert_interpolation_point"));
  lisp::Result seg = kvalues("CHECK-POINT", {p});
  if (lisp::is_integer(seg.value())) insert_i_point_data(seg.value(), second_value(seg), p);
  need_cable_build(run, true);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  update_len_display(run);
}

void append_point_to_table(DialogRun& run, LAOBJ* q) { add_point_to_table(run, q); }

}  // namespace cables::main_dialog
