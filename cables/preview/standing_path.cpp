#include "cables/preview/standing_path.h"

#include <algorithm>
#include <bit>

#include "cables/model/cable_state.h"
#include "host/plugin/logical_tables.h"

namespace cables::path {
namespace {

// The same double, to the bit.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool same_point_value(LAOBJ* p, const host::wire::Point& kept) {
  std::optional<host::wire::Point> at = host::wire::point_coordinates(p);
  return at && same_bits((*at)[0], kept[0]) && same_bits((*at)[1], kept[1]) && same_bits((*at)[2], kept[2]);
}

// Whether a row's stored cells (in the columns create-points-rad-list reads)
// give the kept row: the points-rad list's element of the row at index,
// taken as straight_row takes it, would be kept. radius: the radius every
// row takes (NIL when each keeps its own). No Lisp is called.
constexpr std::size_t kX = 0, kY = 1, kZ = 2, kRad = 3, kSubs = 4, kType = 5;
bool row_values_read_as(LAOBJ* const* cells, const PathRow& kept) {
  if (lisp::is_nil(cells[kX]) || lisp::is_nil(cells[kY]) || lisp::is_nil(cells[kZ])) return false;
  LAOBJ* subs = cells[kSubs];
  if (lisp::is_nil(subs)) {
    if (!kept.sub_points.empty()) return false;
    for (std::size_t i = 0; i < 3; ++i)
      if (!lisp::is_real(cells[i]) || !same_bits(lisp::to_double(cells[i]), kept.point[i])) return false;
    return true;
  }
  std::size_t at = 0;
  LAOBJ* l = subs;
  for (; lisp::is_cons(l); l = lisp::cdr(l), ++at)
    if (at >= kept.sub_points.size() || !same_point_value(lisp::car(l), kept.sub_points[at])) return false;
  return lisp::is_nil(l) && at == kept.sub_points.size();
}
// known: the cells the row was last found in, which a row found by value
// records (pinned).
bool row_reads_as(LAOBJ* const* cells, long long index, const PathRow& kept, RowCells& known, LAOBJ* radius,
                  LAOBJ* line) {
  if (index > 0 && !lisp::eq(cells[kType], line)) return false;
  LAOBJ* r = lisp::is_nil(radius) ? cells[kRad] : radius;
  LAOBJ* k = kept.radius.get();
  bool same_radius = lisp::eq(r, k) || (lisp::is_double_float(r) && lisp::is_double_float(k) &&
                                        same_bits(lisp::to_double(r), lisp::to_double(k)));
  if (!same_radius) return false;
  constexpr std::size_t kKept[] = {kX, kY, kZ, kSubs};
  bool same_cells = known.known;
  for (std::size_t i = 0; same_cells && i < 4; ++i) same_cells = lisp::eq(cells[kKept[i]], known.values[i]);
  if (same_cells) return true;
  if (!row_values_read_as(cells, kept)) return false;
  known.known = true;
  for (std::size_t i = 0; i < 4; ++i) known.values[i] = lisp::Ref(cells[kKept[i]]);
  return true;
}

// The rows at the start and at the end that read as kept without being
// looked at: the table's journal shows them untouched since the standing
// rows were found in their cells (the source's revision), at the same place
// (from the end: moved only by rows put in or taken out before them), with
// the same radius for every row. Row 0 reads without the type check, so a
// row that was row 0 is certain only there. None where the journal cannot
// tell.
struct CertainRows {
  long long head = 0, tail = 0;
};
CertainRows certain_rows(const StandingPath& standing, bool cells_whole, LAOBJ* table,
                         const std::vector<const char*>& columns, long long n, long long m) {
  if (!standing.source || !cells_whole || static_cast<long long>(host::tables::row_count(table)) != n) return {};
  TableSource now = TableSource::now();
  if (now.multi_bend != standing.source->multi_bend || !lisp::equal(now.bend_rad, standing.source->bend_rad)) return {};
  std::vector<long long> bounds;  // rows from which on the place changed, numbered as the table is now
  std::optional<std::vector<std::size_t>> changed = host::tables::rows_changed_since(
      table, standing.source->revision, columns, static_cast<std::size_t>(m), [&](std::size_t at, int change) {
        const auto a = static_cast<long long>(at);
        for (long long& b : bounds)
          if (change > 0 ? b >= a : b > a) b += change;
        bounds.push_back(a);
      });
  if (!changed) return {};
  long long head = std::min({static_cast<long long>(standing.head_known), n, m});
  long long from = std::max(0LL, m - static_cast<long long>(standing.tail_known)) + (n - m);
  if (n != m) from = std::max(from, n - m + 1);
  for (long long b : bounds) {
    head = std::min(head, b);
    from = std::max(from, b);
  }
  if (!changed->empty()) {
    head = std::min(head, static_cast<long long>(changed->front()));
    from = std::max(from, static_cast<long long>(changed->back()) + 1);
  }
  return {std::max(0LL, head), std::max(0LL, n - from)};
}

}  // namespace

std::optional<PathRow> straight_row(LAOBJ* row, long long index) {
  if (!lisp::is_cons(row)) return std::nullopt;
  if (index > 0 && !lisp::eq(lisp::car(lisp::cdr(lisp::cdr(row))), kw("LINE"))) return std::nullopt;
  PathRow r;
  LAOBJ* first = lisp::car(row);
  if (lisp::is_cons(first)) {
    LAOBJ* l = first;
    for (; lisp::is_cons(l); l = lisp::cdr(l)) {
      std::optional<host::wire::Point> p = host::wire::point_coordinates(lisp::car(l));
      if (!p) return std::nullopt;
      r.sub_points.push_back(*p);
    }
    if (!lisp::is_nil(l)) return std::nullopt;
    r.point = r.sub_points.back();
  } else {
    std::optional<host::wire::Point> p = host::wire::point_coordinates(first);
    if (!p) return std::nullopt;
    r.point = *p;
  }
  r.radius = lisp::Ref(lisp::car(lisp::cdr(row)));
  return r;
}

std::optional<std::vector<PathRow>> straight_rows(const Rows& points) {
  std::vector<PathRow> out;
  out.reserve(static_cast<std::size_t>(points.size()));
  for (long long i = 0; i < points.size(); ++i) {
    std::optional<PathRow> r = straight_row(points.row(i), i);
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

TableSource TableSource::now() {
  bool multi_bend = frame::truthy(get_cable_var(kw("MULTI-BEND")));
  return {host::tables::revision(kvalue("*KRO-POINTS-TABLE*")), multi_bend,
          lisp::Ref(multi_bend ? lisp::nil() : get_cable_var(kw("BEND_RAD")))};
}

std::optional<StandingPath>& standing_path() {
  static auto* standing = new std::optional<StandingPath>();  // lives for the process
  return *standing;
}

OwnDefinitions& own_readers() {
  static auto* own =
      new OwnDefinitions{"CREATE-POINTS-RAD-LIST", "KRO-NUM-TABLE-ROWS", "KRO-GET-CABLE-RAD"};  // lives for the process
  return *own;
}

std::optional<RowsAgain> table_rows_again(StandingPath& standing, bool own_readers) {
  const std::vector<PathRow>& kept = standing.rows;
  std::vector<RowCells>& known = standing.cells;
  const bool cells_whole = known.size() == kept.size();
  if (!own_readers) return std::nullopt;
  LAOBJ* rows_now = kcall("KRO-NUM-TABLE-ROWS");
  LAOBJ* table = kvalue("*KRO-POINTS-TABLE*");
  if (!lisp::is_integer(rows_now)) return std::nullopt;
  const long long n =
      std::clamp(lisp::to_integer(rows_now), 0LL, static_cast<long long>(host::tables::row_count(table)));
  const long long m = static_cast<long long>(kept.size());
  known.resize(kept.size());
  const lisp::Ref radius(frame::truthy(get_cable_var(kw("MULTI-BEND"))) ? lisp::nil() : get_cable_var(kw("BEND_RAD")));
  const lisp::Ref line(kw("LINE"));
  const std::vector<const char*> columns{"X_COOR", "Y_COOR", "Z_COOR", "RAD", "SUB_POINTS", "SEG_TYPE"};
  const long long common = std::min(n, m);
  const CertainRows certain = certain_rows(standing, cells_whole, table, columns, n, m);
  std::optional<std::size_t> before =
      host::tables::count_rows_while(table, columns, certain.head, 1, [&](long long row, LAOBJ* const* cells) {
        auto k = static_cast<std::size_t>(row);
        return row < common && row_reads_as(cells, row, kept[k], known[k], radius, line);
      });
  if (!before) return std::nullopt;
  const long long head = certain.head + static_cast<long long>(*before);
  const long long certain_tail = std::min(certain.tail, std::max(0LL, common - head));
  std::optional<std::size_t> after =
      host::tables::count_rows_while(table, columns, n - 1 - certain_tail, -1, [&](long long row, LAOBJ* const* cells) {
        long long back = n - 1 - row;
        auto k = static_cast<std::size_t>(m - 1 - back);
        return back < common - head && row_reads_as(cells, row, kept[k], known[k], radius, line);
      });
  if (!after) return std::nullopt;
  const long long tail = certain_tail + static_cast<long long>(*after);
  RowsAgain again;
  std::vector<PathRow>& out = again.rows;
  out.reserve(static_cast<std::size_t>(n));
  out.insert(out.end(), kept.begin(), kept.begin() + head);
  const long long changed = n - tail - head;
  if (changed > 0) {
    Rows read(
        kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(head), kw("NUM-ROWS"), lisp::integer(changed)}));
    if (read.size() != changed) return std::nullopt;
    for (long long i = 0; i < changed; ++i) {
      std::optional<PathRow> r = straight_row(read.row(i), head + i);
      if (!r) return std::nullopt;
      out.push_back(std::move(*r));
    }
  }
  out.insert(out.end(), kept.end() - tail, kept.end());
  // The kept cells go over to the rows read again (none stay behind).
  again.cells = std::move(known);
  known.clear();
  again.head = static_cast<std::size_t>(head);
  again.tail = static_cast<std::size_t>(tail);
  again.cells.erase(again.cells.begin() + head, again.cells.end() - tail);
  again.cells.insert(again.cells.begin() + head, static_cast<std::size_t>(std::max(0LL, changed)), RowCells{});
  return again;
}

}  // namespace cables::path
