// The cable's points as the points table holds them: one point or the
// path's list read as host points, and rows converted between the model's
// coordinates and the cable part's own (the stored cable data).
#include "cables/model/cable_points.h"

#include <vector>

#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/points_table_cells.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace points_cells;

// Answers NIL as soon as one of the three cells is empty, so a half-filled row gives no point. The
// row is a 0-based index held as a Lisp integer; external turns the finished point from system
// units into the user's.
LAOBJ* read_coord(LAOBJ* row, bool external) {
  LAOBJ* table = points_table();
  LAOBJ* x = read_cell(table, row, kw("X_COOR"));
  LAOBJ* y = read_cell(table, row, kw("Y_COOR"));
  LAOBJ* z = read_cell(table, row, kw("Z_COOR"));
  if (lisp::is_nil(x) || lisp::is_nil(y) || lisp::is_nil(z)) return lisp::nil();
  LAOBJ* p = make_point(x, y, z);
  if (external) p = host("HOST-SYS-TO-USER-UNITS", {kw("3D-CRD"), p});
  return p;
}

// Converts a point or a direction between a part's own system and :global.
LAOBJ* xform(const char* call, LAOBJ* p, LAOBJ* source, LAOBJ* dest) {
  return host(call, {p, kw("SOURCE-SPACE"), source, kw("DEST-SPACE"), dest});
}

// Each result goes to the front of the list, so the list grows backwards and the last step turns
// it round; the sub points must keep their order along the path.
LAOBJ* convert_points(LAOBJ* points, LAOBJ* source, LAOBJ* dest) {
  LAOBJ* out = lisp::nil();
  for (LAOBJ* l = points; lisp::is_cons(l); l = lisp::cdr(l))
    out = lisp::cons(xform("HOST-VEC-XFORM", lisp::car(l), source, dest), out);
  return lisp::reverse(out);
}

LAOBJ* seg_type_for(LAOBJ* sub_points) { return kw(lisp::is_nil(sub_points) ? "LINE" : "SPLINE-ARC"); }

// Takes a row as a property list, not an index. Without a cable both spaces are :GLOBAL, so a row
// can be completed before any cable part exists.
LAOBJ* convert_row_from_table(LAOBJ* cable, LAOBJ* row, LAOBJ* dest_space) {
  LAOBJ* global = kw("GLOBAL");
  LAOBJ* space = lisp::is_nil(cable) ? global : cable;
  // Only :GLOBAL is recognised here; any other dest_space means the cable's own system, whatever
  // object was passed. So :GLOBAL converts from cable to :GLOBAL, and the rest from :GLOBAL to
  // cable.
  bool to_global = lisp::eq(dest_space, global);
  LAOBJ* source = to_global ? space : global;
  LAOBJ* dest = to_global ? global : space;
  LAOBJ* x = lisp::plist_get(row, kw("X_COOR"));
  LAOBJ* y = lisp::plist_get(row, kw("Y_COOR"));
  LAOBJ* z = lisp::plist_get(row, kw("Z_COOR"));
  // A row still lacking a coordinate goes back as it came: its sub points and plane stay
  // unconverted and it gets no segment type.
  if (lisp::is_nil(x) || lisp::is_nil(y) || lisp::is_nil(z)) return row;
  LAOBJ* p = xform("HOST-VEC-XFORM", make_point(x, y, z), source, dest);
  row = lisp::plist_put(row, kw("X_COOR"), coord_of(p, "GPNT3D-X"));
  row = lisp::plist_put(row, kw("Y_COOR"), coord_of(p, "GPNT3D-Y"));
  row = lisp::plist_put(row, kw("Z_COOR"), coord_of(p, "GPNT3D-Z"));
  LAOBJ* subs = lisp::plist_get(row, kw("SUB_POINTS"));
  // Sub points must move with the end point between the same two spaces, or the segment would mix
  // coordinates of both.
  if (!lisp::is_nil(subs)) row = lisp::plist_put(row, kw("SUB_POINTS"), convert_points(subs, source, dest));
  if (lisp::is_nil(lisp::plist_get(row, kw("SEG_TYPE"))))
    row = lisp::plist_put(row, kw("SEG_TYPE"), seg_type_for(subs));
  LAOBJ* plane = lisp::plist_get(row, kw("BND_PLANE"));
  // The plane is held as a direction, so it goes through the direction transform: it turns with
  // the part but is not shifted by the part's position.
  if (!lisp::is_nil(plane)) row = lisp::plist_put(row, kw("BND_PLANE"), xform("HOST-DIR-XFORM", plane, source, dest));
  return row;
}

// Stored rows come back completed and in model coordinates. The stored data
// are never changed: every row is a new list.
LAOBJ* convert_rows_from_attr(LAOBJ* cable, LAOBJ* rows) {
  // Stored rows are in the cable's own system, so without the cable there is nothing to convert
  // them from and the answer is NIL, not the rows unchanged.
  if (lisp::is_nil(cable)) return lisp::nil();
  LAOBJ* global = kw("GLOBAL");
  std::vector<lisp::Ref> out;
  for (LAOBJ* l = rows; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* row = lisp::car(l);
    // Empty entries are dropped, so the result can be shorter than the stored list and positions
    // in the two need not agree.
    if (lisp::is_nil(row)) continue;
    std::vector<lisp::Ref> v = lisp::to_vector(row);
    if (v.size() < 10 || v.size() > 12) lisp::error("A stored points row must have 10 to 12 values: ~S", {row});
    // Shorter rows are filled up with NIL, so that indexes 10 (sub points) and 11 (segment type)
    // can be read below. A row of 10 values thus ends up without sub points and with the type
    // :LINE.
    v.resize(12);
    LAOBJ* p = xform("HOST-VEC-XFORM", make_point(v[1], v[2], v[3]), cable, global);
    v[1] = coord_of(p, "GPNT3D-X");
    v[2] = coord_of(p, "GPNT3D-Y");
    v[3] = coord_of(p, "GPNT3D-Z");
    // A plane that is no finite vector is left as stored: its reader drops it.
    if (!lisp::is_nil(v[9]) && measure_cell_clause(9, v[9]).empty())
      v[9] = xform("HOST-DIR-XFORM", v[9], cable, global);
    if (!lisp::is_nil(v[10])) v[10] = convert_points(v[10], cable, global);
    if (lisp::is_nil(v[11])) v[11] = seg_type_for(v[10]);
    out.emplace_back(lisp::list(v));
  }
  return lisp::list(out);
}

// Answers NIL for anything that is no selectable item. With transform the :POINTS entry is
// replaced by rows in model coordinates; without it the rows stay in the cable's own system.
LAOBJ* get_cable_attr(LAOBJ* cable, bool transform) {
  if (!is_sel_item(cable)) return lisp::nil();
  LAOBJ* name = kvalue("*KRO-CABLE-DATA-ATTR*");
  LAOBJ* value = host("HOST-INQ-ITEM-ATTRIBUTE", {cable, name, kw("VALUES"), kw("ATTACHMENT"), kw("CONTENTS")});
  // The attribute attached to the contents wins; the plain inquiry is asked only when the contents
  // carry none.
  if (lisp::is_nil(value)) value = host("HOST-INQ-ITEM-ATTRIBUTE", {cable, name, kw("VALUES")});
  if (transform && !lisp::is_nil(value))
    value = lisp::plist_put(value, kw("POINTS"), convert_rows_from_attr(cable, lisp::plist_get(value, kw("POINTS"))));
  return value;
}

// Points are counted from 1 here. With 5 points, 2 reads row 1, :LAST reads row 4, and -1 becomes
// number 4 and reads row 3, the point before the last. With zero_is_last, 0 means the last point,
// which makes 0, -1, -2 one run backwards from the end.
LAOBJ* get_cable_point(LAOBJ* n, bool zero_is_last, LAOBJ* d_type) {
  long long count = row_count(points_table());
  long long number;
  if (lisp::eq(n, kw("LAST")))
    number = count;
  else if (!lisp::is_integer(n))
    lisp::type_error(n, "(OR INTEGER (MEMBER :LAST))");
  else if (lisp::to_integer(n) == 0 && zero_is_last)
    number = count;
  else if (lisp::to_integer(n) < 0)
    number = count + lisp::to_integer(n);
  else
    number = lisp::to_integer(n);
  LAOBJ* row = lisp::integer(number - 1);
  if (lisp::eq(d_type, kw("SEG-TYPE"))) return read_cell(points_table(), row, kw("SEG_TYPE"));
  if (lisp::eq(d_type, kw("SUB-POINTS"))) return read_cell(points_table(), row, kw("SUB_POINTS"));
  if (lisp::eq(d_type, kw("COORD"))) return read_coord(row, false);
  // An unknown d_type is reported to the user and answered with NIL, while a wrong n has already
  // raised a type error above.
  show_error(format("~A is unkown data type for get-cable-point", {d_type}));
  return lisp::nil();
}

// repeated: where a point repeats the one before it (0-based rows of the
// two), when the list is refused for it.
struct Repeat {
  // -1 means that no repeat was found; repeated_points_clause tests second for it.
  long long first = -1, second = -1;
};

// NIL for rows takes the whole table, an integer one row, and a list those rows in the order
// given. NIL comes back both for no points and for a refused repeat; only the filled-in repeated
// tells the two apart.
LAOBJ* points_list(LAOBJ* rows, bool allow_null_vecs, bool with_sub_points, Repeat* repeated = nullptr) {
  std::vector<long long> indexes;
  if (lisp::is_nil(rows)) {
    for (long long i = 0, n = row_count(points_table()); i < n; ++i) indexes.push_back(i);
  } else if (lisp::is_integer(rows)) {
    indexes.push_back(lisp::to_integer(rows));
  } else {
    for (LAOBJ* l = rows; lisp::is_cons(l); l = lisp::cdr(l)) indexes.push_back(lisp::to_integer(lisp::car(l)));
  }
  std::vector<lisp::Ref> points;
  lisp::Ref previous_single;  // the single point the previous row contributed
  long long previous_index = -1;
  for (long long index : indexes) {
    LAOBJ* row = read_row(lisp::integer(index));
    if (lisp::is_nil(row)) continue;
    LAOBJ* subs = lisp::plist_get(row, kw("SUB_POINTS"));
    if (with_sub_points && !lisp::is_nil(subs)) {
      for (LAOBJ* s = subs; lisp::is_cons(s); s = lisp::cdr(s)) points.emplace_back(lisp::car(s));
      // After a row that gave sub points there is no single point to compare with, so the next row
      // is accepted wherever it lies.
      previous_single = lisp::Ref();
      continue;
    }
    LAOBJ* x = lisp::plist_get(row, kw("X_COOR"));
    LAOBJ* y = lisp::plist_get(row, kw("Y_COOR"));
    LAOBJ* z = lisp::plist_get(row, kw("Z_COOR"));
    // An incomplete row is skipped without clearing previous_single. If row 1 is incomplete, row 2
    // is compared with row 0, and a repeat is recorded as rows 0 and 2.
    if (lisp::is_nil(x) || lisp::is_nil(y) || lisp::is_nil(z)) continue;
    LAOBJ* p = make_point(x, y, z);
    if (!allow_null_vecs && !lisp::is_nil(previous_single) &&
        frame::truthy(host("HOST-VEC-EQUAL-P", {p, previous_single.get()}))) {
      // The first repeat ends the search and discards the points gathered so far; the caller gets
      // no partial list.
      if (repeated) *repeated = {previous_index, index};
      return lisp::nil();
    }
    previous_single = p;
    previous_index = index;
    points.emplace_back(p);
  }
  return lisp::list(points);
}

}  // namespace

// Sub points are left out, so every complete row is compared by its own coordinates. An empty
// table also yields NIL, which is why second is tested too. Rows 1 and 2 are told as points 2 and
// 3, since people count from 1.
std::string repeated_points_clause() {
  Repeat r;
  if (!lisp::is_nil(points_list(lisp::nil(), false, false, &r)) || r.second < 0) return {};
  return "points " + std::to_string(r.first + 1) + " and " + std::to_string(r.second + 1) + " are both at " +
         point_as_typed(read_coord(lisp::integer(r.second), false));
}

void register_cable_points_functions() {
  def("KRO-READ-COORD-FROM-LTAB", "(row &key units)",
      [](const Args& a) { return read_coord(a["row"], lisp::eq(a["units"], kw("EXTERNAL"))); });
  def("GET-CABLE-POINT", "(n &key 0=last d-type)", [](const Args& a) {
    return get_cable_point(a["n"], frame::truthy(a["0=last"]), a.supplied("d-type") ? a["d-type"] : kw("COORD"));
  });
  def("KRO-GET-POINTS-TABLE-ROW", "(cable row dest-space)", [](const Args& a) -> Values {
    LAOBJ* row = read_row(a["row"]);
    if (lisp::is_nil(row)) return lisp::nil();
    return convert_row_from_table(a["cable"], row, a["dest-space"]);
  });
  def("KRO-GET-POINTS-LIST", "(cable &key (allow-null-vecs t) rows with-sub-points)", [](const Args& a) {
    // Leaving the key out allows repeated points; only an explicit NIL turns the check on.
    bool allow = !a.supplied("allow-null-vecs") || frame::truthy(a["allow-null-vecs"]);
    return points_list(a["rows"], allow, frame::truthy(a["with-sub-points"]));
  });

  // Conversions and stored data.
  def("KRO-CONVERT-CABLE-POINTS-FROM-TABLE", "(cable row dest-space)",
      [](const Args& a) { return convert_row_from_table(a["cable"], a["row"], a["dest-space"]); });
  def("KRO-CONVERT-CABLE-POINTS-FROM-ATTR", "(cable rows)",
      [](const Args& a) { return convert_rows_from_attr(a["cable"], a["rows"]); });
  def("GET-KRO-CABLE-ATTR", "(cable &key (xform t))",
      [](const Args& a) { return get_cable_attr(a["cable"], !a.supplied("xform") || frame::truthy(a["xform"])); });
}

}  // namespace cables
