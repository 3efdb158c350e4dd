#include "host/tables/logical_table.h"

#include "host/tables/numbers.h"
#include "host/tables/vectors.h"

namespace host {

LogicalTable::LogicalTable(std::string name, std::vector<Column> columns, bool secured)
    : name_(std::move(name)), columns_(std::move(columns)), secured_(secured) {
  changed();
}

void LogicalTable::changed() {
  static std::uint64_t last = 0;
  revision_ = ++last;
}

std::optional<std::size_t> LogicalTable::column_index(LAOBJ* id) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (lisp::eq(columns_[i].id, id)) return i;
  return std::nullopt;
}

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
  if (row_move_listener()) row_move_listener()(table, at, change);
}
}  // namespace

void set_row_move_listener(RowMoveListener listener) { row_move_listener() = std::move(listener); }

void LogicalTable::insert_row(std::size_t at, Row row) {
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  changed();
  rows_moved(name_, at, +1);
}

void LogicalTable::replace_row(std::size_t at, Row row) {
  rows_[at] = std::move(row);
  changed();
}

void LogicalTable::set_cell(std::size_t row, std::size_t column, lisp::Ref value) {
  rows_[row][column] = std::move(value);
  changed();
}

void LogicalTable::remove_row(std::size_t at) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  changed();
  rows_moved(name_, at, -1);
}

void LogicalTable::replace_rows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  changed();
}

LogicalTables::LogicalTables(const LogicalTables& other) { *this = other; }

LogicalTables& LogicalTables::operator=(const LogicalTables& other) {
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
  slot = std::move(table);
  return *slot;
}

LogicalTables& logical_tables() {
  static LogicalTables* tables = new LogicalTables();  // lives for the process
  return *tables;
}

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
