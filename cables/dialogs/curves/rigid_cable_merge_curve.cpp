#include "cables/dialogs/curves/rigid_cable_merge_curve.h"

#include <array>
#include <cmath>
#include <string>

#include "cables/dialogs/curves/curve_rows.h"
#include "cables/model/point_text.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/table_ways.h"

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

// The first row folded when the merge starts at row s: row 1 is never
// folded, it stays the start point of the merged curve.
long long first_folded(long long s) { return s - 1 == 0 ? 1 : s - 1; }

LAOBJ* row_end_point(LAOBJ* row) { return kcall("GET-COORD-FROM-POINTS-LIST", {lisp::list({row}), lisp::integer(0)}); }

// The points the spline of rows S..E passes, in the table's order: every
// sub-point of an arc or spline row in its place, else the row's point;
// with each, the 1-based row it belongs to.
struct MergedPoint {
  lisp::Ref point;
  long long row;
};
std::vector<MergedPoint> merged_points(long long s, long long e, lisp::Ref* radius) {
  std::vector<MergedPoint> points;
  for (long long i = first_folded(s); i <= e - 1; ++i) {
    LAOBJ* row = lisp::car(rows_of(i, 1));
    if (!lisp::is_cons(row)) break;
    LAOBJ* item = lisp::car(row);
    LAOBJ* type = lisp::nth(row, 2);
    bool subs = lisp::eq(type, kw("SPLINE-ARC")) || lisp::eq(type, kw("CIRCULAR-ARC"));
    if (subs && lisp::is_cons(item))
      for (const lisp::Ref& p : lisp::to_vector(item)) points.push_back({p, i + 1});
    else
      points.push_back({lisp::Ref(row_end_point(row)), i + 1});
    if (radius) *radius = lisp::nth(row, 1);
  }
  return points;
}

using Xyz = std::array<double, 3>;
Xyz xyz(LAOBJ* p) {
  return {lisp::to_double(host_call("GPNT3D-X", {p})), lisp::to_double(host_call("GPNT3D-Y", {p})),
          lisp::to_double(host_call("GPNT3D-Z", {p}))};
}

// The path through a, b and c goes out to b and comes back along the same
// line: a spline through them folds back on itself at b.
bool turns_back(const Xyz& a, const Xyz& b, const Xyz& c) {
  Xyz u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  double lu = std::hypot(u[0], u[1], u[2]), lv = std::hypot(v[0], v[1], v[2]);
  if (!(lu > 0) || !(lv > 0) || dot >= 0) return false;
  Xyz x{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::hypot(x[0], x[1], x[2]) <= 1e-9 * lu * lv;
}

// Whether the table's path, with its row `row` (1-based) deleted, bends
// where the row was as the preview takes it: no turn back there, and each
// bend beside it fits its straight segments. False where it cannot be told
// (a curve beside it).
bool builds_without(long long row) {
  LaidPath path = laid_table_path();
  const long long n = static_cast<long long>(path.size());
  if (row < 1 || row > n) return false;
  path.erase(path.begin() + (row - 1));
  for (long long k = row - 1; k <= row; ++k) {
    if (k < 2 || k >= n - 1) continue;
    if (turns_back(path, k)) return false;
    const double radius = path[static_cast<std::size_t>(k - 1)].radius;
    if (radius > 0 && !bend_fits(path, k, radius, false)) return false;
  }
  return true;
}

// What to do about a merge that turns back at the table's own point `row`:
// delete it where the path then bends as it is laid; else, where deleting
// the point after it does, delete that one instead (deleting the point
// itself would leave a bend too tight for its segments); where neither
// does, the points near it are to be moved.
std::string fold_advice(long long row) {
  const std::string again = ", then merge again";
  if (builds_without(row)) return "move or delete that point" + again;
  // Neither deletion leaves bends that fit: no deletion is named.
  if (row + 1 > table_rows() || !builds_without(row + 1)) return "move the points near it" + again;
  LAOBJ* next = row_end_point(lisp::car(rows_of(row, 1)));
  const int n = static_cast<int>(row + 1);
  host::WayStep deleted = rows_deleted(n, 1);
  deleted.words += " (" + point_as_typed(next) + ") instead";
  host::WayOn way;
  way.step(std::move(deleted)).step("merge again", {}).deletes_rows({n});
  return "deleting it would leave the bend beside it too tight; " + host::said(way);
}

// Why rows S..E cannot be merged, in words; empty when they can. A spline
// through points that run out along a line and back along it turns back on
// itself at the turning point: the tube along it would pass through itself.
std::string merge_problem(long long s, long long e) {
  long long f = first_folded(s);
  LAOBJ* start_row = lisp::car(rows_of(f - 1, 1));
  if (!lisp::is_cons(start_row)) return {};
  std::vector<MergedPoint> points{{lisp::Ref(row_end_point(start_row)), f}};
  for (MergedPoint& m : merged_points(s, e, nullptr)) points.push_back(std::move(m));
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (!turns_back(xyz(points[i - 1].point.get()), xyz(points[i].point.get()), xyz(points[i + 1].point.get())))
      continue;
    const bool own = i + 1 == points.size() || points[i + 1].row != points[i].row;
    const std::string where = (own ? "point " : "an interpolation point of point ") + std::to_string(points[i].row) +
                              " (" + point_as_typed(points[i].point.get()) + ")";
    return "The merged spline would turn back on itself at " + where +
           ": the path runs out to it and back along the same line; " +
           (own ? fold_advice(points[i].row) : "move or delete that point, then merge again");
  }
  return {};
}

// Rows S..E folded into one spline row; row 1 always stays the start point.
LAOBJ* merged_list(long long s, long long e) {
  long long n = table_rows();
  std::vector<lisp::Ref> out = lisp::to_vector(rows_of(0, first_folded(s)));
  lisp::Ref radius = lisp::integer(0);
  std::vector<lisp::Ref> points;
  for (const MergedPoint& m : merged_points(s, e, &radius)) points.push_back(m.point);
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
  tell_rows_lost_when_ended(d, "merged");

  d.start = [](DialogRun& run) {
    start_row_range(run, "MERGE-ROWS");
    highlight_edges(run);
  };
  // A spline row is written only where the shape allows splines, and only
  // one that does not turn back on itself.
  d.ok_precondition = [](DialogRun& run) {
    if (!shape_allows_splines())
      return CheckResult::error("The current shape does not allow splines curves to be merged");
    std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
    if (s && e)
      if (std::string why = merge_problem(*s, *e); !why.empty()) return CheckResult::error(why);
    return CheckResult::with_status(kw("DEFAULT"));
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
