// The path the preview last built natively, kept standing for what later asks
// about the same wire (a moved point, the lengths), and the points table's
// rows read again only where the table changed since: a typed, moved,
// inserted or deleted point reads one row, not the whole path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cables/model/package.h"
#include "host/plugin/wire_build.h"

namespace cables::path {

using host::wire::PathRow;

// The points-rad list's elements, kept in a vector: the preview reads each
// row several times, and a list walked from its head for every row would
// make the preview quadratic in the points.
class Rows {
 public:
  explicit Rows(LAOBJ* points) : rows_(lisp::is_list(points) ? lisp::to_vector(points) : std::vector<lisp::Ref>{}) {}
  long long size() const { return static_cast<long long>(rows_.size()); }
  // The row, or NIL past either end.
  LAOBJ* row(long long i) const {
    return i >= 0 && i < size() ? rows_[static_cast<std::size_t>(i)].get() : lisp::nil();
  }
  // The row's point: its own, or the last of its sub-points.
  LAOBJ* end_point(long long i) const {
    LAOBJ* first = lisp::car(row(i));
    if (!lisp::is_cons(first)) return first;
    while (lisp::is_cons(lisp::cdr(first))) first = lisp::cdr(first);
    return lisp::car(first);
  }
  LAOBJ* sub_points(long long i) const {
    LAOBJ* first = lisp::car(row(i));
    return lisp::is_cons(first) ? first : lisp::nil();
  }
  LAOBJ* radius(long long i) const { return lisp::car(lisp::cdr(row(i))); }
  LAOBJ* type(long long i) const { return lisp::car(lisp::cdr(lisp::cdr(row(i)))); }

 private:
  std::vector<lisp::Ref> rows_;
};

// A points-rad list's element (a row of the list at index) as the host's
// native builder takes it: its point (or sub-points) host points and its
// segment straight. Nothing otherwise.
std::optional<PathRow> straight_row(LAOBJ* row, long long index);

// The rows as the host's native builder takes them: every row's point (or
// sub-points) a host point and every segment straight. Nothing otherwise: a
// path with arcs or splines is built segment by segment.
std::optional<std::vector<PathRow>> straight_rows(const Rows& points);

// The points table as a preview read its rows from it.
struct TableSource {
  std::uint64_t revision = 0;
  bool multi_bend = false;
  lisp::Ref bend_rad;
  static TableSource now();
  bool same(const TableSource& o) const {
    return revision == o.revision && multi_bend == o.multi_bend && lisp::equal(bend_rad, o.bend_rad);
  }
};

// The stored cells (X, Y, Z and SUB_POINTS) a row was found in, pinned. The
// table never changes a stored value in place (it copies what comes in and
// what goes out), so while it holds these very values the row reads as it did.
struct RowCells {
  bool known = false;
  std::array<lisp::Ref, 4> values;
};

// The path the preview last built natively, kept for what later asks about
// the same wire (a moved point, the lengths): no Lisp value but the radii,
// which the holders pin.
struct StandingPath {
  std::string wire;  // the preview part's pathname
  std::vector<PathRow> rows;
  host::wire::PathBuildOptions options;
  host::wire::BuiltPath built;
  lisp::Ref color;  // the preview's colour, once the preview was turned on with it
  // Where the rows came from, for a preview of the points table: the table's
  // revision when they were read and the radius every row takes (none when
  // the rows keep their own).
  std::optional<TableSource> source;
  // The table's stored cells each row was last found to read as, where known.
  std::vector<RowCells> cells;
  // Of those, the rows at the start and the end whose cells are known, all
  // found at the source's revision.
  std::size_t head_known = 0, tail_known = 0;
  // The readers the rows were read through (pinned, so that no other
  // function can take one's place in memory): a customization that
  // redefines one and later gives its definition back leaves rows read
  // through its own in the meantime.
  std::vector<lisp::Ref> readers{};
};
// The standing path, for the process.
std::optional<StandingPath>& standing_path();

// The readers a preview of the table takes its rows through, as the plug-in
// defines them: a customization that redefines any is obeyed by reading the
// whole path through it.
OwnDefinitions& own_readers();

// The points table's path as straight_rows(create-points-rad-list) reads it,
// read anew only where the table no longer holds the standing preview's rows
// (kept): the rows before and after a typed, inserted, moved or deleted
// point are the kept ones. Nothing where that is not certain (a reader
// redefined: own_readers false; no table, a row that is not straight): the
// caller reads the whole path then. The kept rows need not have been read
// through the plug-in's own readers: each is taken only where the table's
// cells read as it.
// known: the cells each kept row was last found in (one for each, known or
// not); they go over to the answer, by its rows (none for a row read anew).
struct RowsAgain {
  std::vector<PathRow> rows;
  std::vector<RowCells> cells;
  std::size_t head = 0, tail = 0;  // the rows found as they were, at the start and the end
};

std::optional<RowsAgain> table_rows_again(StandingPath& standing, bool own_readers);

}  // namespace cables::path
