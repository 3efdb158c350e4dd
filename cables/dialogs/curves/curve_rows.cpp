/*
 * Builds the parts that several curve dialogs put together: a declaration head, a checked pair of
 * row fields, a hidden edge field and the closing buttons. The fields themselves hold the state of
 * a row range, and each row's check reads the other field before it looks at the size of the
 * table. Highlighted items are remembered in a run local, so a later call can take away exactly
 * what an earlier one lit. A dialog adds its fields first and sets their width last, and a run
 * fills in its starting rows through the same checks that guard typed ones.
 */
#include "cables/dialogs/curves/curve_rows.h"

#include <algorithm>

#include "cables/dialogs/main/typed_point_refusal.h"

namespace cables::curves {
namespace {

LAOBJ* elan(std::string_view name, std::initializer_list<LAOBJ*> args) {
  return frame::call(frame::sym("ELAN", name), args);
}

}  // namespace

// An answer that is no integer counts as an empty table, so every row then fails its check.
long long table_rows() {
  LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS");
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

// Tests only the type, not the range. An unset field gives nullopt, which the range checks take as
// "no other bound yet".
std::optional<long long> row_of(LAOBJ* value) {
  if (!lisp::is_integer(value)) return std::nullopt;
  return lisp::to_integer(value);
}

// The bound is exclusive: a table of 5 rows reads "greater than 0 and less than 6", and row 5 is
// accepted.
CheckResult row_range_error() {
  return CheckResult::error(
      lisp::to_utf8(format("Entered row must be greater than 0 and less than ~A", {lisp::integer(table_rows() + 1)})));
}

// Start data without a list under key gives an empty vector, which start_row_range takes to mean
// the whole table. Selected rows (2 0 5) become 3, 1, 6 and leave as 6, 3, 1.
std::vector<lisp::Ref> selected_rows(DialogRun& run, const char* key) {
  std::vector<lisp::Ref> out;
  LAOBJ* rows = lisp::plist_get(run.start_data(), kw(key));
  if (!lisp::is_list(rows)) return out;
  for (const lisp::Ref& r : lisp::to_vector(rows))
    out.emplace_back(lisp::is_integer(r) ? lisp::integer(lisp::to_integer(r) + 1) : lisp::nil());
  // Integers go before NILs and two NILs compare as equal, which keeps this a strict ordering as
  // the sort requires.
  std::stable_sort(out.begin(), out.end(), [](const lisp::Ref& a, const lisp::Ref& b) {
    if (!lisp::is_integer(b)) return lisp::is_integer(a);
    return lisp::is_integer(a) && lisp::to_integer(a) > lisp::to_integer(b);
  });
  return out;
}

// With the preview switched off there is nothing to classify and the result is empty. Edges
// without a mark, or whose mark has no usable number, are left out.
std::vector<PathEdge> path_edges() {
  std::vector<PathEdge> out;
  if (lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK"))) return out;
  for (const lisp::Ref& e : lisp::to_vector(kcall("SELECT-FEEDBACK-EDGES"))) {
    LAOBJ* mark = kcall("INQ-FEEDBACK-ATTR", {e});
    if (!lisp::is_cons(mark)) continue;
    LAOBJ* ext = lisp::plist_get(mark, kw("EXTENSION"));
    LAOBJ* seg = lisp::plist_get(mark, kw("SEGMENT"));
    // The order of the tests matters: a bend is known by its operation but carries a segment
    // number as well, so it has to be tried before the plain segment case or it would be taken for
    // one.
    if (lisp::is_real(ext))
      out.push_back({e, PathEdge::Kind::extension, static_cast<long long>(lisp::to_double(ext))});
    else if (lisp::eq(lisp::plist_get(mark, kw("OPERATION")), kw("BEND")) && lisp::is_real(seg))
      out.push_back({e, PathEdge::Kind::bend, static_cast<long long>(lisp::to_double(seg))});
    else if (lisp::is_real(seg))
      out.push_back({e, PathEdge::Kind::segment, static_cast<long long>(lisp::to_double(seg))});
  }
  return out;
}

// Clearing the local makes a second call do nothing, so both an OK action and a cleanup may call
// it. It does not redraw the viewport itself.
void unhighlight_items(DialogRun& run, const char* key) {
  for (const lisp::Ref& it : lisp::to_vector(run.local(key)))
    if (is_sel_item(it)) elan("PERSISTENT-UNHILITE-ENTITY", {elan("SEL_ITEM-PATH", {it}), elan("SEL_ITEM-ITEM", {it})});
  run.set_local(key, lisp::nil());
}

// The new list is stored only after the old one has been unlit; storing it first would lose track
// of the items still highlighted.
void highlight_items(DialogRun& run, const char* key, const std::vector<lisp::Ref>& items) {
  unhighlight_items(run, key);
  for (const lisp::Ref& it : items)
    if (is_sel_item(it)) elan("PERSISTENT-HILITE-ENTITY", {elan("SEL_ITEM-PATH", {it}), elan("SEL_ITEM-ITEM", {it})});
  run.set_local(key, lisp::list(items));
  host_call("HOST-REDRAW-VP");
}

DialogDecl curve_dialog(const char* name, const char* title, const char* help_page) {
  DialogDecl d;
  d.name = name;
  d.package = std::string(kPackage);
  d.kind = host::dialogs::DialogKind::subaction;
  d.title = title;
  d.help_page = help_page;
  d.typed_point = point_refused_in_subdialog("an option", false);
  d.refuse_typed = typed_refused_in_subdialog(false);
  return d;
}

namespace {

CheckResult check_range_row(long long r) { return r >= 1 && r <= table_rows() ? CheckResult::ok() : row_range_error(); }

// The order of the two rows is tested before the table range. With 5 rows and end row 4, start row
// 4 is refused for its order, while start row 0 passes that test and gets the range message. Equal
// rows are refused, so a range spans at least two rows.
CheckResult check_range_start(DialogRun& run, long long r) {
  std::optional<long long> end = row_of(run.get("end_row"));
  if (end && r >= *end) return CheckResult::error("Start row must be less end row");
  return check_range_row(r);
}

CheckResult check_range_end(DialogRun& run, long long r) {
  std::optional<long long> start = row_of(run.get("start_row"));
  if (start && r <= *start) return CheckResult::error("End row must be greater than start row");
  return check_range_row(r);
}

}  // namespace

// Each check reads the other field by its name, so "start_row" and "end_row" must stay as they are
// here, in start_row_range and in tell_rows_lost_when_ended.
void add_row_range(DialogDecl& d, const char* verb, host::dialogs::Step after) {
  using host::dialogs::UiType;
  using host::dialogs::ValueType;
  using host::dialogs::VarDecl;
  VarDecl& start = d.add("start_row", UiType::toggle_data, ValueType::integer);
  start.prompt = std::string("Enter the start row to define the curve to ") + verb;
  start.must = true;
  start.check = [](DialogRun& run, LAOBJ* v) { return check_range_start(run, lisp::to_integer(v)); };
  // Copied here and moved only into the end row below; moving it at this point would leave the end
  // row without its step.
  start.after_input = after;
  start.dependants = {{.variable = "highlight_edges"}};

  VarDecl& end = d.add("end_row", UiType::toggle_data, ValueType::integer);
  end.prompt = std::string("Enter the end row to define the curve to ") + verb;
  end.must = true;
  end.check = [](DialogRun& run, LAOBJ* v) { return check_range_end(run, lisp::to_integer(v)); };
  end.after_input = std::move(after);
  end.dependants = {{.variable = "highlight_edges"}};
}

// The start row is set first, so the end row is checked against it. Selected rows (4 1 2) give 5,
// 3, 2, hence start 2 and end 5. A single selected row fits as the start but is refused as the
// end, which stays unset. An element that is no row sorts last and so leaves the start unset.
void start_row_range(DialogRun& run, const char* key) {
  std::vector<lisp::Ref> rows = selected_rows(run, key);
  lisp::Ref s = rows.empty() ? lisp::Ref(lisp::integer(1)) : rows.back();
  if (lisp::is_integer(s) && check_range_start(run, lisp::to_integer(s)).is("OK")) run.set("start_row", s);
  lisp::Ref e = rows.empty() ? lisp::Ref(lisp::integer(table_rows())) : rows.front();
  if (lisp::is_integer(e) && check_range_end(run, lisp::to_integer(e)).is("OK")) run.set("end_row", e);
}

std::string ended_words(DialogRun& run, const std::string& command, const std::string& lost) {
  return "The " + run.decl().title + " dialog was ended by " + command + ", and " + lost;
}

void tell_rows_lost_when_ended(DialogDecl& d, const char* done) {
  // The words are copied into a string because the closure outlives this call. Rows 2 and 5 with
  // "exported" end the sentence as "rows 2 to 5 were not exported"; if either row is unset the
  // answer is empty, as no range was lost.
  d.ended_by_command = [done = std::string(done)](DialogRun& run, const std::string& command) -> std::string {
    std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
    if (!s || !e) return {};
    return ended_words(run, command, "rows " + std::to_string(*s) + " to " + std::to_string(*e) + " were not " + done);
  };
}

// Without a current shape nothing restricts the segments, so the answer is true.
bool shape_allows_splines() {
  LAOBJ* shape = kcall("GET-CABLE-VAR", {kw("SHAPE-UID")});
  if (lisp::is_nil(shape)) return true;
  return truthy(kcall("KRO-GET-SHAPE-INFO-FROM-LTAB", {shape, kw("ALLOW-SPLINE")}));
}

host::dialogs::VarDecl& add_highlight_edges(DialogDecl& d) {
  using host::dialogs::InputKind;
  host::dialogs::VarDecl& edges =
      d.add("highlight_edges", host::dialogs::UiType::toggle_data, host::dialogs::ValueType::edge);
  edges.prompt = "Select the path edges of the chosen rows";
  edges.input.kind = InputKind::select;
  edges.input.selection = {"*host-edge-3d-seltype*"};
  edges.input.typed_point = point_refused_in_subdialog("a pick of the path edges of the chosen rows", false);
  edges.must = true;
  edges.visible = false;
  edges.dynamic_visible = true;
  return edges;
}

void add_accept_abort(DialogDecl& d) {
  using host::dialogs::UiType;
  using host::dialogs::ValueType;
  using host::dialogs::VarDecl;
  VarDecl& accept = d.add("accept", UiType::push_action, ValueType::none);
  accept.role = VarDecl::Role::accept;
  accept.title = "Accept";
  VarDecl& abort = d.add("abort", UiType::push_action, ValueType::none);
  abort.role = VarDecl::Role::abort;
  abort.title = "Abort";
  abort.last_row_entry = true;
}

// Reaches only the fields declared so far, so it has to be called after the last one is added,
// Accept and Abort included.
void half_width(DialogDecl& d) {
  for (host::dialogs::VarDecl& v : d.vars)
    if (v.ui != host::dialogs::UiType::separator) v.size = "half";
}

}  // namespace cables::curves
