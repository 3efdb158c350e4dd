// The host's logical tables as native plug-in code reads and writes them: the
// same checks, copies and messages as the Lisp calls (host-write-logical-
// table-cell and the others), without a Lisp call per cell. Values are in
// the tables' internal units (mm, rad). A table is named by its Lisp string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/plugin/lisp.h"

namespace host::tables {

// One cell to write: the row, the column's keyword name in upper case
// ("STR_SEG") and the value: a Lisp value, or a number or a point given as
// plain doubles, made into a double-float or a host point (gpnt3d) only when
// the cell does not hold that already.
struct CellWrite {
  enum class Kind { value, number, point };
  long long row;
  const char* column;
  lisp::Ref value;  // Kind::value
  Kind kind = Kind::value;
  std::array<double, 3> numbers{};  // Kind::number: the first; Kind::point: all three

  static CellWrite of(long long row, const char* column, LAOBJ* value) { return {row, column, value}; }
  static CellWrite number(long long row, const char* column, double x) {
    return {row, column, {}, Kind::number, {x, 0, 0}};
  }
  static CellWrite point(long long row, const char* column, const std::array<double, 3>& p) {
    return {row, column, {}, Kind::point, p};
  }
};

// Writes the cells in order, each as (host-write-logical-table-cell name :row
// row :column column :value value) writes it, but for two things: a Lisp value
// is handed over (moved into the table) rather than copied, so give values
// nothing else holds; and a number or point the cell already holds (the same
// double-floats) is left as it is, the table unchanged. The first write that
// call would refuse (no such table, row or column, a secured table, a value
// of the wrong type for its column, a number that is not finite) signals that
// call's error; the cells before it stay written.
void write_cells(LAOBJ* name, std::vector<CellWrite> cells);

// The number of rows, as host-get-logical-table-number-of-rows answers it
// (0 for a name that is no table).
std::size_t row_count(LAOBJ* name);

// The table's revision (0 for a name that is no table): it stays the same
// while nothing changes the table, and is new after any change (a table
// made anew under the name included).
std::uint64_t revision(LAOBJ* name);

// A cell's value in internal units, as host-read-logical-table-cell :row row
// :column column :units :internal answers it (a copy; NIL for a missing table,
// row or column).
LAOBJ* read_cell(LAOBJ* name, std::size_t row, LAOBJ* column);

// The cells of rows start, start+1, ... (at most count of them; fewer at the
// table's end) in the given columns (named as their keywords, "X_COOR"), row by row, each as
// host-read-logical-table-cell :units :internal answers it: a copy the caller
// owns, NIL for a column the table lacks. Nothing for a name that is no table.
std::optional<std::vector<lisp::Ref>> read_internal_cells(LAOBJ* name, long long start, long long count,
                                                          const std::vector<const char*>& columns);

// The cells of every row in the given columns, row by row, as plain numbers
// in internal units: what read_internal_cells answers, for a caller that
// compares numbers and keeps no Lisp value. Nothing for a name that is no
// table, a column it lacks, or a cell that holds no real number.
std::optional<std::vector<double>> read_internal_reals(LAOBJ* name, const std::vector<const char*>& columns);

// The rows from first on, stepping by step (1 or -1), in the given columns
// (named as their keywords; NIL for a column the table lacks): each row's
// cells as the table holds them (internal units; the values themselves, not
// copies) go to same, until it answers false or the rows run out. same may
// read the cells and keep them pinned (lisp::Ref), never change them, and
// must not call Lisp. The number of rows it answered true for; nothing for a
// name that is no table. For a caller that keeps what it read of the rows and
// reads again only the rows that no longer hold it: the table never changes
// a value it holds in place, so a cell that still holds the value kept holds
// what it held then.
std::optional<std::size_t> count_rows_while(LAOBJ* name, const std::vector<const char*>& columns, long long first,
                                            int step,
                                            const std::function<bool(long long row, LAOBJ* const* cells)>& same);

// A cell's value as plain data, for a caller that keeps what a table holds
// and compares it with what it means to write: two cells are equal when a
// write of one over the other would leave the table as it is (nil, the same
// fixnum, the same double-float, a point of the same double-floats).
struct PlainCell {
  enum class Kind : std::uint8_t {
    nil,
    fixnum,      // numbers[0]: its value
    number,      // a double-float, numbers[0]
    other_real,  // any other real (numbers[0]: its value as a double), never equal to a write
    point,       // a point of three double-floats
    other,       // anything else, never equal to a write
  };
  Kind kind = Kind::other;
  std::array<double, 3> numbers{};

  static PlainCell zero() { return {Kind::fixnum, {0, 0, 0}}; }
  static PlainCell of_nil() { return {Kind::nil, {0, 0, 0}}; }
  static PlainCell number(double x) { return {Kind::number, {x, 0, 0}}; }
  static PlainCell point(const std::array<double, 3>& p) { return {Kind::point, p}; }
  bool real() const { return kind == Kind::fixnum || kind == Kind::number || kind == Kind::other_real; }
  // Equal values of the first three kinds only: what never equals a write
  // never equals anything.
  bool same(const PlainCell& o) const {
    if (kind != o.kind || kind == Kind::other || kind == Kind::other_real) return false;
    return numbers[0] == o.numbers[0] && numbers[1] == o.numbers[1] && numbers[2] == o.numbers[2];
  }
};

// The cells of every row in the given columns, row by row, as plain data
// (PlainCell): what the table holds, read without a Lisp value made. Nothing
// for a name that is no table or a column it lacks.
std::optional<std::vector<PlainCell>> read_plain_cells(LAOBJ* name, const std::vector<const char*>& columns);

// The rows of the table given (ascending, each once) as plain data in the
// given columns, row by row: what read_plain_cells answers for those rows.
// Nothing for a name that is no table, a column it lacks, or a row it lacks.
std::optional<std::vector<PlainCell>> read_plain_rows(LAOBJ* name, const std::vector<const char*>& columns,
                                                      const std::vector<std::size_t>& rows);

// For a caller that keeps what it read of a table row by row (rows of them,
// as the table held them at revision since): the table's changes since then,
// followed on the caller's rows. move(at, +1) tells that a row came in before
// row at (the caller puts a row there to be read), move(at, -1) that row at
// went, in the order the table changed. The answer is the rows (numbered as
// the table is now, ascending, each once) that came in, or were replaced, or
// had a cell in one of columns written: the caller reads those again, and
// holds then what it would have read whole. Nothing (and no move told) when
// the table cannot tell: a name that is no table or a column it lacks, since
// not one of the table's last few revisions, its contents replaced whole, or
// rows not its row count then; the caller reads the table whole.
std::optional<std::vector<std::size_t>> rows_changed_since(LAOBJ* name, std::uint64_t since,
                                                           const std::vector<const char*>& columns, std::size_t rows,
                                                           const std::function<void(std::size_t at, int change)>& move);

}  // namespace host::tables
