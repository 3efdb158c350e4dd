// Logical tables read natively: a plug-in that walks many rows of a table
// (the cable path's points table) reads them in one call instead of one
// call through Lisp per cell.
#pragma once

#include <optional>
#include <vector>

#include "host/plugin/lisp.h"

namespace host::tables {

// The cells of rows start, start+1, ... (at most count of them; fewer at the
// table's end) in the given columns (named as their keywords, "X_COOR"), row by row, each as
// host-read-logical-table-cell :units :internal answers it: a copy the caller
// owns, NIL for a column the table lacks. Nothing for a name that is no table.
std::optional<std::vector<lisp::Ref>> read_internal_cells(LAOBJ* name, long long start, long long count,
                                                          const std::vector<const char*>& columns);

}  // namespace host::tables
