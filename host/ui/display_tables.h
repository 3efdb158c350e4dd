// Display tables: the host's table windows and table controls, each a view of
// one logical table. The view is computed when it is looked at (filters, then
// a stable sort), so it always shows the logical table as it is now; the
// table itself is read through the logical tables' own Lisp functions
// (host-read-logical-table-row ...), never copied.
//
// Selections are kept as logical row indexes. A selected row that a filter
// hides, or that no longer exists, is not reported: a person cannot apply a
// row they do not see. Several selected rows are reported highest index
// first.
//
// Applying a row hands the values of the apply columns, in user units, to the
// running dialog through the input buffer: as Lisp values with :default
// (strings keep their double quotes), as bare tokens with :default-tokens.
#pragma once

#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/ui/controls.h"

namespace host {

struct DisplayTableFilter {
  std::string column;  // keyword name
  std::string test;    // keyword name of the filter test
  lisp::Ref value;
};

struct DisplayTableState {
  std::string logical_table;
  lisp::Ref columns;                          // shown columns (keywords); NIL: every column of the table
  lisp::Ref apply_columns;                    // columns handed on by :default / :default-tokens
  std::string selection_mode = "SINGLE-ROW";  // MULTIPLE-ROWS, SINGLE-CELL
  lisp::Ref apply_action, double_click_action, selection_action;
  lisp::Ref format_functions, entry_alignment, edit_check, after_edit;
  bool force_close = false;
  std::vector<DisplayTableFilter> filters;  // at most one per column
  lisp::Ref sort_column;
  bool sort_reverse = false;
  std::vector<long> selection;  // logical row indexes, in the order selected
  lisp::Ref selected_column;    // single-cell mode
};

// The filter tests a display table knows.
const std::vector<std::string>& filter_tests();

struct TableRow {
  long index;       // row of the logical table
  lisp::Ref plist;  // the row as column / value, in the units asked for
};

// The rows as shown: filtered and sorted. units is :internal or :external.
std::vector<TableRow> shown_rows(const Control& table, LAOBJ* units);
// The host's selection answer: NIL, or (row-or-rows plist), (row column) in
// single-cell mode.
LAOBJ* selection_answer(const Control& table, LAOBJ* units);
// The header and the shown rows as a person reads them ("> " marks selected
// rows; cells through the table's format functions).
std::vector<std::string> describe_table_rows(const Control& table);

// Person-side operations, for tests and the modeler. Each raises lisp::Error
// for an unknown table.
// Selects rows (replacing the selection) as a click would, then runs the
// selection action.
lisp::Result click_rows(const std::string& table, const std::vector<long>& rows);
// Applies the selected row (Apply of a window, or of a control).
lisp::Result apply_selection(const std::string& table);
// Double-clicks a row: selects it, then runs the double-click action; a
// window without one applies the row.
lisp::Result double_click_row(const std::string& table, long row);
// Edits one cell of a table whose double-click action is :edit-cell: the
// check function decides, the logical table is written (value is typed in
// the user's units, as the table shows them), the after-edit action runs
// with the value as typed.
lisp::Result edit_cell(const std::string& table, long row, LAOBJ* column, LAOBJ* value);
// The shown rows' cell texts.
std::vector<std::vector<std::string>> row_texts(const std::string& table);

}  // namespace host
