// What a refused bend is told against, read alike by the preview and the
// build: how far the cable's section reaches toward the bend (the section as
// a build draws it, carried along the path's straight legs as the sweep
// carries it), the path's rows, whether every bend takes the cable's one
// radius, and the straight the design rules leave beside a bend.
#include "cables/preview/bend_setting.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "cables/build/profile.h"
#include "cables/model/bend_radius_rule.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/size_limits.h"
#include "host/plugin/lisp.h"

namespace cables {

namespace {
int g_rules_not_applied = 0;
}  // namespace

RulesNotApplied::RulesNotApplied() { ++g_rules_not_applied; }
RulesNotApplied::~RulesNotApplied() { --g_rules_not_applied; }

double least_straight() {
  if (g_rules_not_applied > 0 || !frame::truthy(kvalue("*KRO-CHECK-DESIGN-RULES-USER*"))) return 0;
  // The size as a build takes it: a size given by some of its columns alone
  // (a caller's) completed from its catalog row.
  lisp::Ref size(size_in_columns(get_cable_var(kw("SHAPE-UID")), get_cable_var(kw("CURRENT-SHAPE-PARAMS"))));
  lisp::Ref least(lisp::is_cons(size.get()) ? lisp::plist_get(size, kw("MIN_STR_DIST")) : lisp::nil());
  if (!lisp::is_real(least.get())) {
    lisp::Result m =
        lisp::call_checked(ksym("KRO-GET-CABLE-DATA"), {get_cable_var(kw("CABLE_DIA")), kw("COL"), kw("MIN_STR_DIST")});
    least = lisp::Ref(m.ok && !m.values.empty() ? m.values.front().get() : lisp::nil());
  }
  if (!lisp::is_real(least.get())) return 0;
  const double straight = lisp::to_double(least.get());
  return std::isfinite(straight) && straight > 0 ? straight : 0;
}

std::vector<double> bend_reaches(const LaidPath* path) {
  const double whole = section_reach();
  std::vector<double> reaches(path ? path->size() : 0, whole);
  if (!(whole > 0) || !path || path->size() < 3) return reaches;
  // The rows up to the first leg that is neither a straight one nor a
  // circular arc of less than a half turn: the sweep carries the section
  // along straight legs and the bends between them, and round such an arc
  // as round a corner where the tangents at its ends meet.
  std::vector<std::array<double, 3>> points;
  std::vector<std::size_t> at;  // each row's place among the points
  for (std::size_t k = 0; k < path->size(); ++k) {
    const LaidRow& row = (*path)[k];
    if (k > 0 && !row.straight && !row.arc_corner) break;
    if (k > 0 && !row.straight) points.push_back(*row.arc_corner);
    at.push_back(points.size());
    points.push_back(row.point);
  }
  const std::vector<std::optional<double>> toward = section_corner_reach(points);
  for (std::size_t k = 1; k < at.size() && k + 1 < reaches.size(); ++k)
    if (at[k] >= 1 && at[k] - 1 < toward.size() && toward[at[k] - 1]) reaches[k] = *toward[at[k] - 1];
  return reaches;
}

bool reach_measured_at_bend(const LaidPath* path, long long point) {
  if (!path || point < 2 || point >= static_cast<long long>(path->size())) return false;
  for (long long k = 1; k <= point; ++k) {
    const LaidRow& row = (*path)[static_cast<std::size_t>(k)];
    if (!row.straight && !row.arc_corner) return false;
  }
  return true;
}

double reach_at_bend(const LaidPath* path, long long point) {
  if (!path || point < 2 || point >= static_cast<long long>(path->size())) return section_reach();
  return bend_reaches(path)[static_cast<std::size_t>(point - 1)];
}

bool one_bend_radius() { return !frame::truthy(get_cable_var(kw("MULTI-BEND"))); }

BendSetting bend_setting(const LaidPath* path, long long point, bool callers_wire) {
  return {reach_at_bend(path, point), path, one_bend_radius(), callers_wire};
}

// Whether a radius (mm) keeps the one rule of a radius and the shape's bend
// table, whatever the path.
bool radius_value_taken(double radius) {
  lisp::Ref r(lisp::real(radius));
  if (bend_radius_fault(r) != RadiusFault::none) return false;
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  lisp::Result valid = lisp::call_checked(ksym("KRO-VALID-TABLE-VALUE"), {table, kw("BEND_RAD"), r});
  return valid.ok && !valid.values.empty() && lisp::eq(valid.values.front().get(), kw("OK"));
}

// Whether the field that sets the bend at the point takes radius (mm): the
// bend radius field with one radius, else the point editor's radius of that
// point; each applies the one rule of a radius, the shape's bend table and
// the design rules on the path with that radius. A caller's build
// (callers_wire) takes any radius the one rule of a radius keeps.
bool radius_taken(long long point, double radius, bool one_radius, bool callers_wire) {
  if (callers_wire) {
    lisp::Ref r(lisp::real(radius));
    return bend_radius_fault(r) == RadiusFault::none;
  }
  if (!radius_value_taken(radius)) return false;
  lisp::Ref r(lisp::real(radius));
  lisp::Result rules =
      one_radius
          ? lisp::call_checked(ksym("KRO-CHECK-FOR-VIOLATION"), {lisp::nil(), kw("BEND-RAD"), r})
          : lisp::call_checked(ksym("KRO-CHECK-FOR-VIOLATION"), {kcall("GET-CABLE-POINT", {lisp::integer(point)}),
                                                                 kw("INDEX"), lisp::integer(point), kw("BEND-RAD"), r});
  return rules.ok && !rules.values.empty() && lisp::eq(rules.values.front().get(), kw("OK"));
}

}  // namespace cables
