// The Lisp functions of the logical tables: argument checks, unit
// conversion and copying at the boundary, then the table's own operations.
//
// Reads are lenient where callers rely on it: a table or column that does not
// exist, a row index past the end or a match no row meets answers nil (a
// missing table has 0 rows). Changes are strict: a missing table, row or
// column, a value of the wrong type for its column, or a secured table is a
// Lisp error naming the call, and the table is left as it was.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/plugin/logical_tables.h"
#include "host/runtime/startup.h"
#include "host/tables/arguments.h"
#include "host/tables/logical_table.h"
#include "host/tables/units.h"

namespace host {
namespace {

// Lisp source evaluated by the startup step at the end, before the table functions are defined,
// since copy_value calls COPY-VALUE by name. The list walk loops along the tail and recurses only
// into elements and a dotted end, so the depth limit counts nesting, not length: a flat list of
// 10000 numbers stays at depth 1. The mark moves on every second step; for a one-cell circular
// list the first tail already is the mark, and the copy is refused at once.
constexpr const char* kTablesLisp = R"LISP(
(host-bridge::ensure-package "HOST-TABLES" () '("COMMON-LISP"))
(in-package "HOST-TABLES")
;; A copy that shares no list, string, vector or structure with x: what
;; a caller gets from a table, or gives it, is its own. A circular list (a
;; mark going at half the pace is met) or one nested too deep is refused.
(defun copy-value (x &optional (depth 0))
  (when (> depth 1000) (error "a value nested more than 1000 deep cannot be kept in a table"))
  (typecase x
    (cons (let* ((head (list (copy-value (car x) (1+ depth)))) (last head) (tail (cdr x)) (mark x) (step nil))
            (loop while (consp tail)
                  do (when step (setf mark (cdr mark)))
                     (setf step (not step))
                     (when (eq tail mark) (error "a circular list cannot be kept in a table"))
                     (setf (cdr last) (list (copy-value (car tail) (1+ depth)))
                           last (cdr last)
                           tail (cdr tail)))
            (setf (cdr last) (copy-value tail (1+ depth)))
            head))
    (string (copy-seq x))
    (simple-vector (map 'simple-vector (lambda (e) (copy-value e (1+ depth))) x))
    (vector (copy-seq x))
    (structure-object (copy-structure x))
    (t x)))
(in-package "CL-USER")
)LISP";

// More rows or columns than any table holds: a longer list is refused (a
// circular one among them).
constexpr std::size_t kMaxRows = std::size_t{1} << 22;
// Caps the :columns list in create. Lists that belong to an existing table are capped by that
// table's own column count instead.
constexpr std::size_t kMaxColumns = 4096;

// Numbers cannot be altered and a symbol must stay the same object to be eq, so both are handed
// back as they are and spare the call into Lisp. Everything else goes through COPY-VALUE, whose
// refusals (circular or too deep) come out here as a failed call.
LAOBJ* copy_value(LAOBJ* x) {
  if (lisp::is_real(x) || lisp::is_symbol(x)) return x;
  return lisp::call_checked(lisp::kept_symbol("COPY-VALUE", "HOST-TABLES"), {x}, "Cannot copy a table value").value();
}

LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

// ---------------------------------------------------------------- units

// Millimetres or radians in one of a value unit; nothing when the unit does
// not fit the column's type. Columns other than lengths and angles have no
// unit (factor 1 whatever is given).
std::optional<double> internal_per(ColumnType type, ValueUnit unit) {
  if (type != ColumnType::length && type != ColumnType::angle) return 1.0;
  bool length = type == ColumnType::length;
  // A length column takes :mm and :inch, an angle column :rad and :deg, and the other pairings
  // give nothing. An inch gives 25.4 for a length; a degree gives pi/180 for an angle.
  switch (unit) {
    case ValueUnit::internal:
      return 1.0;
    case ValueUnit::user:
      // The user's unit is asked for on each call, so a change of the user's units takes effect at
      // the next conversion. Stored values are unaffected, being in millimetres and radians.
      return length ? millimetres_per(units().length()) : radians_per(units().angle());
    case ValueUnit::mm:
      return length ? std::optional<double>(1.0) : std::nullopt;
    case ValueUnit::inch:
      return length ? std::optional<double>(millimetres_per(LengthUnit::inch)) : std::nullopt;
    case ValueUnit::rad:
      return length ? std::nullopt : std::optional<double>(1.0);
    case ValueUnit::deg:
      return length ? std::nullopt : std::optional<double>(radians_per(AngleUnit::degree));
  }
  return std::nullopt;
}

// The unit of each column's values: nil or absent (internal), :internal,
// :external (user), or a list of one unit per column (nil: the user's).
std::vector<ValueUnit> parse_units(LAOBJ* spec, const std::vector<Column>& columns, const char* call) {
  // The result has exactly one entry per column in column order, so callers index it with the
  // column's own index.
  std::vector<ValueUnit> out(columns.size(), ValueUnit::internal);
  if (lisp::is_nil(spec) || lisp::eq(spec, lisp::keyword("INTERNAL"))) return out;
  if (lisp::eq(spec, lisp::keyword("EXTERNAL"))) return std::vector<ValueUnit>(columns.size(), ValueUnit::user);
  if (!lisp::is_cons(spec)) args::fail(call, "~S is not :internal, :external or a list of units", {spec});
  // The limit is one above the column count so that a list with one entry too many gets as far as
  // the count check below, whose message names the number of columns.
  std::vector<lisp::Ref> entries = args::proper_list(spec, columns.size() + 1, call, "the units");
  if (entries.size() != columns.size())
    args::fail(call, "the units ~S do not give one unit for each of the ~A columns",
               {spec, lisp::integer(static_cast<long long>(columns.size()))});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LAOBJ* e = entries[i];
    // A nil entry inside the list means the user's unit, while nil for the whole argument means
    // internal: with two columns, :units nil reads millimetres, but :units (nil nil) reads the
    // user's units.
    ValueUnit u = ValueUnit::user;
    if (!lisp::is_nil(e)) {
      // Only keywords are looked at by name, so a plain symbol MM or the string "mm" ends at the
      // unknown unit error.
      std::string name = lisp::is_keyword(e) ? lisp::symbol_name(e) : std::string();
      if (name == "MM")
        u = ValueUnit::mm;
      else if (name == "INCH")
        u = ValueUnit::inch;
      else if (name == "RAD")
        u = ValueUnit::rad;
      else if (name == "DEG")
        u = ValueUnit::deg;
      else
        args::fail(call, "unknown unit ~S (:mm, :inch, :rad, :deg or nil)", {e});
    }
    // Refusing a misfit here, such as :deg for a length column, is what lets value_in, value_out
    // and match_in dereference internal_per without a test. A column of any other type accepts
    // every known unit, as its factor is 1.
    if (!internal_per(columns[i].type, u))
      args::fail(call, "the unit ~S does not fit the column ~S", {e, columns[i].id});
    out[i] = u;
  }
  return out;
}

// Number, length, angle and mass columns all ask for a real number. Nil is not let through here,
// except by an untyped column, so callers test for nil before they ask.
bool has_type(LAOBJ* v, ColumnType type) {
  switch (type) {
    case ColumnType::any:
      return true;
    case ColumnType::string:
      return lisp::is_string(v);
    default:
      return lisp::is_real(v);
  }
}

// A value handed to the table, in internal units and copied. A value of the
// wrong type for its column is an error (nil fits every column).
// A number, in any column, is finite as given and once converted.
lisp::Ref value_in(LAOBJ* v, const Column& c, ValueUnit unit, const char* call) {
  // An empty Ref stands for nil, as it does in the cells that row_in leaves unfilled.
  if (lisp::is_nil(v)) return {};
  if (!has_type(v, c.type)) args::fail(call, "~S does not fit the column ~S", {v, c.id.get()});
  if (!lisp::is_real(v)) return copy_value(v);
  // The dereference rests on parse_units having checked this unit against the column. With :inch
  // on a length column, 2 is stored as 2 * 25.4 = 50.8.
  double factor = *internal_per(c.type, unit);
  double internal = args::finite_real(v, call) * factor;
  // A finite number can still overflow in the conversion: 1e308 inches would be 2.54e309 mm,
  // beyond the range of a double.
  if (!std::isfinite(internal))
    args::fail(call, "~S for the column ~S is not a finite number once converted", {v, c.id.get()});
  // With factor 1 the caller's own number object is kept, so an integer 3 stays an integer instead
  // of becoming 3.0. Any real conversion yields a double.
  return lisp::Ref(factor == 1.0 ? v : lisp::real(internal));
}

// A stored value in the unit asked for, copied.
LAOBJ* value_out(LAOBJ* v, const Column& c, ValueUnit unit) {
  // The inverse of value_in: the same factor divides instead of multiplying, so a stored 50.8 read
  // in :inch gives 2. Callers pass a unit that parse_units checked, or internal, which fits every
  // column.
  double factor = *internal_per(c.type, unit);
  // Copying keeps a caller from changing the table's cell through the string or list it was given.
  if (factor == 1.0 || !lisp::is_real(v)) return copy_value(v);
  return lisp::real(lisp::to_double(v) / factor);
}

// ---------------------------------------------------------------- arguments

std::string table_name(LAOBJ* x, const char* call) {
  if (!lisp::is_string(x)) args::fail(call, "~S is not a table name", {x});
  return lisp::to_utf8(x);
}

// The table of a name; nil (nullptr) when there is none.
LogicalTable* lookup(LAOBJ* name, const char* call) { return logical_tables().find(table_name(name, call)); }

// The table a change goes to: it exists and is not secured.
LogicalTable& changeable(LAOBJ* name, const char* call) {
  LogicalTable* t = lookup(name, call);
  if (!t) args::fail(call, "there is no logical table ~S", {name});
  if (t->secured()) args::fail(call, "the logical table ~S is secured", {name});
  return *t;
}

// The limit itself is allowed. For a table of 3 rows, insert_row passes 3 and so accepts 0 to 3,
// the last meaning after the end, while existing_row passes 2.
std::size_t row_index(LAOBJ* x, std::size_t limit, const char* call) {
  long long r = args::integer(x, call);
  // The sign is tested before the cast, since a negative number turned into size_t would become a
  // huge index.
  if (r < 0 || static_cast<std::size_t>(r) > limit)
    args::fail(call, "there is no row ~S (the table has ~A)", {x, lisp::integer(static_cast<long long>(limit))});
  return static_cast<std::size_t>(r);
}

// A row index to change: 0 <= row < rows.
std::size_t existing_row(LAOBJ* x, const LogicalTable& t, const char* call) {
  // An empty table is dealt with first, because row_count() - 1 on an unsigned zero would wrap to
  // the largest value and let any row through.
  if (t.row_count() == 0) args::fail(call, "there is no row ~S (the table is empty)", {x});
  return row_index(x, t.row_count() - 1, call);
}

// Reads one row given as a list of values in column order. The units must come from parse_units
// for this same table, as units[i] is read without a bounds check.
Row row_in(LAOBJ* values, const LogicalTable& t, const std::vector<ValueUnit>& units, const char* call) {
  if (!lisp::is_list(values)) args::fail(call, "the row ~S is not a list", {values});
  std::vector<lisp::Ref> given = args::proper_list(values, t.columns().size() + 1, call, "the row's values");
  const std::vector<Column>& columns = t.columns();
  if (given.size() > columns.size())
    args::fail(call, "the row ~S has more values than the ~A columns",
               {values, lisp::integer(static_cast<long long>(columns.size()))});
  // The row is made at full width first, so a short list leaves its last cells nil: (1 2) for
  // three columns becomes 1, 2, nil.
  Row row(columns.size());
  for (std::size_t i = 0; i < given.size(); ++i) row[i] = value_in(given[i], columns[i], units[i], call);
  return row;
}

// All rows are checked and converted before the caller gets any of them. Callers pass the result
// to replace_rows, so an error in the last row is raised while the table's old rows are still in
// place.
std::vector<Row> rows_in(LAOBJ* contents, const LogicalTable& t, const std::vector<ValueUnit>& units,
                         const char* call) {
  if (!lisp::is_list(contents)) args::fail(call, "the contents ~S are not a list of rows", {contents});
  std::vector<Row> rows;
  for (const lisp::Ref& r : args::proper_list(contents, kMaxRows, call, "the rows"))
    rows.push_back(row_in(r, t, units, call));
  return rows;
}

// A match (column value ...) in internal units; nothing when it names a
// column the table lacks, so no row can match.
std::optional<std::vector<std::pair<std::size_t, lisp::Ref>>> match_in(LAOBJ* plist, const LogicalTable& t,
                                                                       const std::vector<ValueUnit>& units,
                                                                       const char* call) {
  if (!lisp::is_list(plist)) args::fail(call, "the match ~S is not a list of column and value", {plist});
  // The limit is one pair more than the table has columns. An odd number of items is refused next,
  // so items[i + 1] in the loop always exists.
  std::vector<lisp::Ref> items = args::proper_list(plist, 2 * t.columns().size() + 2, call, "the match's values");
  if (items.size() % 2 != 0) args::fail(call, "the match ~S is not a list of column and value", {plist});
  std::vector<std::pair<std::size_t, lisp::Ref>> match;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    std::optional<std::size_t> c = t.column_index(items[i]);
    if (!c) return std::nullopt;
    const Column& column = t.columns()[*c];
    LAOBJ* v = items[i + 1];
    double factor = *internal_per(column.type, units[*c]);
    // A number is multiplied by the same factor as in value_in, so a match given in inches is
    // compared with the millimetres stored. Other values are used without a copy, since the match
    // serves only the lookup of this call.
    match.emplace_back(*c, factor == 1.0 || !lisp::is_real(v) ? v : lisp::real(lisp::to_double(v) * factor));
  }
  return match;
}

// The row a read or a change addresses: :row (when not nil) or :plist. For
// reads a row that does not exist is nothing.
std::optional<std::size_t> addressed_row(const lisp::Args& a, const LogicalTable& t,
                                         const std::vector<ValueUnit>& units, const char* call) {
  // A :row that is not nil wins over :plist when both are given.
  if (!lisp::is_nil(a["row"])) {
    long long r = args::integer(a["row"], call);
    // Tested here rather than through row_index, which would raise an error: a read past the end
    // has to answer nil.
    if (r < 0 || static_cast<std::size_t>(r) >= t.row_count()) return std::nullopt;
    return static_cast<std::size_t>(r);
  }
  // Asks whether :plist was supplied, not whether it is nil, so an explicit empty match still
  // counts as an address and is passed to find_row.
  if (a.supplied("plist")) {
    auto match = match_in(a["plist"], t, units, call);
    return match ? t.find_row(*match) : std::nullopt;
  }
  // Leaving out both is a mistake in the call, not a missing row, so even a read fails. Control
  // does not come back from args::fail, which is why no return follows.
  args::fail(call, "neither :row nor :plist names a row");
}

// ---------------------------------------------------------------- creating

ColumnType column_type(LAOBJ* x, const char* call) {
  if (lisp::is_nil(x)) return ColumnType::any;
  std::string n = lisp::is_keyword(x) ? lisp::symbol_name(x) : std::string();
  if (n == "STRING") return ColumnType::string;
  if (n == "NUMBER") return ColumnType::number;
  if (n == "LENGTH") return ColumnType::length;
  if (n == "ANGLE") return ColumnType::angle;
  if (n == "MASS") return ColumnType::mass;
  args::fail(call, "unknown column type ~S (:string, :number, :length, :angle, :mass or nil)", {x});
}

// The inverse of column_type, with nil for an untyped column, so the types read from one table can
// be given as :types to create another.
LAOBJ* type_keyword(ColumnType t) {
  switch (t) {
    case ColumnType::any:
      return lisp::nil();
    case ColumnType::string:
      return lisp::keyword("STRING");
    case ColumnType::number:
      return lisp::keyword("NUMBER");
    case ColumnType::length:
      return lisp::keyword("LENGTH");
    case ColumnType::angle:
      return lisp::keyword("ANGLE");
    case ColumnType::mass:
      return lisp::keyword("MASS");
  }
  return lisp::nil();
}

// One entry per column, or nil for none.
std::vector<lisp::Ref> per_column(LAOBJ* list, std::size_t n, const char* what, const char* call) {
  // Without a list each column gets an empty Ref, which create then reads as nil: the title falls
  // back to the column's name and the type to untyped.
  if (lisp::is_nil(list)) return std::vector<lisp::Ref>(n);
  std::vector<lisp::Ref> entries;
  // An argument that is no list leaves the entries empty and so ends in the count error below;
  // create makes sure that there is at least one column.
  if (lisp::is_list(list)) entries = args::proper_list(list, n + 1, call, what);
  if (entries.size() != n)
    args::fail(call, "~A ~S do not give one entry for each of the ~A columns",
               {lisp::string(what), list, lisp::integer(static_cast<long long>(n))});
  return entries;
}

// Builds the whole table aside and hands it to logical_tables() as the last step. Any error on the
// way, in the columns, the units or the contents, leaves a table already known by this name as it
// was.
lisp::Values create(const lisp::Args& a) {
  const char* call = "host-create-logical-table";
  std::string name = table_name(a["name"], call);
  LAOBJ* ids = a["columns"];
  if (!lisp::is_cons(ids)) args::fail(call, "the columns ~S are not a list of keywords", {ids});
  std::vector<lisp::Ref> id_list = args::proper_list(ids, kMaxColumns, call, "the columns");
  std::size_t n = id_list.size();
  std::vector<lisp::Ref> titles = per_column(a["columnnames"], n, "the column names", call);
  std::vector<lisp::Ref> types = per_column(a["types"], n, "the types", call);

  std::vector<Column> columns(n);
  for (std::size_t i = 0; i < n; ++i) {
    Column& c = columns[i];
    if (!lisp::is_keyword(id_list[i])) args::fail(call, "the column ~S is not a keyword", {id_list[i]});
    // Compares with the columns filled in so far. Identifiers have to be unique because cells, key
    // columns and matches are addressed by them.
    for (std::size_t j = 0; j < i; ++j)
      if (lisp::eq(columns[j].id, id_list[i])) args::fail(call, "the column ~S is given twice", {id_list[i]});
    c.id = id_list[i];
    if (lisp::is_nil(titles[i]))
      c.title = lisp::symbol_name(id_list[i]);
    else
      c.title = args::text(titles[i], call);
    c.type = column_type(types[i], call);
  }
  if (!lisp::is_list(a["keycolumns"])) args::fail(call, "the key columns ~S are not a list", {a["keycolumns"]});
  // Naming a key column twice does no harm, as it sets the same flag again, but a list longer than
  // the columns is refused.
  for (const lisp::Ref& k : args::proper_list(a["keycolumns"], n, call, "the key columns")) {
    bool found = false;
    for (Column& c : columns)
      if (lisp::eq(c.id, k)) c.key = found = true;
    if (!found) args::fail(call, "the key column ~S is not a column", {k});
  }
  // Has to follow the loop that sets the types, since each unit is checked against its column's
  // type.
  std::vector<ValueUnit> units = parse_units(a["units"], columns, call);
  // The units given at creation are recorded with the columns. The other functions here do not
  // fall back on them: each call takes its own :units, internal when absent.
  for (std::size_t i = 0; i < n; ++i) columns[i].unit = units[i];

  if (LogicalTable* old = logical_tables().find(name); old && old->secured())
    args::fail(call, "the logical table ~S is secured", {a["name"]});
  // The columns move into the table here, so from now on they are read through the table; the
  // units vector stays behind for the contents.
  auto table = std::make_unique<LogicalTable>(name, std::move(columns), !lisp::is_nil(a["secured"]));
  // The first rows go straight to the table and not by way of changeable, which would refuse a
  // table created as secured.
  table->replace_rows(rows_in(a["contents"], *table, units, call));
  logical_tables().add(std::move(table));
  return lisp::t();
}

// ---------------------------------------------------------------- changing

lisp::Values insert_row(const lisp::Args& a) {
  const char* call = "host-insert-logical-table-row";
  LogicalTable& t = changeable(a["name"], call);
  std::vector<ValueUnit> units = parse_units(a["units"], t.columns(), call);
  // The new row is converted before the place is worked out, so a bad value is reported before
  // anything in the table moves.
  Row row = row_in(a["contents"], t, units, call);

  bool row_given = !lisp::is_nil(a["row"]);
  std::optional<std::size_t> target;
  if (row_given) {
    long long r = args::integer(a["row"], call);
    // A :row outside the table is no error yet; it only means that there is nothing to overwrite.
    // The insertion below then judges the index by its own rule.
    if (r >= 0 && static_cast<std::size_t>(r) < t.row_count()) target = static_cast<std::size_t>(r);
  } else if (a.supplied("plist")) {
    if (auto match = match_in(a["plist"], t, units, call)) target = t.find_row(*match);
  }
  if (!lisp::is_nil(a["overwriteifexists"]) && target) {
    t.replace_row(*target, std::move(row));
    return lisp::integer(static_cast<long long>(*target));
  }

  LAOBJ* position = a["position"];
  std::size_t at;
  // Without a :position the row goes above :row if one was given and to the bottom if not. A
  // :plist does not count as a :row here, so when its match is not overwritten the new row goes to
  // the bottom.
  if (lisp::eq(position, lisp::keyword("BOTTOM")) || (lisp::is_nil(position) && !row_given)) {
    at = t.row_count();
  } else if (lisp::eq(position, lisp::keyword("ABOVE-SPECIFIC")) || lisp::is_nil(position)) {
    if (!row_given) args::fail(call, "the position ~S needs a :row", {position});
    // The row count itself is allowed: in a table of 3 rows, :row 3 adds the row at the end and
    // :row 4 is an error.
    at = row_index(a["row"], t.row_count(), call);
  } else {
    args::fail(call, "unknown position ~S (:bottom or :above-specific)", {position});
  }
  t.insert_row(at, std::move(row));
  return lisp::integer(static_cast<long long>(at));
}

// One cell of a changeable table written, its value in the column's unit.
void write_one(LogicalTable& t, LAOBJ* name, LAOBJ* row_arg, LAOBJ* column_id, LAOBJ* value,
               const std::vector<ValueUnit>& units, const char* call) {
  // The row, the column and the value are each checked before set_cell runs, so a failed call has
  // not touched the cell.
  std::size_t row = existing_row(row_arg, t, call);
  std::optional<std::size_t> column = t.column_index(column_id);
  if (!column) args::fail(call, "the table ~S has no column ~S", {name, column_id});
  t.set_cell(row, *column, value_in(value, t.columns()[*column], units[*column], call));
}

lisp::Values write_cell(const lisp::Args& a) {
  const char* call = "host-write-logical-table-cell";
  LogicalTable& t = changeable(a["name"], call);
  std::vector<ValueUnit> units = parse_units(a["units"], t.columns(), call);
  write_one(t, a["name"], a["row"], a["column"], a["value"], units, call);
  return lisp::t();
}

lisp::Values remove_row(const lisp::Args& a) {
  const char* call = "host-remove-logical-table-row";
  LogicalTable& t = changeable(a["name"], call);
  // The keyword :all is tested before the argument is read as an index, since existing_row would
  // refuse it as no integer.
  if (lisp::eq(a["row"], lisp::keyword("ALL")))
    t.replace_rows({});
  else
    t.remove_row(existing_row(a["row"], t, call));
  return lisp::t();
}

lisp::Values change_contents(const lisp::Args& a) {
  const char* call = "host-change-logical-table-contents";
  LogicalTable& t = changeable(a["name"], call);
  std::vector<ValueUnit> units = parse_units(a["units"], t.columns(), call);
  // The new rows are complete before the old ones are given up, because rows_in returns only when
  // every value has been accepted.
  t.replace_rows(rows_in(a["contents"], t, units, call));
  return lisp::t();
}

// ---------------------------------------------------------------- reading

lisp::Values read_cell(const lisp::Args& a) {
  const char* call = "host-read-logical-table-cell";
  LogicalTable* t = lookup(a["name"], call);
  // Leaving out :column is an error even for a table that does not exist, while naming a column
  // that the table lacks answers nil.
  if (!a.supplied("column")) args::fail(call, "no :column given");
  if (!t) return lisp::nil();
  std::optional<std::size_t> column = t->column_index(a["column"]);
  std::vector<ValueUnit> units = parse_units(a["units"], t->columns(), call);
  std::optional<std::size_t> row = addressed_row(a, *t, units, call);
  // The units and the row address have been checked by now, so a bad unit, or neither :row nor
  // :plist, is an error even when the column is unknown.
  if (!row || !column) return lisp::nil();
  return value_out(t->cell(*row, *column), t->columns()[*column], units[*column]);
}

lisp::Values read_row(const lisp::Args& a) {
  const char* call = "host-read-logical-table-row";
  LogicalTable* t = lookup(a["name"], call);
  if (!t) return lisp::nil();
  std::vector<ValueUnit> units = parse_units(a["units"], t->columns(), call);
  std::optional<std::size_t> row = addressed_row(a, *t, units, call);
  if (!row) return lisp::nil();
  // Built from the last column back; the list in the making lives on the stack.
  LAOBJ* plist = lisp::nil();
  // The test comes before the decrement, so the unsigned index runs from the last column to 0 and
  // the loop ends without wrapping below zero.
  for (std::size_t c = t->columns().size(); c-- > 0;) {
    const Column& column = t->columns()[c];
    // Each step puts a column and its value in front. With :A holding 1 and :B holding 2 the list
    // grows from (:B 2) to (:A 1 :B 2). Empty cells are listed too, with nil as their value.
    plist = lisp::cons(column.id, lisp::cons(value_out(t->cell(*row, c), column, units[c]), plist));
  }
  return plist;
}

LAOBJ* column_ids(const LogicalTable& t, bool keys_only) {
  std::vector<lisp::Ref> ids;
  for (const Column& c : t.columns())
    if (!keys_only || c.key) ids.push_back(c.id);
  return lisp::list(ids);
}

}  // namespace

namespace tables {

// Writes a batch of cells with one lookup of the table, checking and writing each cell before it
// goes on to the next. Values are in internal units and are moved into the table without a copy,
// so the caller must not go on changing a list or string it handed over.
void write_cells(LAOBJ* name, std::vector<CellWrite> cells) {
  const char* call = "host-write-logical-table-cell";
  // An empty batch returns before the name is looked at, so it raises no error even for a missing
  // or secured table.
  if (cells.empty()) return;
  // Nothing but the table's own checks runs between the writes, so the
  // table found once stays the table named.
  LogicalTable& t = changeable(name, call);
  // The columns named, each looked up once.
  std::vector<std::pair<const char*, std::size_t>> seen;
  // Finds a column's index, first by comparing pointers, which is enough when the caller repeats
  // the same string literal, then by text, and only then in the table. The list keeps the caller's
  // pointers, so the names have to live as long as this call.
  auto column_of = [&](const char* column) {
    for (const auto& [n, i] : seen)
      if (n == column) return i;
    for (const auto& [n, i] : seen)
      if (std::strcmp(n, column) == 0) return i;
    LAOBJ* id = lisp::keyword(column);
    std::optional<std::size_t> i = t.column_index(id);
    if (!i) args::fail(call, "the table ~S has no column ~S", {name, id});
    seen.emplace_back(column, *i);
    return *i;
  };
  // Each cell as write_one writes a value in internal units, but handed over.
  for (CellWrite& c : cells) {
    // A row in range is used directly and costs no Lisp integer. Any other goes to existing_row,
    // which raises the same error as a single write.
    std::size_t row = c.row >= 0 && static_cast<std::size_t>(c.row) < t.row_count()
                          ? static_cast<std::size_t>(c.row)
                          : existing_row(lisp::integer(c.row), t, call);
    std::size_t column = column_of(c.column);
    const Column& col = t.columns()[column];
    if (c.kind == CellWrite::Kind::number) {
      // A number fits every column but a string one.
      LAOBJ* held = t.cell(row, column);
      // A cell that already holds this double is skipped, so neither a new number nor a write to
      // the table is made. An integer 3 does not count as equal and is replaced by 3.0. NaN equals
      // nothing, so it goes on to the check for finite numbers below.
      if (lisp::is_double_float(held) && lisp::to_double(held) == c.numbers[0]) continue;
      c.value = lisp::real(c.numbers[0]);
    } else if (c.kind == CellWrite::Kind::point) {
      // As with numbers, a cell that already holds this point is left alone and no new point is
      // made.
      if (is_made_point(t.cell(row, column), c.numbers)) continue;
      c.value = make_point(c.numbers);
    }
    LAOBJ* v = c.value;
    if (!lisp::is_nil(v)) {
      if (!has_type(v, col.type)) args::fail(call, "~S does not fit the column ~S", {v, col.id.get()});
      // Called for its check alone: it refuses numbers that are not finite, and the converted
      // result is not needed.
      if (lisp::is_real(v)) args::finite_real(v, call);
    }
    // The value is moved out of the batch, so all checks on it have to come before this line.
    t.set_cell(row, column, std::move(c.value));
  }
}

// A name that is no string counts as a missing table here, whereas lookup would raise a Lisp
// error.
std::size_t row_count(LAOBJ* name) {
  LogicalTable* t = lisp::is_string(name) ? logical_tables().find(lisp::to_utf8(name)) : nullptr;
  return t ? t->row_count() : 0;
}

// Answers 0 for a missing table and for a name that is no string.
std::uint64_t revision(LAOBJ* name) {
  LogicalTable* t = lisp::is_string(name) ? logical_tables().find(lisp::to_utf8(name)) : nullptr;
  return t ? t->revision() : 0;
}

// Goes through lookup, so unlike row_count and revision a name that is no string is a Lisp error.
// A missing table, row or column answers nil.
LAOBJ* read_cell(LAOBJ* name, std::size_t row, LAOBJ* column) {
  LogicalTable* t = lookup(name, "host-read-logical-table-cell");
  if (!t || row >= t->row_count()) return lisp::nil();
  std::optional<std::size_t> c = t->column_index(column);
  if (!c) return lisp::nil();
  return value_out(t->cell(row, *c), t->columns()[*c], ValueUnit::internal);
}

}  // namespace tables

namespace {

// Evaluates the Lisp helpers first, then defines the functions in the OLI package and exports
// them. The names in each lambda list are the ones the bodies read in lower case, as in
// a["overwriteifexists"], so the two have to be changed together.
StartupStep step("logical tables", 20, [] {
  lisp::checked(lisp::eval_definitions(kTablesLisp), "logical tables");

  auto define = [](const char* name, const char* lambda_list, lisp::Body body) {
    lisp::export_symbol(lisp::defun("OLI", name, lambda_list, std::move(body)));
  };
  define("HOST-CREATE-LOGICAL-TABLE", "(name &key columns columnnames keycolumns types units contents secured)",
         create);
  define("HOST-INSERT-LOGICAL-TABLE-ROW", "(name &key contents position row plist overwriteifexists units)",
         insert_row);
  define("HOST-WRITE-LOGICAL-TABLE-CELL", "(name &key row column value units)", write_cell);
  define("HOST-REMOVE-LOGICAL-TABLE-ROW", "(name &key row)", remove_row);
  define("HOST-CHANGE-LOGICAL-TABLE-CONTENTS", "(name &key contents units)", change_contents);
  define("HOST-READ-LOGICAL-TABLE-CELL", "(name &key row plist column units)", read_cell);
  define("HOST-READ-LOGICAL-TABLE-ROW", "(name &key row plist units)", read_row);

  // Questions about a table: a name that is no table answers nil (0 rows).
  auto existing = [](const lisp::Args& a) -> LogicalTable* {
    return lisp::is_string(a["name"]) ? logical_tables().find(lisp::to_utf8(a["name"])) : nullptr;
  };
  define("HOST-LOGICAL-TABLE-P", "(name)",
         [existing](const lisp::Args& a) { return lisp::Values(boolean(existing(a) != nullptr)); });
  define("HOST-LOGICAL-TABLE-SECURED-P", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    // Nil means either that the table is not secured or that there is none; HOST-LOGICAL-TABLE-P
    // tells the two apart.
    return lisp::Values(boolean(t && t->secured()));
  });
  define("HOST-UNSECURE-LOGICAL-TABLE", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    if (t) t->unsecure();
    // Answers whether the table exists, not whether it had been secured.
    return lisp::Values(boolean(t != nullptr));
  });
  define("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    return lisp::Values(lisp::integer(t ? static_cast<long long>(t->row_count()) : 0));
  });
  define("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    return lisp::Values(t ? column_ids(*t, false) : lisp::nil());
  });
  define("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    return lisp::Values(t ? column_ids(*t, true) : lisp::nil());
  });
  define("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", "(name column)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    std::optional<std::size_t> c = t ? t->column_index(a["column"]) : std::nullopt;
    // Nil stands for an untyped column as well as for a missing table or column. An index is found
    // only when the table exists, so t is not null where it is used.
    return lisp::Values(c ? type_keyword(t->columns()[*c].type) : lisp::nil());
  });
  // The title a column was created with (its :columnnames entry), as the
  // table's windows head it; the column's name when it was given none.
  define("HOST-GET-LOGICAL-TABLE-COLUMN-TITLE", "(name column)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    std::optional<std::size_t> c = t ? t->column_index(a["column"]) : std::nullopt;
    return lisp::Values(c ? lisp::string(t->columns()[*c].title) : lisp::nil());
  });
  define("HOST-GET-LOGICAL-TABLE-TYPES", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    if (!t) return lisp::Values(lisp::nil());
    std::vector<lisp::Ref> types;
    for (const Column& c : t->columns()) types.emplace_back(type_keyword(c.type));
    return lisp::Values(lisp::list(types));
  });
  // Batches of changes (a dialog inserting many rows) redraw their display
  // tables once, at the last resume.
  define("HOST-LOGICAL-TABLE-SUSPEND-DISPLAY-TABLE-UPDATES", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    if (t) t->suspend_display_updates();
    return lisp::Values(boolean(t != nullptr));
  });
  define("HOST-LOGICAL-TABLE-RESUME-DISPLAY-TABLE-UPDATES", "(name)", [existing](const lisp::Args& a) {
    LogicalTable* t = existing(a);
    if (t) t->resume_display_updates();
    return lisp::Values(boolean(t != nullptr));
  });
});

}  // namespace
namespace tables {

namespace {

// The table a native reader names, or none when the name is no string or names no table.
LogicalTable* named_table(LAOBJ* name) {
  return lisp::is_string(name) ? logical_tables().find(lisp::to_utf8(name)) : nullptr;
}

// The index of each column, or none when the table has not every one of them.
std::optional<std::vector<std::size_t>> all_columns(const LogicalTable& t, const std::vector<const char*>& columns) {
  // The indexes come in the order in which the columns were asked for, which need not be the
  // table's order.
  std::vector<std::size_t> at;
  for (const char* c : columns) {
    std::optional<std::size_t> i = t.column_index(lisp::keyword(c));
    if (!i) return std::nullopt;
    at.push_back(*i);
  }
  return at;
}

// Reduces a cell to a value that holds no Lisp object. Whatever is neither nil, a number nor a
// point, such as a string, keeps the kind a new PlainCell starts with.
PlainCell plain_cell(LAOBJ* cell) {
  PlainCell plain;
  if (lisp::is_nil(cell)) {
    plain.kind = PlainCell::Kind::nil;
  } else if (lisp::is_double_float(cell)) {
    plain = PlainCell::number(lisp::to_double(cell));
  } else if (lisp::is_real(cell)) {
    // A fixnum is kept while a double tells it from every other.
    constexpr long long exact = 1LL << 53;
    // is_immediate is tested before to_integer, so an integer too big to be immediate is never
    // converted and falls to other_real.
    bool fixnum = lisp::is_integer(cell) && lisp::is_immediate(cell) && lisp::to_integer(cell) < exact &&
                  lisp::to_integer(cell) > -exact;
    plain.kind = fixnum ? PlainCell::Kind::fixnum : PlainCell::Kind::other_real;
    // For other_real this is the nearest double and may differ from the stored number, as it does
    // for a ratio such as 1/3.
    plain.numbers[0] = lisp::to_double(cell);
  } else if (std::optional<Point3> p = made_point(cell)) {
    plain = PlainCell::point(*p);
  }
  return plain;
}

}  // namespace

// Copies a window of rows, row after row with one entry per column asked for. A column the table
// lacks gives nil in its place, unlike the readers below that go through all_columns and answer
// nothing.
std::optional<std::vector<lisp::Ref>> read_internal_cells(LAOBJ* name, long long start, long long count,
                                                          const std::vector<const char*>& columns) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::vector<std::optional<std::size_t>> at;
  for (const char* c : columns) at.push_back(t->column_index(lisp::keyword(c)));
  std::vector<lisp::Ref> out;
  long long rows = static_cast<long long>(t->row_count());
  // The rows from start, count of them, that the table has (count may be any size).
  long long end = 0;
  // When the sum overflows, its sign follows count, so the end is set to the matching extreme. A
  // start of 5 with the largest possible count then means every row from 5 on.
  if (__builtin_add_overflow(start, count, &end)) end = count > 0 ? LLONG_MAX : LLONG_MIN;
  // Only the part of the window inside the table is read: start -2 with count 5 ends at 3 and
  // gives rows 0 to 2.
  long long from = std::max(0LL, start), to = std::min(rows, end);
  // The test keeps an empty window, where to may lie below from, from turning a negative size into
  // a huge one.
  if (to > from) out.reserve(static_cast<std::size_t>(to - from) * at.size());
  for (long long r = from; r < to; ++r)
    for (const std::optional<std::size_t>& c : at)
      out.emplace_back(c ? value_out(t->cell(static_cast<std::size_t>(r), *c), t->columns()[*c], ValueUnit::internal)
                         : lisp::nil());
  return out;
}

// Lays the numbers out row after row, so the value of row r in the k-th column asked for is at r *
// columns.size() + k. An empty table gives an empty vector, which is distinct from nothing.
std::optional<std::vector<double>> read_internal_reals(LAOBJ* name, const std::vector<const char*>& columns) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::optional<std::vector<std::size_t>> columns_at = all_columns(*t, columns);
  if (!columns_at) return std::nullopt;
  const std::vector<std::size_t>& at = *columns_at;
  std::vector<double> out;
  out.reserve(t->row_count() * at.size());
  for (std::size_t r = 0; r < t->row_count(); ++r)
    for (std::size_t c : at) {
      LAOBJ* cell = t->cell(r, c);
      // A single cell that is no real number, nil included, makes the whole read answer nothing,
      // so a caller never gets a gap in the layout.
      if (!lisp::is_real(cell)) return std::nullopt;
      out.push_back(lisp::to_double(cell));
    }
  return out;
}

// Walks from first, up or down by one row, and counts the rows that the callback accepts. The
// first refused row ends the walk and is not counted: from row 4 with step -1, accepting 4 and 3
// but not 2 gives 2. A start outside the table or another step gives 0.
std::optional<std::size_t> count_rows_while(LAOBJ* name, const std::vector<const char*>& columns, long long first,
                                            int step,
                                            const std::function<bool(long long row, LAOBJ* const* cells)>& same) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::vector<std::optional<std::size_t>> at;
  for (const char* c : columns) at.push_back(t->column_index(lisp::keyword(c)));
  // One buffer serves all rows and holds the table's own cells, not copies. The callback must not
  // keep the pointer after it returns, nor change the table, whose row count was taken before the
  // walk.
  std::vector<LAOBJ*> cells(at.size());
  const long long rows = static_cast<long long>(t->row_count());
  std::size_t count = 0;
  for (long long r = first; r >= 0 && r < rows && (step == 1 || step == -1); r += step, ++count) {
    for (std::size_t i = 0; i < at.size(); ++i)
      cells[i] = at[i] ? t->cell(static_cast<std::size_t>(r), *at[i]) : lisp::nil();
    if (!same(r, cells.data())) break;
  }
  return count;
}

// Like read_internal_reals but for mixed cells: the same layout by rows, with each cell's kind
// told by plain_cell instead of the read being given up.
std::optional<std::vector<PlainCell>> read_plain_cells(LAOBJ* name, const std::vector<const char*>& columns) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::optional<std::vector<std::size_t>> columns_at = all_columns(*t, columns);
  if (!columns_at) return std::nullopt;
  const std::vector<std::size_t>& at = *columns_at;
  std::vector<PlainCell> out;
  out.reserve(t->row_count() * at.size());
  for (std::size_t r = 0; r < t->row_count(); ++r)
    for (std::size_t c : at) out.push_back(plain_cell(t->cell(r, c)));
  return out;
}

std::optional<std::vector<PlainCell>> read_plain_rows(LAOBJ* name, const std::vector<const char*>& columns,
                                                      const std::vector<std::size_t>& rows) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::optional<std::vector<std::size_t>> columns_at = all_columns(*t, columns);
  if (!columns_at) return std::nullopt;
  std::vector<PlainCell> out;
  out.reserve(rows.size() * columns_at->size());
  for (std::size_t r : rows) {
    // One index past the end makes the whole read answer nothing. Otherwise the rows come in the
    // order given, and a row listed twice is read twice.
    if (r >= t->row_count()) return std::nullopt;
    for (std::size_t c : *columns_at) out.push_back(plain_cell(t->cell(r, c)));
  }
  return out;
}

// Replays the table's changes since a revision for a caller who then held the given number of
// rows. Each insertion and removal is told through move in the order it happened; the answer lists
// the rows whose watched columns may differ, in today's numbering. Nothing is answered when the
// changes cannot be followed, and then move has not been called at all.
std::optional<std::vector<std::size_t>> rows_changed_since(
    LAOBJ* name, std::uint64_t since, const std::vector<const char*>& columns, std::size_t rows,
    const std::function<void(std::size_t at, int change)>& move) {
  LogicalTable* t = named_table(name);
  if (!t) return std::nullopt;
  std::optional<std::vector<std::size_t>> columns_at = all_columns(*t, columns);
  if (!columns_at) return std::nullopt;
  std::optional<std::vector<TableChange>> changes = t->changes_since(since);
  if (!changes) return std::nullopt;
  // The row count after each change, checked before anything is told.
  std::size_t count = rows;
  for (const TableChange& c : *changes) {
    using K = TableChange::Kind;
    // Once all rows have been replaced, no old row can be matched with a new one, so there is
    // nothing to follow.
    if (c.kind == K::rows_replaced) return std::nullopt;
    // An insertion may be at the count itself, which adds a row at the end; any other change has
    // to name a row that exists at that point of the replay.
    if (c.kind == K::row_inserted ? c.row > count : c.row >= count) return std::nullopt;
    if (c.kind == K::row_inserted) ++count;
    if (c.kind == K::row_removed) --count;
  }
  // The replayed count has to end at the table's real one. If not, the caller's row count did not
  // belong to that revision, and the row numbers would be wrong.
  if (count != t->row_count()) return std::nullopt;
  std::vector<std::size_t> changed;  // today's numbering as far as the changes went
  for (const TableChange& c : *changes) {
    using K = TableChange::Kind;
    if (c.kind == K::row_inserted || c.kind == K::row_removed) {
      int step = c.kind == K::row_inserted ? 1 : -1;
      // The removed row is dropped before the others are renumbered; afterwards the row below it
      // would have moved into its number and be taken for it.
      if (step < 0) std::erase(changed, c.row);
      // An insertion moves up the rows at or after it, a removal moves down those after it. With
      // {2, 5} changed, inserting at 2 gives {3, 6} and then adds 2; removing 3 leaves {5, 2}.
      for (std::size_t& r : changed)
        if (r >= c.row + (step < 0 ? 1 : 0)) r = static_cast<std::size_t>(static_cast<long long>(r) + step);
      // Added after the renumbering, so that the new row is not shifted by its own insertion.
      if (step > 0) changed.push_back(c.row);
      move(c.row, step);
    } else if (c.kind == K::row_replaced ||
               std::find(columns_at->begin(), columns_at->end(), c.column) != columns_at->end()) {
      // A replaced row counts whatever columns are watched, while a change to a single column
      // counts only if that column is among those asked for.
      changed.push_back(c.row);
    }
  }
  // A row changed several times is in the list several times, and unique removes only neighbouring
  // duplicates, so the sort has to come first.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  return changed;
}

}  // namespace tables
}  // namespace host
