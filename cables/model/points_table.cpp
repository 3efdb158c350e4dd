#include "cables/model/points_table.h"

#include <cctype>
#include <cmath>
#include <string>

#include "cables/model/cable_state.h"
#include "cables/model/curve_row_end.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table_cells.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace points_cells;

// More rows than any path holds: a longer list is taken for a circular one.
constexpr std::size_t kMaxRows = std::size_t{1} << 20;

// A value as ~S shows it, bounded: a circular or huge value given where a
// number or point belongs is shown in part, never printed without end; a
// finite number as a person types it ("2000000", "1e300").
LAOBJ* shown(LAOBJ* x) {
  if (!lisp::is_real(x)) return lisp::string(lisp::shown(x));
  // An exact number beyond a double reads with its exponent ("1e400").
  return lisp::string(real_as_typed(x));
}

// A point as the host's vector calls take it (a point or a list of three
// numbers), with finite coordinates.
bool finite_point(LAOBJ* p) {
  if (frame::truthy(frame::call(oli("GPNT3D-P"), {p})))
    return finite_real(coord_of(p, "GPNT3D-X")) && finite_real(coord_of(p, "GPNT3D-Y")) &&
           finite_real(coord_of(p, "GPNT3D-Z"));
  LAOBJ* l = p;
  for (int i = 0; i < 3; ++i, l = lisp::cdr(l))
    if (!lisp::is_cons(l) || !finite_real(lisp::car(l))) return false;
  return lisp::is_nil(l);
}

// A path point's coordinate: finite, and inside the modeler's working extent,
// so that no length or bend made from it overflows. The reason it is not
// (a format control for the call and the value), or NULL.
const char* coordinate_problem(LAOBJ* c) {
  if (!finite_real(c)) return "~A: the coordinate ~A is not a finite number";
  if (!host::within_working_extent(lisp::to_double(c)))
    return "~A: the coordinate ~A lies outside the modeler's working extent (~A)";
  return nullptr;
}

// The extent as coordinate_problem's third argument names it (the text gone
// before any Lisp call that may unwind).
LAOBJ* extent_words() { return lisp::string(working_extent_text()); }

// A point whose coordinates all pass coordinate_problem.
bool point_in_extent(LAOBJ* p) {
  if (!finite_point(p)) return false;
  if (frame::truthy(frame::call(oli("GPNT3D-P"), {p})))
    return !coordinate_problem(coord_of(p, "GPNT3D-X")) && !coordinate_problem(coord_of(p, "GPNT3D-Y")) &&
           !coordinate_problem(coord_of(p, "GPNT3D-Z"));
  for (LAOBJ* l = p; lisp::is_cons(l); l = lisp::cdr(l))
    if (coordinate_problem(lisp::car(l))) return false;
  return true;
}

// Sub-points: NIL, or a proper list of finite points (inside the working
// extent unless only their form is asked). A circular list is caught by a
// mark moved ahead at doubling distances.
bool valid_sub_points(LAOBJ* subs, bool in_extent = true) {
  LAOBJ* mark = subs;
  std::size_t power = 1, steps = 0;
  for (LAOBJ* l = subs; !lisp::is_nil(l); l = lisp::cdr(l)) {
    if (!lisp::is_cons(l) || !(in_extent ? point_in_extent(lisp::car(l)) : finite_point(lisp::car(l)))) return false;
    if (lisp::eq(lisp::cdr(l), mark)) return false;
    if (++steps == power) {
      mark = lisp::cdr(l);
      power *= 2;
      steps = 0;
    }
  }
  return true;
}

// A plane is NIL or a finite vector.
bool valid_plane(LAOBJ* plane) { return lisp::is_nil(plane) || finite_point(plane); }

// The columns in order, as a row's values hold them.
constexpr const char* kColumns[] = {"NUM",     "X_COOR",  "Y_COOR",  "Z_COOR",    "RAD",        "FEEDBACK",
                                    "STR_SEG", "BND_SEG", "BND_ANG", "BND_PLANE", "SUB_POINTS", "SEG_TYPE"};

// The index of column among kColumns; -1 for none.
int column_index(LAOBJ* column) {
  for (int i = 0; i < 12; ++i)
    if (lisp::eq(column, kw(kColumns[i]))) return i;
  return -1;
}

// What a cell of the points table may hold: numbers are finite, sub-points
// a list of finite points, a measure cell what measure_cell_clause() takes,
// worded as its reader words it. The reason it may not (a format text for
// the cell), or empty.
std::string cell_problem(LAOBJ* column, LAOBJ* value) {
  if (lisp::eq(column, kw("SUB_POINTS")))
    return valid_sub_points(value) ? "" : "the sub-points are not a list of finite points inside the working extent~*";
  if (int i = column_index(column); i >= 0 && is_measure_column(i))
    if (std::string clause = measure_cell_clause(i, value); !clause.empty())
      return (lisp::eq(column, kw("BND_PLANE")) ? "the plane ~A " : "~A ") + clause;
  if (lisp::is_real(value) && !finite_real(value)) return "~A is not a finite number";
  return "";
}

// A whole row of values in column order: the coordinates finite numbers (or
// NIL), every cell as cell_problem() wants it, and its segment one
// segment_problem() takes for the row's point number (1-based; 1 where the
// place is not known, which judges only the type's kind).
void check_row_values(LAOBJ* row_values, const char* call, long long point_number, bool stored = false) {
  LAOBJ* l = row_values;
  for (int i = 0; i < 12 && lisp::is_cons(l); ++i) l = lisp::cdr(l);
  if (!lisp::is_nil(l))
    lisp::error("~A: the row ~A is not a list of at most 12 values", {lisp::string(call), shown(row_values)});
  l = lisp::cdr(row_values);
  for (int i = 0; i < 3 && lisp::is_cons(l); ++i, l = lisp::cdr(l))
    if (const char* problem = lisp::is_nil(lisp::car(l)) ? nullptr : coordinate_problem(lisp::car(l)))
      lisp::error(problem, {lisp::string(call), shown(lisp::car(l)), extent_words()});
  l = row_values;
  for (int i = 0; i < 12; ++i) {
    const char* column = kColumns[i];
    if (!lisp::is_cons(l)) break;
    // A stored row's radius and measures are its reader's to replace or
    // drop when refused.
    if (stored && (i == 4 || is_measure_column(i))) {
      l = lisp::cdr(l);
      continue;
    }
    if (std::string problem = cell_problem(kw(column), lisp::car(l)); !problem.empty())
      lisp::error("~A: " + problem, {lisp::string(call), shown(lisp::car(l))});
    if (std::string(column) == "RAD" && lisp::is_real(lisp::car(l)))
      if (std::string fault = bend_radius_clause(lisp::car(l)); !fault.empty())
        lisp::error("~A: the bend radius ~A " + fault, {lisp::string(call), shown(lisp::car(l))});
    l = lisp::cdr(l);
  }
  LAOBJ* subs = lisp::nth(row_values, 10);
  if (std::string why =
          segment_problem(lisp::nth(row_values, 11), valid_sub_points(subs, false) ? subs : lisp::nil(), point_number);
      !why.empty())
    lisp::error("~A: ~A", {lisp::string(call), lisp::string(why)});
  // A stored first row of another kind is named and taken as a straight
  // start by its reader; a write of one is refused.
  if (point_number == 1 && !stored)
    if (std::string why = first_segment_problem(lisp::nth(row_values, 11)); !why.empty())
      lisp::error("~A: ~A", {lisp::string(call), lisp::string(why)});
}

// The rows of a whole-table write, each checked as check_row_values() does.
void check_contents(LAOBJ* contents, const char* call, bool stored = false) {
  std::size_t rows = 0;
  LAOBJ* l = contents;
  for (; lisp::is_cons(l) && rows <= kMaxRows; l = lisp::cdr(l), ++rows)
    check_row_values(lisp::car(l), call, static_cast<long long>(rows) + 1, stored);
  if (!lisp::is_nil(l)) lisp::error("~A: the contents are not a proper list of rows", {lisp::string(call)});
}

}  // namespace

bool is_measure_column(int column) {
  for (int c : kMeasureColumns)
    if (c == column) return true;
  return false;
}

std::string measure_cell_clause(int column, LAOBJ* value) {
  if (lisp::is_nil(value)) return {};
  // The marker holds what the host gives it: only a number that is not
  // finite is none it gives.
  if (column == 5) return lisp::is_real(value) && !finite_real(value) ? "is not a finite number" : "";
  if (column == 9) return valid_plane(value) ? "" : "is not a direction with finite coordinates";
  if (!lisp::is_real(value)) return "is not a number";
  return finite_real(value) ? "" : "is not a finite number";
}

LAOBJ* new_row_measure(int column) { return column == 5 || column == 9 ? lisp::nil() : lisp::integer(0); }

std::string points_contents_problem(LAOBJ* contents, bool stored) {
  try {
    check_contents(contents, "", stored);
    return {};
  } catch (const lisp::Error& e) {
    std::string text = e.kind() == lisp::Error::Kind::formatted
                           ? lisp::to_utf8(format_list(lisp::string(e.text()), e.format_args()))
                           : std::string(e.what());
    return text.rfind(": ", 0) == 0 ? text.substr(2) : text;
  }
}

std::string path_point_problem(LAOBJ* point) {
  if (point_in_extent(point)) return {};
  std::string text = point_as_typed(point);
  if (!finite_point(point)) return "The point " + text + " is not a point with finite coordinates";
  return "The point " + text + " lies outside the modeler's working extent: " + working_extent_text() +
         "; enter a point nearer the origin";
}

std::string first_segment_problem(LAOBJ* seg_type) {
  if (lisp::is_nil(seg_type) || lisp::eq(seg_type, kw("LINE"))) return {};
  return "the first point starts the path and ends no segment";
}

namespace {

// A cell left empty: no value, or a text of blanks only.
bool empty_cell(LAOBJ* value) {
  if (lisp::is_nil(value)) return true;
  if (!lisp::is_string(value)) return false;
  return lisp::to_utf8(value).find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string coordinate_cell_problem(LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  static const char* const columns[] = {"X_COOR", "Y_COOR", "Z_COOR"};
  static const char* const titles[] = {"X", "Y", "Z"};
  int axis = 0;
  while (axis < 3 && !lisp::eq(column, kw(columns[axis]))) ++axis;
  if (axis == 3 || !lisp::is_integer(row)) return {};
  LAOBJ* cells = read_row(row);
  if (lisp::is_nil(cells)) return {};  // no such row: the table refuses it
  std::string point_number = std::to_string(lisp::to_integer(row) + 1);
  if (empty_cell(value))
    return std::string(titles[axis]) + " of point " + point_number + " must be a number: the cell is empty";
  if (!lisp::is_real(value))
    return std::string(titles[axis]) + " of point " + point_number + " must be a number: " + lisp::shown(value) +
           " was not taken";
  // The row's point as it would be, its other coordinates as they stand (an
  // empty one counts as 0).
  double xyz[3];
  for (int i = 0; i < 3; ++i) {
    LAOBJ* c = i == axis ? value : lisp::plist_get(cells, kw(columns[i]));
    xyz[i] = lisp::is_real(c) ? lisp::to_double(c) : 0.0;
  }
  return path_point_problem(make_point(lisp::real(xyz[0]), lisp::real(xyz[1]), lisp::real(xyz[2])));
}

std::string radius_cell_problem(LAOBJ* row, LAOBJ* radius) {
  if (empty_cell(radius) && lisp::is_integer(row))
    return "The bend radius of point " + std::to_string(lisp::to_integer(row) + 1) +
           " must be a number: the cell is empty";
  return bend_radius_problem(radius);
}

namespace {

// Rows of values in column order whose empty radius is completed as
// radius_for_empty_row() says; the rows given are not changed.
LAOBJ* with_empty_radii_completed(LAOBJ* rows) {
  LAOBJ* radius = radius_for_empty_row(get_cable_var(kw("BEND_RAD")));
  if (lisp::is_nil(radius)) return rows;
  bool changed = false;
  std::vector<lisp::Ref> out;
  std::size_t n = 0;
  for (LAOBJ* l = rows; lisp::is_cons(l) && n <= kMaxRows; l = lisp::cdr(l), ++n) {
    LAOBJ* row = lisp::car(l);
    std::size_t count = 0;
    LAOBJ* c = row;
    for (; lisp::is_cons(c) && count <= 12; c = lisp::cdr(c)) ++count;
    if (!lisp::is_nil(c) || count < 5 || count > 12 || !lisp::is_nil(lisp::nth(row, 4))) {
      out.emplace_back(row);
      continue;
    }
    std::vector<lisp::Ref> v = lisp::to_vector(row);
    v[4] = lisp::Ref(radius);
    out.emplace_back(lisp::list(v));
    changed = true;
  }
  // A list the writer refuses (improper, too long) is left to its check.
  if (!changed || (lisp::is_cons(rows) && n > kMaxRows)) return rows;
  return lisp::list(out);
}

LAOBJ* insert_row(const Args& a) {
  LAOBJ* row_values = a["contents"];
  if (lisp::is_nil(row_values)) {
    // Defaults apply only to keys that are not given at all.
    auto given = [&](const char* key, LAOBJ* fallback) { return a.supplied(key) ? a[key] : fallback; };
    row_values = lisp::list({new_row_measure(0), given("x", lisp::integer(0)), given("y", lisp::integer(0)),
                             given("z", lisp::integer(0)), given("rad", lisp::integer(7)), new_row_measure(5),
                             new_row_measure(6), new_row_measure(7), new_row_measure(8), new_row_measure(9),
                             a["sub-points"], given("seg-type", kw("LINE"))});
  }
  // The place the row takes, where the call tells it.
  long long point_number = 1;
  if (lisp::eq(a["position"], kw("BOTTOM")))
    point_number = row_count(points_table()) + 1;
  else if (lisp::is_integer(a["row"]) && !lisp::eq(a["position"], kw("TOP")))
    point_number = lisp::to_integer(a["row"]) + (lisp::eq(a["position"], kw("BELOW-SPECIFIC")) ? 2 : 1);
  row_values = with_empty_radii_completed(lisp::list({row_values}));
  row_values = lisp::car(row_values);
  check_row_values(row_values, "kro-insert-points-table-row", point_number);
  return host("HOST-INSERT-LOGICAL-TABLE-ROW",
              {points_table(), kw("ROW"), a["row"], kw("UNITS"), points_row_units(), kw("POSITION"), a["position"],
               kw("OVERWRITEIFEXISTS"), a["overwriteifexists"], kw("CONTENTS"), row_values});
}

// The row's values in column order, from its property list.
LAOBJ* row_values_of(LAOBJ* plist) {
  std::vector<lisp::Ref> values;
  for (LAOBJ* l = plist; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
    values.emplace_back(lisp::car(lisp::cdr(l)));
  return lisp::list(values);
}

// Counted in characters, not bytes: a part number may hold any letter.
std::wstring default_bnd_name(std::wstring part_number) {
  if (part_number.size() > 4) {
    for (wchar_t& c : part_number)
      if (c == L'-') c = L'0';
    return part_number.substr(part_number.size() - 5) + L".BND";
  }
  return std::wstring(5 - part_number.size(), L'0') + part_number + L".BND";
}

}  // namespace

std::string sub_points_problem(LAOBJ* sub_points) {
  if (!valid_sub_points(sub_points, false)) return {};
  for (LAOBJ* l = sub_points; lisp::is_cons(l); l = lisp::cdr(l))
    if (std::string why = path_point_problem(lisp::car(l)); !why.empty()) return why;
  return {};
}

namespace {

// A row's sub-points and type as a write would leave them: the cell written
// takes value, the other keeps what the table holds.
std::string segment_cell_problem(LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  if (!lisp::is_integer(row) || lisp::is_nil(read_row(row))) return {};
  bool type_cell = lisp::eq(column, kw("SEG_TYPE"));
  LAOBJ* type = type_cell ? value : read_cell(points_table(), row, kw("SEG_TYPE"));
  LAOBJ* subs = type_cell ? read_cell(points_table(), row, kw("SUB_POINTS")) : value;
  // Sub-points of another form are the writer's own refusal.
  if (!type_cell && !valid_sub_points(subs, false)) return {};
  std::string why = segment_problem(type, subs, lisp::to_integer(row) + 1);
  if (why.empty() && lisp::to_integer(row) == 0) {
    why = first_segment_problem(type);
    if (!why.empty()) return "T" + why.substr(1) + ": the row was not changed; it stays a straight start";
  }
  if (why.empty()) return {};
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return why +
         ": the row was not changed; make that segment a line, an arc through its middle point or a spline "
         "through its points";
}

}  // namespace

std::string segment_problem(LAOBJ* seg_type, LAOBJ* sub_points, long long point_number) {
  std::string point = "point " + std::to_string(point_number);
  std::size_t subs = 0;
  for (LAOBJ* l = sub_points; lisp::is_cons(l) && subs <= kMaxRows; l = lisp::cdr(l)) ++subs;
  LAOBJ* type = seg_type;
  // The first row ends no segment, and may hold no type.
  if (point_number <= 1 && lisp::is_nil(type)) return {};
  if (lisp::is_nil(type)) return point + " ends a segment of no kind";
  bool arc = lisp::eq(type, kw("CIRCULAR-ARC")), spline = lisp::eq(type, kw("SPLINE-ARC"));
  if (!arc && !spline && !lisp::eq(type, kw("LINE")))
    return point + " ends a segment of an unknown kind: a segment is a straight line, an arc or a spline";
  // The first row ends no segment.
  if (point_number <= 1) return {};
  if (arc && subs < 2) return point + " ends an arc without its middle point";
  if (arc && subs > 2)
    return point + " ends an arc of " +
           (subs > kMaxRows ? "more than " + std::to_string(kMaxRows) : std::to_string(subs)) +
           " points, and an arc holds only its middle point and its end point";
  if (spline && subs == 0) return point + " ends a spline without its points";
  return {};
}

std::string cell_refusal(LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  if (lisp::eq(column, kw("SEG_TYPE"))) return segment_cell_problem(row, column, value);
  if (lisp::eq(column, kw("RAD")) && lisp::is_nil(value) && lisp::is_integer(row) && !lisp::is_nil(read_row(row)) &&
      !lisp::is_nil(radius_for_empty_row(get_cable_var(kw("BEND_RAD")))))
    return radius_cell_problem(row, value);
  if (lisp::eq(column, kw("SUB_POINTS")) && lisp::is_nil(value)) return segment_cell_problem(row, column, value);
  // An empty coordinate is refused as every other wrong one is.
  if (lisp::is_nil(value)) return coordinate_cell_problem(row, column, value);
  if (lisp::eq(column, kw("RAD")))
    return lisp::is_real(value) && !finite_real(value) ? std::string() : bend_radius_problem(value);
  if (lisp::eq(column, kw("SUB_POINTS"))) {
    if (std::string why = sub_points_problem(value); !why.empty()) return why;
    return segment_cell_problem(row, column, value);
  }
  return coordinate_cell_problem(row, column, value);
}

LAOBJ* write_to_ltab(LAOBJ* row, LAOBJ* column, LAOBJ* value) {
  // A coordinate, radius or sub-point a person could have typed, which would
  // take the path where it may not go, is refused in the words a typed point
  // or radius is, and nothing changes.
  if (std::string why = cell_refusal(row, column, value); !why.empty()) {
    refuse_input(lisp::string(why));
    return lisp::nil();
  }
  if (std::string problem = cell_problem(column, value); !problem.empty())
    lisp::error("kro-write-to-ltab: " + problem, {shown(value)});
  lisp::Ref written(host("HOST-WRITE-LOGICAL-TABLE-CELL",
                         {points_table(), kw("ROW"), row, kw("COLUMN"), column, kw("VALUE"), value}));
  // A curve's row ends where the last of its points between does.
  keep_curve_end(points_table(), row, column, value);
  return written.get();
}

LAOBJ* points_row_units() {
  LAOBJ* mm = kw("MM");
  return lisp::list(
      {lisp::nil(), mm, mm, mm, mm, lisp::nil(), mm, mm, kw("RAD"), lisp::nil(), lisp::nil(), lisp::nil()});
}

long long table_rows() {
  LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS");
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

LAOBJ* vec_normalize(LAOBJ* v) {
  LAOBJ* zero = make_point(lisp::real(0), lisp::real(0), lisp::real(0));
  if (frame::truthy(host("HOST-VEC-EQUAL-P", {v, zero}))) return v;
  return host("HOST-VEC-NORMALIZE", {v});
}

void register_points_table_functions() {
  // Reading.
  def("KRO-NUM-TABLE-ROWS", "(&key table)", [](const Args& a) {
    return host("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {a.supplied("table") ? a["table"] : points_table()});
  });
  def("KRO-READ-FROM-LTAB", "(row col &key ltab)",
      [](const Args& a) { return read_cell(a.supplied("ltab") ? a["ltab"] : points_table(), a["row"], a["col"]); });
  def("KRO-READ-SUBPOINTS-FROM-LTAB", "(row)",
      [](const Args& a) { return read_cell(points_table(), a["row"], kw("SUB_POINTS")); });
  def("KRO-GET-CABLE-RAD", "(n)", [](const Args& a) -> Values {
    if (!frame::truthy(get_cable_var(kw("MULTI-BEND")))) return get_cable_var(kw("BEND_RAD"));
    return read_cell(points_table(), lisp::integer(lisp::to_integer(a["n"]) - 1), kw("RAD"));
  });

  // Writing.
  def("KRO-WRITE-TO-LTAB", "(row col value)",
      [](const Args& a) { return write_to_ltab(a["row"], a["col"], a["value"]); });
  def("KRO-WRITE-COORD-TO-LTAB", "(row x y z)", [](const Args& a) -> Values {
    LAOBJ* table = points_table();
    // All or nothing: everything is checked before the first cell changes.
    for (const char* key : {"x", "y", "z"})
      if (!finite_real(a[key]))
        lisp::error("~A: the coordinate ~A is not a finite number",
                    {lisp::string("kro-write-coord-to-ltab"), shown(a[key])});
    // A point beyond the working extent is refused as a typed one is.
    if (std::string why = path_point_problem(make_point(a["x"], a["y"], a["z"])); !why.empty()) {
      refuse_input(lisp::string(why));
      return lisp::nil();
    }
    if (lisp::is_nil(read_row(a["row"]))) lisp::error("kro-write-coord-to-ltab: there is no row ~A", {a["row"]});
    LAOBJ* subs = read_cell(table, a["row"], kw("SUB_POINTS"));
    if (!valid_sub_points(subs))
      lisp::error("kro-write-coord-to-ltab: the sub-points of row ~A are malformed", {a["row"]});
    for (auto [column, key] : {std::pair{"X_COOR", "x"}, {"Y_COOR", "y"}, {"Z_COOR", "z"}})
      host("HOST-WRITE-LOGICAL-TABLE-CELL",
           {table, kw("ROW"), a["row"], kw("COLUMN"), kw(column), kw("VALUE"), a[key]});
    if (lisp::is_nil(subs)) return lisp::nil();
    // The table hands out copies: the changed list is written back, so the
    // row's point and its last sub-point stay equal.
    std::vector<lisp::Ref> points = lisp::to_vector(subs);
    LAOBJ* p = make_point(a["x"], a["y"], a["z"]);
    points.back() = p;
    host("HOST-WRITE-LOGICAL-TABLE-CELL",
         {table, kw("ROW"), a["row"], kw("COLUMN"), kw("SUB_POINTS"), kw("VALUE"), lisp::list(points)});
    return p;
  });
  def("KRO-WRITE-PLANE-TO-LTAB", "(part row plane)", [](const Args& a) -> Values {
    if (lisp::is_nil(a["plane"])) return lisp::nil();
    if (!valid_plane(a["plane"]))
      lisp::error("kro-write-plane-to-ltab: the plane ~A " + measure_cell_clause(9, a["plane"]), {shown(a["plane"])});
    LAOBJ* plane = vec_normalize(a["plane"]);
    return host("HOST-WRITE-LOGICAL-TABLE-CELL",
                {points_table(), kw("ROW"), a["row"], kw("COLUMN"), kw("BND_PLANE"), kw("VALUE"), plane});
  });
  def("KRO-WRITE-SUBPOINTS-TO-LTAB", "(row sub-points &key s-type)", [](const Args& a) {
    LAOBJ* row = read_row(a["row"]);
    if (lisp::is_nil(row)) lisp::error("kro-write-subpoints-to-ltab: there is no row ~A", {a["row"]});
    if (!valid_sub_points(a["sub-points"], false))
      lisp::error("kro-write-subpoints-to-ltab: the sub-points of row ~A must be a list of finite points", {a["row"]});
    // A point beyond the working extent is refused as a typed one is.
    if (std::string why = sub_points_problem(a["sub-points"]); !why.empty()) {
      refuse_input(lisp::string(why));
      return lisp::nil();
    }
    // The row's segment must be drawable from its new type and points.
    LAOBJ* type = a.supplied("s-type") ? a["s-type"] : kw("SPLINE-ARC");
    std::string why = segment_problem(type, a["sub-points"], lisp::to_integer(a["row"]) + 1);
    if (why.empty() && lisp::to_integer(a["row"]) == 0) why = first_segment_problem(type);
    if (!why.empty()) {
      why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
      refuse_input(lisp::string(why + ": the row was not changed"));
      return lisp::nil();
    }
    row = lisp::plist_put(row, kw("SUB_POINTS"), a["sub-points"]);
    row = lisp::plist_put(row, kw("SEG_TYPE"), type);
    // The row's point is where its segment ends: the last point between.
    if (lisp::is_cons(a["sub-points"])) {
      LAOBJ* end = last_sub_point(a["sub-points"]);
      row = lisp::plist_put(row, kw("X_COOR"), sub_point_coordinate(end, 0));
      row = lisp::plist_put(row, kw("Y_COOR"), sub_point_coordinate(end, 1));
      row = lisp::plist_put(row, kw("Z_COOR"), sub_point_coordinate(end, 2));
    }
    return host("HOST-INSERT-LOGICAL-TABLE-ROW",
                {points_table(), kw("ROW"), a["row"], kw("UNITS"), points_row_units(), kw("OVERWRITEIFEXISTS"),
                 lisp::t(), kw("CONTENTS"), row_values_of(row)});
  });
  def("KRO-INSERT-POINTS-TABLE-ROW",
      "(&key overwriteifexists row (x 0) (y 0) (z 0) (rad 7) sub-points (seg-type :line) contents position)",
      [](const Args& a) { return insert_row(a); });
  def("KRO-CHANGE-POINTS-TABLE-CONTENTS", "(&key contents)", [](const Args& a) {
    // Every row is checked before the table changes; a row without a radius
    // takes the cable's.
    LAOBJ* contents = with_empty_radii_completed(a["contents"]);
    check_contents(contents, "kro-change-points-table-contents");
    return host("HOST-CHANGE-LOGICAL-TABLE-CONTENTS",
                {points_table(), kw("CONTENTS"), contents, kw("UNITS"), points_row_units()});
  });
  def("KRO-REMOVE-LTAB-ROW", "(row &key table)", [](const Args& a) {
    LAOBJ* table = a.supplied("table") ? a["table"] : points_table();
    LAOBJ* removed = host("HOST-REMOVE-LOGICAL-TABLE-ROW", {table, kw("ROW"), a["row"]});
    // The point that now starts the path ends no segment: it is a straight start.
    if (lisp::equal(table, points_table()) && lisp::is_integer(a["row"]) && lisp::to_integer(a["row"]) == 0 &&
        !lisp::is_nil(read_row(lisp::integer(0))) &&
        !first_segment_problem(read_cell(points_table(), lisp::integer(0), kw("SEG_TYPE"))).empty())
      host("HOST-WRITE-LOGICAL-TABLE-CELL",
           {points_table(), kw("ROW"), lisp::integer(0), kw("COLUMN"), kw("SEG_TYPE"), kw("VALUE"), kw("LINE")});
    return removed;
  });

  def("KRO-VEC-NORMALIZE", "(vec)", [](const Args& a) { return vec_normalize(a["vec"]); });

  // The cable part being edited.
  def("SET-KRO-CABLE-VAR-PART", "(obj)", [](const Args& a) {
    LAOBJ* obj = a["obj"];
    if (lisp::is_string(obj)) {
      set_kro_var(kw("CABLE_PART_STRING"), obj);
      set_kro_var(kw("CABLE_PART"), lisp::nil());
      return obj;
    }
    set_kro_var(kw("CABLE_PART"), obj);
    set_kro_var(kw("CABLE_PART_STRING"), lisp::is_nil(obj) ? lisp::nil() : host("HOST-INQ-OBJ-PATHNAME", {obj}));
    return obj;
  });
  def("GET-KRO-CABLE-VAR-PART", "(&key return-name)", [](const Args& a) -> Values {
    if (!frame::truthy(a["return-name"])) return get_kro_var(kw("CABLE_PART"));
    LAOBJ* name = get_kro_var(kw("CABLE_PART_STRING"));
    return lisp::is_nil(name) ? lisp::string("") : name;
  });
  def("SAME-KRO-CABLE-PART", "(obj)", [](const Args& a) -> Values {
    if (frame::truthy(kvalue("*KRO-ALWAYS-USE-CABLEDATA*"))) return lisp::nil();
    LAOBJ* obj = a["obj"];
    bool same;
    if (!lisp::is_string(obj)) {
      LAOBJ* current = get_kro_var(kw("CABLE_PART"));
      if (lisp::is_nil(current)) return lisp::nil();
      LAOBJ* item = frame::sym("ELAN", "SEL_ITEM-ITEM");
      same = lisp::equal(frame::call(item, {obj}), frame::call(item, {current}));
    } else {
      LAOBJ* name = get_kro_var(kw("CABLE_PART_STRING"));
      same = frame::truthy(host("HOST-STRING=", {obj, lisp::is_nil(name) ? lisp::string("") : name}));
    }
    return same ? get_cable_var(kw("NEED_BUILD")) : lisp::nil();
  });

  def("DEFAULT-BND-FILE", "(part-number)", [](const Args& a) -> Values {
    if (lisp::is_nil(a["part-number"])) return lisp::nil();
    return lisp::list({lisp::wstring(default_bnd_name(lisp::to_wide(a["part-number"]))), kw("OVERWRITE")});
  });
}

}  // namespace cables
