#include "cables/model/built_stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_record.h"
#include "cables/model/stored_values.h"

namespace cables::built_stamp {

using stored_values::same_number;

namespace {

// 64-bit FNV-1a.
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  void add(char tag) { add(&tag, 1); }
  void add(const std::string& s) {
    add(s.data(), s.size());
    add('\0');
  }
  void add(double d) {
    if (d == 0) d = 0;  // -0 is 0
    add(&d, sizeof d);
  }
};

bool is_point(LAOBJ* v) { return truthy(host_call("GPNT3D-P", {v})); }

// Walks a stored value natively: numbers by value, text by its characters,
// symbols by package and name, points by their coordinates, lists element
// by element. Nothing depends on the printer's settings.
void feed(Digest& d, LAOBJ* v, int depth) {
  if (depth > 64) {
    d.add('!');
    return;
  }
  if (lisp::is_nil(v)) {
    d.add('N');
  } else if (lisp::is_real(v)) {
    d.add('R');
    d.add(lisp::to_double(v));
  } else if (lisp::is_string(v)) {
    d.add('S');
    d.add(lisp::to_utf8(v));
  } else if (lisp::is_symbol(v)) {
    d.add(lisp::is_keyword(v) ? 'K' : 'Y');
    d.add(lisp::symbol_name(v));
  } else if (lisp::is_cons(v)) {
    d.add('(');
    LAOBJ* l = v;
    std::size_t n = 0;
    for (; lisp::is_cons(l) && n < 1000000; l = lisp::cdr(l), ++n) feed(d, lisp::car(l), depth + 1);
    if (!lisp::is_nil(l)) {
      d.add('.');
      feed(d, lisp::is_cons(l) ? lisp::nil() : l, depth + 1);
    }
    d.add(')');
  } else if (is_point(v)) {
    d.add('P');
    for (const char* axis : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
      LAOBJ* c = host_call(axis, {v});
      d.add(lisp::is_real(c) ? lisp::to_double(c) : NAN);
    }
  } else {
    d.add('O');
    d.add(lisp::shown(v));
  }
}

// Whether two bend radii are the same: none is only none, a number by its value.
bool same_radius(LAOBJ* a, LAOBJ* b) {
  if (!lisp::is_real(a) || !lisp::is_real(b)) return lisp::is_nil(a) == lisp::is_nil(b) && lisp::equal(a, b);
  return same_number(a, b);
}

// A proper property list (a stored value may be anything).
bool proper_plist(LAOBJ* x) {
  std::size_t n = 0;
  for (; lisp::is_cons(x) && n < 100000; x = lisp::cdr(x)) ++n;
  return lisp::is_nil(x) && n % 2 == 0;
}

// Whether two size parameter lists hold the same columns with the same
// values; a value that is no property list is no such size.
bool same_params(LAOBJ* a, LAOBJ* b) {
  if (!proper_plist(a) || !proper_plist(b)) return false;
  auto covered = [](LAOBJ* from, LAOBJ* in) {
    for (LAOBJ* l = from; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
      LAOBJ* x = lisp::car(lisp::cdr(l));
      LAOBJ* y = lisp::plist_get(in, lisp::car(l));
      if (lisp::is_real(x) && lisp::is_real(y) ? !same_number(x, y) : !lisp::equal(x, y)) return false;
    }
    return true;
  };
  return covered(a, b) && covered(b, a);
}

// A size as a person types it: the values of the shape's key columns (all
// columns when key gives the same text for both sizes), blank separated, a
// length in the user's unit.
std::string size_text(LAOBJ* uid, LAOBJ* params, bool key) {
  std::string text;
  bool table = lisp::is_string(uid) && truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}));
  LAOBJ* columns = table ? host_call(key ? "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS"
                                         : "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS",
                                     {uid})
                         : lisp::nil();
  auto add = [&](LAOBJ* column, LAOBJ* v) {
    if (lisp::is_nil(v)) return;
    bool length = table && lisp::eq(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column}), kw("LENGTH"));
    std::string one = length && finite_real(v) ? length_as_typed(lisp::to_double(v))
                      : lisp::is_real(v)       ? real_as_typed(v)
                                               : lisp::shown(v);
    text += (text.empty() ? "" : " ") + one;
  };
  if (lisp::is_cons(columns)) {
    for (LAOBJ* l = columns; lisp::is_cons(l); l = lisp::cdr(l))
      add(lisp::car(l), lisp::plist_get(params, lisp::car(l)));
  } else {
    for (LAOBJ* l = params; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
      add(lisp::car(l), lisp::car(lisp::cdr(l)));
  }
  return text;
}

// A stamp as the build writes it: a property list with the rows' digest and
// a size that is a property list too. Anything else is no stamp.
bool stamp_taken(LAOBJ* stamp) {
  return lisp::is_cons(stamp) && proper_plist(stamp) && lisp::is_string(lisp::plist_get(stamp, kw("POINTS"))) &&
         proper_plist(lisp::plist_get(stamp, kw("CURRENT-SHAPE-PARAMS")));
}

std::string shape_text(LAOBJ* uid) { return lisp::is_string(uid) ? lisp::to_utf8(uid) : "of no name"; }

// ---------------------------------------------------------------- connectors and components

bool same_connector(LAOBJ* a, LAOBJ* b) {
  if (is_no_connector(a) || is_no_connector(b)) return is_no_connector(a) && is_no_connector(b);
  return lisp::to_utf8(a) == lisp::to_utf8(b);
}

// A component entry as it places its component along the cable: its name,
// the kind of distance, the distance of that kind, the end it is measured
// from and its angle. Its colour places nothing. A value missing is NIL, as
// the placement reads it.
LAOBJ* placement(LAOBJ* entry) {
  auto get = [entry](const char* key) { return proper_plist(entry) ? lisp::plist_get(entry, kw(key)) : lisp::nil(); };
  LAOBJ* type = get("DIST_TYPE");
  bool percent = lisp::eq(type, kw("PERCENTAGE"));
  LAOBJ* end = get("FROM_END");
  lisp::Ref kind(lisp::is_nil(type) ? lisp::nil() : kw(percent ? "PERCENTAGE" : "DISTANCE"));
  lisp::Ref from(lisp::is_nil(end) ? lisp::nil() : kw(lisp::eq(end, kw("END")) ? "END" : "START"));
  return lisp::list({get("COMPONENT"), kind, get(percent ? "DIST_PERC" : "DIST_LEN"), from, get("ROT_ANGLE")});
}

// The placements of a list of component entries, in its order.
LAOBJ* placements(LAOBJ* comps) {
  std::vector<lisp::Ref> out;
  std::size_t n = 0;
  for (LAOBJ* l = comps; lisp::is_cons(l) && n < 10000; l = lisp::cdr(l), ++n)
    out.emplace_back(placement(lisp::car(l)));
  return lisp::list(out);
}

// Whether two lists of placements place the same components at the same
// places: numbers by value (an angle missing is 0), the rest as it is.
bool same_placements(LAOBJ* a, LAOBJ* b) {
  std::size_t n = 0;
  for (; lisp::is_cons(a) && lisp::is_cons(b) && n < 10000; a = lisp::cdr(a), b = lisp::cdr(b), ++n) {
    LAOBJ* x = lisp::car(a);
    LAOBJ* y = lisp::car(b);
    for (int i = 0; i < 5; ++i, x = lisp::is_cons(x) ? lisp::cdr(x) : x, y = lisp::is_cons(y) ? lisp::cdr(y) : y) {
      LAOBJ* u = lisp::is_cons(x) ? lisp::car(x) : lisp::nil();
      LAOBJ* v = lisp::is_cons(y) ? lisp::car(y) : lisp::nil();
      bool numbers = i == 4 || (lisp::is_real(u) && lisp::is_real(v));
      if (numbers ? !same_number(u, v) : !lisp::equal(u, v)) return false;
    }
  }
  return lisp::is_nil(a) && lisp::is_nil(b);
}

// A build method as the record reads it: none is the default one.
LAOBJ* method_or_default(LAOBJ* method) { return lisp::is_nil(method) ? kvalue("*KRO-DEFAULT-BUILD-METHOD*") : method; }

// A build method in the dialog's words ("AsPart").
std::string method_words(LAOBJ* method) {
  std::string words = stored_record::choice_words(*stored_record::find_key("BUILD_METHOD"), method);
  return words.empty() ? lisp::shown(method) : words;
}

// Whether the stored value of key is one the record's check takes (a value
// it refuses is named and replaced by the reading).
bool taken(const char* key, LAOBJ* value, LAOBJ* stored) {
  return stored_record::value_problem(*stored_record::find_key(key), value, stored).empty();
}

// The cable's solid of part (the part itself, or its cable member in an
// assembly); NIL where it holds none.
LAOBJ* cable_body(LAOBJ* part) {
  lisp::Ref held(part);
  lisp::Result found = lisp::call(ksym("KRO-FIND-CABLE-OBJ"), {held, kw("COMP"), kw("CABLE")});
  if (!found.ok || !is_sel_item(found.value())) return lisp::nil();
  lisp::Ref body(found.value());
  if (truthy(host_call("HOST-INQ-EMPTY-PART-P", {body}))) return lisp::nil();
  return body.get();
}

// The volume of the cable's solid of part, mm³; NIL where it holds none.
LAOBJ* solid_volume(LAOBJ* part) {
  lisp::Ref body(cable_body(part));
  if (lisp::is_nil(body)) return lisp::nil();
  lisp::Result volume = lisp::call(oli("HOST-INQ-PART-VOLUME"), {body});
  return volume.ok && finite_real(volume.value()) ? volume.value() : lisp::nil();
}

// Whether x is a centre as the stamp keeps it: a list of three finite numbers.
bool centre_taken(LAOBJ* x) {
  std::size_t n = 0;
  LAOBJ* l = x;
  for (; lisp::is_cons(l) && n < 4; l = lisp::cdr(l), ++n)
    if (!finite_real(lisp::car(l))) return false;
  return n == 3 && lisp::is_nil(l);
}

// The centre of mass of the cable's solid of part, (x y z) in the solid's
// own coordinates (mm); NIL where it holds none. Two solids of one volume
// (another cable's of the same section and length, laid elsewhere or bent
// otherwise) seldom share it.
LAOBJ* solid_centre(LAOBJ* part) {
  lisp::Ref body(cable_body(part));
  if (lisp::is_nil(body)) return lisp::nil();
  lisp::Result centre = lisp::call(oli("HOST-INQ-PART-MASS-CENTRE"), {body});
  if (!centre.ok) return lisp::nil();
  lisp::Ref point(centre.value());
  lisp::Ref xyz(
      lisp::list({host_call("GPNT3D-X", {point}), host_call("GPNT3D-Y", {point}), host_call("GPNT3D-Z", {point})}));
  return centre_taken(xyz) ? xyz.get() : lisp::nil();
}

// Whether two measures are one solid's: a solid comes back from a model file
// bit for bit, so only a difference far below any other cable's counts as none.
bool same_measure(double x, double y) { return std::abs(x - y) <= 1e-7 * std::max({1.0, std::abs(x), std::abs(y)}); }

bool same_volume(LAOBJ* a, LAOBJ* b) { return same_measure(lisp::to_double(a), lisp::to_double(b)); }

// Two centres, coordinate by coordinate, each to the scale of the farthest.
bool same_centre(LAOBJ* a, LAOBJ* b) {
  double scale = 1.0;
  for (LAOBJ* c : {a, b})
    for (LAOBJ* l = c; lisp::is_cons(l); l = lisp::cdr(l))
      scale = std::max(scale, std::abs(lisp::to_double(lisp::car(l))));
  for (LAOBJ *u = a, *v = b; lisp::is_cons(u) && lisp::is_cons(v); u = lisp::cdr(u), v = lisp::cdr(v))
    if (std::abs(lisp::to_double(lisp::car(u)) - lisp::to_double(lisp::car(v))) > 1e-7 * scale) return false;
  return true;
}

// Whether the stamp weighs the solid it built (its volume, its centre of
// mass: a stamp may hold either, or neither when written before them).
bool measures_solid(LAOBJ* stamp) {
  return lisp::plist_has(stamp, kw("SOLID-VOLUME")) || lisp::plist_has(stamp, kw("SOLID-CENTRE"));
}

// Whether the stamp names a measure of the solid built and part holds a
// solid that measures otherwise.
bool other_solid(LAOBJ* part, LAOBJ* stamp) {
  if (lisp::plist_has(stamp, kw("SOLID-VOLUME"))) {
    LAOBJ* built = lisp::plist_get(stamp, kw("SOLID-VOLUME"));
    lisp::Ref now(solid_volume(part));
    if (finite_real(built) && lisp::is_real(now) && !same_volume(now, built)) return true;
  }
  if (lisp::plist_has(stamp, kw("SOLID-CENTRE"))) {
    lisp::Ref built(lisp::plist_get(stamp, kw("SOLID-CENTRE")));
    lisp::Ref now(solid_centre(part));
    if (centre_taken(built) && !lisp::is_nil(now) && !same_centre(now, built)) return true;
  }
  return false;
}

// The stamp with the measures of the solid part holds now.
LAOBJ* with_solid_measures(LAOBJ* part, LAOBJ* stamp) {
  lisp::Ref held(part);
  lisp::Ref measured(stamp);
  if (lisp::Ref volume(solid_volume(held)); lisp::is_real(volume))
    measured = lisp::Ref(lisp::plist_put(measured, kw("SOLID-VOLUME"), volume));
  if (lisp::Ref centre(solid_centre(held)); !lisp::is_nil(centre))
    measured = lisp::Ref(lisp::plist_put(measured, kw("SOLID-CENTRE"), centre));
  return measured.get();
}

}  // namespace

std::string rows_digest(LAOBJ* rows) {
  Digest d;
  feed(d, rows, 0);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(d.h));
  return hex;
}

void attach(LAOBJ* part, const Built& built) {
  if (!is_sel_item(part)) return;
  LAOBJ* record = cable_obj_p(part);
  if (lisp::is_nil(record)) return;
  lisp::Ref digest(lisp::string(rows_digest(lisp::plist_get(record, kw("POINTS")))));
  // The components that stand in the solid: as the record lists them, or,
  // where the build's question was answered no, those it left standing;
  // the record keeps every entry given, and the stamp keeps them apart.
  LAOBJ* stored = lisp::plist_get(record, kw("PROP_LIST"));
  lisp::Ref given(placements(proper_plist(stored) ? lisp::plist_get(stored, kw("COMP-LIST")) : lisp::nil()));
  lisp::Ref comps(built.taken_back ? placements(built.standing == nullptr ? lisp::nil() : built.standing)
                                   : given.get());
  LAOBJ* angle = built.angle;
  lisp::Ref params(size_in_columns(built.uid, built.params));
  lisp::Ref stamp(lisp::list({kw("SHAPE-UID"), built.uid, kw("CURRENT-SHAPE-PARAMS"), params, kw("SHAPE_ROT"),
                              lisp::is_real(angle) ? angle : lisp::integer(0), kw("POINTS"), digest, kw("MEMBERS"),
                              solid_members::kinds(part), kw("CONN1"), built.conn1, kw("CONN2"), built.conn2,
                              kw("COMPONENTS"), comps, kw("BUILD_METHOD"), built.method}));
  stamp = lisp::Ref(lisp::plist_put(stamp, kw("BEND_RAD"), built.bend_radius));
  if (built.taken_back) stamp = lisp::Ref(lisp::plist_put(stamp, kw("COMPONENTS-GIVEN"), given));
  stamp = lisp::Ref(with_solid_measures(part, stamp));
  // A value built as before keeps the form it was stamped in.
  if (LAOBJ* before = lisp::plist_get(record, kw("BUILT")); stamp_taken(before))
    stamp = lisp::Ref(stored_values::in_stored_forms(stamp, before));
  host_call("HOST-ADD-ITEM-ATTRIBUTE-VALUES", {part, kvalue("*KRO-CABLE-DATA-ATTR*"), lisp::list({kw("BUILT"), stamp}),
                                               kw("ATTACHMENT"), kw("CONTENTS")});
}

Weighed weigh(LAOBJ* part) {
  Weighed w;
  LAOBJ* record = is_sel_item(part) ? cable_obj_p(part) : lisp::nil();
  if (lisp::is_nil(record) || !lisp::is_nil(stored_record::record_refusal(record))) return w;
  lisp::Ref stamp(lisp::plist_get(record, kw("BUILT")));
  // A stamp that is no property list of a build's keys is no stamp: the
  // record is weighed as an earlier release's.
  if (!stamp_taken(stamp)) return w;
  w.stamped = true;
  lisp::Ref stored(lisp::plist_get(record, kw("PROP_LIST")));

  if (rows_digest(lisp::plist_get(record, kw("POINTS"))) != lisp::to_utf8(lisp::plist_get(stamp, kw("POINTS"))))
    w.path = true;
  w.other_solid = other_solid(part, stamp);

  // The size, unless the record's check refuses it.
  lisp::Ref uid(lisp::plist_get(stored, kw("SHAPE-UID")));
  LAOBJ* built_uid = lisp::plist_get(stamp, kw("SHAPE-UID"));
  // Both sizes as every reader takes one: in the shape's columns.
  lisp::Ref params(size_in_columns(uid, lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS"))));
  lisp::Ref built_params(size_in_columns(built_uid, lisp::plist_get(stamp, kw("CURRENT-SHAPE-PARAMS"))));
  // An early release's record names no shape and holds a diameter: it opens
  // as that diameter of the default shape, as the reading completes it.
  lisp::Ref diameter(lisp::is_nil(uid) && lisp::is_nil(lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS")))
                         ? stored_number(lisp::plist_get(stored, kw("CABLE_DIA")))
                         : lisp::nil());
  const bool early = lisp::is_real(diameter);
  if (early) {
    uid = lisp::Ref(default_shape_uid());
    params = lisp::Ref(
        size_in_columns(uid, lisp::Ref(lisp::list({kw("DIAMETER"), diameter, kw("MIN_STR_DIST"), lisp::real(0.0)}))));
  }
  bool other_shape = !lisp::equal(uid, built_uid);
  if (lisp::is_string(uid) && (early || taken("SHAPE-UID", uid, stored)) &&
      (other_shape || !same_params(params, built_params)) && lisp::is_nil(stored_size_refused(part))) {
    if (other_shape) {
      w.clauses.push_back("its stored shape " + shape_text(uid) + " is not the shape " + shape_text(built_uid) +
                          " its solid was built with");
    } else {
      std::string now = size_text(uid, params, true), then = size_text(uid, built_params, true);
      if (now == then) now = size_text(uid, params, false), then = size_text(uid, built_params, false);
      w.clauses.push_back("its stored size " + now + " is not the size " + then + " its solid was built at");
    }
  }

  const stored_record::Key* rot = stored_record::find_key("SHAPE_ROT");
  LAOBJ* angle = lisp::plist_get(stored, kw("SHAPE_ROT"));
  LAOBJ* built_angle = lisp::plist_get(stamp, kw("SHAPE_ROT"));
  if (stored_record::value_problem(*rot, angle, stored).empty() && !same_number(angle, built_angle)) {
    lisp::Ref a(lisp::is_real(angle) ? angle : lisp::integer(0));
    lisp::Ref b(lisp::is_real(built_angle) ? built_angle : lisp::integer(0));
    w.clauses.push_back("its stored angle of the profile " + real_angle_with_unit(a) + " is not the angle " +
                        real_angle_with_unit(b) + " its solid was built at");
  }

  // The cable's bend radius, where the stamp names the one the build bent
  // at and the record's check takes the stored one. In multi-bend mode each
  // row keeps its own radius, which the rows' digest weighs.
  if (lisp::plist_has(stamp, kw("BEND_RAD")) && !truthy(lisp::plist_get(stored, kw("MULTI-BEND")))) {
    LAOBJ* radius = lisp::plist_get(stored, kw("BEND_RAD"));
    LAOBJ* built = lisp::plist_get(stamp, kw("BEND_RAD"));
    if (!lisp::is_nil(radius) && taken("BEND_RAD", radius, stored) && !same_radius(radius, built)) {
      w.bends = true;
      w.clauses.push_back("its stored bend radius " + real_length_with_unit(radius) +
                          (lisp::is_nil(built) ? " is not in its solid, which was built without one"
                                               : " is not the bend radius " + real_length_with_unit(built) +
                                                     " its solid was built at"));
    }
  }

  // What places the connectors and components in the solid, each where the
  // stamp holds it (a stamp of an earlier release holds none of them) and
  // the record's check takes the stored value (else the reading names it).
  for (const char* key : {"CONN1", "CONN2"}) {
    if (!lisp::plist_has(stamp, kw(key))) continue;
    LAOBJ* name = lisp::plist_get(stored, kw(key));
    LAOBJ* built = lisp::plist_get(stamp, kw(key));
    if (!taken(key, name, stored) || same_connector(name, built)) continue;
    w.ends = true;
    std::string which = std::string("connector ") + key[4];
    if (is_no_connector(name))
      w.clauses.push_back("its stored " + which + " is none, not the connector " + lisp::to_utf8(built) +
                          " its solid was built with");
    else if (is_no_connector(built))
      w.clauses.push_back("its stored " + which + " " + lisp::to_utf8(name) +
                          " is not in its solid, which was built without " + which);
    else
      w.clauses.push_back("its stored " + which + " " + lisp::to_utf8(name) + " is not the connector " +
                          lisp::to_utf8(built) + " its solid was built with");
  }
  if (lisp::plist_has(stamp, kw("COMPONENTS")))
    w.components = !same_placements(lisp::Ref(placements(lisp::plist_get(stored, kw("COMP-LIST")))),
                                    lisp::plist_get(stamp, kw("COMPONENTS")));
  if (lisp::plist_has(stamp, kw("BUILD_METHOD"))) {
    lisp::Ref method(method_or_default(lisp::plist_get(stored, kw("BUILD_METHOD"))));
    LAOBJ* built = lisp::plist_get(stamp, kw("BUILD_METHOD"));
    if (taken("BUILD_METHOD", method, stored) && !lisp::eq(method, built))
      w.clauses.push_back("its stored build method " + method_words(method) + " is not the build method " +
                          method_words(built) + " its solid was built with");
  }
  return w;
}

namespace {

// Whether the part file of a connector or component of the cable's shape
// is found: a build leaves out an item whose file is not.
bool part_file_found(LAOBJ* uid, const char* table, LAOBJ* name) {
  if (!lisp::is_string(name)) return false;
  LAOBJ* folder = kcall_if_defined("GET-OBJ-LIB", {uid, kw("LTAB"), kvalue(table)});
  if (!lisp::is_string(folder) || lisp::to_utf8(folder).empty()) return false;
  return truthy(kcall_if_defined("CHECK-COMP-FILE-EXIST", {format("~A/~A", {folder, name})}));
}

// The length of the path stored rows make, from the straight and bend
// lengths each row stores; NIL where a row stores none (an early release's).
LAOBJ* rows_length(LAOBJ* rows) {
  double length = 0;
  std::size_t n = 0;
  for (LAOBJ* l = rows; lisp::is_cons(l) && n < 100000; l = lisp::cdr(l), ++n) {
    LAOBJ* row = lisp::car(l);
    for (int column : {6, 7}) {
      LAOBJ* v = lisp::is_cons(row) ? lisp::nth(row, column) : lisp::nil();
      if (!finite_real(v)) return lisp::nil();
      length += lisp::to_double(v);
    }
  }
  return n == 0 ? lisp::nil() : lisp::real(length);
}

// Whether a component entry lies beyond an end of a path of that length (a
// distance of its length or more): a build skips it.
bool beyond_the_end(LAOBJ* entry, LAOBJ* length) {
  if (!lisp::is_real(length) || !proper_plist(entry)) return false;
  if (lisp::eq(lisp::plist_get(entry, kw("DIST_TYPE")), kw("PERCENTAGE"))) return false;
  LAOBJ* d = lisp::plist_get(entry, kw("DIST_LEN"));
  return finite_real(d) && lisp::to_double(d) >= lisp::to_double(length);
}

// The member kinds a record of an earlier release names, with the name of
// each item (NIL for the cable solid): the kind and name alternate. An
// entry beyond the end of its stored path was skipped by its build.
LAOBJ* named_members(LAOBJ* stored, LAOBJ* rows) {
  std::vector<lisp::Ref> out{lisp::Ref(kw("CABLE")), lisp::Ref(lisp::nil())};
  LAOBJ* uid = lisp::plist_get(stored, kw("SHAPE-UID"));
  for (const char* conn : {"CONN1", "CONN2"}) {
    LAOBJ* name = lisp::plist_get(stored, kw(conn));
    if (!is_no_connector(name) && part_file_found(uid, "+KRO-CONNECTOR-LTAB+", name)) {
      out.emplace_back(kw(conn));
      out.emplace_back(name);
    }
  }
  long long n = 0;
  lisp::Ref length(rows_length(rows));
  LAOBJ* comps = lisp::plist_get(stored, kw("COMP-LIST"));
  for (LAOBJ* l = comps; lisp::is_cons(l) && n < 10000; l = lisp::cdr(l)) {
    ++n;
    LAOBJ* entry = lisp::car(l);
    LAOBJ* name = proper_plist(entry) ? lisp::plist_get(entry, kw("COMPONENT")) : lisp::nil();
    if (!part_file_found(uid, "+KRO-COMPONENT-LTAB+", name) || beyond_the_end(entry, length)) continue;
    out.emplace_back(kw(("COMP" + std::to_string(n)).c_str()));
    out.emplace_back(name);
  }
  return lisp::list(out);
}

// The name of the item of a member kind as the record stores it: the
// connector's part number, the component's, none for the cable solid.
LAOBJ* item_name(LAOBJ* stored, LAOBJ* kind) {
  std::string k = lisp::is_keyword(kind) ? lisp::symbol_name(kind) : "";
  if (k == "CONN1" || k == "CONN2") return lisp::plist_get(stored, kind);
  if (k.rfind("COMP", 0) != 0) return lisp::nil();
  long long n = std::atoll(k.c_str() + 4);
  LAOBJ* l = lisp::plist_get(stored, kw("COMP-LIST"));
  for (long long i = 1; lisp::is_cons(l) && i < n; ++i) l = lisp::cdr(l);
  LAOBJ* entry = lisp::is_cons(l) && n > 0 ? lisp::car(l) : lisp::nil();
  return proper_plist(entry) ? lisp::plist_get(entry, kw("COMPONENT")) : lisp::nil();
}

}  // namespace

std::vector<std::string> missing_members(LAOBJ* part) {
  std::vector<std::string> named;
  if (!solid_members::is_assembly(part)) return named;
  LAOBJ* record = cable_obj_p(part);
  if (!lisp::is_cons(record) || !proper_plist(record)) return named;
  lisp::Ref stored(lisp::plist_get(record, kw("PROP_LIST")));
  if (!proper_plist(stored)) return named;
  lisp::Ref stamp(lisp::plist_get(record, kw("BUILT")));
  lisp::Ref wanted;
  if (stamp_taken(stamp) && lisp::plist_has(stamp, kw("MEMBERS"))) {
    std::vector<lisp::Ref> pairs;
    for (LAOBJ* l = lisp::plist_get(stamp, kw("MEMBERS")); lisp::is_cons(l); l = lisp::cdr(l)) {
      pairs.emplace_back(lisp::car(l));
      pairs.emplace_back(item_name(stored, lisp::car(l)));
    }
    wanted = lisp::Ref(lisp::list(pairs));
  } else if (lisp::is_cons(lisp::plist_get(record, kw("POINTS")))) {
    wanted = lisp::Ref(named_members(stored, lisp::plist_get(record, kw("POINTS"))));
  } else {
    return named;  // a record without rows was never built
  }
  lisp::Ref there(solid_members::kinds(part));
  for (LAOBJ* l = wanted; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* kind = lisp::car(l);
    bool found = false;
    for (LAOBJ* t = there; lisp::is_cons(t) && !found; t = lisp::cdr(t)) found = lisp::eq(lisp::car(t), kind);
    if (found) continue;
    LAOBJ* name = lisp::car(lisp::cdr(l));
    named.push_back("the " + solid_members::kind_words(kind) + " part" +
                    (lisp::is_string(name) ? " " + lisp::to_utf8(name) : std::string()));
  }
  return named;
}

bool built_with(LAOBJ* record, LAOBJ* entry) {
  if (!lisp::is_cons(record) || !proper_plist(record)) return false;
  lisp::Ref stamp(lisp::plist_get(record, kw("BUILT")));
  if (!stamp_taken(stamp) || !lisp::plist_has(stamp, kw("COMPONENTS"))) return false;
  lisp::Ref one(placements(lisp::list({entry})));
  for (const char* key : {"COMPONENTS", "COMPONENTS-GIVEN"}) {
    std::size_t n = 0;
    for (LAOBJ* built = lisp::plist_get(stamp, kw(key)); lisp::is_cons(built) && n < 10000;
         built = lisp::cdr(built), ++n)
      if (same_placements(one, lisp::Ref(lisp::list({lisp::car(built)})))) return true;
  }
  return false;
}

std::vector<long long> entries_not_built(LAOBJ* comps, LAOBJ* record) {
  std::vector<long long> numbers;
  lisp::Ref held(comps);
  if (!lisp::is_cons(record) || !proper_plist(record)) return numbers;
  lisp::Ref stamp(lisp::plist_get(record, kw("BUILT")));
  if (!stamp_taken(stamp) || !lisp::plist_has(stamp, kw("COMPONENTS"))) return numbers;
  std::vector<lisp::Ref> entries = lisp::to_vector(lisp::Ref(placements(held)));
  // Each component built is the first entry not yet taken that places it
  // alike, in the list's order.
  std::vector<char> taken(entries.size(), 0);
  std::size_t n = 0;
  for (LAOBJ* b = lisp::plist_get(stamp, kw("COMPONENTS")); lisp::is_cons(b) && n < 10000; b = lisp::cdr(b), ++n) {
    lisp::Ref one(lisp::list({lisp::car(b)}));
    bool found = false;
    for (std::size_t i = 0; i < entries.size() && !found; ++i) {
      if (taken[i] || !same_placements(lisp::Ref(lisp::list({entries[i].get()})), one)) continue;
      taken[i] = 1;
      found = true;
    }
    if (!found) return numbers;
  }
  // Each entry not built is one the build was given and left out at its
  // question; an entry a caller added since makes the components differ
  // otherwise.
  lisp::Ref given(lisp::plist_get(stamp, kw("COMPONENTS-GIVEN")));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (taken[i]) continue;
    bool was_given = false;
    std::size_t k = 0;
    for (LAOBJ* g = given; lisp::is_cons(g) && k < 10000 && !was_given; g = lisp::cdr(g), ++k)
      was_given = same_placements(lisp::Ref(lisp::list({entries[i].get()})), lisp::Ref(lisp::list({lisp::car(g)})));
    if (!was_given) return {};
    numbers.push_back(static_cast<long long>(i + 1));
  }
  return numbers;
}

bool same_components(LAOBJ* a, LAOBJ* b) {
  lisp::Ref x(placements(a));
  return same_placements(x, lisp::Ref(placements(b)));
}

namespace {

// The stamp of the record of part, NIL where it has none a build wrote.
LAOBJ* stamp_of(LAOBJ* part) {
  LAOBJ* record = is_sel_item(part) ? cable_obj_p(part) : lisp::nil();
  if (!lisp::is_cons(record) || !proper_plist(record)) return lisp::nil();
  LAOBJ* stamp = lisp::plist_get(record, kw("BUILT"));
  return stamp_taken(stamp) ? stamp : lisp::nil();
}

// Whether the cable state's shape and size are the stamp's, both read in
// the shape's columns.
bool size_is_stamps(LAOBJ* stamp) {
  return lisp::equal(get_cable_var(kw("SHAPE-UID")), lisp::plist_get(stamp, kw("SHAPE-UID"))) &&
         same_params(
             lisp::Ref(size_in_columns(get_cable_var(kw("SHAPE-UID")), get_cable_var(kw("CURRENT-SHAPE-PARAMS")))),
             lisp::Ref(size_in_columns(lisp::plist_get(stamp, kw("SHAPE-UID")),
                                       lisp::plist_get(stamp, kw("CURRENT-SHAPE-PARAMS")))));
}

}  // namespace

bool skipped_at_build(LAOBJ* part, LAOBJ* rows, LAOBJ* entry) {
  lisp::Ref stamp(stamp_of(part));
  lisp::Ref built_comps;
  if (!lisp::is_nil(stamp)) {
    if (!lisp::plist_has(stamp, kw("COMPONENTS"))) return false;
    if (rows_digest(rows) != lisp::to_utf8(lisp::plist_get(stamp, kw("POINTS")))) return false;
    built_comps = lisp::Ref(lisp::plist_get(stamp, kw("COMPONENTS")));
  } else {
    // A record of an earlier release carries no stamp: its own rows and
    // components are what its build was given, and that build skipped an
    // entry beyond the end of those rows as it would today.
    LAOBJ* record = is_sel_item(part) ? cable_obj_p(part) : lisp::nil();
    if (!lisp::is_cons(record) || !proper_plist(record)) return false;
    LAOBJ* stored = lisp::plist_get(record, kw("PROP_LIST"));
    if (!proper_plist(stored)) return false;
    if (rows_digest(rows) != rows_digest(lisp::plist_get(record, kw("POINTS")))) return false;
    built_comps = lisp::Ref(placements(lisp::plist_get(stored, kw("COMP-LIST"))));
  }
  lisp::Ref one(placements(lisp::list({entry})));
  for (LAOBJ* built = built_comps; lisp::is_cons(built); built = lisp::cdr(built))
    if (same_placements(one, lisp::Ref(lisp::list({lisp::car(built)})))) return true;
  return false;
}

bool entry_is_member(LAOBJ* part, long long n, LAOBJ* entry) {
  lisp::Ref stamp(stamp_of(part));
  if (lisp::is_nil(stamp) || !lisp::plist_has(stamp, kw("COMPONENTS"))) return true;
  LAOBJ* built = lisp::plist_get(stamp, kw("COMPONENTS"));
  for (long long i = 1; i < n && lisp::is_cons(built); ++i) built = lisp::cdr(built);
  if (n < 1 || !lisp::is_cons(built)) return false;
  lisp::Ref one(lisp::list({lisp::car(built)}));
  return same_placements(lisp::Ref(placements(lisp::list({entry}))), one);
}

bool holds_built_solid(LAOBJ* part) {
  Weighed w = weigh(part);
  if (!w.stamped || w.differs() || !missing_members(part).empty()) return false;
  return solid_members::is_assembly(part) || !truthy(host_call("HOST-INQ-EMPTY-PART-P", {part}));
}

bool state_not_built(LAOBJ* part) {
  lisp::Ref stamp(stamp_of(part));
  if (lisp::is_nil(stamp)) return false;
  if (!size_is_stamps(stamp) || !same_number(get_cable_var(kw("SHAPE_ROT")), lisp::plist_get(stamp, kw("SHAPE_ROT"))))
    return true;
  // What places the connectors and components, where the stamp holds it.
  for (const char* key : {"CONN1", "CONN2"})
    if (lisp::plist_has(stamp, kw(key)) && !same_connector(get_cable_var(kw(key)), lisp::plist_get(stamp, kw(key))))
      return true;
  if (lisp::plist_has(stamp, kw("COMPONENTS")) &&
      !same_placements(lisp::Ref(placements(get_cable_var(kw("COMP-LIST")))), lisp::plist_get(stamp, kw("COMPONENTS"))))
    return true;
  // The cable's bend radius (in multi-bend mode each row keeps its own).
  if (lisp::plist_has(stamp, kw("BEND_RAD")) && !truthy(get_cable_var(kw("MULTI-BEND"))) &&
      !same_radius(get_cable_var(kw("BEND_RAD")), lisp::plist_get(stamp, kw("BEND_RAD"))))
    return true;
  return lisp::plist_has(stamp, kw("BUILD_METHOD")) &&
         !lisp::eq(method_or_default(get_cable_var(kw("BUILD_METHOD"))), lisp::plist_get(stamp, kw("BUILD_METHOD")));
}

void change_in_solid(LAOBJ* part, const std::function<bool()>& change) {
  lisp::Ref held(part);
  lisp::Ref stamp(stamp_of(held));
  bool restamp = measures_solid(stamp) && !other_solid(held, stamp);
  // A change the solid refused leaves the stamp as it was.
  if (!change() || !restamp) return;
  // The stamp as the record holds it now, the change written.
  lisp::Ref now(stamp_of(held));
  if (lisp::is_nil(now)) return;
  now = lisp::Ref(with_solid_measures(held, now));
  host_call("HOST-ADD-ITEM-ATTRIBUTE-VALUES",
            {held, kvalue("*KRO-CABLE-DATA-ATTR*"), lisp::list({kw("BUILT"), now}), kw("ATTACHMENT"), kw("CONTENTS")});
}

}  // namespace cables::built_stamp

namespace cables::built_stamp {

LAOBJ* solid_now(LAOBJ* part) {
  lisp::Ref held(part);
  if (!is_sel_item(held)) return lisp::nil();
  lisp::Ref volume(solid_volume(held));
  lisp::Ref centre(solid_centre(held));
  return lisp::list({volume, centre, solid_members::kinds(held)});
}

bool same_solid(LAOBJ* a, LAOBJ* b) {
  if (!lisp::is_cons(a) || !lisp::is_cons(b)) return lisp::is_nil(a) && lisp::is_nil(b);
  LAOBJ* va = lisp::nth(a, 0);
  LAOBJ* vb = lisp::nth(b, 0);
  if (lisp::is_real(va) != lisp::is_real(vb) || (lisp::is_real(va) && !same_volume(va, vb))) return false;
  LAOBJ* ca = lisp::nth(a, 1);
  LAOBJ* cb = lisp::nth(b, 1);
  if (lisp::is_nil(ca) != lisp::is_nil(cb) || (!lisp::is_nil(ca) && !same_centre(ca, cb))) return false;
  return lisp::equal(lisp::nth(a, 2), lisp::nth(b, 2));
}

}  // namespace cables::built_stamp
