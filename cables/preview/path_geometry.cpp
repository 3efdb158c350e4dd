// The path preview's two derived forms of the points table: the points-rad
// list (the path read out of the table, one element per row: point or
// sub-points, bend radius, segment type, optional spline directions) and the
// wire feedback's "cable-path" item attribute that ties every edge and vertex
// of the preview wire back to its table row. Also the current wire feedback,
// the end directions of spline segments, and the edge of one segment by its
// type (straight, circular arc through a middle point, interpolated spline).
//
// Points are model coordinates throughout; they are converted into the wire
// part's own coordinates only when an edge is built.
#include "cables/preview/path_geometry.h"

#include <string>

#include "cables/model/cable_state.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_refusals.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

constexpr const char* kAttr = "cable-path";

// Element index of a points-rad list; NIL past the end or for a bad index.
LAOBJ* element(LAOBJ* list, LAOBJ* index) {
  if (!lisp::is_integer(index) || lisp::to_integer(index) < 0 || !lisp::is_list(list)) return lisp::nil();
  return lisp::nth(list, static_cast<std::size_t>(lisp::to_integer(index)));
}
LAOBJ* element(LAOBJ* list, long long index) { return element(list, lisp::integer(index)); }

LAOBJ* end_point(LAOBJ* list, long long index) {
  LAOBJ* first = lisp::car(element(list, index));
  if (!lisp::is_cons(first)) return first;
  LAOBJ* last = first;
  while (lisp::is_cons(lisp::cdr(last))) last = lisp::cdr(last);
  return lisp::car(last);
}

LAOBJ* sub_points(LAOBJ* list, long long index) {
  LAOBJ* first = lisp::car(element(list, index));
  return lisp::is_cons(first) ? first : lisp::nil();
}

LAOBJ* item_of(LAOBJ* list, long long index, std::size_t item) { return lisp::nth(element(list, index), item); }

bool is_zero_radius(LAOBJ* radius) { return lisp::is_real(radius) && num_equal(lisp::integer(0), radius); }

// A point as the host's geometry calls take one: a 3D point, or a list of
// three coordinates.
bool point_value(LAOBJ* p) {
  if (host::wire::point_coordinates(p)) return true;
  std::size_t n = 0;
  for (; lisp::is_cons(p) && n < 3; p = lisp::cdr(p), ++n)
    if (!lisp::is_real(lisp::car(p))) return false;
  return n == 3 && lisp::is_nil(p);
}

// ------------------------------------------------------------ the points-rad list

// The radius reader as the plug-in defines it: once a customization
// redefines it, each row's radius is asked of it by name.
OwnDefinitions& own_radius_reader() {
  static auto* own = new OwnDefinitions{"KRO-GET-CABLE-RAD"};  // lives for the process
  return *own;
}

LAOBJ* create_points_rad_list(LAOBJ* start_arg, LAOBJ* num_rows_arg) {
  long long start = lisp::is_integer(start_arg) ? lisp::to_integer(start_arg) : 0;
  LAOBJ* n = lisp::is_nil(num_rows_arg) ? kcall("KRO-NUM-TABLE-ROWS") : num_rows_arg;
  if (!lisp::is_integer(n)) lisp::type_error(n, "INTEGER");
  if (start < 0) return lisp::nil();  // no row before the first
  // One read of the rows (in internal units) gives each row's point, radius,
  // sub-points and type, as the points table's readers (kro-read-coord-from-ltab,
  // kro-get-cable-rad, get-cable-point) give them cell by cell.
  bool multi_bend = frame::truthy(get_cable_var(kw("MULTI-BEND")));
  lisp::Ref bend_rad = multi_bend ? lisp::Ref() : lisp::Ref(get_cable_var(kw("BEND_RAD")));
  const bool own_radius = own_radius_reader().intact();
  const std::vector<const char*> columns{"X_COOR", "Y_COOR", "Z_COOR", "RAD", "SUB_POINTS", "SEG_TYPE"};
  std::optional<std::vector<lisp::Ref>> cells =
      host::tables::read_internal_cells(kvalue("*KRO-POINTS-TABLE*"), start, lisp::to_integer(n), columns);
  std::vector<lisp::Ref> out;
  lisp::ConsBatch conses;
  for (std::size_t i = 0; cells && i + columns.size() <= cells->size(); i += columns.size()) {
    LAOBJ* x = (*cells)[i].get();
    LAOBJ* y = (*cells)[i + 1].get();
    LAOBJ* z = (*cells)[i + 2].get();
    if (lisp::is_nil(x) || lisp::is_nil(y) || lisp::is_nil(z)) break;
    LAOBJ* subs = (*cells)[i + 4].get();
    LAOBJ* radius = multi_bend ? (*cells)[i + 3].get() : bend_rad.get();
    if (!own_radius)
      radius = kcall("KRO-GET-CABLE-RAD", {lisp::integer(start + static_cast<long long>(i / columns.size()) + 1)});
    LAOBJ* first = lisp::is_nil(subs) ? host::wire::make_point(x, y, z) : subs;
    out.emplace_back(conses.cons(first, conses.cons(radius, conses.cons((*cells)[i + 5].get(), lisp::nil()))));
  }
  return lisp::list(out);
}

// A straight segment's unit direction at a sharp corner (radius 0).
LAOBJ* calc_seg_dir(LAOBJ* list, LAOBJ* row_arg, LAOBJ* radius) {
  if (!lisp::is_integer(row_arg) || !is_zero_radius(radius)) return lisp::nil();
  long long row = lisp::to_integer(row_arg);
  if (row <= 0) return lisp::nil();
  LAOBJ* previous = end_point(list, row - 1);
  LAOBJ* current = end_point(list, row);
  if (lisp::is_nil(previous) || lisp::is_nil(current)) return lisp::nil();
  LAOBJ* d = vec_subtract(current, previous);
  // Two rows at one place give no direction.
  if (vec_equal(d, point(0, 0, 0))) return lisp::nil();
  return host_call("HOST-VEC-NORMALIZE", {d});
}

// A spline is made tangent to a neighbouring segment only at a sharp corner;
// at a rounded corner the bend makes the transition.
LAOBJ* calc_dirs(LAOBJ* list, LAOBJ* row_arg, LAOBJ* prev_edge) {
  if (!lisp::is_integer(row_arg)) return lisp::nil();
  long long row = lisp::to_integer(row_arg);
  if (!lisp::eq(item_of(list, row, 2), kw("SPLINE-ARC"))) return lisp::nil();
  LAOBJ* start = lisp::nil();
  if (row > 0 && is_zero_radius(item_of(list, row - 1, 1)))
    start = kcall("GET-PATH-DIR-FROM-EDGE", {prev_edge, kw("SIDE"), kw("END")});
  LAOBJ* end = lisp::nil();
  if (lisp::eq(item_of(list, row + 1, 2), kw("LINE")))
    end = kcall("CALC-SEG-DIR", {list, lisp::integer(row + 1), item_of(list, row, 1)});
  return lisp::list({start, end});
}

// ------------------------------------------------------------ the "cable-path" attribute

LAOBJ* inq_attr(LAOBJ* entity, LAOBJ* key) {
  if (!is_sel_item(entity)) return lisp::nil();
  return host_call("HOST-INQ-ITEM-ATTRIBUTE", {entity, lisp::string(kAttr), key, kw("ATTACHMENT"), kw("CONTENTS")});
}

LAOBJ* attach_attr(LAOBJ* entity, LAOBJ* key, LAOBJ* value) {
  if (lisp::eq(key, kw("VALUES")))
    return host_call("HOST-ATTACH-ITEM-ATTRIBUTE",
                     {entity, lisp::string(kAttr), kw("ATTACHMENT"), kw("CONTENTS"), kw("VALUES"), value});
  // One key merged into the entity's values by the host itself (added, or
  // replaced in place): keys written earlier survive, and the values need
  // not be read out and written back whole.
  return host_call("HOST-ADD-ITEM-ATTRIBUTE-VALUES",
                   {entity, lisp::string(kAttr), lisp::list({key, value}), kw("ATTACHMENT"), kw("CONTENTS")});
}

// ------------------------------------------------------------ segment edges

struct WirePart {
  LAOBJ* item;
  LAOBJ* body;
  LAOBJ* path;
};

WirePart wire_part(LAOBJ* part) {
  LAOBJ* item = sel_item_item(part);
  return {item, pcall("ELAN", "GET_PART_BODY", {item}), sel_item_path(part)};
}

LAOBJ* straight_edge(LAOBJ* end_points, LAOBJ* part) {
  WirePart w = wire_part(part);
  LAOBJ* start = into_part(lisp::car(end_points), w.body, w.path);
  LAOBJ* end = into_part(lisp::car(lisp::cdr(end_points)), w.body, w.path);
  LAOBJ* vs = pcall("K2", "VERTEX-3D", {start});
  LAOBJ* dir = vec_subtract(end, start);
  LAOBJ* ve = pcall("K2", "VERTEX-3D", {end});
  LAOBJ* line = pcall("GEO", "STRAIGHT", {kw("POS"), start, kw("DIR"), dir});
  return pcall("K2", "EDGE-3D", {line, vs, ve});
}

LAOBJ* arc_edge(LAOBJ* end_points, LAOBJ* subs, LAOBJ* part) {
  // An arc row carries its middle point first; without it no circle is known.
  if (!lisp::is_cons(subs)) return lisp::nil();
  WirePart w = wire_part(part);
  LAOBJ* start = into_part(lisp::car(end_points), w.body, w.path);
  LAOBJ* end = into_part(lisp::car(lisp::cdr(end_points)), w.body, w.path);
  LAOBJ* middle = into_part(lisp::car(subs), w.body, w.path);
  LAOBJ* circle =
      pcall("GEO", "GET-CIRCLE-CENTER-RADIUS", {kw("START-POS"), start, kw("END-POS"), end, kw("POS"), middle});
  if (lisp::is_nil(circle)) return lisp::nil();
  LAOBJ* axis = lisp::nth(circle, 0);
  LAOBJ* center = lisp::nth(circle, 1);
  LAOBJ* radius = lisp::nth(circle, 2);
  LAOBJ* curve = pcall(
      "GEO", "CIRCLE",
      {kw("CENTER"), center, kw("AXIS"), axis, kw("RADIUS"), radius, kw("START-AXIS"), vec_subtract(start, center)});
  if (lisp::is_nil(curve)) return lisp::nil();
  LAOBJ* s_end = pcall("GEO", "CV-RELAX-PARAM", {kw("CURVE"), curve, kw("POS"), end});
  if (lisp::is_nil(s_end)) return lisp::nil();
  return pcall("K2", "EDGE-FROM-CV3-AND-PARAM", {curve, lisp::real(0.0), s_end});
}

LAOBJ* find_edge_by_curve(LAOBJ* body, LAOBJ* curve) {
  if (lisp::is_nil(body)) return lisp::nil();
  for (LAOBJ* l = pcall("K2", "GET-ENTITIES", {body, kw("EDGES")}); lisp::is_cons(l); l = lisp::cdr(l))
    if (frame::truthy(pcall("CUST_FEAT", "SAME-ENTITY-PTR", {pcall("K2", "K2-INQ-EDGE-CURVE", {lisp::car(l)}), curve})))
      return lisp::car(l);
  return lisp::nil();
}

LAOBJ* spline_edge(LAOBJ* end_points, LAOBJ* subs, LAOBJ* dirs, LAOBJ* part) {
  WirePart w = wire_part(part);
  std::vector<lisp::Ref> points{lisp::Ref(into_part(lisp::car(end_points), w.body, w.path))};
  // A spline row without sub-points still ends at its own point.
  LAOBJ* through = lisp::is_cons(subs) ? subs : lisp::cdr(end_points);
  for (LAOBJ* l = through; lisp::is_cons(l); l = lisp::cdr(l))
    points.emplace_back(into_part(lisp::car(l), w.body, w.path));
  auto direction = [&](LAOBJ* d) { return lisp::is_nil(d) ? d : dir_into_part(d, w.body, w.path); };
  LAOBJ* start_dir = direction(lisp::car(dirs));
  LAOBJ* end_dir = direction(lisp::car(lisp::cdr(dirs)));
  std::size_t n = points.size();
  std::vector<lisp::Ref> nils(n, lisp::Ref(lisp::nil()));
  LAOBJ* tangents = lisp::nil();
  if (n > 2) {
    std::vector<lisp::Ref> t(n, lisp::Ref(lisp::nil()));
    t.front() = lisp::Ref(start_dir);
    t.back() = lisp::Ref(end_dir);
    tangents = lisp::list(t);
  }
  spline_failed() = false;
  const lisp::Result made = lisp::call(
      frame::sym("GEO", "BSPLINE-CV-BY-INTERPOLATION"),
      {kw("ORDER"), lisp::integer(4), kw("POS"), lisp::list(points), kw("CURVATURE"), lisp::list(nils), kw("CLOSED"),
       lisp::nil(), kw("PERIODIC"), lisp::nil(), kw("SISL-INTERPOLATION"), lisp::nil(), kw("DIR"), tangents});
  // A fault inside the geometry kernel gives no curve: the segment is
  // refused, saying so (unmade_segment_problem).
  if (!made.ok && kernel_failed(made.error)) {
    spline_failed() = true;
    return lisp::nil();
  }
  LAOBJ* curve = lisp::checked(made).value();
  if (lisp::is_nil(curve)) return lisp::nil();
  LAOBJ* body = w.body;
  if (frame::truthy(pcall("K2", "EMPTYP", {body})))
    body = pcall("K2", "MAKE-BODY-FROM-CVS", {lisp::list({curve})});
  else
    pcall("K2", "ADD-CV-TO-WIRE-BODY", {curve, body});
  pcall("ELAN", "ADD_BODY_TO_PART", {w.item, body});
  return kcall("FIND-EDGE-BY-CURVE", {body, curve});
}

// What edge-by-two-pts shows for a segment type it cannot draw.
constexpr const char* kUnsupportedType = "~A type is not yet supported";

LAOBJ* edge_by_two_pts(const Args& a) {
  LAOBJ* type = a["seg-type"];
  if (lisp::eq(type, kw("LINE"))) return kcall("STRAIGHT-EDGE-BY-TWO-PTS", {a["end-points"], a["wire-part"]});
  if (lisp::eq(type, kw("CIRCULAR-ARC")))
    return kcall("ARC-EDGE-BY-THREE-PTS", {a["end-points"], a["sub-points"], a["wire-part"]});
  if (lisp::eq(type, kw("SPLINE-ARC")))
    return kcall("SPLINE-EDGE-BY-TWO-POINTS", {a["end-points"], a["sub-points"], a["dirs"], a["wire-part"]});
  tell_path_refusal(format(kUnsupportedType, {type}));
  return lisp::nil();
}

}  // namespace

// A row's segment is made from its own data only: an arc needs the point
// halfway along it and its end point, a spline its interpolation points, each
// a 3D point. A row that cannot give its segment is refused by name, so that
// the preview, the rules and the build never draw the path short of it.
std::string path_row_problem(LAOBJ* element, long long index, bool last, LAOBJ* rows) {
  const std::string point_n = "point " + std::to_string(index + 1) + " of the path";
  LAOBJ* first = lisp::is_cons(element) ? lisp::car(element) : lisp::nil();
  LAOBJ* type = index > 0 && lisp::is_cons(element) ? lisp::nth(element, 2) : lisp::nil();
  const bool arc = lisp::eq(type, kw("CIRCULAR-ARC"));
  const bool spline = lisp::eq(type, kw("SPLINE-ARC"));
  const char* noun = arc ? "arc" : spline ? "spline" : "segment";
  const std::string segment =
      std::string("the ") + noun + " from point " + std::to_string(index) + " to point " + std::to_string(index + 1);
  if (!lisp::is_cons(first) && !host::wire::point_coordinates(first))
    return point_n + " is not a 3D point; enter the point again";
  // The row's own point: the last of its sub-points when it has them.
  LAOBJ* end = first;
  for (LAOBJ* l = first; lisp::is_cons(l); l = lisp::cdr(l)) end = lisp::car(l);
  const bool end_known = !lisp::is_cons(first) || point_value(end);
  // The way is made (and tried) only for a row refused.
  const auto as_line = [&] {
    const std::string line =
        end_known
            ? segment_made_a_line(index, end, last, lisp::is_cons(element) ? lisp::nth(element, 1) : lisp::nil(), rows)
            : std::string("make that segment a line");
    return line.empty() ? line : "; " + line;
  };
  const auto no_middle = [&] {
    return segment + " has no middle point, and an arc is drawn through its middle point to its end point" + as_line();
  };
  // A type no builder draws makes no edge: told in the words the edge builder
  // uses, once, for the row.
  if (index > 0 && !arc && !spline && !lisp::eq(type, kw("LINE")))
    return segment + " cannot be made: " + lisp::to_utf8(format(kUnsupportedType, {type})) + as_line();
  if (!lisp::is_cons(first)) return arc ? no_middle() : std::string();
  std::size_t count = 0;
  LAOBJ* l = first;
  for (; lisp::is_cons(l); l = lisp::cdr(l), ++count)
    if (!point_value(lisp::car(l))) break;
  if (!lisp::is_nil(l)) {
    if (index == 0) return point_n + " holds sub-points that are not 3D points; enter the point again";
    const char* held = arc ? "a middle or end point" : spline ? "interpolation points" : "points";
    return segment + " holds " + held + " that are not 3D points; enter its points again";
  }
  if (!arc || count == 2) return {};
  if (count < 2) return no_middle();
  return segment + " holds " + std::to_string(count) +
         " points, and an arc holds only its middle point and its end point; keep those two, or make that segment "
         "a spline";
}

std::string path_rows_problem(LAOBJ* points_rad_list) {
  long long index = 0;
  for (LAOBJ* l = points_rad_list; lisp::is_cons(l); l = lisp::cdr(l), ++index)
    if (std::string problem = path_row_problem(lisp::car(l), index, !lisp::is_cons(lisp::cdr(l)), points_rad_list);
        !problem.empty())
      return problem;
  return {};
}

std::string path_rows_missing(LAOBJ* points_rad_list) {
  LAOBJ* rows = kcall("KRO-NUM-TABLE-ROWS");
  const long long read = static_cast<long long>(lisp::length(points_rad_list));
  if (!lisp::is_integer(rows) || lisp::to_integer(rows) <= read) return {};
  // A customized reader may answer fewer rows on purpose: only a row that
  // truly lacks a coordinate is named.
  if (!lisp::is_nil(kcall("KRO-READ-COORD-FROM-LTAB", {lisp::integer(read)}))) return {};
  return "point " + std::to_string(read + 1) +
         " of the path lacks a coordinate; enter its x, y and z again, or delete the point";
}

std::string path_table_problem(LAOBJ* points_rad_list) {
  if (std::string missing = path_rows_missing(points_rad_list); !missing.empty()) return missing;
  return path_rows_problem(points_rad_list);
}

LAOBJ* path_attach_feedback_attr(LAOBJ* entity, LAOBJ* key, LAOBJ* value) { return attach_attr(entity, key, value); }
LAOBJ* path_inq_feedback_attr(LAOBJ* entity, LAOBJ* key) { return inq_attr(entity, key); }

void register_path_geometry_functions() {
  // The points-rad list.
  def("CREATE-POINTS-RAD-LIST", "(&key (start 0) num-rows)",
      [](const Args& a) { return create_points_rad_list(a["start"], a["num-rows"]); });
  own_radius_reader().keep();
  def("GET-COORD-FROM-POINTS-LIST", "(points-rad-list index &key sub-points)", [](const Args& a) -> Values {
    if (!lisp::is_integer(a["index"])) return lisp::nil();
    long long i = lisp::to_integer(a["index"]);
    return frame::truthy(a["sub-points"]) ? sub_points(a["points-rad-list"], i) : end_point(a["points-rad-list"], i);
  });
  def("GET-RAD-FROM-POINTS-LIST", "(points-rad-list index)",
      [](const Args& a) { return lisp::nth(element(a["points-rad-list"], a["index"]), 1); });
  def("GET-SEG-TYPE-FROM-POINTS-LIST", "(points-rad-list index)",
      [](const Args& a) { return lisp::nth(element(a["points-rad-list"], a["index"]), 2); });
  def("GET-DIRS-FROM-POINTS-LIST", "(points-rad-list index)",
      [](const Args& a) { return lisp::nth(element(a["points-rad-list"], a["index"]), 3); });
  def("CALC-DIRS-FROM-POINTS-LIST", "(points-rad-list row prev-edge)",
      [](const Args& a) { return calc_dirs(a["points-rad-list"], a["row"], a["prev-edge"]); });
  def("CALC-SEG-DIR", "(points-rad-list row radius)",
      [](const Args& a) { return calc_seg_dir(a["points-rad-list"], a["row"], a["radius"]); });

  // The "cable-path" attribute.
  def("ATTACH-FEEDBACK-ATTR", "(entity key value)",
      [](const Args& a) { return attach_attr(a["entity"], a["key"], a["value"]); });
  def("ATTACH-SEGMENT-ATTR", "(entity seg-num)",
      [](const Args& a) { return attach_attr(a["entity"], kw("SEGMENT"), a["seg-num"]); });
  def("INQ-FEEDBACK-ATTR", "(entity &key (key :values))",
      [](const Args& a) { return inq_attr(a["entity"], a.supplied("key") ? a["key"] : kw("VALUES")); });
  def("INQ-SEGMENT-ATTR", "(entity)", [](const Args& a) { return inq_attr(a["entity"], kw("SEGMENT")); });
  def("DETACH-FEEDBACK-ATTR", "(entity)", [](const Args& a) {
    return host_call("HOST-DETACH-ITEM-ATTRIBUTE",
                     {a["entity"], lisp::string(kAttr), kw("ATTACHMENT"), kw("CONTENTS")});
  });

  // The current wire feedback: a pathname that no longer resolves is none.
  def("GET-KRO-VAR-WIRE-FEEDBACK", "()", [](const Args&) -> Values {
    LAOBJ* name = get_kro_var(kw("WIRE-FEEDBACK"));
    return lisp::is_string(name) ? host_call("HOST-PATHNAME-TO-OBJ", {name}) : lisp::nil();
  });

  // Segment edges.
  def("EDGE-BY-TWO-PTS", "(end-points sub-points seg-type dirs wire-part)", edge_by_two_pts);
  def("STRAIGHT-EDGE-BY-TWO-PTS", "(end-points wire-part)",
      [](const Args& a) { return straight_edge(a["end-points"], a["wire-part"]); });
  def("ARC-EDGE-BY-THREE-PTS", "(end-points sub-points wire-part)",
      [](const Args& a) { return arc_edge(a["end-points"], a["sub-points"], a["wire-part"]); });
  def("SPLINE-EDGE-BY-TWO-POINTS", "(end-points sub-points dirs wire-part)",
      [](const Args& a) { return spline_edge(a["end-points"], a["sub-points"], a["dirs"], a["wire-part"]); });
  def("FIND-EDGE-BY-CURVE", "(body curve)", [](const Args& a) { return find_edge_by_curve(a["body"], a["curve"]); });
}

}  // namespace cables
