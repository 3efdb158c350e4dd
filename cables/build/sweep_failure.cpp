// Why a sweep failed, in the cable's terms: the host's text names a place
// on the path and what went wrong there (a sharp corner, a bend or curve too
// tight for the section, a path that turns back or passes through itself);
// the answer names the path point or stretch there and what to change.
#include "cables/build/sweep_failure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/clash_move.h"
#include "cables/build/path_selection.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_refusals.h"

namespace cables {
namespace {

using Xyz = std::array<double, 3>;

std::vector<Xyz> table_points() {
  std::vector<Xyz> points;
  for (LAOBJ* l = kcall("KRO-GET-POINTS-LIST", {lisp::nil()}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* p = lisp::car(l);
    if (!truthy(host_call("GPNT3D-P", {p}))) {
      points.push_back({NAN, NAN, NAN});
      continue;
    }
    points.push_back({lisp::to_double(host_call("GPNT3D-X", {p})), lisp::to_double(host_call("GPNT3D-Y", {p})),
                      lisp::to_double(host_call("GPNT3D-Z", {p}))});
  }
  return points;
}

double distance(const Xyz& a, const Xyz& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The path point nearest to a place (1-based), or 0.
long long nearest_point(const std::vector<Xyz>& points, const Xyz& at) {
  long long best = 0;
  double best_d = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double d = distance(points[i], at);
    if (std::isfinite(d) && (best == 0 || d < best_d)) best = static_cast<long long>(i) + 1, best_d = d;
  }
  return best;
}

// Each stretch of the path as a line through its points: the stretch from
// point k to point k + 1 (k from 1) runs through the sub-points of its spline,
// if it is one.
std::vector<std::vector<Xyz>> table_stretches(const std::vector<Xyz>& points) {
  std::vector<std::vector<Xyz>> out;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    std::vector<Xyz> line{points[i]};
    LAOBJ* subs = kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {lisp::integer(static_cast<long long>(i) + 1)});
    for (LAOBJ* l = subs; lisp::is_cons(l); l = lisp::cdr(l)) {
      LAOBJ* p = lisp::car(l);
      if (!truthy(host_call("GPNT3D-P", {p}))) continue;
      line.push_back({lisp::to_double(host_call("GPNT3D-X", {p})), lisp::to_double(host_call("GPNT3D-Y", {p})),
                      lisp::to_double(host_call("GPNT3D-Z", {p}))});
    }
    line.push_back(points[i + 1]);
    out.push_back(std::move(line));
  }
  return out;
}

double distance_to_line(const Xyz& at, const Xyz& a, const Xyz& b) {
  Xyz d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double t = len2 > 0 ? ((at[0] - a[0]) * d[0] + (at[1] - a[1]) * d[1] + (at[2] - a[2]) * d[2]) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return distance({a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]}, at);
}

// How far a place lies from each stretch of the path.
std::vector<double> distances_to_stretches(const std::vector<std::vector<Xyz>>& stretches, const Xyz& at) {
  std::vector<double> away(stretches.size(), HUGE_VAL);
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (std::size_t k = 0; k + 1 < stretches[i].size(); ++k)
      away[i] = std::min(away[i], distance_to_line(at, stretches[i][k], stretches[i][k + 1]));
  return away;
}

// The stretches two places of the path lie on (1-based numbers of the points
// they start from, the earlier place's first), or zeros: the pair nearest
// the two places; of pairs as near, two stretches before one, then the
// earliest. A place on a bend lies off both its stretches' lines, and
// another stretch may pass nearer; so one stretch answers for both places
// only where it can meet itself (a curve, never a straight line) and no
// two stretches are as near (where a curve crosses a line, both places lie
// on both).
std::pair<long long, long long> stretches_at(const std::vector<std::vector<Xyz>>& stretches, const Xyz& first,
                                             const Xyz& second) {
  std::vector<double> a = distances_to_stretches(stretches, first), b = distances_to_stretches(stretches, second);
  auto can_meet = [&](std::size_t i, std::size_t j) { return i != j || stretches[i].size() > 2; };
  double least = HUGE_VAL;
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (std::size_t j = i; j < stretches.size(); ++j)
      if (can_meet(i, j)) least = std::min(least, a[i] + b[j]);
  if (!std::isfinite(least)) return {0, 0};
  for (bool one : {false, true})
    for (std::size_t i = 0; i < stretches.size(); ++i)
      for (std::size_t j = i; j < stretches.size(); ++j)
        if (can_meet(i, j) && (i == j) == one && a[i] + b[j] <= least + 1e-3)
          return {static_cast<long long>(i) + 1, static_cast<long long>(j) + 1};
  return {0, 0};
}

std::string stretch_text(long long from) {
  return "the stretch from point " + std::to_string(from) + " to point " + std::to_string(from + 1);
}

// What the bend at the point (1-based) is told against: as the preview
// reads it (the section's reach toward that bend as the sweep measures it),
// so that the build names the limit the preview names; where no section is
// known, or the preview tells the whole section's reach for want of straight
// legs up to the bend (a curve before it), the reach the sweep measured
// there: the limit a radius that builds passes.
BendSetting setting_at(long long point, const LaidPath& laid, const host::SweepMeasures& measures, bool callers_wire) {
  BendSetting setting = bend_setting(&laid, point, callers_wire);
  if (!(setting.reach > 0) || (measures.reach > 0 && !reach_measured_at_bend(&laid, point)))
    setting.reach = measures.reach;
  return setting;
}

// A bend or a curve of the path that turns tighter than the cable's section
// reaches from it, told by the rows the path edge was made for: the host
// names the edge by its middle. A bend's radius is the one to change; a
// curve is moved by its points, and one that folds back on itself (its tip
// narrower than the host can tell) is named by its tip.
std::string too_tight_text(const std::string& host_text, const host::SweepMeasures& measures, LAOBJ* wire,
                           bool callers_wire) {
  const std::vector<Xyz>& places = measures.places;
  LAOBJ* marks = lisp::nil();
  if (!places.empty()) {
    const Xyz& m = places.front();
    double margin = 1e-3 + 1e-5 * std::max({std::abs(m[0]), std::abs(m[1]), std::abs(m[2])});
    marks = nearest_path_edge_values(wire, path::point(m[0], m[1], m[2]), margin);
  }
  LAOBJ* segment = lisp::plist_get(marks, kw("SEGMENT"));
  const bool bend = host_text.find("does not fit the bend") != std::string::npos;
  const bool fold = host_text.find("folds back") != std::string::npos;
  const std::string tip =
      fold && places.size() >= 2 ? " at " + point_as_typed(places[1][0], places[1][1], places[1][2]) : std::string();
  const std::string unfold = "; move its points so that it does not turn back along itself";
  long long row = lisp::is_real(segment) ? static_cast<long long>(lisp::to_double(segment)) : -1;
  const double radius = measures.radius;
  // A narrower size is offered by name, where the catalog holds one.
  const std::string smaller_size = radius > 0 ? smaller_size_option(radius) : std::string();
  // A wider bend is offered only where one fits the segments there.
  auto bend_too_tight = [&](long long point) {
    const std::string where = point ? " at point " + std::to_string(point) : "";
    const LaidPath laid = laid_table_path();
    return "the bend" + where + " is too tight for the cable's size; " +
           too_tight_bend_advice(point, radius, setting_at(point, laid, measures, callers_wire));
  };
  auto gentler = [&](const std::string& there) {
    return "; move its points" + there + " so that it turns more gently" +
           (smaller_size.empty() ? std::string() : "," + smaller_size);
  };
  if (row < 0) {
    // An edge the path's marks do not name: the table point nearest to it.
    long long near = places.empty() ? 0 : nearest_point(table_points(), places.front());
    std::string where = near ? " at point " + std::to_string(near) : "";
    if (bend) return bend_too_tight(near);
    if (fold) return "the path" + where + " turns back on itself" + tip + unfold;
    return "the path" + where + " turns too tightly for the cable's size" + gentler(" there");
  }
  if (bend && lisp::eq(lisp::plist_get(marks, kw("OPERATION")), kw("BEND"))) return bend_too_tight(row + 1);
  LAOBJ* type = kcall("KRO-READ-FROM-LTAB", {lisp::integer(row), kw("SEG_TYPE")});
  if (fold) return segment_text(type, row) + " turns back on itself" + tip + unfold;
  const std::string cable_needs =
      measures.reach > 0 ? ", and the cable needs more than " + length_at_least(measures.reach) : "";
  return segment_text(type, row) + " is too tight for the cable's size: it turns at a radius of " +
         length_as_read(radius) + cable_needs + gentler("");
}

// How to split a spline the sweep cannot take into two it can, at one of
// its interpolation points: the spline row that holds the point is ended
// there, the point becoming a point of the path, and the spline after it
// leaves along the first where that point has a radius of 0.
std::string split_text(const Xyz& at, const std::vector<std::vector<Xyz>>& stretches, bool callers_wire) {
  const std::string place = point_as_typed(at[0], at[1], at[2]);
  const double margin = 1e-3 + 1e-5 * std::max({std::abs(at[0]), std::abs(at[1]), std::abs(at[2])});
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (std::size_t k = 1; k + 1 < stretches[i].size(); ++k)
      if (distance(stretches[i][k], at) < margin) {
        // The interpolation point as the table holds it.
        const Xyz& sub = stretches[i][k];
        const std::string place = point_as_typed(sub[0], sub[1], sub[2]);
        const std::string n = std::to_string(i + 2);
        if (callers_wire)
          return "split the wire's spline at " + place + " into two splines, the second leaving along the first: " +
                 "the point there becomes the wire's point " + n + ", to be given a radius of 0";
        return "split it into two splines at its interpolation point " + place + ", which becomes point " + n +
               ", and give point " + n +
               " a radius of 0 (in the point editor) so that the second leaves along the "
               "first";
      }
  if (callers_wire)
    return "split the wire's spline at " + place +
           " into two splines, the second leaving along the first, with a radius of 0 at the point there";
  return "split it into two splines at " + place + ", the second leaving along the first";
}

}  // namespace

// Why the sweep failed, in the cable's terms: where on the path, and what
// to change. The host's text names the place; the words are the cable's.
std::string sweep_failure_text(const std::string& host_text, LAOBJ* wire, bool callers_wire) {
  // A caller's build checks no design rule: its words ask none.
  std::optional<RulesNotApplied> no_rules;
  if (callers_wire) no_rules.emplace();
  // The sweep's measures as it found them, read before anything else is
  // tried; its text writes them for a person, to six digits.
  const host::SweepMeasures measures = host::wire::sweep_measures(host_text).value_or(host::SweepMeasures{});
  const std::vector<Xyz>& places = measures.places;
  std::vector<Xyz> points = table_points();
  long long point = places.empty() ? 0 : nearest_point(points, places.front());
  std::string where = point ? " at point " + std::to_string(point) : "";
  auto has = [&](const char* s) { return host_text.find(s) != std::string::npos; };
  const std::string head = "The cable cannot be built: ";
  const LaidPath laid = laid_table_path();
  const long long turn_back = first_turn_back(laid);
  // A corner at a place the path comes back to is the turn back's: the
  // path is refused for that first, as its preview refuses it.
  if (has("sharp corner") && turn_back && point >= turn_back - 1 && point <= turn_back + 1 &&
      host::wire::same_point(laid[static_cast<std::size_t>(turn_back)].point,
                             laid[static_cast<std::size_t>(turn_back - 2)].point))
    return head + "the path " + turn_back_text(laid, turn_back);
  if (has("sharp corner")) {
    // A corner with a radius is sharp because its bend could not be made:
    // say why, as the fill of the wire found it, or else what to try, with
    // how far the section reaches toward the bend as the preview tells it.
    const BendSetting setting = setting_at(point, laid, measures, callers_wire);
    const double reach = setting.reach;
    LAOBJ* radius = point ? kcall("KRO-GET-CABLE-RAD", {lisp::integer(point)}) : lisp::nil();
    if (point > 1 && point < static_cast<long long>(points.size()) && lisp::is_real(radius) &&
        lisp::to_double(radius) > 0) {
      std::optional<host::FilletRefusal> why = refused_bend(wire, point);
      return head + sharp_corner_text(point, why.value_or(host::FilletRefusal{}), setting);
    }
    // Any bend no wider than the section would be too tight for it; one
    // wider is offered alone where it fits the segments there. The radius
    // is the cable's where every bend takes one, else that point's own.
    const bool moved = reach > 0 && point > 1 && !wider_bend_fits(point, setting);
    const std::string n = std::to_string(point);
    const std::string give = setting.one_radius || point < 2 ? "give the cable a bend radius "
                             : callers_wire                  ? "bend the wire's corner at point " + n + " at a radius "
                                                             : "give point " + n + " a radius (in the point editor) ";
    // Where a bend that wide does not fit, the radius named with the
    // lengths the segments need for it.
    const std::string exact = moved ? wider_bend_advice(point, setting, give + "of ") : std::string();
    if (!exact.empty()) return head + "the path has a sharp corner" + where + "; " + exact;
    return head + "the path has a sharp corner" + where + "; " + give +
           (reach > 0 ? "larger than " + length_at_least(reach) : std::string("greater than 0")) +
           (moved ? " and move the points near point " + std::to_string(point) + " so that it fits" : std::string());
  }
  // A path that runs back along a whole segment meets itself at a point
  // before the sweep sees it reverse: both are named by the turning point.
  if (turn_back && (has("reverses") || has("not connected") || has("branches") || has("one chain") || has("one wire") ||
                    has("pass through itself")))
    return head + "the path " + turn_back_text(laid, turn_back);
  // Deleting the point is named only where the path without it builds.
  if (has("reverses"))
    return head + "the path turns back on itself" + where + "; " +
           (point >= 2 && point < static_cast<long long>(laid.size()) && deletion_builds(laid, point)
                ? "move or delete that point"
                : "move the points near it");
  // A spline along which the sweep gives no right solid: split where a
  // split was found that builds, its points spaced more evenly where they
  // are spaced unevenly, else drawn through other points.
  auto spline_advice = [&](const std::string& cause) {
    return head + "the spline" + where + " " + cause + "; " +
           (has("split it at") && places.size() >= 2 ? split_text(places[1], table_stretches(points), callers_wire)
            : has("space its points more evenly")    ? std::string("space its points more evenly")
                                                     : std::string("draw it through other points"));
  };
  if (has("too long for the kernel's sweep to follow"))
    return head + "the spline" + where + " runs " + length_as_read(measures.length) +
           ", too long for the modeler's sweep to follow; split it into shorter splines";
  if (has("gives no right solid along the curve"))
    return spline_advice("cannot be swept: the modeler's sweep makes no right solid along it");
  if (has("cannot turn the section along the curve"))
    return spline_advice("cannot carry the cable's section turned as its bends turn it");
  if (has("does not fit the bend") || has("does not fit the curve") || has("folds back"))
    return head + too_tight_text(host_text, measures, wire, callers_wire);
  if (has("pass through itself")) {
    // The host names the earlier place first; where two stretches cross,
    // both places lie on both.
    auto [first, second] = places.size() >= 2 ? stretches_at(table_stretches(points), places[0], places[1])
                                              : std::pair<long long, long long>{0, 0};
    std::string near;
    if (first && second)
      near = " where " + stretch_text(first) + " meets " +
             (first == second ? std::string("itself") : stretch_text(second));
    // The host names the size its section keeps clear beyond: the two
    // stretches must lie a hair further apart (rounded up at the writer's
    // last place). That alone may not build (the bends beside a moved
    // stretch move too): a move of one stretch is named only once the cable
    // was swept along the path so moved, else it is said that none is known.
    const double size = measures.apart;
    const std::string these = !(first && second) ? "the path's stretches there"
                              : first == second  ? "its parts there"
                                                 : "these two stretches";
    const std::string at_least = size > 0
                                     ? " at least " + length_at_least(size + std::max(1e-4, size * 1e-9)) + " apart"
                                     : std::string(" further apart than the cable's size");
    if (first && second && first != second)
      if (const std::string move = clash_move(first, second, size, wire); !move.empty())
        return head + "it would pass through itself" + near + "; " + move;
    return head + "it would pass through itself" + near + "; lay " + these + at_least +
           (!(first && second) ? std::string()
            : first == second  ? std::string(": no move of its points is known that builds")
                               : std::string(": no move of one of them alone is known that builds"));
  }
  if (has("working extent"))
    return head + "its path reaches outside the modeler's working extent; bring its points nearer the origin";
  if (has("not connected") || has("branches") || has("one chain") || has("one wire") || has("no edges"))
    return head + "the path is not one connected line; check the path points";
  return head + "its section could not be swept along the path" + where +
         "; try another bend radius or size, or move the points there";
}

}  // namespace cables
