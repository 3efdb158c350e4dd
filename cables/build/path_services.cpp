// Path and points-table services. Points are numbered from 1 where a function
// takes a point number, table and display-table rows from 0. Everything is in
// model coordinates, mm and rad. The path-preview wire and its "cable-path"
// attribute are read through the cable model's accessors, called by name.
#include "cables/build/path_services.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// ---------------------------------------------------------------- table writes

// Writes the rows as the table's new contents, or, where the table would
// refuse them, says why in words and leaves the table as it was.
bool write_contents(LAOBJ* contents) {
  LAOBJ* refusal = lisp::nil();
  {
    std::string why = points_contents_problem(contents);
    if (!why.empty()) refusal = lisp::string("The points were not changed: " + why);
  }
  if (!lisp::is_nil(refusal)) {
    show_error(refusal);
    return false;
  }
  kcall("KRO-CHANGE-POINTS-TABLE-CONTENTS", {kw("CONTENTS"), contents});
  return true;
}

LAOBJ* update_table(LAOBJ* points_rad_list) {
  std::vector<lisp::Ref> rows;
  LAOBJ* zero = lisp::integer(0);
  for (LAOBJ* l = points_rad_list; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* element = lisp::car(l);
    LAOBJ* first = lisp::car(element);
    LAOBJ* subs = lisp::is_list(first) ? first : lisp::nil();
    LAOBJ* point = lisp::is_list(first) ? lisp::car(lisp::reverse(first)) : first;
    // A spline whose points a replace of rows took away runs through its two
    // ends alone: it is the straight segment between them.
    LAOBJ* type = lisp::nth(element, 2);
    if (lisp::is_nil(subs) && lisp::eq(type, kw("SPLINE-ARC"))) type = kw("LINE");
    rows.emplace_back(lisp::list({zero, host_call("GPNT3D-X", {point}), host_call("GPNT3D-Y", {point}),
                                  host_call("GPNT3D-Z", {point}), lisp::nth(element, 1), lisp::nil(), zero, zero, zero,
                                  lisp::nil(), subs, type}));
  }
  LAOBJ* contents = lisp::list(rows);
  return write_contents(contents) ? contents : lisp::nil();
}

// Every row's sub-points (or its point) as straight rows with the row's radius.
// A curve's middle or interpolation point at the place of the point before it
// (or of the row's own point) makes no line of its own: as lines the curve
// runs through it all the same, so it is not made a row. A straight row
// stays as it was entered.
LAOBJ* polyline_points_rad_list() {
  std::vector<lisp::Ref> elements;
  lisp::Ref last;  // the point the rows so far end at
  const auto same = [](const lisp::Ref& a, const lisp::Ref& b) {
    return !lisp::is_nil(a.get()) && !lisp::is_nil(b.get()) &&
           frame::truthy(host_call("HOST-VEC-EQUAL-P", {a.get(), b.get()}));
  };
  for (long long i = 1, n = table_rows(); i <= n; ++i) {
    lisp::Ref number(lisp::integer(i));
    std::vector<lisp::Ref> points = lisp::to_vector(kcall("GET-CABLE-POINT", {number, kw("D-TYPE"), kw("SUB-POINTS")}));
    if (points.size() > 1) {
      std::vector<lisp::Ref> kept;
      for (std::size_t k = 0; k + 1 < points.size(); ++k)
        if (!same(points[k], kept.empty() ? last : kept.back())) kept.push_back(points[k]);
      while (!kept.empty() && same(kept.back(), points.back())) kept.pop_back();
      kept.push_back(points.back());
      points = std::move(kept);
    }
    if (points.empty()) points.emplace_back(kcall("GET-CABLE-POINT", {number}));
    lisp::Ref rad(kcall("KRO-GET-CABLE-RAD", {number}));
    for (const lisp::Ref& p : points) elements.emplace_back(lisp::list({p.get(), rad.get(), kw("LINE")}));
    last = points.back();
  }
  return lisp::list(elements);
}

Values convert_path_to_polyline(bool verify_only) {
  LAOBJ* points = polyline_points_rad_list();
  // An empty list would make the trial read the table and replace the
  // current preview: it is a failed trial here.
  LAOBJ* wire = lisp::is_nil(points) ? lisp::nil() : kcall("TURN-CABLE-WIRE-FEEDBACK-ON", {kw("CHECK-POINTS"), points});
  if (lisp::is_nil(wire)) {
    show_error(lisp::string("Try using a smaller radius at the failed location"));
    return lisp::nil();
  }
  kcall("DELETE-WIRE-OBJ", {wire});
  if (verify_only) return lisp::t();
  return kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {points});
}

LAOBJ* restore_points(LAOBJ* contents) {
  if (!write_contents(contents)) return lisp::nil();
  if (!lisp::is_nil(get_kro_var(kw("SPLINE-MODE")))) {
    LAOBJ* subs = kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SUB-POINTS")});
    set_kro_var(kw("SPLINE-MODE"), lisp::integer(static_cast<long long>(lisp::length(subs))));
  }
  return kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
}

// ---------------------------------------------------------------- interpolation points

std::optional<double> s_pos(LAOBJ* elem, LAOBJ* pos) {
  LAOBJ* foot = host_call("HOST-PROJ-PNT-ON-EDGE", {elem, pos, kw("SOURCE-SPACE"), kw("GLOBAL")});
  LAOBJ* dist = host_call("HOST-EDGE-RELAX-PNT-DIST", {foot});
  if (!frame::truthy(host_call("HOST-NUM-EQUAL-P", {dist, lisp::real(0)}))) return std::nullopt;
  return lisp::to_double(host_call("HOST-EDGE-RELAX-PNT-S", {foot}));
}

// The row's interpolation points with the new one, in curve order, then the
// row's end point. A point that does not lie on the edge has no place in the
// curve order: the row's list is answered as it was.
LAOBJ* i_point_data(LAOBJ* row, LAOBJ* elem, LAOBJ* point) {
  LAOBJ* old = kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {row});
  std::vector<lisp::Ref> subs = lisp::to_vector(old);
  // A row without sub-points ends at its own point.
  lisp::Ref end = subs.empty() ? lisp::Ref(kcall("KRO-READ-COORD-FROM-LTAB", {row})) : subs.back();
  if (!subs.empty()) subs.pop_back();
  subs.emplace_back(point);
  std::vector<std::pair<double, lisp::Ref>> keyed;
  for (const lisp::Ref& p : subs) {
    std::optional<double> s = s_pos(elem, p);
    if (!s) return old;
    keyed.emplace_back(*s, p);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<lisp::Ref> out;
  for (auto& k : keyed) out.push_back(k.second);
  out.push_back(end);
  return lisp::list(out);
}

// ---------------------------------------------------------------- selection filters

LAOBJ* feedback_attr(LAOBJ* elem, const char* key) {
  if (!key) return kcall("INQ-FEEDBACK-ATTR", {elem});
  return kcall("INQ-FEEDBACK-ATTR", {elem, kw("KEY"), kw(key)});
}

LAOBJ* check(bool accepted) { return kw(accepted ? "OK" : "FILTER"); }

LAOBJ* vertex_pt(LAOBJ* x) {
  if (!is_sel_item(x)) return lisp::nil();
  LAOBJ* type = frame::call(frame::sym("ELAN", "SEL_ITEM-TYPE"), {x});
  if (!lisp::eq(type, kw("VERTEX_3D")) && !lisp::eq(type, kw("VERTEX_2D"))) return lisp::nil();
  LAOBJ* segment = feedback_attr(x, "SEGMENT");
  if (lisp::is_nil(segment) || !lisp::is_nil(feedback_attr(x, "SUB-POINT"))) return lisp::nil();
  return segment;
}

// ---------------------------------------------------------------- display tables

// A table not built yet (no cable part named) has nothing selected.
LAOBJ* selected_row(LAOBJ* dtable, LAOBJ* units) {
  if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {dtable}))) return lisp::nil();
  return host_call("HOST-GET-DISPLAY-TABLE-SELECTION", {dtable, kw("UNITS"), units});
}

LAOBJ* selected_row_nums(LAOBJ* dtable) {
  LAOBJ* rows = lisp::car(kcall("KRO-GET-SELECTED-ROW", {kw("DTABLE"), dtable, kw("UNITS"), kw("INTERNAL")}));
  return lisp::is_list(rows) ? rows : lisp::list({rows});
}

// ---------------------------------------------------------------- path direction

LAOBJ* path_dir_from_edge(LAOBJ* edge, LAOBJ* side) {
  if (lisp::is_nil(edge)) return lisp::nil();
  LAOBJ* geo = host_call("HOST-INQ-EDGE-GEO", {edge});
  LAOBJ* s = host_call(lisp::eq(side, kw("START")) ? "HOST-EDGE-S-START" : "HOST-EDGE-S-END", {geo});
  // The path lives in model coordinates: so does its direction.
  LAOBJ* at =
      host_call("HOST-INQ-EDGE-PNT", {edge, kw("S"), s, kw("TANGENT"), lisp::t(), kw("DEST-SPACE"), kw("GLOBAL")});
  return lisp::plist_get(at, kw("TANGENT"));
}

bool number_is(LAOBJ* value, LAOBJ* index) {
  return lisp::is_real(value) && lisp::is_real(index) && lisp::to_double(value) == lisp::to_double(index);
}

LAOBJ* path_dir(LAOBJ* pnt, LAOBJ* index, LAOBJ* side, bool quiet) {
  lisp::Result found =
      lisp::call_checked(ksym("KRO-DOES-POINT-ON-FDBK-EXIST"), {pnt, kw("TEST"), ksym("IS-FEEDBACK-ELEM")});
  LAOBJ* vertex = found.values.size() > 1 ? found.values[1].get() : lisp::nil();
  if (lisp::is_nil(vertex)) {
    if (!quiet) show_error(format("get-path-dir: no vertex at ~A", {pnt}));
    return lisp::nil();
  }
  LAOBJ* edges = kcall("GET-EDGES-OF-VERTEX", {vertex, kw("ON-PATH"), lisp::nil()});
  LAOBJ* edge = lisp::nil();
  if (!lisp::is_list(edges)) {
    edge = edges;  // the only edge at the vertex, whatever its number
  } else if (lisp::is_nil(lisp::cdr(edges))) {
    edge = lisp::car(edges);
  } else {
    for (LAOBJ* l = edges; lisp::is_cons(l); l = lisp::cdr(l)) {
      LAOBJ* number = feedback_attr(lisp::car(l), "SEGMENT");
      if (lisp::is_nil(number)) number = feedback_attr(lisp::car(l), "EXTENSION");
      if (number_is(number, index)) {
        edge = lisp::car(l);
        break;
      }
    }
  }
  return kcall("GET-PATH-DIR-FROM-EDGE", {edge, kw("SIDE"), side});
}

}  // namespace

LAOBJ* drawn_path_dir(LAOBJ* pnt, LAOBJ* index, LAOBJ* side) { return path_dir(pnt, index, side, true); }

void register_path_service_functions() {
  auto dtable_of = [](const Args& a) { return a.supplied("dtable") ? a["dtable"] : lisp::string("KRO-POINTS-21-DT"); };
  auto side_of = [](const Args& a) { return a.supplied("side") ? a["side"] : kw("START"); };

  def("CONVERT-PATH-TO-POLYLINE", "(&key verify-only)",
      [](const Args& a) { return convert_path_to_polyline(frame::truthy(a["verify-only"])); });
  def("UPDATE-TABLE-WITH-POINTS-RAD-LIST", "(points-rad-list)",
      [](const Args& a) { return update_table(a["points-rad-list"]); });
  def("KRO-RESTORE-POINTS", "(ltab-contents)", [](const Args& a) { return restore_points(a["ltab-contents"]); });
  def("CALC-I-POINT-DATA", "(row elem point)",
      [](const Args& a) { return i_point_data(a["row"], a["elem"], a["point"]); });
  def("CALC-S-POS", "(elem pos)", [](const Args& a) -> Values {
    std::optional<double> s = s_pos(a["elem"], a["pos"]);
    return s ? lisp::real(*s) : lisp::nil();
  });

  def("IS-PATH-ELEM", "(edge)",
      [](const Args& a) { return check(frame::truthy(kcall("INQ-SEGMENT-ATTR", {a["edge"]}))); });
  def("IS-FEEDBACK-ELEM", "(elem)",
      [](const Args& a) { return check(frame::truthy(feedback_attr(a["elem"], nullptr))); });
  def("IS-INTERPOLATION-PT", "(elem)",
      [](const Args& a) { return check(frame::truthy(feedback_attr(a["elem"], "SUB-POINT"))); });
  def("IS-VERTEX-PT", "(vertex)", [](const Args& a) { return vertex_pt(a["vertex"]); });

  def("KRO-GET-SELECTED-ROW", "(&key (dtable \"KRO-POINTS-21-DT\") (units :external))",
      [=](const Args& a) { return selected_row(dtable_of(a), a.supplied("units") ? a["units"] : kw("EXTERNAL")); });
  def("KRO-GET-SELECTED-ROW-NUMS", "(&key (dtable \"KRO-POINTS-21-DT\"))",
      [=](const Args& a) { return selected_row_nums(dtable_of(a)); });
  def("KRO-GET-SELECTED-ROW-NUM", "(&key (dtable \"KRO-POINTS-21-DT\"))", [=](const Args& a) {
    return lisp::car(kcall("KRO-GET-SELECTED-ROW-NUMS", {kw("DTABLE"), dtable_of(a)}));
  });

  def("GET-PATH-DIR", "(pnt index &key (side :start))",
      [=](const Args& a) { return path_dir(a["pnt"], a["index"], side_of(a), false); });
  def("GET-PATH-DIR-FROM-EDGE", "(edge &key (side :start))",
      [=](const Args& a) { return path_dir_from_edge(a["edge"], side_of(a)); });
}

}  // namespace cables
