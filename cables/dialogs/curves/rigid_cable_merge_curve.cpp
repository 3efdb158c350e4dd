#include "cables/dialogs/curves/rigid_cable_merge_curve.h"

#include "cables/dialogs/curves/curve_rows.h"

namespace cables {
namespace {

using namespace host::dialogs;
using namespace cables::curves;

// The path edges of the rows' segments (never the fillets) highlighted, and
// the rows' points marked.
void highlight_edges(DialogRun& run) {
  std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
  if (!s || !e) return;
  long long lo = *s - 1, hi = *e - 1;
  std::vector<lisp::Ref> taken;
  for (const PathEdge& p : path_edges())
    if (p.kind != PathEdge::Kind::bend && p.index >= lo && p.index <= hi) taken.push_back(p.edge);
  highlight_items(run, "highlighted", taken);
  run.set("highlight_edges", lisp::list(taken));
  run.value_to_gui("highlight_edges");
  std::vector<lisp::Ref> rows;
  for (long long r = lo; r <= hi; ++r) rows.emplace_back(lisp::integer(r));
  kcall("KRO-HIGHLIGHT-FEEDBACK-COORDS", {lisp::list(rows)});
}

LAOBJ* rows_of(long long start, long long count) {
  return kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(start), kw("NUM-ROWS"), lisp::integer(count)});
}

// Rows S..E folded into one spline row; row 1 always stays the start point.
LAOBJ* merged_list(long long s, long long e) {
  long long n = table_rows();
  long long f = s - 1 == 0 ? 1 : s - 1;
  std::vector<lisp::Ref> out = lisp::to_vector(rows_of(0, f));
  std::vector<lisp::Ref> points;
  lisp::Ref radius = lisp::integer(0);
  for (long long i = f; i <= e - 1; ++i) {
    LAOBJ* row = lisp::car(rows_of(i, 1));
    if (!lisp::is_cons(row)) break;
    LAOBJ* item = lisp::car(row);
    LAOBJ* type = lisp::nth(row, 2);
    bool subs = lisp::eq(type, kw("SPLINE-ARC")) || lisp::eq(type, kw("CIRCULAR-ARC"));
    if (subs && lisp::is_cons(item))
      for (const lisp::Ref& p : lisp::to_vector(item)) points.push_back(p);
    else
      points.emplace_back(kcall("GET-COORD-FROM-POINTS-LIST", {lisp::list({row}), lisp::integer(0)}));
    radius = lisp::nth(row, 1);
  }
  out.emplace_back(lisp::list({lisp::list(points), radius.get(), kw("SPLINE-ARC")}));
  if (e != n)
    for (const lisp::Ref& r : lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(e)})))
      out.push_back(r);
  return lisp::list(out);
}

}  // namespace

void declare_merge_curve_dialog() {
  DialogDecl d = curve_dialog("rigid_cable_merge_curve", "Merge Curves", "user-manual.html#merge_curve");

  add_row_range(d, "merge", highlight_edges);

  VarDecl& edges = add_highlight_edges(d);
  edges.dependants = {{.variable = "highlight_edges", .visibilityp = true}};
  edges.rows_as_declared = true;

  add_accept_abort(d);
  half_width(d);

  d.start = [](DialogRun& run) {
    start_row_range(run, "MERGE-ROWS");
    highlight_edges(run);
  };
  // A spline row is written only where the shape allows splines.
  d.ok_precondition = [](DialogRun&) {
    if (shape_allows_splines()) return CheckResult::with_status(kw("DEFAULT"));
    return CheckResult::error("The current shape does not allow splines curves to be merged");
  };
  d.ok_action = [](DialogRun& run) {
    return lisp::Ref(merged_list(lisp::to_integer(run.get("start_row")), lisp::to_integer(run.get("end_row"))));
  };
  d.cleanup = [](DialogRun& run) {
    unhighlight_items(run, "highlighted");
    frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
    kcall("KRO-DELETE-FEEDBACK");
    frame::call(frame::sym("PERS", "CLEAR-DIALOG-POLESTARS"), {});
  };
  declare_dialog(std::move(d));
}

}  // namespace cables
