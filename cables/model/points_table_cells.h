// The cells of the points table as its own units hold them (mm, rad): the
// access the points table's units share.
#pragma once

#include "cables/model/package.h"

namespace cables::points_cells {

inline LAOBJ* points_table() { return kvalue("*KRO-POINTS-TABLE*"); }

inline LAOBJ* host(const char* name, std::initializer_list<LAOBJ*> args) { return frame::call(oli(name), args); }

inline LAOBJ* read_cell(LAOBJ* table, LAOBJ* row, LAOBJ* column) {
  return host("HOST-READ-LOGICAL-TABLE-CELL",
              {table, kw("ROW"), row, kw("COLUMN"), column, kw("UNITS"), kw("INTERNAL")});
}

inline LAOBJ* read_row(LAOBJ* row) {
  return host("HOST-READ-LOGICAL-TABLE-ROW", {points_table(), kw("ROW"), row, kw("UNITS"), kw("INTERNAL")});
}

inline long long row_count(LAOBJ* table) {
  LAOBJ* n = host("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table});
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

inline LAOBJ* make_point(LAOBJ* x, LAOBJ* y, LAOBJ* z) {
  return frame::call(oli("MAKE-GPNT3D"), {kw("X"), x, kw("Y"), y, kw("Z"), z});
}

inline LAOBJ* coord_of(LAOBJ* point, const char* accessor) { return frame::call(oli(accessor), {point}); }

}  // namespace cables::points_cells
