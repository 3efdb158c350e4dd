/*
 * Stores named tables of Lisp values and records how their rows change. The row-changing methods
 * edit rows_ first and then call changed, which journals the edit and gives the table a new
 * revision, so a view can ask changes_since for what it missed. Inserting or removing a row also
 * tells the row move listener, after the table and its journal are up to date. The tables are
 * owned by LogicalTables, whose shared instance comes from logical_tables.
 */
#include "host/tables/logical_table.h"

#include "host/tables/numbers.h"
#include "host/tables/vectors.h"

namespace host {

LogicalTable::LogicalTable(std::string name, std::vector<Column> columns, bool secured)
    : name_(std::move(name)), columns_(std::move(columns)), secured_(secured), revision_(next_revision()) {}

namespace {
// The changes a table's journal keeps, at least (up to twice as many).
constexpr std::size_t kJournalLength = 256;
}  // namespace

// One counter serves all tables, so a table's successive revisions grow but may skip numbers. A
// copied table keeps its source's revision until one of the two changes.
std::uint64_t LogicalTable::next_revision() {
  static std::uint64_t last = 0;
  return ++last;
}

void LogicalTable::changed(TableChange change) {
  // At 512 entries the oldest 256 are dropped in one go, which spares shifting the whole vector on
  // every change.
  if (journal_.size() >= 2 * kJournalLength)
    journal_.erase(journal_.begin(), journal_.end() - static_cast<std::ptrdiff_t>(kJournalLength));
  // The entry must carry the revision from before the change, so it is added before revision_
  // moves on; changes_since searches for that number.
  journal_.emplace_back(revision_, change);
  revision_ = next_revision();
}

std::optional<std::vector<TableChange>> LogicalTable::changes_since(std::uint64_t since) const {
  if (since == revision_) return std::vector<TableChange>{};
  // Revisions only grow: the entry that left since is found from the end.
  for (std::size_t i = journal_.size(); i-- > 0;) {
    // Entries further back are older still, so since cannot be among them. With entries from
    // revisions 5 and 9 and a current revision of 12, since 9 returns the second change, since 5
    // returns both, and since 7 stops here.
    if (journal_[i].first < since) return std::nullopt;
    if (journal_[i].first != since) continue;
    std::vector<TableChange> out;
    out.reserve(journal_.size() - i);
    for (std::size_t j = i; j < journal_.size(); ++j) out.push_back(journal_[j].second);
    return out;
  }
  return std::nullopt;
}

std::optional<std::size_t> LogicalTable::column_index(LAOBJ* id) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (lisp::eq(columns_[i].id, id)) return i;
  return std::nullopt;
}

// Scans from row 0 and stops at the first full match. An empty match is met by the first row, if
// there is one. Column indexes must lie within the rows.
std::optional<std::size_t> LogicalTable::find_row(const std::vector<std::pair<std::size_t, lisp::Ref>>& match) const {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool all = true;
    for (const auto& [column, value] : match)
      if (!cell_values_match(rows_[r][column], value)) {
        all = false;
        break;
      }
    if (all) return r;
  }
  return std::nullopt;
}

namespace {
RowMoveListener& row_move_listener() {
  static RowMoveListener* l = new RowMoveListener();
  return *l;
}
void rows_moved(const std::string& table, std::size_t at, int change) {
  // An empty listener is allowed and means that nobody is told.
  if (row_move_listener()) row_move_listener()(table, at, change);
}
}  // namespace

// There is one listener at a time: setting another replaces it.
void set_row_move_listener(RowMoveListener listener) { row_move_listener() = std::move(listener); }

// An index equal to row_count() appends.
void LogicalTable::insert_row(std::size_t at, Row row) {
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  changed({TableChange::Kind::row_inserted, at});
  rows_moved(name_, at, +1);
}

void LogicalTable::replace_row(std::size_t at, Row row) {
  rows_[at] = std::move(row);
  changed({TableChange::Kind::row_replaced, at});
}

void LogicalTable::set_cell(std::size_t row, std::size_t column, lisp::Ref value) {
  rows_[row][column] = std::move(value);
  changed({TableChange::Kind::cell_written, row, column});
}

void LogicalTable::remove_row(std::size_t at) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  changed({TableChange::Kind::row_removed, at});
  rows_moved(name_, at, -1);
}

void LogicalTable::replace_rows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  // A default TableChange has the kind rows_replaced. The row move listener is not called, since
  // no single index describes the change.
  changed({});
}

LogicalTables::LogicalTables(const LogicalTables& other) { *this = other; }

LogicalTables& LogicalTables::operator=(const LogicalTables& other) {
  // Without this test, self-assignment would clear the very tables it is about to copy.
  if (this == &other) return *this;
  tables_.clear();
  for (const auto& [name, table] : other.tables_) tables_.emplace(name, std::make_unique<LogicalTable>(*table));
  return *this;
}

LogicalTable* LogicalTables::find(const std::string& name) {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : it->second.get();
}

LogicalTable& LogicalTables::add(std::unique_ptr<LogicalTable> table) {
  std::unique_ptr<LogicalTable>& slot = tables_[table->name()];
  // Assigning to the slot destroys a table already held under this name, so pointers to it from
  // find become invalid.
  slot = std::move(table);
  return *slot;
}

LogicalTables& logical_tables() {
  static LogicalTables* tables = new LogicalTables();  // lives for the process
  return *tables;
}

// The order of the tests matters. Numbers are compared as doubles within the tolerance first, so a
// stored 1 matches a wanted 1.0, which Lisp EQUAL would tell apart. A string never matches a
// non-string. Points come last, for those that EQUAL does not already accept.
bool cell_values_match(LAOBJ* stored, LAOBJ* wanted) {
  if (lisp::is_real(stored) && lisp::is_real(wanted))
    return num_equal(lisp::to_double(stored), lisp::to_double(wanted));
  if (lisp::is_string(stored) || lisp::is_string(wanted))
    return lisp::is_string(stored) && lisp::is_string(wanted) && lisp::to_utf8(stored) == lisp::to_utf8(wanted);
  if (lisp::equal(stored, wanted)) return true;
  if (is_point(stored) && is_point(wanted))
    return vec_equal(point_of(stored, "table lookup"), point_of(wanted, "table lookup"));
  return false;
}

}  // namespace host
