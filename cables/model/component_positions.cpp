// Components along the cable: the placement rule and its inverse. The path is
// the preview wire's ordered edges from the cable start; a position measured
// from the end walks them backwards. A position before either end or beyond
// the other is off the cable: the path is never extrapolated. The distance of
// a picked point is always measured from the start, so whoever stores it
// stores it with :start.
#include "cables/model/component_positions.h"

#include <algorithm>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

double num(LAOBJ* x) { return lisp::to_double(x); }
LAOBJ* edge_length(LAOBJ* edge) { return frame::call(frame::sym("ELAN", "PRIM-EDGE-LENGTH"), {edge}); }

// The edge's parameter range in its own space.
std::pair<double, double> parameter_range(LAOBJ* edge) {
  LAOBJ* geo = host_call("HOST-INQ-EDGE-GEO", {edge, kw("DEST-SPACE"), kw("LOCAL")});
  return {num(host_call("HOST-EDGE-S-START", {geo})), num(host_call("HOST-EDGE-S-END", {geo}))};
}

LAOBJ* violation_on(LAOBJ* edge, LAOBJ* component, double rem, double length) {
  if (lisp::is_nil(component)) return lisp::nil();
  LAOBJ* on_bend = kcall("KRO-GET-COMP-DATA", {component, kw("COL"), kw("ALLOW_ON_BEND")});
  lisp::Ref min_str = kcall("KRO-GET-COMP-DATA", {component, kw("COL"), kw("MIN_STR"), kw("UNITS"), kw("INTERNAL")});
  LAOBJ* operation = kcall("INQ-FEEDBACK-ATTR", {edge, kw("KEY"), kw("OPERATION")});
  if (!lisp::is_nil(operation)) return lisp::is_nil(on_bend) ? kw("COMP-ON-BEND") : lisp::nil();
  // On a straight, only this edge's own ends count, not its neighbours.
  if (lisp::is_real(min_str) && !num_equal(min_str, lisp::real(0.0)) &&
      (rem < num(min_str) || length - rem < num(min_str)))
    return kw("COMP-MIN-STR-DIST");
  return lisp::nil();
}

Values component_dist(LAOBJ* pos) {
  lisp::Result found = lisp::call_checked(ksym("CHECK-POINT"), {pos});
  if (found.values.size() < 2 || lisp::is_nil(found.values[1].get())) return lisp::nil();
  lisp::Ref edge = found.values[1];
  double before = 0;
  for (const lisp::Ref& e : lisp::to_vector(kcall("GET-CABLE-PATH"))) {
    if (frame::truthy(host_call("SAME-ENTITY", {e, edge}))) break;
    before += num(edge_length(e));
  }
  LAOBJ* foot = host_call("HOST-PROJ-PNT-ON-EDGE", {edge, pos, kw("SOURCE-SPACE"), kw("GLOBAL")});
  if (lisp::is_nil(foot)) return lisp::nil();
  double s = num(host_call("HOST-EDGE-RELAX-PNT-S", {foot}));
  auto [s0, s1] = parameter_range(edge);
  return lisp::real(before + num(edge_length(edge)) * (s - s0) / (s1 - s0));
}

LAOBJ* comps_table() { return kvalue("*KRO-COMPS-TABLE*"); }

LAOBJ* comp_row(LAOBJ* num) {
  if (!lisp::is_integer(num)) return lisp::nil();
  return host_call("HOST-READ-LOGICAL-TABLE-ROW", {comps_table(), kw("ROW"), num, kw("UNITS"), kw("INTERNAL")});
}

Values row_position(LAOBJ* row, LAOBJ* check) {
  return component_position(lisp::plist_get(row, kw("DIST_LEN")), lisp::plist_get(row, kw("DIST_PERC")),
                            lisp::plist_get(row, kw("DIST_TYPE")), lisp::plist_get(row, kw("FROM_END")), check);
}

}  // namespace

Values component_position(LAOBJ* dist, LAOBJ* percent, LAOBJ* dist_type, LAOBJ* from_end, LAOBJ* check) {
  if ((lisp::is_nil(dist) && lisp::is_nil(percent)) || lisp::is_nil(dist_type) || lisp::is_nil(from_end))
    return lisp::nil();
  double d = 0;
  if (lisp::eq(dist_type, kw("PERCENTAGE"))) {
    LAOBJ* total = get_cable_var(kw("TOT_LENGTH"));
    if (!lisp::is_real(percent) || !lisp::is_real(total)) return lisp::nil();
    d = num(percent) / 100.0 * num(total);
  } else {
    if (!lisp::is_real(dist)) return lisp::nil();
    d = num(dist);
  }
  Values off{lisp::nil(), lisp::nil(), kw("COMP-NOT-ON-CABLE")};
  if (d < 0) return off;
  bool from_start = !lisp::eq(from_end, kw("END"));
  std::vector<lisp::Ref> path = lisp::to_vector(kcall("GET-CABLE-PATH"));
  if (!from_start) std::reverse(path.begin(), path.end());
  double before = 0;
  for (const lisp::Ref& edge : path) {
    double length = num(edge_length(edge));
    // A distance on the joint of two edges lies at the start of the later one.
    if (before + length <= d) {
      before += length;
      continue;
    }
    double rem = d - before;
    double fraction = rem / length;
    auto [s0, s1] = parameter_range(edge);
    double s = from_start ? s0 + fraction * (s1 - s0) : s1 + fraction * (s0 - s1);
    LAOBJ* at = host_call("HOST-INQ-EDGE-PNT", {edge, kw("S"), lisp::real(s), kw("COORDINATES"), lisp::t(),
                                                kw("TANGENT"), lisp::t(), kw("DEST-SPACE"), kw("GLOBAL")});
    lisp::Ref point = lisp::plist_get(at, kw("COORDINATES"));
    lisp::Ref tangent = lisp::plist_get(at, kw("TANGENT"));
    lisp::Ref violation = violation_on(edge, check, rem, length);
    return Values{point, tangent, violation};
  }
  return off;
}

void register_component_position_functions() {
  def("CALC-COMPONENT-POS", "(dist percent dist-type from-end &key check-for-violation)", [](const Args& a) {
    return component_position(a["dist"], a["percent"], a["dist-type"], a["from-end"], a["check-for-violation"]);
  });
  def("CALC-COMPONENT-DIST", "(pos)", [](const Args& a) { return component_dist(a["pos"]); });
  def("INQ-COMPONENT-POS", "(num &key check-for-violation)", [](const Args& a) -> Values {
    LAOBJ* row = comp_row(a["num"]);
    if (lisp::is_nil(row)) return lisp::nil();
    return row_position(row, a["check-for-violation"]);
  });
  def("COMP-EDIT-CHECK-POS", "(dist percent dist-type from-end name row)", [](const Args& a) -> Values {
    Values at = component_position(a["dist"], a["percent"], a["dist-type"], a["from-end"], a["name"]);
    LAOBJ* violation = at.n > 2 ? at.v[2] : lisp::nil();
    if (lisp::is_nil(violation)) return Values{kw("OK"), lisp::nil()};
    long long row = lisp::is_integer(a["row"]) ? lisp::to_integer(a["row"]) : 0;
    LAOBJ* label = format("Comp~A", {lisp::integer(row + 1)});
    // Before the cable has a path, or before the component has a type, the
    // person is told what is missing rather than shown an empty type.
    if (lisp::is_nil(kcall("GET-CABLE-PATH")))
      return Values{kw("ERROR"), format("The component ~A cannot be placed yet: the cable has no path; add its "
                                        "points first",
                                        {label})};
    if (!lisp::is_string(a["name"]) || lisp::to_utf8(a["name"]).empty())
      return Values{kw("ERROR"), format("The component ~A will not lie on cable... Removing", {label})};
    LAOBJ* message = kcall("GET-CONF-MESSAGE", {violation, lisp::list({a["name"], label})});
    return Values{kw("ERROR"), lisp::nth(message, 1)};
  });
  // A picked point is stored as a distance measured from the start: the
  // cells a component row takes for it, or NIL when it is off the cable.
  def("KRO-COMP-PICKED-POSITION", "(pos)", [](const Args& a) -> Values {
    Values dist = component_dist(a["pos"]);
    if (dist.n == 0 || lisp::is_nil(dist.v[0])) return lisp::nil();
    return lisp::list({kw("DIST_LEN"), dist.v[0], kw("DIST_TYPE"), kw("DISTANCE"), kw("FROM_END"), kw("START")});
  });
}

}  // namespace cables
