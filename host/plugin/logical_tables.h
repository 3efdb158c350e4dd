// The host's logical tables as native plug-in code reads and writes them: the
// same checks, copies and messages as the Lisp calls (host-write-logical-
// table-cell and the others), without a Lisp call per cell. Values are in
// the tables' internal units (mm, rad). A table is named by its Lisp string.
#pragma once

#include <cstddef>
#include <vector>

#include "host/plugin/lisp.h"

namespace host::tables {

// One cell to write: the row, the column's keyword name in upper case
// ("STR_SEG") and the value.
struct CellWrite {
  long long row;
  const char* column;
  lisp::Ref value;
};

// Writes the cells in order, each as (host-write-logical-table-cell name :row
// row :column column :value value) writes it, but for one thing: a value is
// handed over (moved into the table) rather than copied, so give values
// nothing else holds (numbers, points made for the write). The first write
// that call would refuse (no such table, row or column, a secured table, a
// value of the wrong type for its column, a number that is not finite)
// signals that call's error; the cells before it stay written.
void write_cells(LAOBJ* name, std::vector<CellWrite> cells);

// The number of rows, as host-get-logical-table-number-of-rows answers it
// (0 for a name that is no table).
std::size_t row_count(LAOBJ* name);

// A cell's value in internal units, as host-read-logical-table-cell :row row
// :column column :units :internal answers it (a copy; NIL for a missing table,
// row or column).
LAOBJ* read_cell(LAOBJ* name, std::size_t row, LAOBJ* column);

}  // namespace host::tables
