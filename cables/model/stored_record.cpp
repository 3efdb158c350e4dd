#include "cables/model/stored_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/catalog_values.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_components.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/text.h"

namespace cables::stored_record {

namespace {

constexpr std::size_t kMaxElements = 100000;

}  // namespace

bool proper_list(LAOBJ* x, std::size_t* n) {
  std::size_t count = 0;
  LAOBJ* slow = x;
  for (LAOBJ* l = x; !lisp::is_nil(l); l = lisp::cdr(l)) {
    if (!lisp::is_cons(l) || ++count > kMaxElements) return false;
    if (count % 2 == 0) {
      slow = lisp::cdr(slow);
      if (lisp::eq(slow, lisp::cdr(l))) return false;
    }
  }
  if (n) *n = count;
  return true;
}

namespace {

bool proper_plist(LAOBJ* x) {
  std::size_t n = 0;
  if (!proper_list(x, &n) || n % 2 != 0) return false;
  for (LAOBJ* l = x; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l)))
    if (!lisp::is_symbol(lisp::car(l)) || lisp::is_nil(lisp::car(l))) return false;
  return true;
}

// The value of key in the property list (NIL where absent); NIL for a
// value that is no list at all (a damaged entry holds none).
LAOBJ* get(LAOBJ* plist, std::string_view key) {
  return lisp::is_list(plist) ? lisp::plist_get(plist, kw(key)) : lisp::nil();
}

// Whether the property list names key at all, whatever its value.
bool has_key(LAOBJ* plist, std::string_view key) {
  for (LAOBJ* l = plist; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
    if (lisp::eq(lisp::car(l), kw(key))) return true;
  return false;
}

bool is_point(LAOBJ* p) { return frame::truthy(host_call("GPNT3D-P", {p})); }

}  // namespace

LAOBJ* coord(LAOBJ* p, const char* accessor) { return frame::call(oli(accessor), {p}); }

// A host point with finite coordinates. Whether it lies within the working
// extent is judged once it is placed in the model.
bool finite_point(LAOBJ* p) {
  if (!is_point(p)) return false;
  for (const char* a : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"})
    if (!finite_real(coord(p, a))) return false;
  return true;
}

// A stored value as a person reads it in a message: a number or a text.
std::string value_text(LAOBJ* v) { return lisp::is_real(v) || lisp::is_string(v) ? value_as_typed(v) : std::string(); }

namespace {

// An integer colour, 0 to #xFFFFFF (an integer of any size is read safely).
bool is_colour(LAOBJ* v) { return lisp::is_integer(v) && lisp::to_double(v) >= 0.0 && lisp::to_double(v) <= 0xFFFFFF; }

// The words of a blank or "|" separated list.
std::vector<std::string_view> split(std::string_view list, char separator) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = std::min(list.find(separator, start), list.size());
    out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string choice_words(const Key& key, LAOBJ* v) {
  if (!lisp::is_keyword(v)) return {};
  std::vector<std::string_view> names = split(key.choices, ' '), words = split(key.choice_words, '|');
  for (std::size_t i = 0; i < names.size() && i < words.size(); ++i)
    if (names[i] == lisp::symbol_name(v)) return std::string(words[i]);
  return {};
}

namespace {

bool is_choice(const Key& key, LAOBJ* v) {
  if (!lisp::is_keyword(v)) return false;
  std::vector<std::string_view> names = split(key.choices, ' ');
  return std::find(names.begin(), names.end(), lisp::symbol_name(v)) != names.end();
}

// The choices of a key as a person names them: "neither A nor B".
std::string choices_text(const Key& key) {
  std::vector<std::string_view> words = split(key.choice_words, '|');
  if (words.size() == 2) return "neither " + std::string(words[0]) + " nor " + std::string(words[1]);
  std::string out = "not ";
  for (std::size_t i = 0; i < words.size(); ++i)
    out += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
  return out;
}

// A value of a key as a person types it: a length in the user's unit with
// the unit, an angle in the user's angle unit, a colour as its red, green and
// blue, a choice in the dialog's words; any other as value_text() writes it
// (empty for a value of another kind).
std::string kind_value_text(const Key& key, LAOBJ* v) {
  Kind kind = key.kind;
  if ((kind == Kind::length || kind == Kind::bend_radius) && lisp::is_real(v)) return real_length_with_unit(v);
  if (kind == Kind::angle && lisp::is_real(v)) return real_angle_with_unit(v);
  if (kind == Kind::colour && lisp::is_real(v)) return colour_value_text(v);
  if (kind == Kind::choice && lisp::is_keyword(v)) return choice_words(key, v);
  return value_text(v);
}

// What a message says of a wrong value: the value as a person reads it, or
// "it" for one nobody types in that form ("it is not a text").
std::string subject(const Key& key, LAOBJ* v) {
  std::string shown = kind_value_text(key, v);
  return shown.empty() ? "it" : shown;
}

// What a stored row holds for one of its values: `has "x" for a coordinate`
// (a length in mm with the user's unit), or for a value nobody types in
// that form, "has an unreadable coordinate".
std::string row_value_text(LAOBJ* v, bool length, const char* for_what, const char* unreadable) {
  if (lisp::is_nil(v)) return std::string("has nothing ") + for_what;
  std::string shown = length && lisp::is_real(v) ? real_length_with_unit(v) : value_text(v);
  return shown.empty() ? std::string("has ") + unreadable : "has " + shown + " " + for_what;
}

// Why the size (the shape's parameters) is not a number for every column of
// the shape's size table; empty when it is.
std::string params_problem(LAOBJ* params, LAOBJ* prop_list) {
  if (!proper_plist(params)) return "the stored size cannot be read as values of its columns";
  LAOBJ* uid = get(prop_list, "SHAPE-UID");
  if (!lisp::is_string(uid) || !truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))) return {};
  // Every key column (the section's measures) holds a number; another
  // column may be left out (the catalog's default stands for it).
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_nil(lisp::plist_get(params, lisp::car(l))))
      return "it holds no value for its " + column_words(uid, lisp::car(l));
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* v = lisp::plist_get(params, lisp::car(l));
    if (!lisp::is_nil(v) && !finite_real(v))
      return "its " + column_words(uid, lisp::car(l)) + (value_text(v).empty() ? "" : " " + value_text(v)) +
             " is not a number";
  }
  return {};
}

// Whether the component catalog of the record's shape holds a component of
// that part number.
bool in_component_catalog(LAOBJ* name, LAOBJ* prop_list) {
  LAOBJ* table = generate_table_name(get(prop_list, "SHAPE-UID"), false);
  if (!truthy(host_call("HOST-LOGICAL-TABLE-P", {table}))) return false;
  return !lisp::is_nil(
      host_call("HOST-READ-LOGICAL-TABLE-CELL",
                {table, kw("PLIST"), lisp::list({kw("PART_NUM"), name}), kw("COLUMN"), kw("PART_NUM")}));
}

// Why a stored row (point number n, 1-based) cannot be a row of the path;
// empty when it can.
std::string row_problem(LAOBJ* row, std::size_t n) {
  std::string point = "point " + std::to_string(n);
  std::size_t count = 0;
  if (!proper_list(row, &count) || count < 10 || count > 12)
    return point + " is not stored as a row of 10 to 12 values";
  std::vector<lisp::Ref> v = lisp::to_vector(row);
  for (int i = 1; i <= 3; ++i) {
    if (!finite_real(v[i]))
      return point + " " + row_value_text(v[i], true, "for a coordinate", "an unreadable coordinate");
  }
  // The bend radius (v[4]) is the reader's to complete or replace: a row
  // without one, or with one the bend radius field would refuse, takes the
  // cable's (mended_rows()); the path itself stands. So do the measures
  // (the point's number, its lengths, angle and plane), which the path
  // makes anew: a wrong one is named and dropped alone (mended_rows()).
  if (count > 10 && !lisp::is_nil(v[10])) {
    if (!proper_list(v[10]))
      return point + " " + row_value_text(v[10], false, "for its points between", "unreadable points between");
    for (LAOBJ* l = v[10]; lisp::is_cons(l); l = lisp::cdr(l))
      if (!finite_point(lisp::car(l))) return point + " has a point between that is no point";
  }
  // The points table's own rule for a row's segment, the row completed as
  // the reader completes it (no type: a spline's with points, else a line's).
  LAOBJ* subs = count > 10 ? v[10].get() : lisp::nil();
  LAOBJ* type = count > 11 ? v[11].get() : lisp::nil();
  if (lisp::is_nil(type)) type = kw(lisp::is_nil(subs) ? "LINE" : "SPLINE-ARC");
  return segment_problem(type, subs, static_cast<long long>(n));
}

// The bend radius a new cable of the record's shape and size starts with;
// NIL for a shape without bend radii (or none for that size), whose cable
// is built, stored and read back without one.
LAOBJ* start_bend_radius(LAOBJ* prop_list) {
  LAOBJ* uid = get(prop_list, "SHAPE-UID");
  if (!lisp::is_string(uid)) uid = default_shape_uid();
  LAOBJ* params = get(prop_list, "CURRENT-SHAPE-PARAMS");
  LAOBJ* rad = first_bend_radius(uid, proper_plist(params) ? params : lisp::nil());
  return bend_radius_fault(rad) == RadiusFault::none ? rad : lisp::nil();
}

// The value a new cable starts with for key, the bend radius that of the
// record's shape.
LAOBJ* start_value(const Key& key, LAOBJ* prop_list) {
  std::string_view n = key.name;
  if (n == "CREATOR") return kvalue("*KRO-DEFAULT-CREATOR*");
  if (n == "CREATE_DATE") return kcall("GET-CURRENT-ISO-DATE-STRING");
  if (n == "PART_REV") return lisp::string("1");
  if (n == "BEND_RAD") return start_bend_radius(prop_list);
  if (n == "CONN1" || n == "CONN2") return lisp::string(kNoConnector);
  if (n == "CONN1_COL") return kvalue("*KRO-CONN1-COLOR*");
  if (n == "CONN2_COL") return kvalue("*KRO-CONN2-COLOR*");
  if (n == "CABLE_COL") return kvalue("*KRO-CABLE-COLOR*");
  if (n == "CABLE_MATERIAL") return lisp::string("");
  if (n == "BUILD_METHOD") return kvalue("*KRO-DEFAULT-BUILD-METHOD*");
  if (n == "LENGTH_MODE") return kvalue("*KRO-DEFAULT-LEN-MODE*");
  return lisp::integer(0);  // the angles
}

}  // namespace

// The value a cable takes for a refused one, as a person reads it in the
// dialog: none of it ("no material", "no connector": nobody knows the
// placeholder's part number), an angle with its unit as the angle fields show
// it, any other as the message names a value of its kind.
std::string taken_text(const Key& key, const std::string& words, LAOBJ* taken) {
  if (lisp::is_nil(taken) || (lisp::is_string(taken) && lisp::to_utf8(taken).empty())) return "no " + words;
  if (key.kind == Kind::connector && lisp::is_string(taken) && lisp::to_utf8(taken) == kNoConnector)
    return "no connector";
  if (key.kind == Kind::angle && lisp::is_real(taken)) return real_angle_with_unit(taken);
  return subject(key, taken);
}

// Adds a message to m; kept, the values it names that only a build keeps.
void tell(Mended& m, std::string text, std::size_t kept) {
  m.messages.push_back(std::move(text));
  if (kept == 0) return;
  m.kept_by_build += kept;
  m.advice_after = m.messages.size();
}

// The message that a stored value is replaced by the one the cable takes
// (already worded).
std::string replaced_text(const std::string& words, const std::string& why, const std::string& taken) {
  return lisp::to_utf8(display_error(kw("STORED-VALUE-REPLACED"),
                                     lisp::list({lisp::string(words), lisp::string(why), lisp::string(taken)}), false));
}

namespace {

// The same for a value of a described key.
std::string replaced_text(const std::string& words, const std::string& why, LAOBJ* taken, const Key& key) {
  return stored_record::replaced_text(words, why, taken_text(key, words, taken));
}

}  // namespace

// The colour the faces of an item of the cable of part show (kind :CABLE,
// :CONN1, :COMP2 ...), where it is a colour the record keeps; NIL where
// part is none or the item shows no faces.
LAOBJ* colour_shown(LAOBJ* part, LAOBJ* kind) {
  if (lisp::is_nil(part) || lisp::is_nil(kind)) return lisp::nil();
  LAOBJ* shown = solid_members::shown_colour(part, kind);
  return is_colour(shown) ? shown : lisp::nil();
}

std::string value_problem(const Key& key, LAOBJ* value, LAOBJ* prop_list) {
  if (lisp::is_nil(value)) {
    if (key.may_be_missing || key.kind == Kind::anything) return {};
    // A cable of a shape without bend radii is built and stored without one;
    // so is a cable given none (its corners take their rows' radii), which
    // stores the key with no value.
    if (key.kind == Kind::bend_radius &&
        (lisp::is_nil(start_bend_radius(prop_list)) || (key.in_prop_list && has_key(prop_list, key.name))))
      return {};
    return "it is missing";
  }
  std::string shown = subject(key, value);
  switch (key.kind) {
    case Kind::property_list:
      return proper_plist(value) ? "" : "they cannot be read as the cable's values";
    case Kind::rows: {
      if (!proper_list(value)) return "they cannot be read as points";
      std::size_t n = 0;
      for (LAOBJ* l = value; lisp::is_cons(l); l = lisp::cdr(l))
        if (std::string why = row_problem(lisp::car(l), ++n); !why.empty()) return why;
      return {};
    }
    case Kind::text:
      return lisp::is_string(value) ? "" : shown + " is not a text";
    case Kind::length:
      if (!lisp::is_real(value)) return shown + " is not a number";
      // A length along the path: a path within the working extent may run
      // far longer than the extent is wide (a long spline, a coil), though
      // never a million times longer.
      if (!finite_real(value) || lisp::to_double(value) < 0.0 || lisp::to_double(value) >= host::kWorkingExtent * 1e6)
        return shown + " is not a length a path within the modeler's working extent can have";
      return {};
    case Kind::bend_radius:
      // The bend radius field's rule, in the points table's words for it.
      if (std::string clause = bend_radius_clause(value); !clause.empty()) return shown + " " + clause;
      return {};
    case Kind::angle:
      if (!lisp::is_real(value)) return shown + " is not a number";
      if (!finite_real(value)) return shown + " is not an angle";
      if (std::fabs(lisp::to_double(value)) > kLargestAngle) return shown + " is beyond what a cable keeps";
      return {};
    case Kind::colour:
      if (!is_colour(value)) return shown + " is not a colour";
      return {};
    case Kind::percentage:
      if (!lisp::is_real(value)) return shown + " is not a number";
      if (!finite_real(value) || lisp::to_double(value) < 0.0 || lisp::to_double(value) > 100.0)
        return shown + " is not a percentage from 0 to 100";
      return {};
    case Kind::choice:
      return is_choice(key, value) ? "" : shown + " is " + choices_text(key);
    case Kind::shape_uid:
      if (!lisp::is_string(value)) return shown + " is not the name of a shape";
      return lisp::to_utf8(value).find_first_not_of(" \t") == std::string::npos ? "it names no shape" : "";
    case Kind::shape_params:
      return params_problem(value, prop_list);
    case Kind::components: {
      if (!proper_list(value)) return "they cannot be read as components";
      std::size_t n = 0;
      for (LAOBJ* l = value; lisp::is_cons(l); l = lisp::cdr(l))
        if (std::string why = component_problem(lisp::car(l), ++n); !why.empty()) return why;
      return {};
    }
    case Kind::component: {
      if (!lisp::is_string(value)) return shown + " is not the name of a component";
      if (in_component_catalog(value, prop_list)) return {};
      LAOBJ* uid = get(prop_list, "SHAPE-UID");
      return shown + " is not in the component catalog of the shape " +
             lisp::to_utf8(lisp::is_string(uid) ? uid : default_shape_uid());
    }
    case Kind::connector: {
      if (!lisp::is_string(value)) return shown + " is not a text";
      // The size judged against is one the record's shape can hold.
      LAOBJ* params = get(prop_list, "CURRENT-SHAPE-PARAMS");
      if (!params_problem(params, prop_list).empty()) params = lisp::nil();
      return connector_problem(get(prop_list, "SHAPE-UID"), params, value);
    }
    case Kind::material:
      if (!lisp::is_string(value)) return shown + " is not a text";
      return material_problem(get(prop_list, "SHAPE-UID"), value);
    case Kind::anything:
      return {};
  }
  return {};
}

// Why a component entry (the n-th, 1-based) cannot be read at all; empty
// when it can. Its values are judged one by one by kComponentKeys.
std::string component_problem(LAOBJ* entry, std::size_t n) {
  if (!proper_plist(entry)) return "component " + std::to_string(n) + " cannot be read";
  if (!lisp::is_string(get(entry, "COMPONENT"))) return "component " + std::to_string(n) + " names no component";
  return {};
}

// Why the value of a component entry's key cannot be taken; empty when it
// can. The value for the entry's own kind of distance must be there.
std::string entry_value_problem(const Key& key, LAOBJ* entry, LAOBJ* prop_list) {
  LAOBJ* value = get(entry, key.name);
  LAOBJ* type = get(entry, "DIST_TYPE");
  if (lisp::is_nil(value) && ((key.name == "DIST_LEN" && lisp::eq(type, kw("DISTANCE"))) ||
                              (key.name == "DIST_PERC" && lisp::eq(type, kw("PERCENTAGE")))))
    return "it is missing";
  return value_problem(key, value, prop_list);
}

std::string angle_field_problem(LAOBJ* radians) {
  if (!lisp::is_real(radians)) return {};
  static const Key kAngle{"ANGLE", true, Kind::angle, true, OnWrong::replace, "angle", "", ""};
  if (value_problem(kAngle, radians, lisp::nil()).empty()) return {};
  auto in_user_unit = [](double r) {
    LAOBJ* v = host_call("HOST-SYS-TO-USER-UNITS", {kw("ANGLE"), lisp::real(r)});
    return number_as_typed(lisp::is_real(v) ? lisp::to_double(v) : r);
  };
  lisp::Ref largest(lisp::real(kLargestAngle));
  return "The angle " + real_angle_with_unit(radians) + " is beyond what a cable keeps: enter an angle from " +
         in_user_unit(-kLargestAngle) + " to " + real_angle_with_unit(largest);
}

LAOBJ* record_refusal(LAOBJ* record, LAOBJ* reference) {
  if (lisp::is_nil(record)) return lisp::nil();
  // A reference cable is refused in the same words, named as a reference.
  bool ref = !lisp::is_nil(reference);
  auto with_name = [&](std::vector<lisp::Ref> params) {
    if (ref) params.insert(params.begin(), lisp::Ref(reference));
    return lisp::list(params);
  };
  if (!proper_plist(record) || !proper_plist(get(record, "PROP_LIST")) || !proper_list(get(record, "POINTS")))
    return display_error(kw(ref ? "REFERENCE-DATA-UNREADABLE" : "STORED-DATA-UNREADABLE"), with_name({}), false);
  LAOBJ* props = get(record, "PROP_LIST");
  // Values of which none is the cable's are no cable's record.
  if (std::none_of(keys().begin(), keys().end(),
                   [&](const Key& k) { return k.in_prop_list && !lisp::is_nil(get(props, k.name)); }))
    return display_error(kw(ref ? "REFERENCE-VALUE-UNREADABLE" : "STORED-VALUE-UNREADABLE"),
                         with_name({lisp::Ref(lisp::string("cable data")),
                                    lisp::Ref(lisp::string("they hold none of the cable's values"))}),
                         false);
  for (const Key& k : keys()) {
    if (k.on_wrong != OnWrong::refuse_record) continue;
    // A shape or component list the build's stamp names the built one of
    // is taken from it.
    if ((k.kind == Kind::shape_uid && !lisp::is_nil(built_shape(record))) ||
        (k.kind == Kind::components && built_components(record, nullptr)))
      continue;
    // An entry of a component list that cannot be read damages only
    // itself: the reading leaves it out, named (mend_components()); a list
    // that is no list, with no stamp to tell the ones built, is read as
    // none, named, as an entry that cannot be read is left out.
    if (k.kind == Kind::components) continue;
    LAOBJ* value = get(k.in_prop_list ? props : record, k.name);
    std::string why = value_problem(k, value, props);
    if (why.empty()) continue;
    if (k.kind == Kind::rows)
      return display_error(kw(ref ? "REFERENCE-POINTS-UNREADABLE" : "STORED-POINTS-UNREADABLE"),
                           with_name({lisp::Ref(lisp::string(why))}), false);
    return display_error(kw(ref ? "REFERENCE-VALUE-UNREADABLE" : "STORED-VALUE-UNREADABLE"),
                         with_name({lisp::Ref(lisp::string(std::string(k.words))), lisp::Ref(lisp::string(why))}),
                         false);
  }
  return lisp::nil();
}

namespace {

// The build's stamp of record as a build writes it: a property list with the
// rows' digest and a size that is a property list. NIL for anything else.
LAOBJ* stamp_of(LAOBJ* record) {
  if (!proper_plist(record)) return lisp::nil();
  LAOBJ* stamp = get(record, "BUILT");
  if (!lisp::is_cons(stamp) || !proper_plist(stamp) || !lisp::is_string(get(stamp, "POINTS")) ||
      !proper_plist(get(stamp, "CURRENT-SHAPE-PARAMS")))
    return lisp::nil();
  return stamp;
}

}  // namespace

LAOBJ* built_shape(LAOBJ* record) {
  LAOBJ* uid = get(stamp_of(record), "SHAPE-UID");
  return lisp::is_string(uid) && value_problem(*find_key("SHAPE-UID"), uid, lisp::nil()).empty() ? uid : lisp::nil();
}

bool built_components(LAOBJ* record, lisp::Ref* out) {
  LAOBJ* stamp = stamp_of(record);
  if (lisp::is_nil(stamp) || !has_key(stamp, "COMPONENTS")) return false;
  LAOBJ* placements = get(stamp, "COMPONENTS");
  if (!proper_list(placements)) return false;
  // Each placement as the stamp writes it: (name kind distance end angle).
  std::vector<lisp::Ref> entries;
  for (LAOBJ* l = placements; lisp::is_cons(l); l = lisp::cdr(l)) {
    std::size_t count = 0;
    if (!proper_list(lisp::car(l), &count) || count != 5) return false;
    std::vector<lisp::Ref> p = lisp::to_vector(lisp::car(l));
    if (!lisp::is_string(p[0])) return false;
    for (int i : {2, 4})
      if (!lisp::is_nil(p[static_cast<std::size_t>(i)]) && !lisp::is_real(p[static_cast<std::size_t>(i)])) return false;
    const bool percent = lisp::eq(p[1], kw("PERCENTAGE"));
    lisp::Ref angle(lisp::is_nil(p[4]) ? lisp::integer(0) : p[4].get());
    entries.emplace_back(lisp::list({kw("COMPONENT"), p[0], kw("ROT_ANGLE"), angle, kw("COLOR"), lisp::nil(),
                                     kw("DIST_LEN"), percent ? lisp::nil() : p[2].get(), kw("DIST_PERC"),
                                     percent ? p[2].get() : lisp::nil(), kw("DIST_TYPE"), p[1], kw("FROM_END"), p[3]}));
  }
  if (out != nullptr) *out = lisp::Ref(lisp::list(entries));
  return true;
}

Mended mended_shape(LAOBJ* prop_list, LAOBJ* record) {
  Mended m;
  m.prop_list = lisp::Ref(prop_list);
  if (!proper_plist(prop_list)) return m;
  const Key& key = *find_key("SHAPE-UID");
  LAOBJ* value = get(prop_list, key.name);
  std::string why = lisp::is_nil(value) ? std::string("it is missing") : value_problem(key, value, prop_list);
  if (why.empty()) return m;
  // An early release's record names no shape and holds its size as a
  // diameter: a right value in itself, read as that release's, and built
  // as stored where it is not the solid's.
  if (lisp::is_nil(value) && lisp::is_nil(get(prop_list, "CURRENT-SHAPE-PARAMS")) &&
      !lisp::is_nil(stored_number(get(prop_list, "CABLE_DIA"))))
    return m;
  lisp::Ref built(built_shape(record));
  if (lisp::is_nil(built)) return m;
  m.prop_list = lisp::Ref(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {prop_list}), kw(key.name), built));
  m.changed = true;
  tell(m,
       replaced_text(std::string(key.words), why,
                     "the shape " + lisp::to_utf8(built.get()) + " its solid was built with"),
       1);
  return m;
}

LeftOut component_left_out(LAOBJ* entry, LAOBJ* prop_list) {
  if (!component_problem(entry, 1).empty()) return {};
  for (const Key& k : component_keys()) {
    if (k.on_wrong != OnWrong::leave_out) continue;
    LAOBJ* value = get(entry, k.name);
    if (lisp::is_nil(value)) continue;  // missing: the build skips it, the entry stays
    // Of its kind, in range or not: a number for a distance or percentage,
    // one of the choices; a name is a text (else the record is refused).
    std::string why;
    if (k.kind == Kind::length || k.kind == Kind::percentage)
      why = finite_real(value) ? "" : subject(k, value) + " is not a number";
    else if (k.kind == Kind::choice)
      why = value_problem(k, value, prop_list);
    if (!why.empty()) return {std::string(k.words), why};
  }
  return {};
}

LeftOut component_taken_out(LAOBJ* entry, LAOBJ* prop_list, LAOBJ* record) {
  if (LeftOut out = component_left_out(entry, prop_list); out.left_out()) return out;
  if (built_stamp::built_with(record, entry)) return {};
  return component_unplaced(entry, prop_list);
}

LeftOut component_unplaced(LAOBJ* entry, LAOBJ* prop_list) {
  if (!component_problem(entry, 1).empty()) return {};
  // The value of the other kind of distance is not read.
  const bool percentage = lisp::eq(get(entry, "DIST_TYPE"), kw("PERCENTAGE"));
  for (const Key& k : component_keys()) {
    if (k.on_wrong != OnWrong::leave_out || k.name == (percentage ? "DIST_LEN" : "DIST_PERC")) continue;
    if (std::string why = entry_value_problem(k, entry, prop_list); !why.empty()) return {std::string(k.words), why};
  }
  return {};
}

namespace {

// Whether the build stamp of record names the cable's bend radius: NIL when
// the cable was built without one (a shape without bend radii), which no row
// then outweighs. A stamp written before it named one, or naming one the
// rule refuses, tells nothing.
bool stamp_tells_bend_radius(LAOBJ* record) {
  LAOBJ* stamp = proper_plist(record) ? get(record, "BUILT") : lisp::nil();
  if (!proper_plist(stamp) || !has_key(stamp, "BEND_RAD")) return false;
  LAOBJ* stamped = get(stamp, "BEND_RAD");
  return lisp::is_nil(stamped) || bend_radius_fault(stamped) == RadiusFault::none;
}

}  // namespace

LAOBJ* built_bend_radius(LAOBJ* record) {
  if (!proper_plist(record)) return lisp::nil();
  // The stamp names the radius the build bent at, none included; a stamp
  // written before it did leaves the rows to tell it.
  if (stamp_tells_bend_radius(record)) return get(get(record, "BUILT"), "BEND_RAD");
  LAOBJ* rows = get(record, "POINTS");
  LAOBJ* common = lisp::nil();
  bool one = proper_list(rows);
  for (LAOBJ* l = rows; one && lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* row = lisp::car(l);
    std::size_t count = 0;
    if (!proper_list(row, &count) || count < 5) continue;
    LAOBJ* radius = lisp::nth(row, 4);
    if (lisp::is_nil(radius) || bend_radius_fault(radius) != RadiusFault::none) continue;
    if (lisp::is_nil(common))
      common = radius;
    else
      one = lisp::to_double(common) == lisp::to_double(radius);
  }
  return one ? common : lisp::nil();
}

std::string bend_radius_taken_text(LAOBJ* radius) {
  const Key& key = *find_key("BEND_RAD");
  return taken_text(key, std::string(key.words), radius);
}

bool bend_radius_defaulted(LAOBJ* prop_list, LAOBJ* record) {
  if (!proper_plist(prop_list) || truthy(get(prop_list, "MULTI-BEND"))) return false;
  if (!lisp::is_nil(built_bend_radius(record))) return false;
  // None is no radius a cable with corners was built at either; but a
  // stamp that says the solid was built without one, over a record that
  // stores none, tells the radius: none (a path the shape bends nowhere).
  LAOBJ* value = get(prop_list, "BEND_RAD");
  if (lisp::is_nil(value) && stamp_tells_bend_radius(record)) return false;
  return lisp::is_nil(value) || !value_problem(*find_key("BEND_RAD"), value, prop_list).empty();
}

Mended mended(LAOBJ* prop_list, LAOBJ* record, LAOBJ* part) {
  Mended m;
  m.prop_list = lisp::Ref(frame::call(frame::cl("COPY-LIST"), {prop_list}));
  // The radius the solid was built with, where the rest of the record tells it.
  lisp::Ref built(built_bend_radius(record));
  const bool told = stamp_tells_bend_radius(record) || !lisp::is_nil(built);
  LAOBJ* stamp = proper_plist(record) ? get(record, "BUILT") : lisp::nil();
  if (!proper_plist(stamp)) stamp = lisp::nil();
  for (const Key& k : keys()) {
    if (!k.in_prop_list || k.on_wrong != OnWrong::replace) continue;
    LAOBJ* value = get(m.prop_list, k.name);
    std::string why = value_problem(k, value, m.prop_list);
    const bool radius = k.kind == Kind::bend_radius;
    // No cable radius stored over rows bent at one (not each row's own):
    // the cable's is the rows'.
    if (why.empty() && radius && lisp::is_nil(value) && !lisp::is_nil(built) && !truthy(get(m.prop_list, "MULTI-BEND")))
      why = "it is missing";
    // A colour is the one its faces show in the solid; missing from a
    // record its build stamped (which stores every colour), it is named
    // too: the solid tells it, and a build would lose it.
    lisp::Ref shown(k.kind == Kind::colour ? colour_shown(part, solid_members::kind_of_key(kw(k.name))) : lisp::nil());
    if (why.empty() && lisp::is_nil(value) && !lisp::is_nil(shown)) why = "it is missing";
    // A build method missing from a record without a stamp is the one of
    // the solid its part holds, where that is not the one a new cable
    // starts with.
    lisp::Ref method(k.name == "BUILD_METHOD" && lisp::is_nil(stamp) ? solid_members::method_built(part) : lisp::nil());
    if (why.empty() && lisp::is_nil(value) && !lisp::is_nil(method) && !lisp::eq(method, start_value(k, m.prop_list)))
      why = "it is missing";
    if (why.empty()) continue;
    lisp::Ref taken(radius && told ? built.get() : start_value(k, m.prop_list));
    // What the stamp says the solid was built with, where the record's check
    // takes it (the profile angle, the connectors, the build method).
    if (!radius && !lisp::is_nil(stamp) && !lisp::is_nil(get(stamp, k.name)) &&
        value_problem(k, get(stamp, k.name), m.prop_list).empty())
      taken = lisp::Ref(get(stamp, k.name));
    // A record without a stamp: the build method of the solid its part
    // holds, an assembly or a part.
    if (!lisp::is_nil(method)) taken = method;
    if (!lisp::is_nil(shown)) taken = shown;
    m.prop_list = lisp::Ref(lisp::plist_set(m.prop_list, kw(k.name), taken));
    m.changed = true;
    // A key a record of an earlier release may lack is completed without
    // a word; a value that is there and wrong, or one that may not be
    // missing, is named.
    if (lisp::is_nil(value) && k.may_be_missing && (lisp::is_nil(shown) || lisp::is_nil(stamp))) continue;
    tell(m, replaced_text(std::string(k.words), why, taken, k), 1);
  }
  mend_components(m, record, part);
  return m;
}

std::string write_problem(LAOBJ* prop_list, LAOBJ* only_key, LAOBJ* record, bool as_built) {
  if (!proper_plist(prop_list)) return "The cable's values cannot be stored: they cannot be read as the cable's values";
  // Every value stored is one a model file holds (any value where the
  // record takes any), so that no save after it is refused.
  for (LAOBJ* l = prop_list; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* key = lisp::car(l);
    if (!lisp::is_nil(only_key) && !lisp::eq(key, only_key)) continue;
    std::string why = host::model_value_problem(lisp::car(lisp::cdr(l)));
    if (why.empty()) continue;
    const Key* k = lisp::is_keyword(key) ? find_key(lisp::symbol_name(key)) : nullptr;
    std::string words = k ? std::string(k->words) : text::lower(lisp::symbol_name(key));
    return "The cable's " + words + " is refused and not stored: " + why;
  }
  for (const Key& k : keys()) {
    if (!k.in_prop_list || k.on_wrong == OnWrong::remade) continue;
    if (!lisp::is_nil(only_key) && !(lisp::is_keyword(only_key) && lisp::symbol_name(only_key) == k.name)) continue;
    LAOBJ* value = get(prop_list, k.name);
    std::string why = value_problem(k, value, prop_list);
    // A size is stored only where its shape's function draws it, as the
    // reader takes it.
    LAOBJ* uid = get(prop_list, "SHAPE-UID");
    if (why.empty() && k.kind == Kind::shape_params && lisp::is_cons(value) && lisp::is_string(uid) &&
        truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))) {
      LAOBJ* refused = size_refusal(uid, value);
      if (lisp::is_nil(refused)) refused = kcall_if_defined("KRO-SECTION-REFUSAL", {uid, value});
      if (!lisp::is_nil(refused)) why = lisp::is_string(refused) ? lisp::to_utf8(refused) : "the shape cannot draw it";
    }
    if (!why.empty()) return "The cable's " + std::string(k.words) + " is refused and not stored: " + why;
    // A component entry the reader would leave out is not stored either:
    // the cable would open without it, and say so. What the build stores
    // (and OK, after it) is what the build was given.
    if (k.kind != Kind::components) continue;
    long long n = 0;
    for (LAOBJ* l = value; lisp::is_cons(l); l = lisp::cdr(l)) {
      ++n;
      LeftOut out =
          as_built ? component_left_out(lisp::car(l), prop_list) : component_taken_out(lisp::car(l), prop_list, record);
      if (out.left_out())
        return "The cable's component " + std::to_string(n) + " (" + lisp::to_utf8(get(lisp::car(l), "COMPONENT")) +
               ") is refused and not stored: its " + out.words + " cannot be taken: " + out.why;
    }
  }
  return {};
}

lisp::Ref with_keys_remade(LAOBJ* prop_list) {
  lisp::Ref out(frame::call(frame::cl("COPY-LIST"), {prop_list}));
  for (const char* key : {"NEED_BUILD", "MULTI-BEND"})
    out = lisp::Ref(lisp::plist_set(out, kw(key), frame::boolean(truthy(get(out, key)))));
  out = lisp::Ref(lisp::plist_set(out, kw("LUMOCABLEREV"), kvalue("*LUMOCABLEREV*")));
  const Key& length = *find_key("TOT_LENGTH");
  if (!value_problem(length, get(out, "TOT_LENGTH"), out).empty())
    out = lisp::Ref(lisp::plist_set(out, kw("TOT_LENGTH"), lisp::nil()));
  return out;
}

std::string said_together(const std::string& first, std::initializer_list<const Mended*> readings) {
  std::size_t kept = 0;
  const Mended* closing = nullptr;
  for (const Mended* r : readings) {
    kept += r->kept_by_build;
    if (r->advice_after > 0) closing = r;
  }
  std::string said = first;
  for (const Mended* r : readings) {
    for (std::size_t i = 0; i < r->messages.size(); ++i) {
      std::string text = r->messages[i];
      if (r == closing && i + 1 == r->advice_after && !text.empty() && text.back() == '.') {
        text.pop_back();
        text += ": " +
                lisp::to_utf8(
                    display_error(kw("STORED-VALUES-KEPT-BY-BUILD"), lisp::list({frame::boolean(kept > 1)}), false)) +
                ".";
      }
      said += (said.empty() ? "" : " ") + text;
    }
  }
  return said;
}

}  // namespace cables::stored_record
