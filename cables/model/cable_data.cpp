#include "cables/model/cable_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/solid_measure.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/stored_record.h"
#include "cables/model/stored_rows.h"
#include "cables/preview/point_markers.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/logical_tables.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* units_keyword(bool internal_units) { return kw(internal_units ? "INTERNAL" : "EXTERNAL"); }

// ---------------------------------------------------------------- catalog lookups

LAOBJ* comp_data(LAOBJ* name, LAOBJ* column, bool internal_units) {
  LAOBJ* table = generate_table_name(get_cable_var(kw("SHAPE-UID")), false);
  return host_call("HOST-READ-LOGICAL-TABLE-CELL", {table, kw("PLIST"), lisp::list({kw("PART_NUM"), name}),
                                                    kw("COLUMN"), column, kw("UNITS"), units_keyword(internal_units)});
}

// A size parameter: from the cable's shape parameters, else from the default
// shape's size table at the size the text names.
LAOBJ* cable_data(LAOBJ* size, LAOBJ* column, bool internal_units) {
  LAOBJ* params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  LAOBJ* value = lisp::is_nil(params) ? lisp::nil() : lisp::plist_get(params, column);
  if (lisp::is_nil(value)) {
    LAOBJ* number = stored_number(size);
    if (!lisp::is_nil(number))
      value = host_call("HOST-READ-LOGICAL-TABLE-CELL", {default_shape_uid(), kw("PLIST"),
                                                         lisp::list({kw("CABLE_DIA"), number}), kw("COLUMN"), column});
  }
  if (lisp::is_nil(value) && lisp::eq(column, kw("MIN_STR_DIST"))) value = lisp::integer(0);
  if (!internal_units && lisp::is_real(value)) value = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), value});
  return value;
}

// ---------------------------------------------------------------- size text

// One value of a size text: a number in user units as a person types it,
// anything else as it prints.
std::string size_value_text(LAOBJ* uid, LAOBJ* column, LAOBJ* v, bool all_units) {
  LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column});
  bool convert = lisp::eq(type, kw("LENGTH")) ||
                 (all_units && lisp::is_real(v) && (lisp::eq(type, kw("ANGLE")) || lisp::eq(type, kw("MASS"))));
  // An exact number beyond a double reads with its exponent in any unit.
  if (lisp::is_real(v) && !finite_real(v)) return real_as_typed(v);
  if (convert && lisp::is_real(v)) v = host_call("HOST-SYS-TO-USER-UNITS", {type, v});
  return lisp::is_real(v) ? real_as_typed(v) : lisp::princ(v);
}

bool same_value(LAOBJ* a, LAOBJ* b) {
  if (lisp::is_real(a) && lisp::is_real(b)) {
    double x = lisp::to_double(a), y = lisp::to_double(b);
    return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
  }
  return frame::truthy(frame::call(frame::sym("CL", "EQUAL"), {a, b}));
}

// Whether a size text, read by the size check as a typed size is, gives the
// parameters again (every column of the shape's table either holds).
bool reads_back(LAOBJ* uid, const std::string& text, LAOBJ* params) {
  lisp::Ref kept(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  lisp::Result r = lisp::call(ksym("IS-CABLE-DATA-VALID"), {uid, lisp::string(text)});
  lisp::Ref read(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), kept);
  if (!r.ok || !lisp::eq(r.value(), kw("OK"))) return false;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    if (!same_value(lisp::plist_get(read, lisp::car(l)), lisp::plist_get(params, lisp::car(l)))) return false;
  return true;
}

// Whether a size text stored by a session in any of the user's units (mm or
// inch, degree or radian) reads back to the parameters: the session's units
// are put back whatever the reading does.
bool names_size_in_some_units(LAOBJ* uid, const std::string& text, LAOBJ* params) {
  lisp::Ref kept(host_call("HOST-SET-USER-UNITS"));
  bool named = false;
  try {
    for (const char* length : {"MM", "INCH"})
      for (const char* angle : {"DEG", "RAD"}) {
        host_call("HOST-SET-USER-UNITS", {kw("LENGTH"), kw(length), kw("ANGLE"), kw(angle)});
        if (!named) named = reads_back(uid, text, params);
      }
  } catch (...) {
    host_call("HOST-SET-USER-UNITS",
              {kw("LENGTH"), lisp::plist_get(kept, kw("LENGTH")), kw("ANGLE"), lisp::plist_get(kept, kw("ANGLE"))});
    throw;
  }
  host_call("HOST-SET-USER-UNITS",
            {kw("LENGTH"), lisp::plist_get(kept, kw("LENGTH")), kw("ANGLE"), lisp::plist_get(kept, kw("ANGLE"))});
  return named;
}

// Sets :cable_dia to the size text of the parameters: the key-column values
// of the shape's size table in user units, joined by blanks. Parameters that
// the key values would not give back (a size typed with more values than its
// keys, away from the catalog's row) are written with every column's value
// in the table's order, as they were typed, so the text the dialog shows is
// the size that is checked and built. Parameters that lack a key column's
// value leave the text as it is rather than show a size nobody chose.
LAOBJ* convert_cable_dia(LAOBJ* params, LAOBJ* uid) {
  if (lisp::is_nil(params)) params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  if (lisp::is_nil(uid)) uid = get_cable_var(kw("SHAPE-UID"));
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})) || !lisp::is_list(params)) return lisp::nil();
  std::string text;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
       l = lisp::cdr(l)) {
    LAOBJ* v = lisp::plist_get(params, lisp::car(l));
    if (lisp::is_nil(v)) return lisp::nil();
    text += (text.empty() ? "" : " ") + size_value_text(uid, lisp::car(l), v, false);
  }
  if (!reads_back(uid, text, params)) {
    std::string all;
    for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l)) {
      LAOBJ* v = lisp::plist_get(params, lisp::car(l));
      if (lisp::is_nil(v)) break;
      all += (all.empty() ? "" : " ") + size_value_text(uid, lisp::car(l), v, true);
    }
    if (reads_back(uid, all, params)) text = all;
  }
  return set_cable_var(kw("CABLE_DIA"), lisp::string(text));
}

// ---------------------------------------------------------------- a built cable read back

LAOBJ* comps_table_row(LAOBJ* entry) {
  std::vector<lisp::Ref> row{lisp::integer(0)};
  for (const char* key : {"COMPONENT", "ROT_ANGLE", "COLOR", "DIST_LEN", "DIST_PERC", "DIST_TYPE", "FROM_END"})
    row.emplace_back(lisp::plist_get(entry, kw(key)));
  return lisp::list(row);
}

// A table's rows as value lists, in the units given for restoring them.
LAOBJ* table_rows_of(LAOBJ* table) {
  std::vector<lisp::Ref> rows;
  LAOBJ* n = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table});
  for (long long i = 0, count = lisp::is_integer(n) ? lisp::to_integer(n) : 0; i < count; ++i) {
    std::vector<lisp::Ref> values;
    LAOBJ* row =
        host_call("HOST-READ-LOGICAL-TABLE-ROW", {table, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
    for (LAOBJ* l = row; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
      values.emplace_back(lisp::car(lisp::cdr(l)));
    rows.emplace_back(lisp::list(values));
  }
  return lisp::list(rows);
}

LAOBJ* comps_row_units() {
  LAOBJ* n = lisp::nil();
  return lisp::list({n, n, kw("RAD"), n, kw("MM"), n, n, n});
}

Values read_cable_data_into_state(LAOBJ* cable, LAOBJ* data);

// All or nothing: the cable state, the part being edited and both tables
// come back as they were when any stored value cannot be taken.
Values read_cable_data(LAOBJ* cable) {
  LAOBJ* unreadable = stored_data_refusal(cable);
  if (!lisp::is_nil(unreadable)) lisp::error("~A", {unreadable});
  LAOBJ* data = kcall("GET-KRO-CABLE-ATTR", {cable, kw("XFORM"), lisp::t()});
  if (lisp::is_nil(data)) return lisp::nil();
  KeptCable kept;
  try {
    return read_cable_data_into_state(cable, data);
  } catch (...) {
    kept.restore();
    throw;
  }
}

// Whether the modeler can draw a cable of shape uid at params: the size's
// limits, then the shape's own function on a trial profile.
bool drawable(LAOBJ* uid, LAOBJ* params) {
  return lisp::is_string(uid) && lisp::is_cons(params) && frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})) &&
         lisp::is_nil(size_refusal(uid, params)) &&
         lisp::is_nil(kcall_if_defined("KRO-SECTION-REFUSAL", {uid, params}));
}

// Whether uid names a shape the site registers with a size table.
bool registered_shape(LAOBJ* uid) {
  return lisp::is_string(uid) && frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})) &&
         !lisp::is_nil(host_call(
             "HOST-READ-LOGICAL-TABLE-CELL",
             {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("UID")}));
}

// A row of the size table uid (internal units), NIL when it cannot be read.
LAOBJ* size_row(LAOBJ* uid, LAOBJ* row) {
  lisp::Result r = lisp::call(oli("HOST-READ-LOGICAL-TABLE-ROW"), {uid, kw("ROW"), row, kw("UNITS"), kw("INTERNAL")});
  return r.ok ? r.value() : lisp::nil();
}

// The catalog sizes of shape uid, nearest the stored values first: by the
// distance of their key values from the stored ones a size holds as
// numbers (a size that holds none is as near as any), then in the catalog's
// order.
std::vector<lisp::Ref> sizes_nearest(LAOBJ* uid, LAOBJ* stored) {
  // Values of a size only a proper property list holds.
  bool readable = stored_record::value_problem(*stored_record::find_key("PROP_LIST"), stored, lisp::nil()).empty();
  std::vector<std::pair<double, lisp::Ref>> rows;
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid});
  LAOBJ* n = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {uid});
  for (long long i = 0, count = lisp::is_integer(n) ? lisp::to_integer(n) : 0; i < count; ++i) {
    lisp::Ref row(size_row(uid, lisp::integer(i)));
    double away = 0.0;
    for (LAOBJ* l = keys; readable && lisp::is_cons(l); l = lisp::cdr(l)) {
      LAOBJ* want = lisp::plist_get(stored, lisp::car(l));
      LAOBJ* have = lisp::plist_get(row, lisp::car(l));
      if (finite_real(want) && finite_real(have)) {
        double d = lisp::to_double(have) - lisp::to_double(want);
        away += d * d;
      }
    }
    rows.emplace_back(std::isfinite(away) ? away : HUGE_VAL, row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<lisp::Ref> out;
  for (auto& r : rows) out.push_back(r.second);
  return out;
}

// The size a cable whose stored size is refused keeps. A shape the site
// registers stays the cable's shape: the cable takes a size of it the
// modeler can draw, the default row when it is the default shape, else the
// catalog size nearest the stored one; none (NIL parameters) when no size
// of the shape can be drawn. A shape not registered here takes the default
// shape's size, the one a new cable starts with (never one the cable state
// holds from the cable edited before); NIL for both when it cannot be
// drawn. Answers the shape uid and its parameters.
std::pair<lisp::Ref, lisp::Ref> size_to_keep(LAOBJ* uid, LAOBJ* stored_params) {
  LAOBJ* shape = kvalue("*KRO-DEFAULT-SHAPE-PARAMS*");
  LAOBJ* default_uid = lisp::is_cons(shape) ? lisp::car(shape) : lisp::nil();
  bool is_default =
      lisp::is_string(default_uid) && lisp::is_string(uid) && lisp::to_utf8(default_uid) == lisp::to_utf8(uid);
  if (registered_shape(uid)) {
    lisp::Ref keep(uid);
    if (is_default) {
      lisp::Ref row(size_row(uid, lisp::nth(shape, 1)));
      if (drawable(uid, row)) return {keep, row};
    }
    for (const lisp::Ref& row : sizes_nearest(uid, stored_params))
      if (drawable(uid, row)) return {keep, row};
    return {keep, lisp::Ref()};
  }
  if (lisp::is_string(default_uid) && frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {default_uid}))) {
    lisp::Ref row(size_row(default_uid, lisp::nth(shape, 1)));
    if (drawable(default_uid, row)) return {lisp::Ref(default_uid), row};
  }
  return {lisp::Ref(), lisp::Ref()};
}

// A legacy cable's diameter: the number its size text starts with.
LAOBJ* legacy_diameter(LAOBJ* stored) { return stored_number(lisp::plist_get(stored, kw("CABLE_DIA"))); }

// Why the stored size (of the stored cable state) cannot be taken, in the
// cable's words; NIL when it can.
LAOBJ* stored_size_refusal(LAOBJ* stored) {
  bool legacy = lisp::is_nil(lisp::plist_get(stored, kw("SHAPE-UID")));
  LAOBJ* diameter = legacy ? legacy_diameter(stored) : lisp::nil();
  if (legacy && lisp::is_nil(diameter)) {
    LAOBJ* text = lisp::plist_get(stored, kw("CABLE_DIA"));
    std::string shown = stored_record::value_text(text);
    std::string why = lisp::is_nil(text) ? "the cable stores no size"
                      : shown.empty()    ? "its stored size cannot be read"
                                         : "its stored size is " + shown;
    return display_error(kw("STORED-SIZE-NOT-A-NUMBER"), lisp::list({lisp::string(why)}), false);
  }
  lisp::Ref uid(legacy ? default_shape_uid() : lisp::plist_get(stored, kw("SHAPE-UID")));
  // A shape this site does not register (the default shape an early
  // release's record is completed with, or a shape an early release named)
  // has no size table and no function: no size of it can be judged or drawn.
  if (lisp::is_string(uid) && !frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid.get()})))
    return display_error(kw("STORED-SHAPE-NOT-REGISTERED"), lisp::list({uid.get()}), false);
  lisp::Ref params(legacy ? lisp::list({kw("DIAMETER"), diameter})
                          : lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS")));
  if (!legacy) {
    const stored_record::Key* key = stored_record::find_key("CURRENT-SHAPE-PARAMS");
    std::string why = stored_record::value_problem(*key, params, stored);
    // No values for a shape whose size table names the values it needs.
    if (why.empty() && lisp::is_nil(params) && lisp::is_string(uid) &&
        frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})))
      why = "it holds no values";
    if (!why.empty()) return display_error(kw("STORED-SIZE-UNREADABLE"), lisp::list({lisp::string(why)}), false);
  }
  if (LAOBJ* refused = size_refusal(uid, params); !lisp::is_nil(refused)) return refused;
  // Where only catalog values are taken, a size typed is one of the catalog's
  // rows: so is a size stored.
  if (frame::truthy(kvalue("*KRO-ONLY-USE-TABLE-VALUES*")) && lisp::is_string(uid) &&
      frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))) {
    LAOBJ* match = lisp::nil();
    for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
         l = lisp::cdr(l))
      match = lisp::plist_put(match, lisp::car(l), lisp::plist_get(params, lisp::car(l)));
    if (lisp::is_nil(host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("PLIST"), match, kw("UNITS"), kw("INTERNAL")})))
      return display_error(kw("VALUE-OUTSIDE-RANGE"), lisp::nil(), false);
  }
  // The shape's own function draws it on a trial profile, as a typed size is.
  return kcall_if_defined("KRO-SECTION-REFUSAL", {uid, params});
}

// The size of the stored shape uid the build's stamp of record names, in
// the shape's columns, where the modeler can draw it; NIL otherwise (no
// stamp, a stamp of another shape).
LAOBJ* stamped_size(LAOBJ* record, LAOBJ* uid) {
  LAOBJ* stamp = lisp::is_cons(record) ? lisp::plist_get(record, kw("BUILT")) : lisp::nil();
  if (!lisp::is_cons(stamp) || !lisp::is_string(uid)) return lisp::nil();
  LAOBJ* built_uid = lisp::plist_get(stamp, kw("SHAPE-UID"));
  if (!lisp::is_string(built_uid) || lisp::to_utf8(built_uid) != lisp::to_utf8(uid)) return lisp::nil();
  lisp::Ref params(size_in_columns(uid, lisp::plist_get(stamp, kw("CURRENT-SHAPE-PARAMS"))));
  // Taken by the rule a stored size is (a catalog row where only those are).
  lisp::Ref as_stored(lisp::list({kw("SHAPE-UID"), uid, kw("CURRENT-SHAPE-PARAMS"), params}));
  return drawable(uid, params) && lisp::is_nil(stored_size_refusal(as_stored)) ? params.get() : lisp::nil();
}

// The shape and size a stored cable opens with: the stored ones (an early
// release's diameter taken as a size of the default shape), or, for a
// stored size the modeler cannot draw, the size its solid was built at
// where the build's stamp (record) names it, else the size kept
// (size_to_keep), and the refusal that says why.
struct OpenedSize {
  lisp::Ref refused, refused_uid, uid, params;
  bool built = false;  // the size kept is the one the solid was built at
};

OpenedSize opened_size(LAOBJ* stored, LAOBJ* record) {
  OpenedSize o;
  bool legacy = lisp::is_nil(lisp::plist_get(stored, kw("SHAPE-UID")));
  o.refused = lisp::Ref(stored_size_refusal(stored));
  o.refused_uid = lisp::Ref(legacy ? default_shape_uid() : lisp::plist_get(stored, kw("SHAPE-UID")));
  if (!lisp::is_nil(o.refused)) {
    if (lisp::Ref built(legacy ? lisp::nil() : stamped_size(record, o.refused_uid)); !lisp::is_nil(built)) {
      o.uid = o.refused_uid;
      o.params = built;
      o.built = true;
      return o;
    }
    // A shape not registered here: the shape and size its solid was built
    // at where the build's stamp names them, a shape this site draws.
    if (!registered_shape(o.refused_uid)) {
      lisp::Ref built_uid(stored_record::built_shape(record));
      if (lisp::Ref built(registered_shape(built_uid) ? stamped_size(record, built_uid) : lisp::nil());
          !lisp::is_nil(built)) {
        o.uid = built_uid;
        o.params = built;
        o.built = true;
        return o;
      }
    }
    auto [uid, params] =
        size_to_keep(o.refused_uid, legacy ? lisp::nil() : lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS")));
    o.uid = lisp::is_nil(uid) ? o.refused_uid : uid;
    o.params = params;
  } else if (legacy) {
    o.uid = o.refused_uid;
    o.params = lisp::Ref(lisp::list({kw("DIAMETER"), legacy_diameter(stored), kw("MIN_STR_DIST"), lisp::real(0.0)}));
  } else {
    // The size in its shape's columns, as the stamp and a bend-data file
    // read one.
    o.uid = o.refused_uid;
    o.params = lisp::Ref(size_in_columns(o.uid, lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS"))));
  }
  return o;
}

// The stored values as the cable opens with them: every value of a wrong
// kind named and replaced by the value a new cable starts with, the values
// that name a catalog entry (the connectors, the material) judged with the
// shape and size the cable opens with.
// A colour refused or missing takes the one the faces of the solid of part
// (where given) show.
stored_record::Mended opened_values(LAOBJ* stored, const OpenedSize& size, LAOBJ* record, LAOBJ* part = lisp::nil()) {
  lisp::Ref judged(frame::call(frame::cl("COPY-LIST"), {stored}));
  judged = lisp::Ref(lisp::plist_put(judged, kw("SHAPE-UID"), size.uid));
  judged = lisp::Ref(lisp::plist_put(judged, kw("CURRENT-SHAPE-PARAMS"), size.params));
  return stored_record::mended(judged, record, part);
}

// A stored size the modeler cannot draw (one an earlier release stored, a
// damaged or hand-made cable) never reaches the cable state: everything else
// of the cable loads, the size kept stays, and the answer's second value
// says so.
Values read_cable_data_into_state(LAOBJ* cable, LAOBJ* data) {
  // A shape missing or refused takes the one the build's stamp names: the
  // record is then no early release's, whose size is a diameter.
  stored_record::Mended shape = stored_record::mended_shape(lisp::plist_get(data, kw("PROP_LIST")), data);
  LAOBJ* raw = shape.prop_list;
  bool legacy = lisp::is_nil(lisp::plist_get(raw, kw("SHAPE-UID")));
  LAOBJ* diameter = legacy ? legacy_diameter(raw) : lisp::nil();
  OpenedSize size = opened_size(raw, data);
  stored_record::Mended mended = opened_values(raw, size, data, cable);
  // Remade keys are made anew, never carried as stored.
  mended.prop_list = stored_record::with_keys_remade(mended.prop_list);
  // A stored size refused (or missing) of a record without the stamp of
  // its build: the size of its shape's catalog its solid was built at,
  // where measuring the solid along the stored length tells it, as a
  // refused bend radius takes the one its rows were built at.
  if (!lisp::is_nil(size.refused) && !size.built && lisp::is_nil(lisp::plist_get(data, kw("BUILT")))) {
    set_cable_var(kw("PROP_LIST"), mended.prop_list);
    // Of the stored shape, where it is registered here.
    if (lisp::Ref built = solid_measure::catalog_size_swept(cable, size.refused_uid); !lisp::is_nil(built)) {
      size.uid = size.refused_uid;
      size.params = built;
      size.built = true;
      mended = opened_values(raw, size, data, cable);
      mended.prop_list = stored_record::with_keys_remade(mended.prop_list);
    }
  }
  LAOBJ* stored = mended.prop_list;

  set_cable_var(kw("PROP_LIST"), stored);
  if (legacy) {
    set_cable_var(kw("SHAPE-UID"), default_shape_uid());
    set_cable_var(kw("LUMOCABLEREV"), kvalue("*LUMOCABLEREV*"));
    if (!lisp::is_nil(diameter)) {
      set_cable_var(kw("CURRENT-SHAPE-PARAMS"),
                    lisp::list({kw("DIAMETER"), diameter, kw("MIN_STR_DIST"), lisp::real(0.0)}));
      set_cable_var(kw("CABLE_DIA"), lisp::string(real_as_typed(diameter)));
    }
  }
  lisp::Ref message;
  if (!lisp::is_nil(size.refused)) {
    set_cable_var(kw("SHAPE-UID"), size.uid);
    set_cable_var(kw("CURRENT-SHAPE-PARAMS"), size.params);
    set_cable_var(kw("CABLE_DIA"), lisp::string(""));
  }
  convert_cable_dia(lisp::nil(), lisp::nil());
  if (!lisp::is_nil(size.refused)) {
    message =
        lisp::is_nil(size.params)
            ? display_error(kw("STORED-SIZE-REFUSED-NONE-KEPT"), lisp::list({size.refused_uid, size.refused}), false)
            : display_error(kw(size.built ? "STORED-SIZE-REFUSED-BUILT-KEPT" : "STORED-SIZE-REFUSED"),
                            lisp::list({size.refused_uid, size.refused, get_cable_var(kw("CABLE_DIA")), size.uid}),
                            false);
  }
  // Values the stored size holds beyond its shape's columns are named once:
  // the cable takes the size without them, and OK stores it so.
  std::vector<std::string> outside =
      lisp::is_nil(size.refused) && !legacy
          ? keys_outside_columns(size.uid, lisp::plist_get(raw, kw("CURRENT-SHAPE-PARAMS")))
          : std::vector<std::string>{};
  if (!outside.empty()) {
    std::string list;
    for (std::size_t i = 0; i < outside.size(); ++i)
      list += (i == 0 ? "" : i + 1 == outside.size() ? " and " : ", ") + outside[i];
    std::string said = "The cable's stored size holds " + list + ", which the shape " + lisp::to_utf8(size.uid) +
                       " has no column for: the cable takes the size " + size_as_typed(size.uid, size.params) +
                       " without " + (outside.size() == 1 ? "it." : "them.");
    message = lisp::Ref(lisp::string(lisp::is_nil(message) ? said : lisp::to_utf8(message) + " " + said));
  }
  kcall("SET-KRO-CABLE-VAR-PART", {cable});
  set_kro_var(kw("PART_NUMBER"), host_call("HOST-INQ-OBJ-CONTENTS-NAME", {cable}));
  // Rows a build would not have written (a point without a bend radius, a
  // first point that ends a segment) are named and taken as a build writes
  // them: the dialog then holds what it builds.
  stored_record::Mended rows =
      stored_record::mended_rows(lisp::plist_get(data, kw("POINTS")), get_cable_var(kw("BEND_RAD")));
  kcall("KRO-CHANGE-POINTS-TABLE-CONTENTS", {kw("CONTENTS"), rows.prop_list});

  write_comps_table(get_cable_var(kw("COMP-LIST")));
  // One message: the size's, then each value's and each row's, the advice
  // to build said once for them all.
  std::string said =
      stored_record::said_together(lisp::is_nil(message) ? "" : lisp::to_utf8(message), {&shape, &mended, &rows});
  if (said.empty()) return lisp::t();
  return Values{lisp::t(), lisp::string(said)};
}

// ---------------------------------------------------------------- stored length

// The stored mode length converted into the asked mode, through the nominal
// length; connector values from the current shape's catalog.
LAOBJ* read_cable_length(LAOBJ* cable, bool physical) {
  if (!lisp::is_nil(stored_length_refusal(cable))) return lisp::nil();
  // The connectors and the mode as the cable opens with them.
  LAOBJ* record = cable_obj_p(cable);
  lisp::Ref raw(stored_record::mended_shape(lisp::plist_get(record, kw("PROP_LIST")), record).prop_list);
  lisp::Ref stored(opened_values(raw, opened_size(raw, record), record).prop_list);
  LAOBJ* length = lisp::plist_get(stored, kw("TOT_LENGTH"));
  bool stored_physical = lisp::eq(lisp::plist_get(stored, kw("LENGTH_MODE")), kw("PHYSICAL-LENGTH"));
  LAOBJ* conn1 = lisp::plist_get(stored, kw("CONN1"));
  LAOBJ* conn2 = lisp::plist_get(stored, kw("CONN2"));
  LAOBJ* nominal = kcall("KRO-MODE-LEN-TO-NOM-LEN", {length, frame::boolean(stored_physical), conn1, conn2});
  return kcall("KRO-NOM-LEN-TO-MODE-LEN", {nominal, frame::boolean(physical), conn1, conn2});
}

}  // namespace

// ---------------------------------------------------------------- seams

LAOBJ* size_text_to_store(LAOBJ* stored_text, LAOBJ* uid, LAOBJ* params, LAOBJ* text) {
  if (!lisp::is_string(stored_text) || !lisp::is_string(text) || !lisp::is_string(uid) || !lisp::is_cons(params))
    return text;
  if (lisp::to_utf8(stored_text) == lisp::to_utf8(text)) return stored_text;
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))) return text;
  return names_size_in_some_units(uid, lisp::to_utf8(stored_text), params) ? stored_text : text;
}

void write_comps_table(LAOBJ* comp_list) {
  std::vector<lisp::Ref> rows;
  for (LAOBJ* l = comp_list; lisp::is_cons(l); l = lisp::cdr(l)) rows.emplace_back(comps_table_row(lisp::car(l)));
  host_call("HOST-CHANGE-LOGICAL-TABLE-CONTENTS",
            {kvalue("*KRO-COMPS-TABLE*"), kw("CONTENTS"), lisp::list(rows), kw("UNITS"), comps_row_units()});
}

// The number a stored size text starts with ("12.5", "1/2", "0.5d0 mm"), as
// the text was always taken: its first word, read by the safe data reader.
// A word that does not start as a number is no number, and never interned.
LAOBJ* stored_number(LAOBJ* text) {
  if (lisp::is_real(text)) return text;
  if (!lisp::is_string(text)) return lisp::nil();
  std::string s = lisp::to_utf8(text);
  std::size_t start = s.find_first_not_of(" \t\n\r");
  if (start == std::string::npos) return lisp::nil();
  std::size_t end = std::min(s.find_first_of(" \t\n\r", start), s.size());
  std::string word = s.substr(start, end - start);
  if (word.find_first_not_of("0123456789+-./eEsSfFdDlL") != std::string::npos ||
      word.find_first_of("0123456789") == std::string::npos || std::strchr("0123456789+-.", word[0]) == nullptr)
    return lisp::nil();
  plain_data::ReadResult r = plain_data::read(word, lisp::find_package("KEYWORD"));
  return r.ok && finite_real(r.value()) ? r.value() : lisp::nil();
}

namespace {

// stored_data_refusal(), of the cable as a reference when reference (its
// name) is given.
LAOBJ* stored_data_refusal(LAOBJ* cable, LAOBJ* reference) {
  LAOBJ* data = cable_obj_p(cable);
  if (lisp::is_nil(data)) return lisp::nil();
  // The record as it is stored, whole, against its description.
  if (LAOBJ* refused = stored_record::record_refusal(data, reference); !lisp::is_nil(refused)) return refused;
  // The points as they load: in model coordinates, then as the points
  // table takes them.
  lisp::Result placed = lisp::call(ksym("GET-KRO-CABLE-ATTR"), {cable, kw("XFORM"), lisp::t()});
  std::string points = placed.ok ? points_contents_problem(lisp::plist_get(placed.value(), kw("POINTS")), true)
                                 : std::string("they cannot be placed in the model");
  if (points.empty()) return lisp::nil();
  if (lisp::is_nil(reference))
    return display_error(kw("STORED-POINTS-UNREADABLE"), lisp::list({lisp::string(points)}), false);
  return display_error(kw("REFERENCE-POINTS-UNREADABLE"), lisp::list({reference, lisp::string(points)}), false);
}

}  // namespace

LAOBJ* stored_data_refusal(LAOBJ* cable) { return stored_data_refusal(cable, lisp::nil()); }

LAOBJ* stored_length_refusal(LAOBJ* cable) {
  if (lisp::is_nil(cable_obj_p(cable)))
    return kcall("KRO-DISPLAY-ERROR", {kw("NOT-A-CABLE"), kw("DISPLAY"), lisp::nil()});
  // A record its check refuses holds no length to read: it is refused as a
  // reference, in the words of every refused reference.
  lisp::Ref name(host_call("HOST-INQ-OBJ-BASENAME", {cable}));
  if (LAOBJ* refused = stored_data_refusal(cable, name); !lisp::is_nil(refused)) return refused;
  LAOBJ* stored = lisp::plist_get(cable_obj_p(cable), kw("PROP_LIST"));
  LAOBJ* length = lisp::plist_get(stored, kw("TOT_LENGTH"));
  std::string why = lisp::is_nil(length)
                        ? std::string("it is missing")
                        : stored_record::value_problem(*stored_record::find_key("TOT_LENGTH"), length, stored);
  if (why.empty()) return lisp::nil();
  return display_error(kw("REFERENCE-LENGTH-REFUSED"), lisp::list({name.get(), lisp::string(why)}), false);
}

LAOBJ* stored_size_refused(LAOBJ* cable) {
  if (lisp::is_nil(cable_obj_p(cable)) || !lisp::is_nil(stored_data_refusal(cable))) return lisp::nil();
  // The size of the shape the cable opens with.
  LAOBJ* record = cable_obj_p(cable);
  return stored_size_refusal(stored_record::mended_shape(lisp::plist_get(record, kw("PROP_LIST")), record).prop_list);
}

LAOBJ* cable_obj_p(LAOBJ* obj) { return kcall("GET-KRO-CABLE-ATTR", {obj, kw("XFORM"), lisp::nil()}); }

LAOBJ* find_kro_cable_obj(LAOBJ* obj, bool must_exist) {
  // A name, or an empty part: the place where a new cable is to be built.
  if (lisp::is_string(obj) || frame::truthy(host_call("HOST-INQ-EMPTY-PART-P", {obj})))
    return must_exist ? lisp::nil() : obj;
  if (frame::truthy(cable_obj_p(obj))) return obj;
  // A pick of an object directly below the cable object finds the cable object.
  LAOBJ* parent = host_call("HOST-INQ-PARENT-OBJ", {obj});
  return frame::truthy(cable_obj_p(parent)) ? parent : lisp::nil();
}

KeptCable::KeptCable()
    : cable_vars_(frame::call(frame::cl("COPY-LIST"), {get_cable_var(kw("PROP_LIST"))})),
      kro_vars_(frame::call(frame::cl("COPY-LIST"), {kvalue("*KRO-VARS*")})),
      points_(table_rows_of(kvalue("*KRO-POINTS-TABLE*"))),
      comps_(table_rows_of(kvalue("*KRO-COMPS-TABLE*"))),
      points_revision_(host::tables::revision(kvalue("*KRO-POINTS-TABLE*"))),
      comps_revision_(host::tables::revision(kvalue("*KRO-COMPS-TABLE*"))) {}

// The tables take back what they held as it was: no check of the rows
// could refuse it.
void KeptCable::restore() const {
  set_cable_var(kw("PROP_LIST"), cable_vars_);
  // The markers on screen follow the transient state put back.
  lisp::Ref left(kvalue("*KRO-VARS*"));
  lisp::set_symbol_value(ksym("*KRO-VARS*"), frame::call(frame::cl("COPY-LIST"), {kro_vars_}));
  put_back_markers(left);
  if (host::tables::revision(kvalue("*KRO-POINTS-TABLE*")) != points_revision_)
    host_call("HOST-CHANGE-LOGICAL-TABLE-CONTENTS",
              {kvalue("*KRO-POINTS-TABLE*"), kw("CONTENTS"), points_, kw("UNITS"), points_row_units()});
  if (host::tables::revision(kvalue("*KRO-COMPS-TABLE*")) != comps_revision_)
    host_call("HOST-CHANGE-LOGICAL-TABLE-CONTENTS",
              {kvalue("*KRO-COMPS-TABLE*"), kw("CONTENTS"), comps_, kw("UNITS"), comps_row_units()});
}

void register_cable_data_functions() {
  // Catalog lookups (connectors: cable_lengths).
  def("KRO-GET-COMP-DATA", "(name &key col (units :external))",
      [](const Args& a) { return comp_data(a["name"], a["col"], lisp::eq(a["units"], kw("INTERNAL"))); });
  def("KRO-GET-CABLE-DATA", "(size &key col (units :internal))",
      [](const Args& a) { return cable_data(a["size"], a["col"], !lisp::eq(a["units"], kw("EXTERNAL"))); });

  // Length of a built cable.
  def("KRO-READ-CABLE-LENGTH", "(cable phy-len-mode)",
      [](const Args& a) { return read_cable_length(a["cable"], frame::truthy(a["phy-len-mode"])); });

  // Size text and stored data.
  def("KRO-CONVERT-CABLE_DIA-TO-USER-UNITS", "(&key shape-params shape-uid)",
      [](const Args& a) { return convert_cable_dia(a["shape-params"], a["shape-uid"]); });
  def("KRO-READ-CABLE-DATA", "(cable)", [](const Args& a) { return read_cable_data(a["cable"]); });

  // Cable objects.
  def("KRO-CABLE-OBJ-P", "(obj)", [](const Args& a) { return cable_obj_p(a["obj"]); });
  def("FIND-KRO-CABLE-OBJ", "(obj &key must-exist)",
      [](const Args& a) { return find_kro_cable_obj(a["obj"], frame::truthy(a["must-exist"])); });
  def("CHECK-KRO-CABLE-OBJ", "(obj)", [](const Args& a) -> Values {
    if (!lisp::is_nil(find_kro_cable_obj(a["obj"], true))) return kw("OK");
    return Values{kw("ERROR"), display_error(kw("NOT-A-CABLE"), lisp::nil(), false)};
  });
}

}  // namespace cables
