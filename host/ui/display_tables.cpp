// Display tables: the view of a logical table (filters, sort, selection) and
// what applying, clicking and editing a row do.
#include "host/ui/display_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "host/plugin/number_text.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/ui/ui_args.h"

namespace host {
namespace {

LAOBJ* oli(const char* name) { return lisp::symbol(name, "OLI"); }

// Calls one of the logical tables' functions; their failure is the caller's.
LAOBJ* logical(const std::string& call, const char* function, std::initializer_list<LAOBJ*> args) {
  return lisp::call_checked(oli(function), args, call + ": reading the logical table failed").value();
}

long row_count(const std::string& call, const std::string& table) {
  LAOBJ* exists = logical(call, "HOST-LOGICAL-TABLE-P", {lisp::string(table)});
  if (lisp::is_nil(exists)) return 0;  // the table went away: an empty view
  LAOBJ* n = logical(call, "HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {lisp::string(table)});
  return lisp::is_integer(n) ? static_cast<long>(lisp::to_integer(n)) : 0;
}

LAOBJ* read_row(const std::string& call, const std::string& table, long row, LAOBJ* units) {
  return logical(call, "HOST-READ-LOGICAL-TABLE-ROW",
                 {lisp::string(table), lisp::keyword("ROW"), lisp::integer(row), lisp::keyword("UNITS"), units});
}

// A cell as a person reads it: a number at its own precision, the way a
// field shows it ("0.157480315", never the float noise of
// "0.15748031496062992"); anything else as the value is written.
std::string shown_text(LAOBJ* x) {
  if (lisp::is_real(x) && std::isfinite(lisp::to_double(x))) return number_as_typed(lisp::to_double(x));
  return ui_args::value_text(x);
}

// Filters match the text a person sees in the cell.
std::string upper_text(LAOBJ* x) { return text::upper(shown_text(x)); }

std::optional<double> as_number(LAOBJ* x) {
  if (lisp::is_real(x)) return lisp::to_double(x);
  if (lisp::is_string(x)) {
    std::string s = lisp::to_utf8(x);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (!s.empty() && end && *end == '\0') return v;
  }
  return std::nullopt;
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Three-way comparison of a cell with a value; nullopt when they do not
// compare (a list with a number ...).
std::optional<int> compare(LAOBJ* cell, LAOBJ* value) {
  bool numeric = lisp::is_real(cell) || lisp::is_real(value);
  if (numeric) {
    std::optional<double> a = as_number(cell), b = as_number(value);
    if (!a || !b) return std::nullopt;
    if (near(*a, *b)) return 0;
    return *a < *b ? -1 : 1;
  }
  if (lisp::is_string(cell) && lisp::is_string(value)) {
    std::string a = text::upper(lisp::to_utf8(cell)), b = text::upper(lisp::to_utf8(value));
    return a == b ? 0 : (a < b ? -1 : 1);
  }
  return std::nullopt;
}

bool wildcard(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return wildcard(p + 1, s) || (*s && wildcard(p, s + 1));
  return *s && (*p == '?' || *p == *s) && wildcard(p + 1, s + 1);
}

bool passes(const std::string& test, LAOBJ* cell, LAOBJ* value) {
  if (test == "CONTAINS") return upper_text(cell).find(upper_text(value)) != std::string::npos;
  if (test == "MATCH") return wildcard(upper_text(value).c_str(), upper_text(cell).c_str());
  std::optional<int> c = compare(cell, value);
  if (test == "EQUAL") return c ? *c == 0 : lisp::equal(cell, value);
  if (test == "NOT-EQUAL") return c ? *c != 0 : !lisp::equal(cell, value);
  if (!c) return false;
  if (test == "LESS") return *c < 0;
  if (test == "LESS-EQUAL") return *c <= 0;
  if (test == "GREATER") return *c > 0;
  if (test == "GREATER-EQUAL") return *c >= 0;
  return false;
}

// Sort order: numbers, then texts, then anything else by its printed form;
// empty cells last in either direction.
struct SortKey {
  bool empty = false;
  int rank = 0;
  double number = 0;
  std::string text;
};

SortKey sort_key(LAOBJ* x) {
  SortKey k;
  if (lisp::is_nil(x))
    k.empty = true;
  else if (lisp::is_real(x))
    k.number = lisp::to_double(x);
  else {
    k.rank = lisp::is_string(x) ? 1 : 2;
    k.text = upper_text(x);
  }
  return k;
}

int compare_keys(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 0) return a.number == b.number ? 0 : (a.number < b.number ? -1 : 1);
  return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
}

Control& table_of(const char* call, const std::string& name) {
  Control* c = controls().find(name);
  if (!c || !c->table) ui_args::fail(call, "no display table is named so", lisp::string(name));
  return *c;
}

// A table a person works in: it must be on the screen.
Control& shown_table(const char* call, const std::string& name) {
  Control& c = table_of(call, name);
  if (!controls().visible(name)) ui_args::fail(call, "the table is not shown", lisp::string(name));
  return c;
}

struct Selected {
  std::vector<long> rows;  // shown selected rows, as reported
  lisp::Ref first_plist;
};

// Only the selected rows are read: a row is reported when it exists and the
// filters show it (a sort changes where a row is shown, not whether).
Selected selected_rows(const Control& t, LAOBJ* units) {
  Selected out;
  const DisplayTableState& s = *t.table;
  if (s.selection.empty()) return out;
  const std::string call = "display table " + t.name;
  long n = row_count(call, s.logical_table);
  LAOBJ* external = lisp::keyword("EXTERNAL");
  for (long index : s.selection) {
    if (index < 0 || index >= n || std::find(out.rows.begin(), out.rows.end(), index) != out.rows.end()) continue;
    LAOBJ* plist = read_row(call, s.logical_table, index, external);
    bool shown = true;
    for (const DisplayTableFilter& f : s.filters)
      shown = shown && passes(f.test, lisp::plist_get(plist, lisp::keyword(f.column)), f.value);
    if (!shown) continue;
    out.rows.push_back(index);
    if (out.rows.size() == 1)
      out.first_plist = lisp::Ref(
          lisp::eq(units, external) || lisp::is_nil(units) ? plist : read_row(call, s.logical_table, index, units));
  }
  return out;
}

LAOBJ* shown_columns(const std::string& call, const Control& t) {
  if (!lisp::is_nil(t.table->columns)) return t.table->columns;
  if (lisp::is_nil(logical(call, "HOST-LOGICAL-TABLE-P", {lisp::string(t.table->logical_table)}))) return lisp::nil();
  return logical(call, "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {lisp::string(t.table->logical_table)});
}

std::string cell_text(const Control& t, LAOBJ* format, LAOBJ* column, long row, LAOBJ* value) {
  if (lisp::is_nil(format)) return shown_text(value);
  lisp::Result r = lisp::call(format, {lisp::string(t.name), column, lisp::integer(row), value});
  return r.ok ? shown_text(r.value()) : "?";
}

// The apply columns of a row written as input: values keep their Lisp form
// (a string its double quotes), tokens are the bare text.
std::string apply_text(const Control& t, LAOBJ* plist, bool tokens) {
  std::string out;
  for (const lisp::Ref& column : lisp::to_vector(t.table->apply_columns)) {
    LAOBJ* v = lisp::plist_get(plist, column);
    std::string piece = tokens || lisp::is_real(v) ? ui_args::value_text(v) : lisp::prin1(v);
    out += (out.empty() ? "" : " ") + piece;
  }
  return out;
}

lisp::Result done(LAOBJ* value = nullptr) {
  lisp::Result r;
  r.ok = true;
  if (value) r.values.emplace_back(value);
  return r;
}

}  // namespace

const std::vector<std::string>& filter_tests() {
  static const std::vector<std::string> tests = {"EQUAL",   "NOT-EQUAL",     "LESS",     "LESS-EQUAL",
                                                 "GREATER", "GREATER-EQUAL", "CONTAINS", "MATCH"};
  return tests;
}

std::vector<TableRow> shown_rows(const Control& t, LAOBJ* units) {
  const DisplayTableState& s = *t.table;
  const std::string call = "display table " + t.name;
  long n = row_count(call, s.logical_table);
  // Filters and sorting look at the values a person sees: user units.
  LAOBJ* external = lisp::keyword("EXTERNAL");
  std::vector<TableRow> rows;
  for (long i = 0; i < n; ++i) {
    LAOBJ* plist = read_row(call, s.logical_table, i, external);
    bool keep = true;
    for (const DisplayTableFilter& f : s.filters)
      keep = keep && passes(f.test, lisp::plist_get(plist, lisp::keyword(f.column)), f.value);
    if (keep) rows.push_back({i, plist});
  }
  if (!lisp::is_nil(s.sort_column)) {
    std::vector<std::pair<SortKey, TableRow>> keyed;
    for (TableRow& r : rows) keyed.emplace_back(sort_key(lisp::plist_get(r.plist, s.sort_column)), std::move(r));
    bool reverse = s.sort_reverse;
    std::stable_sort(keyed.begin(), keyed.end(), [reverse](const auto& a, const auto& b) {
      if (a.first.empty != b.first.empty) return b.first.empty;
      int c = compare_keys(a.first, b.first);
      return reverse ? c > 0 : c < 0;
    });
    rows.clear();
    for (auto& [k, r] : keyed) rows.push_back(std::move(r));
  }
  if (!lisp::eq(units, external) && !lisp::is_nil(units))
    for (TableRow& r : rows) r.plist = read_row(call, s.logical_table, r.index, units);
  return rows;
}

LAOBJ* selection_answer(const Control& t, LAOBJ* units) {
  Selected sel = selected_rows(t, units);
  if (sel.rows.empty()) return lisp::nil();
  const std::string& mode = t.table->selection_mode;
  if (mode == "SINGLE-CELL") return lisp::list({lisp::integer(sel.rows.front()), t.table->selected_column});
  if (mode == "MULTIPLE-ROWS") {
    std::vector<lisp::Ref> indexes;
    for (long r : sel.rows) indexes.emplace_back(lisp::integer(r));
    return lisp::list({lisp::list(indexes), sel.first_plist});
  }
  return lisp::list({lisp::integer(sel.rows.front()), sel.first_plist});
}

namespace {

std::vector<std::vector<std::string>> texts_of(const Control& t, const std::vector<TableRow>& rows) {
  std::vector<lisp::Ref> columns = lisp::to_vector(shown_columns("display table " + t.name, t));
  std::vector<lisp::Ref> formats = lisp::to_vector(t.table->format_functions);
  std::vector<std::vector<std::string>> out;
  for (const TableRow& r : rows) {
    std::vector<std::string> cells;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      LAOBJ* format = j < formats.size() ? formats[j].get() : lisp::nil();
      cells.push_back(cell_text(t, format, columns[j], r.index, lisp::plist_get(r.plist, columns[j])));
    }
    out.push_back(std::move(cells));
  }
  return out;
}

}  // namespace

std::vector<std::string> describe_table_rows(const Control& t) {
  std::vector<std::string> out;
  std::string header = "  ";
  std::size_t j = 0;
  for (const lisp::Ref& c : lisp::to_vector(shown_columns("display table " + t.name, t)))
    header += (j++ ? " | " : "") + lisp::symbol_name(c);
  out.push_back(header);
  std::vector<long> selected = selected_rows(t, lisp::keyword("EXTERNAL")).rows;
  std::vector<TableRow> rows = shown_rows(t, lisp::keyword("EXTERNAL"));
  std::vector<std::vector<std::string>> texts = texts_of(t, rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool on = std::find(selected.begin(), selected.end(), rows[i].index) != selected.end();
    std::string line = on ? "> " : "  ";
    for (std::size_t k = 0; k < texts[i].size(); ++k) line += (k ? " | " : "") + texts[i][k];
    out.push_back(line);
  }
  return out;
}

std::vector<std::vector<std::string>> row_texts(const std::string& name) {
  const Control& t = table_of("row-texts", name);
  return texts_of(t, shown_rows(t, lisp::keyword("EXTERNAL")));
}

lisp::Result click_rows(const std::string& name, const std::vector<long>& rows) {
  Control& t = shown_table("click-rows", name);
  if (rows.size() > 1 && t.table->selection_mode != "MULTIPLE-ROWS")
    ui_args::fail("click-rows", "the table " + t.name + " takes one row at a time", lisp::integer(rows[1]));
  std::vector<TableRow> shown = shown_rows(t, lisp::keyword("EXTERNAL"));
  for (long r : rows)
    if (std::none_of(shown.begin(), shown.end(), [r](const TableRow& s) { return s.index == r; }))
      ui_args::fail("click-rows", "the table " + t.name + " shows no such row", lisp::integer(r));
  t.table->selection = rows;
  lisp::Ref action = t.table->selection_action;
  return run_action(action);
}

lisp::Result apply_selection(const std::string& name) {
  Control& t = shown_table("apply", name);
  Selected sel = selected_rows(t, lisp::keyword("EXTERNAL"));
  if (sel.rows.empty()) return done();  // nothing selected: nothing happens, the window stays
  lisp::Ref action = t.table->apply_action;
  lisp::Result r;
  // Text typed by the apply is read once the window has closed, as the
  // person sees it close first.
  bool typed = lisp::is_keyword(action) || lisp::is_string(action);
  if (typed) {
    std::string text = lisp::is_string(action)
                           ? lisp::to_utf8(action)
                           : apply_text(t, sel.first_plist, lisp::symbol_name(action) == "DEFAULT-TOKENS");
    if (!text.empty()) input_buffer().put(text);
    r = done(lisp::string(text));
  } else {
    r = run_action(action);
  }
  // The action may have destroyed or re-created the table.
  if (Control* again = controls().find(name);
      again && again->table && again->table->force_close && r.ok && again->kind == ControlKind::table_window)
    controls().hide(*again, true);
  if (typed) input_buffer().read_now();
  return r;
}

lisp::Result double_click_row(const std::string& name, long row) {
  lisp::Result clicked = click_rows(name, {row});
  if (!clicked.ok) return clicked;
  Control& t = table_of("double-click-row", name);
  lisp::Ref action = t.table->double_click_action;
  if (lisp::is_keyword(action)) return done();  // :edit-cell: the person edits the cell next
  if (lisp::is_nil(action) && t.kind == ControlKind::table_window) return apply_selection(name);
  return run_action_as({"a row of the table was double-clicked", "the double-click", "double-click the row again"},
                       action);
}

lisp::Result edit_cell(const std::string& name, long row, LAOBJ* column, LAOBJ* value) {
  Control& t = shown_table("edit-cell", name);
  LAOBJ* dc = t.table->double_click_action;
  if (!lisp::is_keyword(dc) || lisp::symbol_name(dc) != "EDIT-CELL")
    ui_args::fail("edit-cell", "cell editing is off in the table " + t.name, lisp::string(name));
  t.table->selection = {row};
  t.table->selected_column = column;
  lisp::Ref check = t.table->edit_check, after = t.table->after_edit;
  std::string ltab = t.table->logical_table;
  if (!lisp::is_nil(check)) {
    lisp::Result verdict = run_action(check, {lisp::integer(row), value, column});
    if (!verdict.ok) return verdict;
    if (!lisp::eq(verdict.value(), lisp::keyword("OK"))) return verdict;  // refused: the cell stays
  }
  // A person types the cell in the units the table shows: the user's.
  lisp::Result w =
      lisp::call(oli("HOST-WRITE-LOGICAL-TABLE-CELL"),
                 {lisp::string(ltab), lisp::keyword("ROW"), lisp::integer(row), lisp::keyword("COLUMN"), column,
                  lisp::keyword("VALUE"), value, lisp::keyword("UNITS"), lisp::keyword("EXTERNAL")});
  if (!w.ok) {
    message_log().add(MessageKind::error, w.error);
    return w;
  }
  return run_action(after, {lisp::integer(row), value});
}

}  // namespace host
