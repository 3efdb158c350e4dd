// The path's lengths written back to the points table: per row the straight
// length, the bend length, angle and plane, and the path's whole length; the
// interior rows' measures feed a one-shot warning about overlapping bends.
// The lengths keep an image of the table's lengths' columns and what they
// last wrote, so that a typed point writes only the rows it changed.
#include "cables/preview/path_lengths.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "cables/model/points_table.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/path_wire.h"
#include "host/plugin/kernel_conversions.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/wire_walk.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

LAOBJ* check_illegal_segments(LAOBJ* straight, LAOBJ* bend, LAOBJ* angle, LAOBJ* n);
LAOBJ* checked_flag();

LAOBJ* points_table() { return kvalue("*KRO-POINTS-TABLE*"); }

using host::tables::PlainCell;

// The lengths' columns, in the order an image of the table keeps them.
namespace col {
enum Length { str_seg, bnd_seg, bnd_ang, bnd_plane, count };
}  // namespace col
using LengthColumn = col::Length;
constexpr const char* kLengthColumns[] = {"STR_SEG", "BND_SEG", "BND_ANG", "BND_PLANE"};

// What the points table holds in the lengths' columns (every row's four
// cells as plain data), true while the table's revision is the one kept:
// nothing but the lengths' own writes, which keep the image, has changed
// the table since. Any other change (a row typed, inserted or deleted, a cell
// the user or a customization wrote, an undo, a table read from a file)
// leaves a new revision, and the image follows the table's journal or is
// read afresh. Suspects counts the measures (straight, bend, angle) that are
// negative or no real number: none, and no row can warn.
//
// What the lengths were last written from: each walked edge's serial and
// row, and the path's length up to each edge. The edges a later walk keeps
// (the same serials) wrote what the table holds still, unless the table's
// own changes since reached their rows: the rows the journal shows read
// again or put in (touched), and every row from the first one a row put in
// or taken out moved (moved_from). Only the rows of the edges that are new
// or gone, and those rows, are written again; the rest of the table holds
// what a write of the whole walk would leave.
struct LengthImage {
  std::uint64_t revision = 0;  // 0: no image
  std::vector<PlainCell> cells;
  std::size_t suspects = 0;
  static constexpr long long kNoRow = LLONG_MIN;
  struct Written {
    std::uint64_t serial;
    long long row;  // kNoRow: the edge names no row
  };
  bool written_whole = false;  // written holds the walk of the last write, made with this image
  std::vector<Written> written;
  bool rising = false;         // every written edge names a row, none before the edge before's
  std::vector<double> totals;  // the path's length up to and with each written edge
  std::vector<std::size_t> touched;
  std::size_t moved_from = SIZE_MAX;

  std::size_t rows() const { return cells.size() / col::count; }
  PlainCell* at(long long row, LengthColumn column) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows()) return nullptr;
    return &cells[static_cast<std::size_t>(row) * col::count + column];
  }
  static bool suspect(const PlainCell& c, std::size_t column) {
    return column != col::bnd_plane && (!c.real() || c.numbers[0] < 0);
  }
  void replace(long long row, LengthColumn column, const PlainCell& value) {
    PlainCell* held = at(row, column);
    if (!held) return;
    suspects -= suspect(*held, column) ? 1 : 0;
    suspects += suspect(value, column) ? 1 : 0;
    *held = value;
  }
  bool current() const { return revision != 0 && revision == host::tables::revision(points_table()); }
};
LengthImage& length_image() {
  static auto* image = new LengthImage();  // lives for the process
  return *image;
}

// The kept image brought up to the table as it is (revision), the changes
// since followed: the rows that came in or whose lengths' cells were written
// are read, the others kept. False when the table cannot tell its changes.
bool image_followed(LengthImage& image, std::uint64_t revision) {
  const std::vector<const char*> columns{std::begin(kLengthColumns), std::end(kLengthColumns)};
  std::vector<PlainCell>& cells = image.cells;
  std::optional<std::vector<std::size_t>> changed = host::tables::rows_changed_since(
      points_table(), image.revision, columns, image.rows(), [&](std::size_t at, int change) {
        image.moved_from = std::min(image.moved_from, at);
        auto first = cells.begin() + static_cast<std::ptrdiff_t>(at * col::count);
        for (std::size_t i = 0; i < col::count; ++i)
          if (LengthImage::suspect(change > 0 ? PlainCell::of_nil() : first[static_cast<std::ptrdiff_t>(i)], i))
            change > 0 ? ++image.suspects : --image.suspects;
        if (change > 0)
          cells.insert(first, col::count, PlainCell::of_nil());
        else
          cells.erase(first, first + col::count);
      });
  if (!changed) return false;
  std::optional<std::vector<PlainCell>> read = host::tables::read_plain_rows(points_table(), columns, *changed);
  if (!read) return false;
  for (std::size_t k = 0; k < changed->size(); ++k)
    for (std::size_t i = 0; i < col::count; ++i)
      image.replace(static_cast<long long>((*changed)[k]), static_cast<LengthColumn>(i), (*read)[k * col::count + i]);
  image.touched.insert(image.touched.end(), changed->begin(), changed->end());
  image.revision = revision;
  return true;
}

// The image of the table as it is (revision): the one kept, followed to the
// table's changes since, or read afresh. A table changed by anything but the
// lengths' own writes may hold other lengths than the last walk gave in the
// rows it changed (followed) or anywhere (read afresh, which forgets the
// last walk): the next lengths are written there where they differ.
// False for a name that is no table or a table without a lengths' column.
bool image_now(LengthImage& image, std::uint64_t revision) {
  if (image.revision != 0 && image.revision == revision) return true;
  if (image.revision != 0 && revision != 0 && image_followed(image, revision)) return true;
  image = {};
  std::optional<std::vector<PlainCell>> cells =
      host::tables::read_plain_cells(points_table(), {std::begin(kLengthColumns), std::end(kLengthColumns)});
  if (!cells || revision == 0) return false;
  image.cells = std::move(*cells);
  for (std::size_t i = 0; i < image.cells.size(); ++i)
    if (LengthImage::suspect(image.cells[i], i % col::count)) ++image.suspects;
  image.revision = revision;
  return true;
}

// The cells of the lengths, gathered and written to the points table in one
// go, each checked as kro-write-to-ltab checks it. The edges of one row (its
// segment, then its bend) follow each other: a cell they both write gets the
// last value only, as the table would hold it after both writes. With an
// image of the table, a cell that holds its value already is not written:
// each row's cells are looked up in the image as soon as the row's edges
// are gathered, in the order they would be written, so only the cells to
// write are kept.
class LengthCells {
 public:
  explicit LengthCells(LengthImage* image) : image_(image) {}

  void add(long long row, LengthColumn column, const PlainCell& value) { set({row, column, value}); }
  void add_number(long long row, LengthColumn column, double value) {
    if (!std::isfinite(value)) refuse("kro-write-to-ltab: ~A is not a finite number", lisp::real(value));
    set({row, column, PlainCell::number(value)});
  }
  void add_plane(long long row, const std::array<double, 3>& v) {
    for (double c : v)
      if (!std::isfinite(c))
        refuse("kro-write-to-ltab: the plane ~A is not a direction with finite coordinates",
               make_gpnt3d(POSITION3(v[0], v[1], v[2])));
    set({row, col::bnd_plane, PlainCell::point(v)});
  }
  void write() {
    end_row();
    if (writes_.empty()) return;
    // The image holds the cells as they will be once the write is done.
    if (image_) image_->revision = 0;
    std::vector<host::tables::CellWrite> writes = std::move(writes_);
    writes_.clear();
    host::tables::write_cells(points_table(), std::move(writes));
    if (image_) image_->revision = host::tables::revision(points_table());
  }

 private:
  struct Cell {
    long long row;
    LengthColumn column;
    PlainCell value;
  };

  static host::tables::CellWrite cell_write(const Cell& c) {
    const char* column = kLengthColumns[c.column];
    switch (c.value.kind) {
      case PlainCell::Kind::number:
        return host::tables::CellWrite::number(c.row, column, c.value.numbers[0]);
      case PlainCell::Kind::point:
        return host::tables::CellWrite::point(c.row, column, c.value.numbers);
      case PlainCell::Kind::fixnum:
        return host::tables::CellWrite::of(c.row, column, lisp::integer(static_cast<long long>(c.value.numbers[0])));
      default:
        return host::tables::CellWrite::of(c.row, column, lisp::nil());
    }
  }
  // The row being gathered: its cells in the order their columns came, each
  // with the last value given.
  void set(const Cell& cell) {
    if (count_ == 0 || row_[0].row != cell.row) {
      end_row();
      slot_.fill(-1);
    }
    std::ptrdiff_t& at = slot_[cell.column];
    if (at >= 0) {
      row_[static_cast<std::size_t>(at)] = cell;
      return;
    }
    at = static_cast<std::ptrdiff_t>(count_);
    row_[count_++] = cell;
  }
  // The row's cells that the table does not hold already go to the writes.
  void end_row() {
    for (std::size_t i = 0; i < count_; ++i) {
      const Cell& c = row_[i];
      if (image_) {
        const PlainCell* held = image_->at(c.row, c.column);
        if (held && held->same(c.value)) continue;
        image_->replace(c.row, c.column, c.value);
      }
      writes_.push_back(cell_write(c));
    }
    count_ = 0;
  }
  // The cells before a refused one are written, as one write after another would.
  [[noreturn]] void refuse(const char* control, LAOBJ* value) {
    lisp::Ref shown(value);
    write();
    lisp::error(control, {shown});
  }
  LengthImage* image_;
  std::array<Cell, col::count> row_{};
  std::size_t count_ = 0;
  std::array<std::ptrdiff_t, col::count> slot_{-1, -1, -1, -1};
  std::vector<host::tables::CellWrite> writes_;
};

// An edge's lengths, for its row.
void write_edge_lengths(LengthCells& cells, long long row, const PathEdgeFacts& p) {
  bool circle = p.facts.curve == host::wire::EdgeCurve::circle;
  cells.add_number(row, circle ? col::bnd_seg : col::str_seg, p.facts.length);
  if (circle)
    cells.add_number(row, col::bnd_ang, p.facts.angle);
  else
    cells.add(row, col::bnd_ang, PlainCell::zero());
  cells.add_plane(row, circle ? p.facts.normal : std::array<double, 3>{0, 0, 0});
}

// The edges whose rows are flagged (one flag per row of the image; rows the
// image lacks count as flagged), by the row of each edge (edge_rows), in
// runs of the walk's order. Where the rows never fall along the walk, the
// runs are found by their rows; else the edges are looked at one by one.
std::vector<std::pair<std::size_t, std::size_t>> runs_of_rows(const std::vector<char>& rows,
                                                              const std::vector<LengthImage::Written>& by,
                                                              bool rising) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  if (rising) {
    auto first_at = [&](long long row) {
      return static_cast<std::size_t>(
          std::partition_point(by.begin(), by.end(), [&](const LengthImage::Written& w) { return w.row < row; }) -
          by.begin());
    };
    // Rows before the image's, each flagged row, rows past the image's.
    runs.emplace_back(0, first_at(0));
    for (std::size_t row = 0; row < rows.size(); ++row)
      if (rows[row])
        runs.emplace_back(first_at(static_cast<long long>(row)), first_at(static_cast<long long>(row) + 1));
    runs.emplace_back(first_at(static_cast<long long>(rows.size())), by.size());
    return runs;
  }
  for (std::size_t i = 0; i < by.size(); ++i) {
    const long long row = by[i].row;
    if (row != LengthImage::kNoRow &&
        (row < 0 || static_cast<std::size_t>(row) >= rows.size() || rows[static_cast<std::size_t>(row)]))
      runs.emplace_back(i, i + 1);
  }
  return runs;
}

// The lengths of the path's edges written to the table, in the walk's order
// after row 0's. With rows (one flag per row of the image) and the row of
// each edge (edge_rows), only the cells of the rows flagged and of rows the
// image lacks: the other rows are known to hold what a write of the whole
// path would leave.
void write_lengths(const std::vector<PathEdgeFacts>& path, LengthImage* image, const std::vector<char>* rows = nullptr,
                   const std::vector<LengthImage::Written>* edge_rows = nullptr, bool rising = false) {
  LengthCells cells(image);
  cells.add(0, col::str_seg, PlainCell::zero());
  cells.add(0, col::bnd_seg, PlainCell::zero());
  cells.add(0, col::bnd_ang, PlainCell::zero());
  cells.add(0, col::bnd_plane, PlainCell::of_nil());
  if (rows) {
    for (const auto& [from, to] : runs_of_rows(*rows, *edge_rows, rising))
      for (std::size_t i = from; i < to; ++i) write_edge_lengths(cells, (*edge_rows)[i].row, path[i]);
  } else {
    for (const PathEdgeFacts& p : path)
      if (std::optional<long long> row = path_row(p)) write_edge_lengths(cells, *row, p);
  }
  cells.write();
}

// The illegal-segment warning over the interior rows' measures as the table
// holds them: the first row with a negative straight, bend or angle warns,
// once. The measures are looked over in the table's image, where no suspect
// means no row can warn; only a row that may warn is read as the warning
// reads it.
void check_rows(long long rows) {
  if (frame::truthy(lisp::symbol_value(checked_flag()))) return;
  auto check_row = [&](long long i) {
    auto cell = [&](const char* column) {
      return host::tables::read_cell(points_table(), static_cast<std::size_t>(i), kw(column));
    };
    lisp::Ref straight(cell("STR_SEG")), bend(cell("BND_SEG"));
    check_illegal_segments(straight, bend, cell("BND_ANG"), lisp::integer(i + 1));
  };
  LengthImage& image = length_image();
  if (!image.current() && !image_now(image, host::tables::revision(points_table()))) {
    // The row count is read anew each time: a warning's handler may change the table.
    for (long long i = 1; i < static_cast<long long>(host::tables::row_count(points_table())) - 1; ++i) check_row(i);
    return;
  }
  if (image.suspects == 0) return;
  // The rows' measures, copied: a warning ends the look, whatever its handler changes.
  std::vector<PlainCell> cells = image.cells;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (i % col::count != col::bnd_plane && !cells[i].real()) {
      for (long long r = 1; r < static_cast<long long>(host::tables::row_count(points_table())) - 1; ++r) check_row(r);
      return;
    }
  for (long long i = 1; i < rows - 1; ++i) {
    const PlainCell* m = cells.data() + static_cast<std::size_t>(i) * col::count;
    if (!(m[col::str_seg].numbers[0] < 0 || m[col::bnd_seg].numbers[0] < 0 || m[col::bnd_ang].numbers[0] < 0)) continue;
    check_row(i);
    if (frame::truthy(lisp::symbol_value(checked_flag()))) return;
  }
}

// The lengths of path written to the table (with the image, where it holds
// other values), and the path's whole length: where the image knows what the
// last write left, only the rows that changed since are written, and the
// length is summed again only from the first edge that changed.
double write_path_lengths(const std::vector<PathEdgeFacts>& path, LengthImage& image, bool imaged) {
  const bool follows = imaged && image.written_whole;
  image.written_whole = false;  // until this write is done
  std::vector<LengthImage::Written>& written = image.written;
  const std::size_t n0 = follows ? written.size() : 0, n1 = path.size();
  auto same = [&](std::size_t i, std::size_t j) { return path[i].serial != 0 && path[i].serial == written[j].serial; };
  // The edges kept from the last write at the start and at the end.
  std::size_t head = 0, tail = 0;
  while (head < n0 && head < n1 && same(head, head)) ++head;
  while (tail < n0 - head && tail < n1 - head && same(n1 - 1 - tail, n0 - 1 - tail)) ++tail;
  // The rows whose edges are gone flagged, the edges between the kept ones
  // put in their place, and their rows flagged.
  std::vector<char> rows(follows ? image.rows() : 0, 0);
  auto flag = [&](long long row) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) rows[static_cast<std::size_t>(row)] = 1;
  };
  for (std::size_t j = head; j < n0 - tail; ++j) flag(written[j].row);
  std::vector<LengthImage::Written> middle;
  middle.reserve(n1 - tail - head);
  for (std::size_t i = head; i < n1 - tail; ++i) {
    middle.push_back({path[i].serial, path_row(path[i]).value_or(LengthImage::kNoRow)});
    flag(middle.back().row);
  }
  written.resize(n0);
  written.erase(written.begin() + static_cast<std::ptrdiff_t>(head),
                written.begin() + static_cast<std::ptrdiff_t>(n0 - tail));
  written.insert(written.begin() + static_cast<std::ptrdiff_t>(head), middle.begin(), middle.end());
  // Whether the rows rise: the kept edges' rose where they all did, so only
  // the new ones and where they meet the kept ones are looked at.
  auto rises = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (written[i].row == LengthImage::kNoRow || (i > 0 && written[i - 1].row > written[i].row)) return false;
    return true;
  };
  image.rising = follows && image.rising ? rises(head, std::min(head + middle.size() + 1, n1)) : rises(0, n1);
  if (!imaged) {
    write_lengths(path, nullptr);
  } else if (!follows) {
    write_lengths(path, &image);
  } else {
    flag(0);
    for (std::size_t row : image.touched) flag(static_cast<long long>(row));
    for (std::size_t row = image.moved_from; row < rows.size(); ++row) rows[row] = 1;
    write_lengths(path, &image, &rows, &written, image.rising);
  }
  image.touched.clear();
  image.moved_from = SIZE_MAX;
  std::vector<double>& totals = image.totals;
  totals.resize(n1);
  double total = head > 0 ? totals[head - 1] : 0;
  for (std::size_t i = head; i < n1; ++i) {
    if (written[i].row != LengthImage::kNoRow) total += path[i].facts.length;
    totals[i] = total;
  }
  image.written_whole = imaged;
  return total;
}

LAOBJ* cable_length(LAOBJ* check, LAOBJ* wire) {
  std::optional<host::wire::WalkedPath> walked = path_edge_facts(wire);
  if (!walked || (*walked)->empty()) return lisp::integer(0);
  const std::uint64_t revision_before = host::tables::revision(points_table());
  LengthImage& image = length_image();
  const bool imaged = image_now(image, revision_before);
  double total = write_path_lengths(**walked, image, imaged);
  points_table_lengths_written(revision_before);
  if (frame::truthy(check)) check_rows(static_cast<long long>(host::tables::row_count(points_table())));
  return lisp::real(total);
}

// ------------------------------------------------------------ the illegal-segment warning

LAOBJ* checked_flag() { return ksym("*KRO-ALREADY-CHECKED-COND*"); }
LAOBJ* interactive_event() { return lisp::symbol_value(oli("*HOST-INTERACTIVE-EVENT*")); }

bool negative(LAOBJ* v) { return lisp::is_real(v) && lisp::to_double(v) < 0 && !num_equal(v, lisp::real(0.0)); }

LAOBJ* check_illegal_segments(LAOBJ* straight, LAOBJ* bend, LAOBJ* angle, LAOBJ* n) {
  if (frame::truthy(lisp::symbol_value(checked_flag()))) return lisp::nil();
  const char* key = negative(straight) ? "ILLEGAL-CABLE-LENGTH"
                    : negative(bend)   ? "ILLEGAL-BEND-LENGTH"
                    : negative(angle)  ? "ILLEGAL-BEND-ANGLE"
                                       : nullptr;
  if (!key) return lisp::nil();
  kcall("KRO-DISPLAY-ERROR", {kw(key), kw("PARAM"), n});
  lisp::set_symbol_value(checked_flag(), lisp::t());
  host_call("HOST-SUBSCRIBE-EVENT", {interactive_event(), ksym("RESET-CHECK-ILLEGAL-COND")});
  return lisp::nil();
}

}  // namespace

void register_path_length_functions() {
  def("GET-CABLE-LENGTH", "(&key check-illegal-cond wire-part)",
      [](const Args& a) { return cable_length(a["check-illegal-cond"], a["wire-part"]); });
  def("KRO-CHECK-ILLEGAL-SEGMENTS", "(straight bend angle n)",
      [](const Args& a) { return check_illegal_segments(a["straight"], a["bend"], a["angle"], a["n"]); });
  def("RESET-CHECK-ILLEGAL-COND", "(&rest args)", [](const Args&) -> Values {
    lisp::set_symbol_value(checked_flag(), lisp::nil());
    host_call("HOST-UNSUBSCRIBE-EVENT", {interactive_event(), ksym("RESET-CHECK-ILLEGAL-COND")});
    return lisp::nil();
  });
}

}  // namespace cables
