/*
 * Copies an end point between a row's coordinate cells and the tail of its SUB_POINTS list, the
 * written column deciding the direction. The cell must already hold its new value, since the
 * coordinate branch reads all three cells back from the table. Both branches first test the last
 * point between and leave the row untouched if it lacks three real coordinates.
 */
#include "cables/model/curve_row_end.h"

#include <vector>

#include "cables/model/package.h"

namespace cables {
namespace {

constexpr const char* kColumns[] = {"X_COOR", "Y_COOR", "Z_COOR"};

LAOBJ* read_cell(LAOBJ* table, LAOBJ* row, LAOBJ* column) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {table, kw("ROW"), row, kw("COLUMN"), column, kw("UNITS"), kw("INTERNAL")});
}

void write_cell(LAOBJ* table, LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  host_call("HOST-WRITE-LOGICAL-TABLE-CELL", {table, kw("ROW"), row, kw("COLUMN"), column, kw("VALUE"), value});
}

bool is_host_point(LAOBJ* p) { return truthy(host_call("GPNT3D-P", {p})); }

// A point between with three numbers for coordinates.
bool usable_point(LAOBJ* p) {
  if (!is_host_point(p) && !lisp::is_cons(p)) return false;
  for (int axis = 0; axis < 3; ++axis)
    if (!lisp::is_real(sub_point_coordinate(p, axis))) return false;
  return true;
}

}  // namespace

LAOBJ* sub_point_coordinate(LAOBJ* point, int axis) {
  static const char* const accessors[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
  if (is_host_point(point)) return host_call(accessors[axis], {point});
  LAOBJ* l = point;
  // A list too short for the axis runs out here and gives NIL: axis 2 of (4 5) does, so
  // usable_point turns that point down.
  for (int i = 0; i < axis && lisp::is_cons(l); ++i) l = lisp::cdr(l);
  return lisp::is_cons(l) ? lisp::car(l) : lisp::nil();
}

LAOBJ* last_sub_point(LAOBJ* sub_points) {
  LAOBJ* last = lisp::nil();
  for (LAOBJ* l = sub_points; lisp::is_cons(l); l = lisp::cdr(l)) last = lisp::car(l);
  return last;
}

void keep_curve_end(LAOBJ* table, LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  if (!lisp::is_integer(row)) return;
  if (lisp::eq(column, kw("SUB_POINTS"))) {
    lisp::Ref end(last_sub_point(value));
    // Checked before the first write, so a bad end point never leaves the row with only some
    // coordinates replaced.
    if (!usable_point(end.get())) return;
    for (int axis = 0; axis < 3; ++axis)
      write_cell(table, row, kw(kColumns[axis]), sub_point_coordinate(end.get(), axis));
    return;
  }
  bool coordinate = false;
  for (const char* c : kColumns) coordinate = coordinate || lisp::eq(column, kw(c));
  if (!coordinate) return;
  lisp::Ref subs(read_cell(table, row, kw("SUB_POINTS")));
  if (!lisp::is_cons(subs.get()) || !usable_point(last_sub_point(subs.get()))) return;
  std::vector<lisp::Ref> points = lisp::to_vector(subs.get());
  std::vector<lisp::Ref> at;
  for (const char* c : kColumns) at.emplace_back(read_cell(table, row, kw(c)));
  // Only the last element is exchanged: with points (A B) and cells now 7, 0, 0, the list written
  // back is (A, point 7 0 0).
  points.back() =
      lisp::Ref(host_call("MAKE-GPNT3D", {kw("X"), at[0].get(), kw("Y"), at[1].get(), kw("Z"), at[2].get()}));
  write_cell(table, row, kw("SUB_POINTS"), lisp::list(points));
}

}  // namespace cables
