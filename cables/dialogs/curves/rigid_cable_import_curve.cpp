/*
 * Turns a chain of picked model edges into rows for the cable's points table, put in ahead of a
 * row, appended, or taking the place of a range. A pick is verified as one chain whose two ends
 * are kept in the local start-curves; the end that best continues the table becomes the start, and
 * the edges are walked from there into rows. Those rows are spliced with the table's own, checked
 * and drawn as a preview, and the accepted list is kept in points-list, which OK hands back. The
 * steps share their state through the DialogRun, so the ends must be sorted before edges are
 * ordered or previewed.
 */
#include "cables/dialogs/curves/rigid_cable_import_curve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cables/dialogs/curves/curve_rows.h"
#include "cables/dialogs/curves/import_edge_chain.h"
#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/model/point_text.h"
#include "cables/preview/path_refusals.h"
#include "frame/number_text.h"
#include "host/plugin/geometry_limits.h"

namespace cables {
namespace {

using namespace host::dialogs;
using namespace cables::curves;

LAOBJ* pcall(std::string_view package, std::string_view name, std::initializer_list<LAOBJ*> args) {
  return frame::call(frame::sym(package, name), args);
}
LAOBJ* rgb(double r, double g, double b) {
  return host_call(
      "HOST-RGB-TO-COLOR",
      {host_call("MAKE-GPNT3D", {kw("X"), lisp::real(r), kw("Y"), lisp::real(g), kw("Z"), lisp::real(b)})});
}
bool same_entity(LAOBJ* a, LAOBJ* b) { return truthy(pcall("CUST_FEAT", "SAME-ENTITY", {a, b})); }

// The tools refine samples until they lie within the accuracy: one that is
// not a positive number would never be reached. Finer than the path's fit
// tolerance makes no other path; coarser than the working extent is no
// accuracy at all. However it arrives (typed, kept from the last run), a
// value outside is refused or replaced, never shown and used.
constexpr double kFinestAccuracy = host::kPathFitTolerance;
constexpr double kCoarsestAccuracy = host::kWorkingExtent;

// Both bounds are themselves allowed. The type is tested before the conversion, so nil or a text
// is turned down here and never reaches to_double.
bool usable_accuracy(LAOBJ* a) {
  if (!lisp::is_real(a)) return false;
  double d = lisp::to_double(a);
  return std::isfinite(d) && d >= kFinestAccuracy && d <= kCoarsestAccuracy;
}

// Built from the same constants usable_accuracy compares with, so the range told to the person and
// the range enforced stay equal when a bound is changed.
std::string accuracy_range_text() {
  return "The accuracy must be a number from " + frame::number_as_typed(kFinestAccuracy) + " to " +
         frame::number_as_typed(kCoarsestAccuracy);
}

// Falls back to 0.1, the field's initial value, so edges can be sampled even while the field holds
// nothing usable.
LAOBJ* accuracy_of(DialogRun& run) {
  LAOBJ* a = run.get("accuracy");
  return usable_accuracy(a) ? a : lisp::real(0.1);
}

// ------------------------------------------------------------ picked edges

bool within_extent(LAOBJ* point) {
  // Each coordinate is tested by itself, and one that is not a real number counts as outside.
  for (const char* accessor : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
    LAOBJ* c = host_call(accessor, {point});
    if (!lisp::is_real(c) || !host::within_working_extent(lisp::to_double(c))) return false;
  }
  return true;
}

// The pick check of one edge: what the shape allows, closed edges, edges
// the tools find no points for, and edges beyond the working extent.
CheckResult check_crv_type(DialogRun& run, LAOBJ* edge) {
  // Samples the edge at the current accuracy, as picked_edges does later, so the points tested
  // here are those the rows would carry as long as the accuracy stays the same.
  ImportEdge e = import_edge(edge, accuracy_of(run));
  // A type that is not a keyword becomes UNKNOWN, which matches none of the shape tests below;
  // such an edge is judged by its points alone.
  std::string type = lisp::is_keyword(e.type) ? lisp::symbol_name(e.type) : "UNKNOWN";
  bool splines = shape_allows_splines();
  if (!splines && (type == "SPLINE-ARC" || type == "CLOSED-SPLINE"))
    return CheckResult::error("The current shape does not allow splines curves to be selected");
  if (!splines && (type == "CIRCULAR-ARC" || type == "CLOSED-CIRCLE"))
    return CheckResult::error("The current shape does not allow circle/arc curves to be selected");
  // Two points are the least an edge can bring: import_rows drops the first as the joint with the
  // row before and needs at least one left over.
  if (lisp::length(e.points) < 2)
    return CheckResult::error("The edge has no interpolation points: it can not be imported");
  // A closed edge has no two distinct ends, so a chain could not tell where to enter or leave it.
  if (vec_equal(e.start(), e.end())) return CheckResult::error("Can not select closed curves");
  // The rows would carry its points: a path there could not be drawn.
  for (const lisp::Ref& p : lisp::to_vector(e.points))
    if (!within_extent(p.get()))
      return CheckResult::error("The edge reaches outside the modeler's working extent: " + working_extent_text() +
                                "; it can not be imported");
  return CheckResult::ok();
}

// Samples every distinct edge afresh on each call, so a changed accuracy takes effect without a
// new pick. Of an edge picked twice the first pick stays; walking it twice would double its rows.
std::vector<ImportEdge> picked_edges(DialogRun& run) {
  std::vector<ImportEdge> out;
  for (const lisp::Ref& e : lisp::to_vector(run.get("import_curves"))) {
    bool twice = false;
    for (const ImportEdge& known : out) twice = twice || same_entity(known.edge, e);
    if (!twice) out.push_back(import_edge(e, accuracy_of(run)));
  }
  return out;
}

// The chain ends kept as ((edge vertex point) (edge vertex point)).
std::vector<ChainEnd> chain_ends(DialogRun& run) {
  // The reverse of set_chain_ends: each kept item is a list of edge, vertex and point in that
  // order, and the two functions must change together.
  std::vector<ChainEnd> out;
  for (const lisp::Ref& e : lisp::to_vector(run.local("start-curves")))
    out.push_back({lisp::nth(e, 0), lisp::nth(e, 1), lisp::nth(e, 2)});
  return out;
}
void set_chain_ends(DialogRun& run, const std::vector<ChainEnd>& ends) {
  std::vector<lisp::Ref> items;
  for (const ChainEnd& e : ends) items.emplace_back(lisp::list({e.edge, e.vertex, e.point}));
  run.set_local("start-curves", lisp::list(items));
}
// The result points into the caller's vector, so that vector must outlive it and stay unchanged.
// Without flip_start the first end is the start, with it the second; null means there is no
// verified chain, which callers test for.
const ChainEnd* start_end(DialogRun& run, const std::vector<ChainEnd>& ends) {
  if (ends.size() != 2) return nullptr;
  return &ends[lisp::is_nil(run.get("flip_start")) ? 0 : 1];
}

// ------------------------------------------------------------ rows and mode

bool insert_on(DialogRun& run) { return !lisp::is_nil(run.get("insert_mode")); }
// Replace needs an end row: without one the import inserts.
bool replacing(DialogRun& run) { return !insert_on(run) && row_of(run.get("end_row")).has_value(); }
// Appending is insert mode with the last row as start and no end row. In a table of 5 rows, start
// row 5 appends after it, while start row 3 puts the curve ahead of row 3. An empty table with
// start row 0 appends too.
bool appending(DialogRun& run) {
  std::optional<long long> s = row_of(run.get("start_row"));
  return insert_on(run) && s && *s == table_rows() && !row_of(run.get("end_row"));
}

// Rows count from 1. Row 0 is accepted just for an empty table, where there is no other row to
// name.
CheckResult check_valid_row(long long r) {
  long long n = table_rows();
  return (r >= 1 && r <= n) || (r == 0 && n == 0) ? CheckResult::ok() : row_range_error();
}
// The order against the end row is tested before the range, so a row that breaks both gets the
// message about order. Equal rows pass: they name a range of one row.
CheckResult check_start_row(DialogRun& run, long long r) {
  std::optional<long long> e = row_of(run.get("end_row"));
  if (e && r > *e) return CheckResult::error("Start row must be less than or equal to end row");
  return check_valid_row(r);
}
// The mirror of check_start_row; without a start row the range alone decides.
CheckResult check_end_row(DialogRun& run, long long r) {
  std::optional<long long> s = row_of(run.get("start_row"));
  if (s && r < *s) return CheckResult::error("End row must be greater than or equal to start row");
  return check_valid_row(r);
}

// Table rows count from 1 and the list function from 0, so row 1 is asked for as index 0.
LAOBJ* end_point_of_row(LAOBJ* rows, long long row) {
  return kcall("GET-COORD-FROM-POINTS-LIST", {rows, lisp::integer(row - 1)});
}

// The chain's start: the end that continues the table where the rows go.
void sort_start_curves(DialogRun& run) {
  // Compares both chain ends with one row that stays next to the imported ones, then stores the
  // better order. Without two ends, a table row or a start row there is nothing to compare with,
  // and the order stays as it was.
  std::vector<ChainEnd> ends = chain_ends(run);
  long long n = table_rows();
  std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
  if (ends.size() == 2 && n > 0 && s) {
    long long ref;
    // Tells on which side of the import the row ref lies. When it comes before, the chain must
    // start at the nearer end; when it comes after, the chain must finish there, so the farther
    // end becomes the start.
    bool before;
    if (appending(run)) {
      // Appended rows follow the last row, so the chain starts at the end nearest to it.
      ref = n, before = true;
    } else if (replacing(run) && *s == 1 && *e == n) {
      // With the whole table replaced no row is left to join on; row 1 still serves as a guide, so
      // the new path starts near where the old one did.
      ref = 1, before = true;
    } else if (*s > 1) {
      // The row ahead of the start row stays in both modes. With start row 4 the chain starts at
      // the end nearest to row 3.
      ref = *s - 1, before = true;
    } else if (!replacing(run)) {
      // Inserted at row 1, the curve comes ahead of the whole table and has to finish near its
      // first row.
      ref = 1, before = false;
    } else {
      // Replacing from row 1 leaves the row after the end row as the first to stay: rows 1 to 3 of
      // 6 replaced compare with row 4.
      ref = *e + 1, before = false;
    }
    LAOBJ* p = end_point_of_row(kcall("CREATE-POINTS-RAD-LIST"), ref);
    auto dist = [&](const ChainEnd& c) {
      return lisp::to_double(host_call("HOST-VEC-LENGTH", {host_call("HOST-VEC-SUBTRACT", {c.point, p})}));
    };
    double d0 = dist(ends[0]), d1 = dist(ends[1]);
    // With distances 12 and 3 and a row before the import, 3 < 12 swaps the ends and the second
    // becomes the start. Equal distances leave the order alone.
    if ((before && d1 < d0) || (!before && d0 < d1)) std::swap(ends[0], ends[1]);
    set_chain_ends(run, ends);
  }
  // The flip counts from the stored order, so one left on after a swap would undo the choice just
  // made. It is cleared even when nothing was sorted, which means a change of rows, mode or
  // accuracy drops the person's flip.
  run.set("flip_start", lisp::nil());
  run.value_to_gui("flip_start");
}

// The import rows: the start point, then one row per edge from the joint on.
std::vector<lisp::Ref> import_rows(DialogRun& run, long long* spline_points) {
  // The count is added to spline_points, so the caller must set it to zero first. The result is
  // empty when there is no verified chain.
  std::vector<lisp::Ref> out;
  std::vector<ChainEnd> ends = chain_ends(run);
  const ChainEnd* start = start_end(run, ends);
  if (!start) return out;
  LAOBJ* radius = kcall("GET-CABLE-VAR", {kw("BEND_RAD")});
  // The start point has no edge of its own leading to it, so it goes in as a LINE row. Every
  // imported row takes the cable's current bend radius.
  out.emplace_back(lisp::list({start->point, radius, kw("LINE")}));
  for (const WalkedEdge& w : walk_chain(picked_edges(run), start->point)) {
    std::vector<lisp::Ref> pts = lisp::to_vector(w.edge.points);
    // An edge the walk enters at its far end has its samples turned round, so that points run one
    // way along the whole chain.
    if (w.reversed) std::reverse(pts.begin(), pts.end());
    // The first sample is the joint, already the last point of the row before; kept, it would
    // stand in the path twice.
    pts.erase(pts.begin());
    // A single remaining point stands in the row bare, several stand as a list. A straight edge
    // sampled at its two ends thus gives a plain point row; show_preview_feedback tells the two
    // forms apart when it collects the points.
    LAOBJ* item = pts.size() == 1 ? pts.front().get() : lisp::list(pts);
    // Joints are left out of the count: a spline sampled at 12 points adds 11.
    if (lisp::eq(w.edge.type, kw("SPLINE-ARC"))) *spline_points += static_cast<long long>(pts.size());
    out.emplace_back(lisp::list({item, radius, w.edge.type}));
  }
  return out;
}

// Builds the whole table as it would be after the import, without changing it: the rows ahead, the
// imported rows, the rows behind. It also refreshes the num_pts label, so calling it has an effect
// on the dialog.
LAOBJ* make_preview_pt_list(DialogRun& run) {
  LAOBJ* table = kcall("CREATE-POINTS-RAD-LIST");
  std::vector<lisp::Ref> rows = lisp::to_vector(table);
  long long n = static_cast<long long>(rows.size());
  long long s = row_of(run.get("start_row")).value_or(n);
  std::vector<lisp::Ref> head, tail;
  if (appending(run)) {
    head = rows;
  } else {
    // Of 6 rows with start 3 and end 4, replacing keeps rows 1 and 2 ahead and 5 and 6 behind.
    // Inserting at row 3 keeps 1 and 2 ahead and 3 to 6 behind, since the start row itself then
    // moves back.
    long long tail_from = replacing(run) ? *row_of(run.get("end_row")) + 1 : s;
    for (long long r = 1; r <= n; ++r) {
      if (r < s) head.push_back(rows[static_cast<std::size_t>(r - 1)]);
      if (r >= tail_from) tail.push_back(rows[static_cast<std::size_t>(r - 1)]);
    }
  }
  long long splines = 0;
  std::vector<lisp::Ref> imported = import_rows(run, &splines);
  // The label shows when the import holds spline points and is hidden otherwise.
  run.value_to_gui("num_pts", {.visible = splines != 0});
  run.set("num_pts", splines != 0 ? lisp::integer(splines) : lisp::nil());
  run.value_to_gui("num_pts");
  // Wraps the row in a list of its own, so the same coordinate lookup serves a table row and an
  // imported one, whether it holds one point or several.
  auto end_of = [](const lisp::Ref& row) {
    return kcall("GET-COORD-FROM-POINTS-LIST", {lisp::list({row}), lisp::integer(0)});
  };
  // If the chain starts exactly where the rows ahead end, its start row would repeat that point;
  // the table's row is the one kept.
  if (!head.empty() && !imported.empty() && vec_equal(end_of(head.back()), end_of(imported.front())))
    imported.erase(imported.begin());
  // At the far joint the table's row gives way instead, because the last imported row carries the
  // points and type of the final edge.
  if (!tail.empty() && !imported.empty() && vec_equal(end_of(imported.back()), end_of(tail.front())))
    tail.erase(tail.begin());
  std::vector<lisp::Ref> all = head;
  all.insert(all.end(), imported.begin(), imported.end());
  all.insert(all.end(), tail.begin(), tail.end());
  return lisp::list(all);
}

// ------------------------------------------------------------ preview and highlights

void hide_preview_feedback(DialogRun& run) {
  // The wire is forgotten once deleted, so a second call finds nil and does not delete it again.
  // This makes the function fit to call before each preview and at cleanup.
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("IMPORT-IPTS")});
  LAOBJ* wire = run.local("preview");
  if (!lisp::is_nil(wire)) kcall("DELETE-WIRE-OBJ", {wire});
  run.set_local("preview", lisp::nil());
}

// What the preview's path is made from: the table, the picked edges in
// their order, the rows, the mode, the start end and the accuracy.
LAOBJ* preview_inputs(DialogRun& run) {
  // Printed to one string, the inputs can be kept and compared later: ok_action takes an equal
  // string to mean that nothing changed since a path was refused or declined. A new input that
  // alters the path belongs in this list, or the old refusal would go on blocking OK.
  std::vector<lisp::Ref> inputs{lisp::Ref(kcall("CREATE-POINTS-RAD-LIST")), lisp::Ref(run.local("start-curves"))};
  for (const char* var :
       {"import_curves", "start_row", "end_row", "insert_mode", "replace_mode", "flip_start", "accuracy"})
    inputs.emplace_back(run.get(var));
  inputs.emplace_back(frame::boolean(run.indicator_on("end_row")));
  return lisp::string(lisp::prin1(lisp::list(inputs)));
}

// Draws and checks the path as it would be, and returns its rows, or nil when there is no chain,
// the path is refused or the person answers no. An earlier no is cleared first, so each call may
// ask again.
LAOBJ* show_preview_feedback(DialogRun& run) {
  hide_preview_feedback(run);
  run.set_local("declined-path", lisp::nil());
  if (lisp::is_nil(run.get("import_curves")) || chain_ends(run).size() != 2) return lisp::nil();
  lisp::Ref list = make_preview_pt_list(run);
  // The same path refused already (each step that shows the preview asks
  // for it, and an accuracy or a start end may give the same rows) is not
  // drawn or told again: one refusal per path.
  std::string rows = lisp::prin1(list);
  if (lisp::is_string(run.local("refused-rows")) && lisp::to_utf8(run.local("refused-rows")) == rows) {
    // Different inputs can give the same rows, so the refusal is noted again under the present
    // ones; otherwise ok_action would not recognise it and would run the preview again.
    run.set_local("refused-path", preview_inputs(run));
    run.set_local("points-list", lisp::nil());
    return lisp::nil();
  }
  // The number of refusals told before the check; if it has grown afterwards, the drawing or walk
  // of this path was refused, even when the check itself answers OK.
  const std::uint64_t told_before = path_refusals_told();
  // The check walks and draws the path more than once: each cause is told once.
  tell_each_path_refusal_once(true);
  lisp::Result r;
  try {
    r = lisp::call_checked(
        ksym("KRO-CHECK-FOR-VIOLATION"),
        {lisp::nil(), kw("POINTS-RAD-LIST"), list, kw("FDBK-PTS"), lisp::nil(), kw("COLOR"),
         host_call("MAKE-GPNT3D", {kw("X"), lisp::integer(0), kw("Y"), lisp::integer(1), kw("Z"), lisp::integer(0)}),
         kw("DELETE-WIRE"), lisp::nil()});
  } catch (...) {
    // Telling each cause once is a mode that outlasts this call, so it is switched off on both
    // ways out, by an exception as well as by a normal return.
    tell_each_path_refusal_once(false);
    throw;
  }
  tell_each_path_refusal_once(false);
  LAOBJ* result = r.value();
  std::vector<lisp::Ref> points;
  // Flattens the rows into single points for the markers, since a row holds either one point or a
  // list of them.
  for (const lisp::Ref& row : lisp::to_vector(list)) {
    LAOBJ* item = lisp::car(row);
    if (lisp::is_cons(item))
      for (const lisp::Ref& p : lisp::to_vector(item)) points.push_back(p);
    else
      points.emplace_back(item);
  }
  kcall("KRO-SHOW-FEEDBACK-POINT",
        {lisp::list(points), kw("COLOR"), kvalue("*KRO-I-PT-FEEDBACK-COLOR*"), kw("FEEDBACK-TYPE"), kw("IMPORT-IPTS")});
  // The second value of the check is the wire it drew; kept here so that hide_preview_feedback can
  // delete it.
  run.set_local("preview", r.values.size() > 1 ? r.values[1].get() : lisp::nil());
  // A path whose drawing or walk was refused (closed, branching, turning
  // back along itself) is refused, whatever the rules answered on it: the
  // rows it would hand back could not be built.
  const bool refused = path_refusals_told() != told_before;
  // Three outcomes are possible: OK keeps the rows, a refusal or an ERROR list drops them, and any
  // other answer is a broken rule the person may choose to accept.
  if (refused || !lisp::eq(result, kw("OK"))) {
    if (refused || lisp::eq(lisp::car(result), kw("ERROR"))) {
      // A path whose drawing told why it was refused is not told again in
      // vaguer words; OK then refuses this same path in its own.
      if (!refused) show_error(lisp::string("Can not build cable in this configuration"));
      run.set_local("refused-path", preview_inputs(run));
      run.set_local("refused-rows", lisp::string(rows));
      list = lisp::nil();
    } else {
      // The rule's text is a sentence of its own: it keeps its one period.
      LAOBJ* why = lisp::nth(result, 1);
      std::string text = lisp::is_string(why) ? lisp::to_utf8(why) : lisp::princ(why);
      while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
      // A rule text "Too tight." is asked as "Too tight.  Continue?". Any answer but YES counts as
      // no.
      LAOBJ* answer = host_call("HOST-DISPLAY-QUESTION", {lisp::string(text + ".  Continue?")});
      if (!lisp::eq(answer, kw("YES"))) {
        // The path answered no is asked about again only when the person
        // picks again, never by Accept on that same path.
        run.set_local("declined-path", preview_inputs(run));
        list = lisp::nil();
      }
    }
    // A path refused or declined must not stay drawn as if it were on offer.
    if (lisp::is_nil(list)) hide_preview_feedback(run);
  }
  run.set_local("points-list", list);
  return list;
}

void unhilite_import_edges(DialogRun& run) { unhighlight_items(run, "fdbk"); }

// Marks the start edge red and the start vertex green, the other edges in the default colour. The
// old marks go first, because fdbk is overwritten below and is the record from which they are
// removed.
void hilite_import_edges(DialogRun& run) {
  unhilite_import_edges(run);
  std::vector<ChainEnd> ends = chain_ends(run);
  const ChainEnd* start = start_end(run, ends);
  std::vector<lisp::Ref> items;
  for (const lisp::Ref& e : lisp::to_vector(run.get("import_curves"))) {
    LAOBJ* path = pcall("ELAN", "SEL_ITEM-PATH", {e});
    LAOBJ* item = pcall("ELAN", "SEL_ITEM-ITEM", {e});
    if (start && same_entity(e, start->edge))
      pcall("ELAN", "PERSISTENT-HILITE-ENTITY", {path, item, kw("COLOR"), rgb(1, 0, 0)});
    else
      pcall("ELAN", "PERSISTENT-HILITE-ENTITY", {path, item});
    items.push_back(e);
  }
  if (start && !lisp::is_nil(start->vertex)) {
    pcall("ELAN", "PERSISTENT-HILITE-ENTITY",
          {pcall("ELAN", "SEL_ITEM-PATH", {start->vertex}), pcall("ELAN", "SEL_ITEM-ITEM", {start->vertex}),
           kw("COLOR"), rgb(0, 1, 0)});
    items.push_back(start->vertex);
  }
  run.set_local("fdbk", lisp::list(items));
}

// Sets the mode that fits the rows and decides whether the person may change it. A start row still
// missing beside a given end row leaves everything as it is.
void show_insert_mode(DialogRun& run) {
  std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
  auto both = [&](bool on) {
    run.value_to_gui("insert_mode", {.enable = on});
    run.value_to_gui("replace_mode", {.enable = on});
  };
  auto force = [&](const char* on, const char* off) {
    run.set(on, lisp::t());
    run.set(off, lisp::nil());
  };
  // True when both rows are empty or both name the same row; either mode makes sense then, so the
  // choice is left open.
  if (s == e) {
    both(true);
  } else if (s && e) {
    // A range such as 2 to 5 can just be replaced, so the mode is forced and both buttons are
    // locked.
    force("replace_mode", "insert_mode");
    both(false);
  } else if (s) {
    // Without an end row nothing can be replaced, so insert is forced; the buttons stay enabled
    // when the start is the last row.
    force("insert_mode", "replace_mode");
    both(*s == table_rows());
  }
}

void update_title(DialogRun& run) {
  if (appending(run)) {
    run.set_dialog_title("Append Curve");
    run.set_variable_title("insert_mode", "Append");
    // Row 0 means an empty table, which has no row an end could name.
    if (row_of(run.get("start_row")) == 0) run.value_to_gui("end_row", {.enable = false});
  } else {
    run.set_dialog_title("Import Curve");
    run.set_variable_title("insert_mode", "Insert");
  }
}

// The chain walked again from its start end, in the order the rows take.
void order_edges(DialogRun& run) {
  // Writes the field back in path order and without repeated picks. The preview and the highlights
  // then follow the order of the rows to come.
  std::vector<ChainEnd> ends = chain_ends(run);
  const ChainEnd* start = start_end(run, ends);
  if (!start) return;
  std::vector<lisp::Ref> ordered;
  for (const WalkedEdge& w : walk_chain(picked_edges(run), start->point)) ordered.push_back(w.edge.edge);
  run.set("import_curves", lisp::list(ordered));
  run.value_to_gui("import_curves");
}

// The order matters: order_edges walks from the start the sort has chosen, and the title and the
// preview read the mode show_insert_mode has settled.
void update_ui(DialogRun& run) {
  sort_start_curves(run);
  order_edges(run);
  show_insert_mode(run);
  update_title(run);
  show_preview_feedback(run);
  hilite_import_edges(run);
}

void highlight_edges(DialogRun& run) {
  std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
  std::vector<lisp::Ref> taken;
  if (s && replacing(run)) {
    // Segment indices start at 0, so replacing rows 2 to 4 marks the segments 1 to 3.
    for (const PathEdge& p : path_edges())
      if (p.kind == PathEdge::Kind::segment && p.index >= *s - 1 && p.index <= *e - 1) taken.push_back(p.edge);
  } else if (s && *s - 1 >= 0 && !lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK"))) {
    // With nothing to replace, the vertex of the start row is marked instead. Start row 0 of an
    // empty table gives index -1 and is kept out by the test above.
    LAOBJ* v = kcall("SELECT-PATH-VERTEX", {lisp::integer(*s - 1)});
    if (!lisp::is_nil(v)) taken.emplace_back(v);
  }
  highlight_items(run, "highlighted", taken);
  run.set("highlight_edges", lisp::list(taken));
  run.value_to_gui("highlight_edges");
}

// The updater's rows: S sensitivity, O optional, V visibility, T title, and
// "no value" where the field keeps its shown value.
Dependant row(const char* var, const char* aspects, bool value = true) {
  // For example "SOT" with value false refreshes whether the field is enabled, optional and how it
  // is titled, but leaves its shown value alone.
  std::string a = aspects;
  return {.variable = var,
          .valuep = value,
          .sensitivityp = a.find('S') != std::string::npos,
          .optionalp = a.find('O') != std::string::npos,
          .visibilityp = a.find('V') != std::string::npos,
          .titlep = a.find('T') != std::string::npos};
}

// Value inputs refresh the option lists and the dialog title with their
// dependants when taken; the buttons likewise when chosen.
void import_hooks(DialogDecl& d) {
  // Reads the fields already declared and looks them up by name, so it has to run after the last
  // of them was added.
  for (VarDecl& v : d.vars) {
    v.rows_as_declared = true;
    if (v.ui == UiType::toggle_data || v.ui == UiType::indicator_toggle_data) {
      v.hooks.accept = VarDecl::HookKinds::Accept::accept;
      v.hooks.refuse = VarDecl::HookKinds::Refuse::refuse;
    }
    if (v.ui == UiType::push_action) {
      v.hooks.choose = VarDecl::HookKinds::Choose::push;
      v.dependants = {row(v.name.c_str(), "ST")};
    }
  }
  // The rows that follow a change of start or end row. For the start row, the end row is refreshed
  // without its value; for the end row, with it, and the start row is left out.
  auto rows_of = [](bool start) {
    std::vector<Dependant> r = {row("flip_start", "")};
    if (start) r.push_back(row("start_row", "SOT"));
    r.push_back(row("end_row", "SOT", !start));
    r.push_back(row("highlight_edges", ""));
    r.push_back(row("insert_mode", "ST"));
    r.push_back(row("replace_mode", "ST"));
    r.push_back(row("num_pts", "SVT"));
    return r;
  };
  std::vector<Dependant> mode = {row("flip_start", ""),    row("end_row", "SOT", false), row("highlight_edges", ""),
                                 row("insert_mode", "ST"), row("replace_mode", "ST"),    row("num_pts", "SVT")};
  auto at = [&](const char* name) -> VarDecl& { return d.vars[static_cast<std::size_t>(d.index_of(name))]; };
  at("import_curves").dependants = {row("import_curves", "SOT"), row("flip_start", ""), row("num_pts", "SVT")};
  at("flip_start").dependants = {row("flip_start", "SVT"), row("num_pts", "SVT")};
  at("start_row").dependants = rows_of(true);
  at("end_row").dependants = rows_of(false);
  at("highlight_edges").dependants = {row("highlight_edges", "SOVT")};
  at("insert_mode").dependants = mode;
  at("replace_mode").dependants = mode;
  at("accuracy").dependants = {row("flip_start", ""),     row("end_row", "SOT", false), row("insert_mode", "ST"),
                               row("replace_mode", "ST"), row("accuracy", "SOT"),       row("num_pts", "SVT")};
}

// Shared by the row fields, the two modes and the dialog's start. The highlight comes last because
// it asks whether rows are being replaced, which update_ui may just have changed.
void rows_changed(DialogRun& run) {
  update_ui(run);
  highlight_edges(run);
}

// Runs on the whole pick, after check_crv_type has passed single edges. Edges that form no chain
// empty the field and the kept ends, and the two calls at the end then clear the old highlights
// and preview.
void edges_picked(DialogRun& run) {
  std::optional<std::pair<ChainEnd, ChainEnd>> ends = verify_chain(picked_edges(run));
  if (!ends) {
    run.set("import_curves", lisp::nil());
    run.value_to_gui("import_curves");
    run.set_local("start-curves", lisp::nil());
  } else {
    set_chain_ends(run, {ends->first, ends->second});
    sort_start_curves(run);
    order_edges(run);
  }
  hilite_import_edges(run);
  show_preview_feedback(run);
}

}  // namespace

// Declares the fields in the order they are shown, ties each to its check and its follow-up step,
// and hands the finished description to declare_dialog. The bodies of the lambdas run later, with
// the dialog's own run.
void declare_import_curve_dialog() {
  DialogDecl d = curve_dialog("rigid_cable_import_curve", "Import Curve", "user-manual.html#importing_curve");
  d.storage_module = "LUMO_CABLES";
  d.exclusion = {"insert_mode", "replace_mode"};

  VarDecl& curves = d.add("import_curves", UiType::toggle_data, ValueType::edge);
  curves.title = "Edges";
  curves.prompt = "Select the edge(s) to import into the cable";
  curves.input.kind = InputKind::select;
  curves.input.selection = {"*host-edge-3d-seltype*", "*host-edge-2d-seltype*"};
  curves.input.single = false;
  curves.input.typed_point = point_refused_in_subdialog("a pick of the edges to import", false);
  curves.must = true;
  curves.check = check_crv_type;
  curves.after_input = edges_picked;

  VarDecl& flip = d.add("flip_start", UiType::boolean, ValueType::boolean);
  flip.title = "Flip Start";
  flip.prompt = "Select the start edge on the path to import";
  // Does not go through update_ui: the sort in there clears flip_start and would undo the flip at
  // once.
  flip.after_input = [](DialogRun& run) {
    hilite_import_edges(run);
    show_preview_feedback(run);
  };

  d.add("title-2", UiType::separator, ValueType::none);

  VarDecl& start = d.add("start_row", UiType::toggle_data, ValueType::integer);
  start.prompt = "Enter the start row to use for the imported curve";
  start.must = true;
  start.check = [](DialogRun& run, LAOBJ* v) { return check_start_row(run, lisp::to_integer(v)); };
  start.after_input = rows_changed;

  VarDecl& end = d.add("end_row", UiType::indicator_toggle_data, ValueType::integer);
  end.prompt = "Enter the end row to use for the imported curve";
  end.indicator = true;
  end.must = true;
  end.optional = true;
  end.dynamic_optional = true;
  end.dynamic_enable = true;
  // Compared with the start row held at that moment, so the two checks together keep start <= end
  // whichever field is set first.
  end.check = [](DialogRun& run, LAOBJ* v) { return check_end_row(run, lisp::to_integer(v)); };
  end.after_input = rows_changed;

  add_highlight_edges(d);

  VarDecl& insert = d.add("insert_mode", UiType::boolean, ValueType::grouped_boolean);
  insert.title = "Insert";
  insert.initial = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  // Both mode buttons begin disabled; show_insert_mode enables them when the rows leave a choice.
  insert.enabled = false;
  insert.dynamic_enable = true;
  insert.dynamic_title = true;
  insert.after_input = rows_changed;
  VarDecl& replace = d.add("replace_mode", UiType::boolean, ValueType::grouped_boolean);
  replace.title = "Replace";
  replace.enabled = false;
  replace.dynamic_enable = true;
  replace.last_row_entry = true;
  replace.after_input = rows_changed;

  VarDecl& accuracy = d.add("accuracy", UiType::toggle_data, ValueType::number);
  accuracy.prompt = "Select an accuracy value to import the curve";
  accuracy.must = true;
  accuracy.pds = true;
  accuracy.initial = [](DialogRun&) { return lisp::Ref(lisp::real(0.1)); };
  accuracy.proposals = [](DialogRun&) {
    return lisp::Ref(lisp::list({lisp::integer(10), lisp::integer(5), lisp::integer(1), lisp::real(0.5),
                                 lisp::real(0.1), lisp::real(0.01), lisp::real(0.001)}));
  };
  accuracy.check = [](DialogRun&, LAOBJ* v) {
    if (usable_accuracy(v)) return CheckResult::ok();
    return CheckResult::error(accuracy_range_text());
  };
  // A new accuracy samples the edges anew, so the path is rebuilt and checked again; the table's
  // rows stay the same and their highlight needs no refresh.
  accuracy.after_input = update_ui;

  VarDecl& num = d.add("num_pts", UiType::label_text, ValueType::display_only);
  num.visible = false;
  num.dynamic_visible = true;

  add_accept_abort(d);
  half_width(d);
  // Placed after add_accept_abort so that its loop also reaches the fields added there.
  import_hooks(d);
  // Ended by a new command, edges picked and not yet taken by Accept are
  // lost: those the field holds, or, while the selection is still open,
  // those picked in it so far; an edge picked twice is one edge.
  d.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    std::vector<lisp::Ref> picked;
    for (LAOBJ* held : {run.get("import_curves"), run.held_by_input("import_curves")})
      for (const lisp::Ref& item : lisp::to_vector(held))
        if (std::none_of(picked.begin(), picked.end(),
                         [&](const lisp::Ref& p) { return lisp::equal(p, item) || same_entity(p, item); }))
          picked.push_back(item);
    if (picked.empty()) return {};
    const std::size_t n = picked.size();
    return ended_words(
        run, command,
        n == 1 ? "the edge picked was not imported" : "the " + std::to_string(n) + " edges picked were not imported");
  };

  d.start = [](DialogRun& run) {
    std::vector<lisp::Ref> rows = selected_rows(run, "EXPORT-ROWS");
    // The last selected row becomes the start and the first becomes the end. Without a selection
    // the start is the table's last row, which with no end row means append, or row 0 for an empty
    // table.
    lisp::Ref s = rows.empty() || lisp::is_nil(rows.back()) ? lisp::Ref(lisp::integer(table_rows())) : rows.back();
    if (check_start_row(run, lisp::to_integer(s)).is("OK")) run.set("start_row", s);
    lisp::Ref e = rows.empty() ? lisp::Ref() : rows.front();
    // An end row ahead of the start or outside the table is dropped, and its indicator stays off.
    bool taken = lisp::is_integer(e) && check_end_row(run, lisp::to_integer(e)).is("OK");
    if (taken) run.set("end_row", e);
    run.set_indicator("end_row", taken);
    // The accuracy may come from an earlier run and has not passed the field's check, so it is
    // tested here before the first preview uses it.
    if (!usable_accuracy(run.get("accuracy"))) run.set("accuracy", lisp::real(0.1));
    rows_changed(run);
  };
  // Returns the rows to the caller, or keeps the dialog open for another pick. A program's call
  // gets nil instead of the deferral, having nobody to pick again.
  d.ok_action = [](DialogRun& run) -> lisp::Ref {
    // The path refused since nothing changed: the person was told why.
    if (lisp::is_nil(run.local("points-list")) && lisp::is_string(run.local("refused-path")) &&
        lisp::to_utf8(run.local("refused-path")) == lisp::to_utf8(preview_inputs(run))) {
      run.refuse("The curve cannot be accepted: the path it makes was refused; pick other edges or rows, or abort");
      run.set_next_variable("import_curves");
      return run.programmatic() ? lisp::nil() : kw("DEFER-DIALOG-TERMINATION");
    }
    // A path answered no is handled apart from a refused one, so the message can say that picking
    // again brings the question back.
    if (lisp::is_nil(run.local("points-list")) && lisp::is_string(run.local("declined-path")) &&
        lisp::to_utf8(run.local("declined-path")) == lisp::to_utf8(preview_inputs(run))) {
      run.refuse(
          "The curve was not accepted: its path was answered :no. Pick the edges or rows again to be asked again, "
          "or abort");
      run.set_next_variable("import_curves");
      return run.programmatic() ? lisp::nil() : kw("DEFER-DIALOG-TERMINATION");
    }
    // No rows, yet no refusal or no that fits the present inputs: the preview runs once more, and
    // its rows are taken if the path passes now.
    if (lisp::is_nil(run.local("points-list")) && lisp::is_nil(show_preview_feedback(run))) {
      run.set_next_variable("import_curves");
      return run.programmatic() ? lisp::nil() : kw("DEFER-DIALOG-TERMINATION");
    }
    return lisp::Ref(run.local("points-list"));
  };
  // Takes back what the dialog drew or marked; the locals highlighted, fdbk and preview hold what
  // is to be undone, so they must still be set when this runs.
  d.cleanup = [](DialogRun& run) {
    frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
    unhighlight_items(run, "highlighted");
    unhilite_import_edges(run);
    hide_preview_feedback(run);
    frame::call(frame::sym("PERS", "CLEAR-DIALOG-POLESTARS"), {});
  };
  declare_dialog(std::move(d));
}

}  // namespace cables
