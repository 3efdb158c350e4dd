// The Lisp names of display tables (package OLI) and the person's side of
// them (package MODELER: rows as shown, clicking, applying, editing a cell).
#include <algorithm>

#include "host/plugin/number_text.h"
#include "host/plugin/text.h"
#include "host/runtime/startup.h"
#include "host/tables/logical_table.h"
#include "host/ui/controls.h"
#include "host/ui/display_tables.h"
#include "host/ui/ui_args.h"

namespace host {
namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;

LAOBJ* oli(const char* name) { return lisp::symbol(name, "OLI"); }

LAOBJ* truth(bool b) { return b ? lisp::t() : lisp::nil(); }

// Calls a Lisp function of package OLI by name and passes on the name of the function being
// served, so a failure in the inner call is tied to the function the caller used. Logical tables
// are reached this way in this file, without a C++ handle on them.
LAOBJ* ask(const Args& a, const char* function, std::initializer_list<LAOBJ*> args) {
  return lisp::call_checked(oli(function), args, a.function_name()).value();
}

// Columns must belong to the logical table.
void check_columns(const Args& a, LAOBJ* columns, LAOBJ* known, const char* what) {
  // NIL passes, since an empty list has nothing to look up. Comparing with eq is enough because
  // keywords are unique objects, so equal names mean the same object.
  ua::keywords(a, columns, what);
  for (const lisp::Ref& c : lisp::to_vector(columns)) {
    bool found = false;
    for (const lisp::Ref& k : lisp::to_vector(known)) found = found || lisp::eq(c, k);
    if (!found) ua::fail(a, std::string(what) + ": the logical table has no such column", c);
  }
}

// The options shared by table windows and table controls, read into state.
// get answers the value of a keyword option (NIL when absent).
template <typename Get>
DisplayTableState table_options(const Args& a, Get get) {
  // Both creation functions call this before they touch the control registry. An option that is
  // refused here therefore raises with the registry as it was, and a window made earlier under the
  // same name stays in place.
  DisplayTableState s;
  s.logical_table = ua::name(a, get("LOGICALTABLE"), "the logical table name");
  // The logical table must exist already when its view is made. Only its name is stored, so later
  // reads look the table up again by that name.
  if (lisp::is_nil(ask(a, "HOST-LOGICAL-TABLE-P", {lisp::string(s.logical_table)})))
    ua::fail(a, "no logical table is named so", get("LOGICALTABLE"));
  LAOBJ* known = ask(a, "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {lisp::string(s.logical_table)});
  check_columns(a, get("COLUMNS"), known, "the columns");
  check_columns(a, get("APPLYCOLUMNS"), known, "the apply columns");
  s.columns = get("COLUMNS");
  s.apply_columns = get("APPLYCOLUMNS");
  // An absent mode comes back as an empty string and leaves the SINGLE-ROW default of the state
  // standing.
  std::string mode =
      ua::keyword(a, get("SELECTIONMODE"), "the selection mode", {"SINGLE-ROW", "MULTIPLE-ROWS", "SINGLE-CELL"});
  if (!mode.empty()) s.selection_mode = mode;
  LAOBJ* apply = get("APPLYACTION");
  // The option has two shapes: a keyword must be one of the built-in ways of applying, and
  // everything else, NIL included, goes through the check for actions. The double-click action
  // below is split the same way.
  if (lisp::is_keyword(apply))
    ua::keyword(a, apply, "the apply action", {"DEFAULT", "DEFAULT-TOKENS"});
  else
    ua::action(a, apply, "the apply action");
  s.apply_action = apply;
  LAOBJ* dc = get("DOUBLECLICKACTION");
  if (lisp::is_keyword(dc))
    ua::keyword(a, dc, "the double-click action", {"EDIT-CELL"});
  else
    ua::action(a, dc, "the double-click action");
  s.double_click_action = dc;
  s.selection_action = ua::action(a, get("SELECTIONACTION"), "the selection action");
  s.edit_check = ua::action(a, get("EDITCELLCHECKFUNCTION"), "the edit-cell check function");
  s.after_edit = ua::action(a, get("AFTEREDITCELLACTION"), "the after-edit action");
  s.format_functions = ua::list(a, get("FORMATFUNCTIONS"), "the format functions");
  s.entry_alignment = ua::list(a, get("ENTRYALIGNMENT"), "the entry alignment");
  // Only an explicit FORCE-CLOSE sets the flag; KEEP-OPEN and an absent option both leave it
  // false.
  s.force_close = ua::keyword(a, get("AFTERAPPLYBEHAVIOR"), "the after-apply behavior", {"FORCE-CLOSE", "KEEP-OPEN"}) ==
                  "FORCE-CLOSE";
  return s;
}

// Finds the display table named by the argument "name", or raises. Windows, areas and other
// controls share one registry, so a name that is found still has to carry table state; callers may
// then use the table member without testing it.
Control& table(const Args& a) {
  std::string name = ua::name(a, a["name"], "the display table name");
  Control* c = controls().find(name);
  if (!c || !c->table) ua::fail(a, "no display table is named so", a["name"]);
  return *c;
}

// Units left out mean EXTERNAL, the user's units.
LAOBJ* units_of(const Args& a) {
  std::string u = ua::keyword(a, a["units"], "the units", {"INTERNAL", "EXTERNAL"});
  return lisp::keyword(u.empty() ? "EXTERNAL" : u);
}

// Rows of the logical table that match every column / value of plist, in
// user units, or else in internal units (callers keep shape parameters in
// either).
std::vector<long> matching_rows(const Control& t, LAOBJ* plist) {
  // External units are tried first, and internal units only when no row matched at all, so one
  // result never mixes the two readings. The rows come from shown_rows: a row hidden by a filter
  // cannot match, and the result is in shown order, not in index order. An empty plist rules
  // nothing out and matches every shown row.
  std::vector<long> out;
  for (const char* units : {"EXTERNAL", "INTERNAL"}) {
    for (const TableRow& r : shown_rows(t, lisp::keyword(units))) {
      bool all = true;
      std::vector<lisp::Ref> items = lisp::to_vector(plist);
      for (std::size_t i = 0; all && i + 1 < items.size(); i += 2) {
        // A row without the column does not match. Testing for presence first keeps a missing
        // column apart from one whose value is NIL.
        if (!lisp::plist_has(r.plist, items[i])) {
          all = false;
          break;
        }
        LAOBJ* cell = lisp::plist_get(r.plist, items[i]);
        LAOBJ* want = items[i + 1];
        // Numbers are compared with a tolerance, because a value that went through a unit
        // conversion need not come back bit for bit. The tolerance is relative, with a floor of
        // 1e-6 for small values: 1000 matches 1000.0005, as about 0.001 is allowed, but not
        // 1000.002. Against 0, a value up to 1e-6 still matches. Anything that is not a pair of
        // real numbers must be equal in the Lisp sense.
        if (lisp::is_real(cell) && lisp::is_real(want)) {
          double x = lisp::to_double(cell), y = lisp::to_double(want);
          all = std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
        } else {
          all = lisp::equal(cell, want);
        }
      }
      if (all) out.push_back(r.index);
    }
    // Rows found in user units end the search, so the same plist is not read a second time in
    // internal units.
    if (!out.empty()) break;
  }
  return out;
}

void register_tables() {
  lisp::defun("OLI", "HOST-CREATE-DISPLAY-TABLE",
              "(name &key tabletitle logicaltable columns applycolumns filterstatusline selectionmode applyaction "
              "afterapplybehavior columnsortui customtopform doubleclickaction selectionaction entryalignment "
              "formatfunctions editcellcheckfunction aftereditcellaction)",
              [](const Args& a) -> Values {
                // Everything that can refuse an argument runs before add_widget below; keep that
                // order, or a bad option would disturb a window that already exists.
                std::string name = ua::name(a, a["name"], "the display table name");
                std::string title = ua::text(a, a["tabletitle"], "the table title");
                // table_options asks for options through a lookup function, since the two creation
                // functions hold them differently: as keyword arguments here, as a checked options
                // list for table controls.
                DisplayTableState s = table_options(a, [&a](const char* k) { return a[text::upper(k)]; });
                // A window made again keeps where and whether it is shown.
                bool shown = false, pinned = false;
                lisp::Ref position;
                // These values must be read before add_widget is called for the same name, and are
                // written back afterwards. They carry over only from an earlier table window; a
                // control of another kind under this name passes nothing on.
                if (const Control* old = controls().find(name); old && old->kind == ControlKind::table_window) {
                  shown = old->shown;
                  pinned = old->pinned;
                  position = old->position;
                }
                Control& w = controls().add_widget(ControlKind::table_window, name);
                w.title = title;
                w.shown = shown;
                w.pinned = pinned;
                w.position = position;
                // The state is new each time, so filters, sort order and selection of an earlier
                // window with this name are gone after it is made again.
                w.table = std::make_shared<DisplayTableState>(std::move(s));
                // Options that table_options does not read are kept as a plist, and only when the
                // caller supplied them: a call with just :filterstatusline t records
                // (:FILTERSTATUSLINE T). An option supplied as NIL is recorded too.
                std::vector<lisp::Ref> given;
                for (const char* k : {"filterstatusline", "columnsortui", "customtopform"})
                  if (a.supplied(k)) {
                    given.emplace_back(lisp::keyword(text::upper(k)));
                    given.emplace_back(a[k]);
                  }
                w.options = lisp::list(given);
                // A form that is not NIL gives the window an area named after it, with
                // "-CUSTOM-TOP-FO" appended. That area is of a kind the table control function
                // below accepts as parent, so controls can be placed in it by that name.
                if (!lisp::is_nil(a["customtopform"]))
                  controls().add_area(ControlKind::area, name, name + "-CUSTOM-TOP-FO");
                return lisp::string(name);
              });
  lisp::defun("OLI", "HOST-CREATE-DISPLAY-TABLE-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o = ua::options(
        a, a.rest(),
        {"X", "Y", "WIDTH", "HEIGHT", "TITLE", "LOGICALTABLE", "COLUMNS", "APPLYCOLUMNS", "SELECTIONMODE",
         "DOUBLECLICKACTION", "APPLYACTION", "SELECTIONACTION", "AFTERAPPLYBEHAVIOR", "ENTRYALIGNMENT",
         "FORMATFUNCTIONS", "EDITCELLCHECKFUNCTION", "AFTEREDITCELLACTION", "FILTERSTATUSLINE", "COLUMNSORTUI"});
    std::string name = ua::name(a, a["name"], "the display table name");
    std::string area = ua::name(a, a["area"], "the area name");
    // The parent has to exist first and be of a kind that holds controls; a table window itself is
    // refused as a parent.
    const Control* parent = controls().find(area);
    if (!parent || (parent->kind != ControlKind::grid_area && parent->kind != ControlKind::area &&
                    parent->kind != ControlKind::widget))
      ua::fail(a, "no grid area is named so", a["area"]);
    // Read before add_control, so a refused option leaves no half-made control in the area.
    DisplayTableState s = table_options(a, [&o](const char* k) { return o.get(k); });
    std::string title = ua::text(a, o.get("TITLE"), "the title");
    Control& c = controls().add_control(ControlKind::table_control, area, name);
    c.title = title;
    c.options = o.plist;
    c.table = std::make_shared<DisplayTableState>(std::move(s));
    return lisp::string(name);
  });
  lisp::defun("OLI", "HOST-DISPLAY-TABLE-P", "(name)", [](const Args& a) -> Values {
    // A predicate should not raise: an argument that is no name at all gives NIL, as does the name
    // of a control without table state.
    std::optional<std::string> n = ua::name_if(a["name"]);
    const Control* c = n ? controls().find(*n) : nullptr;
    return truth(c && c->table);
  });
  lisp::defun("OLI", "HOST-SHOW-DISPLAY-TABLE", "(name &key position)", [](const Args& a) -> Values {
    controls().show(table(a), a["position"]);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-HIDE-DISPLAY-TABLE", "(name &key ignorepin)", [](const Args& a) -> Values {
    std::string name = ua::name(a, a["name"], "the display table name");
    Control* c = controls().find(name);
    if (!c || !c->table) return lisp::nil();  // hiding what is not there changes nothing
    // A table control is just marked hidden, and ignorepin has no effect on it. A window goes
    // through the registry's hide, which is told whether to ignore the pin and whose answer is
    // handed back.
    if (c->kind == ControlKind::table_control) {
      c->hidden = true;
      return lisp::t();
    }
    return truth(controls().hide(*c, !lisp::is_nil(a["ignorepin"])));
  });
  lisp::defun("OLI", "HOST-DESTROY-DISPLAY-TABLE", "(name)", [](const Args& a) -> Values {
    std::string name = ua::name(a, a["name"], "the display table name");
    Control* c = controls().find(name);
    // A name that belongs to some other kind of control counts as absent here, so this function
    // cannot remove anything but display tables.
    if (!c || !c->table) return lisp::nil();
    return truth(controls().remove(name));
  });
  lisp::defun("OLI", "HOST-FILTER-DISPLAY-TABLE", "(name &key column test1 value1)", [](const Args& a) -> Values {
    Control& t = table(a);
    if (!lisp::is_keyword(a["column"])) ua::fail(a, "the column must be a column keyword", a["column"]);
    std::string test = ua::keyword(
        a, a["test1"], "the filter test",
        {"EQUAL", "NOT-EQUAL", "LESS", "LESS-EQUAL", "GREATER", "GREATER-EQUAL", "CONTAINS", "MATCH"}, false);
    std::string column = lisp::symbol_name(a["column"]);
    // A new filter on a column replaces the earlier one: filters set again
    // after a size change must not pile up and hide every row.
    std::erase_if(t.table->filters, [&column](const DisplayTableFilter& f) { return f.column == column; });
    t.table->filters.push_back({column, test, a["value1"]});
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-RESET-DISPLAY-TABLE-FILTER", "(name &key column)", [](const Args& a) -> Values {
    Control& t = table(a);
    LAOBJ* column = a["column"];
    // Leaving the column out and passing T both drop every filter. An explicit NIL does neither:
    // it is supplied but is no keyword, so it raises.
    if (lisp::eq(column, lisp::t()) || !a.supplied("column")) {
      t.table->filters.clear();
    } else {
      if (!lisp::is_keyword(column)) ua::fail(a, "the column must be T or a column keyword", column);
      std::string c = lisp::symbol_name(column);
      std::erase_if(t.table->filters, [&c](const DisplayTableFilter& f) { return f.column == c; });
    }
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-SORT-DISPLAY-TABLE", "(name &key column reverse)", [](const Args& a) -> Values {
    Control& t = table(a);
    if (!lisp::is_nil(a["column"]) && !lisp::is_keyword(a["column"]))
      ua::fail(a, "the column must be a column keyword", a["column"]);
    // There is a single sort column, replaced on each call together with its direction. Calling
    // without a column stores NIL and so ends the sorting.
    t.table->sort_column = a["column"];
    t.table->sort_reverse = !lisp::is_nil(a["reverse"]);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-GET-DISPLAY-TABLE-SELECTION", "(name &key units)", [](const Args& a) -> Values {
    LAOBJ* units = units_of(a);
    return selection_answer(table(a), units);
  });
  lisp::defun("OLI", "HOST-SET-DISPLAY-TABLE-SELECTION", "(name &key row plist column callaction mode)",
              [](const Args& a) -> Values {
                Control& t = table(a);
                std::string mode = ua::keyword(a, a["mode"], "the mode", {"ADD", "REPLACE"});
                std::vector<long> rows;
                // A plist wins over a row number when both are given. Of several matching rows the
                // first one in shown order is taken, and without a match the answer is NIL, the
                // selection stays as it was and no action runs.
                if (a.supplied("plist")) {
                  ua::list(a, a["plist"], "the plist");
                  std::vector<long> found = matching_rows(t, a["plist"]);
                  if (found.empty()) return lisp::nil();
                  rows.push_back(found.front());
                } else {
                  if (!lisp::is_integer(a["row"])) ua::fail(a, "the row must be a row number", a["row"]);
                  long row = static_cast<long>(lisp::to_integer(a["row"]));
                  LAOBJ* n = ask(a, "HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {lisp::string(t.table->logical_table)});
                  // Row numbers count from 0 in the logical table, not in the view: with 5 rows, 0
                  // to 4 are accepted whatever the filters and the sort order are.
                  if (row < 0 || row >= static_cast<long>(lisp::to_integer(n)))
                    ua::fail(a, "the logical table has no such row", a["row"]);
                  rows.push_back(row);
                }
                std::vector<long>& sel = t.table->selection;
                // ADD has its meaning only in MULTIPLE-ROWS mode, where a row already selected is
                // not added twice: {2, 5} plus 5 stays {2, 5}, plus 3 becomes {2, 5, 3}. In the
                // other modes ADD replaces like REPLACE does, which keeps them at one row.
                if (mode == "ADD" && t.table->selection_mode == "MULTIPLE-ROWS") {
                  for (long r : rows)
                    if (std::find(sel.begin(), sel.end(), r) == sel.end()) sel.push_back(r);
                } else {
                  sel = rows;
                }
                // Set on every call in this mode, so leaving the column out clears the earlier
                // one.
                if (t.table->selection_mode == "SINGLE-CELL") t.table->selected_column = a["column"];
                // The selection action runs unless callaction is given as NIL; leaving it out
                // means yes.
                bool call = !a.supplied("callaction") || !lisp::is_nil(a["callaction"]);
                // The action is held in a local reference because running it may make this table
                // again or destroy it, and the state it came from would go too. For the same
                // reason nothing reads the table after run_action.
                lisp::Ref action = t.table->selection_action;
                if (call) run_action(action);
                return lisp::t();
              });
  lisp::defun("OLI", "HOST-RESET-DISPLAY-TABLE-SELECTION", "(name &key row)", [](const Args& a) -> Values {
    Control& t = table(a);
    // A row number takes out just that row, and one that is not selected changes nothing. Without
    // a row the whole selection goes. The selection action is not run in either case.
    if (lisp::is_integer(a["row"]))
      std::erase(t.table->selection, static_cast<long>(lisp::to_integer(a["row"])));
    else
      t.table->selection.clear();
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-GET-DISPLAY-TABLE-LOGICAL-TABLE", "(name)",
              [](const Args& a) -> Values { return lisp::string(table(a).table->logical_table); });
  // Has the argument list of a format function, but the result depends on the value alone; a value
  // that is not a real number is shown as its plain text.
  lisp::defun("OLI", "HOST-DISPLAY-TABLE-FORMAT-3-DIGITS", "(table column row value)", [](const Args& a) -> Values {
    LAOBJ* v = a["value"];
    // Three places ("1.000"): 1e300 in a few digits, a value that is not 0
    // never as 0.
    if (!lisp::is_real(v)) return lisp::string(ua::value_text(v));
    return lisp::string(number_to_fixed_places(lisp::to_double(v), 3));
  });
}

// Accepts one row number or a list of them: 3 gives {3}, (3 5) gives {3, 5}, and NIL, being the
// empty list, gives no rows.
std::vector<long> row_list(const Args& a, LAOBJ* rows) {
  std::vector<long> out;
  LAOBJ* items = lisp::is_list(rows) ? rows : lisp::list({rows});
  for (const lisp::Ref& r : lisp::to_vector(items)) {
    if (!lisp::is_integer(r)) ua::fail(a, "rows must be row numbers", rows);
    out.push_back(static_cast<long>(lisp::to_integer(r)));
  }
  return out;
}

// An action that fails answers NIL instead of raising, so the caller cannot tell it from an action
// that returned NIL. Wrong arguments and unknown tables still raise, as they do so before there is
// a result.
Values person(const lisp::Result& r) { return r.ok ? r.value() : lisp::nil(); }

void register_person() {
  ua::defun_exported("MODELER", "TABLE-ROWS", "(name)", [](const Args& a) -> Values {
    std::vector<lisp::Ref> rows;
    // Each row becomes a list of strings, the texts as shown and not the values behind them.
    for (const std::vector<std::string>& cells : row_texts(ua::name(a, a["name"], "the table name"))) {
      std::vector<lisp::Ref> row;
      for (const std::string& c : cells) row.emplace_back(lisp::string(c));
      rows.emplace_back(lisp::list(row));
    }
    return lisp::list(rows);
  });
  ua::defun_exported("MODELER", "CLICK-ROWS", "(name rows)", [](const Args& a) -> Values {
    return person(click_rows(ua::name(a, a["name"], "the table name"), row_list(a, a["rows"])));
  });
  ua::defun_exported("MODELER", "APPLY-TABLE", "(name)", [](const Args& a) -> Values {
    return person(apply_selection(ua::name(a, a["name"], "the table name")));
  });
  ua::defun_exported("MODELER", "DOUBLE-CLICK-ROW", "(name row)", [](const Args& a) -> Values {
    // When a list is given, its first row is the one double-clicked.
    return person(double_click_row(ua::name(a, a["name"], "the table name"), row_list(a, a["row"]).at(0)));
  });
  ua::defun_exported("MODELER", "EDIT-CELL", "(name row column value)", [](const Args& a) -> Values {
    if (!lisp::is_keyword(a["column"])) ua::fail(a, "the column must be a column keyword", a["column"]);
    return person(
        edit_cell(ua::name(a, a["name"], "the table name"), row_list(a, a["row"]).at(0), a["column"], a["value"]));
  });
}

// A table's selection stays on the rows the person chose when rows before
// them come or go; a removed row leaves the selection.
void follow_row_moves(const std::string& logical_table, std::size_t at, int change) {
  // Several display tables may show the same logical table, so every one with this name is
  // adjusted, shown or not.
  for (const Control* c : controls().all()) {
    if (!c->table || c->table->logical_table != logical_table) continue;
    std::vector<long>& sel = c->table->selection;
    long row = static_cast<long>(at);
    // The removed row must leave the selection before the others move. With {2, 3} selected and
    // row 2 removed, 2 is dropped and 3 becomes 2; erasing afterwards would drop that one as well.
    if (change < 0) std::erase(sel, row);
    // On an insertion the row at the same index moves too, because the new row takes its place:
    // with {2, 5} selected, a row inserted at 2 gives {3, 6}. On a removal only the rows behind it
    // move up.
    for (long& r : sel)
      if (r > row || (change > 0 && r == row)) r += change;
  }
}

// Besides the Lisp names, this connects row insertions and removals in logical tables to the
// selections. Without the listener a stored index would point at a different row after such a
// change.
StartupStep step("display tables", 41, [] {
  register_tables();
  register_person();
  set_row_move_listener(follow_row_moves);
});

}  // namespace
}  // namespace host
