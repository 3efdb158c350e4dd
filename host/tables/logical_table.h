// The host's logical tables: named tables of rows whose cells hold any Lisp
// value, with typed columns (lengths and angles stored in millimetres and
// radians), key columns, and a secured flag that refuses every change.
//
// Values cross the Lisp boundary by copy (lists, strings and structures are
// copied on the way in and out), so a caller that changes a value it read
// never changes the table. Units are converted at the boundary: a write or a
// read names the unit of its values with :units :internal (mm, rad),
// :external (the user's units) or a list with one unit per column (:mm,
// :inch, :rad, :deg, or nil for the user's unit); with no :units the values
// are internal.
//
// Lisp (OLI): host-create-logical-table, host-logical-table-p,
// host-logical-table-secured-p, host-unsecure-logical-table,
// host-get-logical-table-number-of-rows, host-get-logical-table-column-identifiers,
// host-get-logical-table-key-column-identifiers, host-get-logical-table-column-type,
// host-get-logical-table-column-title, host-get-logical-table-types, host-read-logical-table-cell,
// host-read-logical-table-row, host-write-logical-table-cell,
// host-insert-logical-table-row, host-remove-logical-table-row,
// host-change-logical-table-contents,
// host-logical-table-suspend-display-table-updates,
// host-logical-table-resume-display-table-updates.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

enum class ColumnType { any, string, number, length, angle, mass };

// The unit a value is given or wanted in.
enum class ValueUnit { internal, user, mm, inch, rad, deg };

struct Column {
  lisp::Ref id;  // a keyword
  std::string title;
  ColumnType type = ColumnType::any;
  bool key = false;
  ValueUnit unit = ValueUnit::internal;  // the unit the table's :units gave it
};

using Row = std::vector<lisp::Ref>;  // one cell per column, internal values

// One change of a table's rows, as its journal tells it (rows numbered as
// they were just before the change).
struct TableChange {
  enum class Kind : std::uint8_t { row_inserted, row_removed, row_replaced, cell_written, rows_replaced };
  Kind kind = Kind::rows_replaced;
  std::size_t row = 0;     // all but rows_replaced
  std::size_t column = 0;  // cell_written
};

class LogicalTable {
 public:
  LogicalTable(std::string name, std::vector<Column> columns, bool secured);

  const std::string& name() const { return name_; }
  const std::vector<Column>& columns() const { return columns_; }
  std::size_t row_count() const { return rows_.size(); }
  // The column of a keyword; nothing when the table has no such column.
  std::optional<std::size_t> column_index(LAOBJ* id) const;
  // The stored value (not a copy: copy before handing it out).
  LAOBJ* cell(std::size_t row, std::size_t column) const { return rows_[row][column]; }
  // The first row whose cells equal the match's values (column keyword and
  // internal value pairs); numbers and points within the default tolerance,
  // strings exactly. A match naming a column the table lacks matches no row.
  std::optional<std::size_t> find_row(const std::vector<std::pair<std::size_t, lisp::Ref>>& match) const;

  bool secured() const { return secured_; }
  void unsecure() { secured_ = false; }

  // Changes; the caller has checked the table is not secured and the indexes.
  void insert_row(std::size_t at, Row row);
  void replace_row(std::size_t at, Row row);
  void set_cell(std::size_t row, std::size_t column, lisp::Ref value);
  void remove_row(std::size_t at);
  void replace_rows(std::vector<Row> rows);

  // Grows with every change of any table (a table made anew under the same
  // name gets a new one too): a display table redraws when it differs from
  // the revision it last showed, unless its updates are suspended.
  std::uint64_t revision() const { return revision_; }
  // The changes that led from the table as it was at revision since to the
  // table as it is, oldest first (none when since is its revision); nothing
  // when since is not the revision of this table's last few states (the
  // journal keeps the latest changes only; a table made anew starts without).
  std::optional<std::vector<TableChange>> changes_since(std::uint64_t since) const;
  int display_updates_suspended() const { return suspended_; }
  void suspend_display_updates() { ++suspended_; }
  void resume_display_updates() {
    if (suspended_ > 0) --suspended_;
  }

 private:
  std::string name_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  bool secured_;
  static std::uint64_t next_revision();
  void changed(TableChange change);
  std::uint64_t revision_;
  // The latest changes, each with the revision it changed the table from.
  std::vector<std::pair<std::uint64_t, TableChange>> journal_;
  int suspended_ = 0;
};

// Every logical table of the session, by name (names are case-sensitive).
// Making a table under a name in use destroys the old one: look tables up by
// name rather than keeping a LogicalTable* across Lisp calls.
class LogicalTables {
 public:
  LogicalTables() = default;
  // A copy owns copies of every table.
  LogicalTables(const LogicalTables& other);
  LogicalTables& operator=(const LogicalTables& other);

  LogicalTable* find(const std::string& name);
  // Makes the table, replacing an unsecured one of the same name.
  LogicalTable& add(std::unique_ptr<LogicalTable> table);

 private:
  std::map<std::string, std::unique_ptr<LogicalTable>, std::less<>> tables_;
};

LogicalTables& logical_tables();

// Told when a row joins (+1) or leaves (-1) a table at an index, so views
// that keep rows by index (a display table's selection) follow their rows.
using RowMoveListener = std::function<void(const std::string& table, std::size_t at, int change)>;
void set_row_move_listener(RowMoveListener listener);

// Whether a stored value and a wanted one count as the same cell value.
bool cell_values_match(LAOBJ* stored, LAOBJ* wanted);

}  // namespace host
