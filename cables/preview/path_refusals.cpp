// The path preview's refusals of a path, each with its message: points that
// make no geometry, a path closed on itself, and the rows whose segment could
// not be made (the wire would hold the path only up to them).
#include "cables/preview/path_refusals.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_trials.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/preview_messages.h"
#include "cables/preview/table_ways.h"
#include "host/plugin/geometry_limits.h"

namespace cables {

using namespace path;
using host::wire::PathRow;

namespace {
std::uint64_t g_told = 0;
// While one check of a path runs, the refusals told so far in it: the check
// walks and draws the path several times, and tells each cause once.
bool g_once = false;
std::vector<std::string> g_told_texts;
// While a way out is tried on scratch geometry, or a path is checked for
// its refusal alone: its refusals are not told.
int g_trying_way = 0;
int g_untold = 0;
}  // namespace

void tell_path_refusal(LAOBJ* text) {
  if (g_trying_way > 0 || g_untold > 0) return;
  if (g_once && lisp::is_string(text)) {
    std::string t = lisp::to_utf8(text);
    if (std::find(g_told_texts.begin(), g_told_texts.end(), t) != g_told_texts.end()) return;
    g_told_texts.push_back(std::move(t));
  }
  ++g_told;
  tell_preview_message(text, PreviewSaid::refusal);
}

UntoldRefusals::UntoldRefusals() { ++g_untold; }
UntoldRefusals::~UntoldRefusals() { --g_untold; }

void tell_each_path_refusal_once(bool on) {
  g_once = on;
  g_told_texts.clear();
}
std::uint64_t path_refusals_told() { return g_told; }

bool kernel_failed(std::string_view error) { return error.find("the geometry kernel failed") != error.npos; }

// The preview's refusals of a path, with their messages: a point that is not
// finite makes no geometry, and a path whose last point is its first closes
// on itself (its end vertex would merge with the start). Both answer true.
bool refuse_point_not_finite(long long index) {
  tell_path_refusal(
      format("The point ~A of the path is not finite: a cable path needs finite points", {lisp::integer(index + 1)}));
  return true;
}
bool refuse_closed_path() {
  tell_path_refusal(lisp::string(kClosedPathText));
  return true;
}

// A point outside the modeler's working extent: finite, but its segments'
// lengths may not be, and the kernel loses its precision out there.
bool refuse_point_outside_extent(long long index) {
  tell_path_refusal(
      format("The point ~A of the path lies outside the modeler's working extent: ~A; move it nearer the origin",
             {lisp::integer(index + 1), lisp::string(working_extent_text())}));
  return true;
}

// The refusal of a point p of row index, if it has one.
bool refused_point(LAOBJ* p, long long index) {
  if (!frame::truthy(host_call("GPNT3D-P", {p}))) return false;
  bool outside = false;
  for (const char* accessor : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
    LAOBJ* c = host_call(accessor, {p});
    if (!finite_real(c)) return refuse_point_not_finite(index);
    outside = outside || !host::within_working_extent(lisp::to_double(c));
  }
  return outside && refuse_point_outside_extent(index);
}

// Why the last wire filled segment by segment was refused for a segment
// that its builder could not make (an arc whose middle point makes no circle
// with its ends, a spline that cannot be interpolated); empty otherwise.
std::string& unmade_segment() {
  static auto* told = new std::string();  // lives for the process
  return *told;
}

bool& spline_failed() {
  static bool failed = false;
  return failed;
}

// A segment in the cable's words, by its type and the row it ends at.
std::string segment_text(LAOBJ* type, long long row) {
  const std::string from = " from point " + std::to_string(row) + " to point " + std::to_string(row + 1);
  if (lisp::eq(type, kw("CIRCULAR-ARC"))) return "the arc" + from;
  if (lisp::eq(type, kw("SPLINE-ARC"))) return "the spline" + from;
  return "the segment" + from;
}

// The refusal of a segment whose edge could not be built: the rows after it
// would be left out of the path, its length, its rules and its build. A type
// no builder draws was refused with its row before any edge was made.
// The way out named is the one a person can take with no path drawn (no
// middle or interpolation point to pick): the curve made lines through its
// points, which the points commands do by typing.
std::string unmade_segment_problem(LAOBJ* type, long long row, LAOBJ* end_point, bool last, LAOBJ* radius,
                                   LAOBJ* rows) {
  const auto way = [&] {
    const std::string line = segment_made_a_line(row, end_point, last, radius, rows);
    return line.empty() ? line : "; " + line;
  };
  if (lisp::eq(type, kw("CIRCULAR-ARC")))
    return segment_text(type, row) +
           " makes no circle: its middle point lies on the line through its start and end point" + way();
  if (lisp::eq(type, kw("SPLINE-ARC"))) {
    const bool failed = std::exchange(spline_failed(), false);
    return segment_text(type, row) +
           (failed ? " cannot be drawn: computing its curve through its interpolation points failed"
                   : " cannot be drawn through its interpolation points (two of them may coincide)") +
           way();
  }
  return {};
}

namespace {

// Whether the path of rows with the segment ending at row made a line to
// its end point, at radius, builds: tried on scratch geometry, its
// refusals untold (and the ways out of them not tried in turn).
bool line_way_builds(LAOBJ* rows, long long row, LAOBJ* end_point, LAOBJ* radius) {
  if (g_trying_way > 0) return false;
  std::vector<lisp::Ref> trial = lisp::to_vector(rows);
  if (row < 1 || row >= static_cast<long long>(trial.size())) return false;
  LAOBJ* element = trial[static_cast<std::size_t>(row)];
  LAOBJ* tail = lisp::nil();
  if (lisp::is_cons(element) && lisp::is_cons(lisp::cdr(element)) && lisp::is_cons(lisp::cdr(lisp::cdr(element))))
    tail = lisp::cdr(lisp::cdr(lisp::cdr(element)));
  trial[static_cast<std::size_t>(row)] =
      lisp::Ref(lisp::cons(end_point, lisp::cons(radius, lisp::cons(kw("LINE"), tail))));
  lisp::Ref list(lisp::list(trial));
  ++g_trying_way;
  bool builds = false;
  try {
    builds = rows_build(list);
  } catch (...) {
    --g_trying_way;
    throw;
  }
  --g_trying_way;
  return builds;
}

}  // namespace

// Every other row keeps its kind and its points: the point inserted above
// the next row goes in as a line (the next segment starts there again), and
// the last point typed goes at the end as a line. A row last in the points
// table is last there, whatever a checked candidate holds after it.
// Selecting the row and typing the point opens the point editor on the
// point inserted, which is then accepted; a point typed at the end, or
// inserted with :insert_point, opens none. Either way the point takes the
// cable's bend radius: where each point has a radius of its own and this
// point's is another, the way gives it back as every route can, with the
// row selected and the point editor opened on it by typing.
std::string segment_made_a_line(long long row, LAOBJ* end_point, bool last, LAOBJ* radius, LAOBJ* rows) {
  const std::string point = "point " + std::to_string(row + 1);
  const std::string at = point_as_typed(end_point);
  // A caller's rows (no cable dialog runs): the row it passes is the way,
  // with the radius it gives the row.
  if (!cable_dialog_runs())
    return "make that segment a line: pass the row of " + point + " as a line to its end point " + at +
           (lisp::is_real(radius) ? " with its radius " + length_as_typed(lisp::to_double(radius)) : std::string()) +
           " (segment type :line, no middle or interpolation points)";
  // Rows given: the way is named only where the path with that segment a
  // line builds (the point typed again takes the row's radius back).
  if (rows && !line_way_builds(rows, row, end_point, radius)) return {};
  LAOBJ* cables = get_cable_var(kw("BEND_RAD"));
  const bool own = frame::truthy(get_cable_var(kw("MULTI-BEND"))) && lisp::is_real(radius) &&
                   !(lisp::is_real(cables) && lisp::to_double(cables) == lisp::to_double(radius));
  const std::string typed = own ? length_as_typed(lisp::to_double(radius)) : std::string();
  const int n = static_cast<int>(row + 1);
  host::WayStep deleted = rows_deleted(n, 1);
  deleted.words = "make that segment a line: " + deleted.words;
  host::WayOn way;
  way.step(std::move(deleted)).changes_rows({n});
  if (last || row + 1 >= table_rows())
    way.step("type " + at, {at});
  else
    way.step("insert " + at + " above the point that followed it, and accept the point editor if it opens on it",
             {points_clicked({n}), at, "?RIGID_CABLE_EDIT_POINT :accept_it"});
  if (own)
    way.step(rows_edited("give " + point + " its radius " + typed + " again", {n},
                         {":bend_edit_rad " + typed, ":accept_it"}));
  return host::said(way);
}

// Why the last preview of the points table was refused for a row it could
// not draw (a missing coordinate, a segment not made); empty otherwise.
std::string& table_refusal() {
  static auto* told = new std::string();  // lives for the process
  return *told;
}

// The refusals of rows read natively, in the order the preview looks.
bool refused_rows(const std::vector<PathRow>& rows) {
  // Every coordinate within the working extent (finite, then) passes both
  // looks below at once; the looks tell the first row that does not.
  bool inside = true;
  for (std::size_t i = 0; inside && i < rows.size(); ++i) {
    inside = host::within_working_extent(rows[i].point);
    for (const host::wire::Point& p : rows[i].sub_points) inside = inside && host::within_working_extent(p);
  }
  if (inside)
    return rows.size() >= 3 && host::wire::same_point(rows.front().point, rows.back().point) && refuse_closed_path();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (double c : rows[i].point)
      if (!std::isfinite(c)) return refuse_point_not_finite(static_cast<long long>(i));
    for (const host::wire::Point& p : rows[i].sub_points)
      for (double c : p)
        if (!std::isfinite(c)) return refuse_point_not_finite(static_cast<long long>(i));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool inside = host::within_working_extent(rows[i].point);
    for (const host::wire::Point& p : rows[i].sub_points) inside = inside && host::within_working_extent(p);
    if (!inside) return refuse_point_outside_extent(static_cast<long long>(i));
  }
  return rows.size() >= 3 && host::wire::same_point(rows.front().point, rows.back().point) && refuse_closed_path();
}

}  // namespace cables
