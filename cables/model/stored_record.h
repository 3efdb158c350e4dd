// The stored cable record: the value list of the cable data attribute
// ("rigid_cable-data") a built cable carries, described key by key. Every key
// the readers use is listed once, with the kind of value it must hold and
// what a wrong value does; the record is checked whole against this
// description before any of it reaches the cable state or the tables, on
// every way a stored cable is opened (the part field, the current part when
// the dialog starts, Modify Cable of the structure browser).
//
// A wrong value either refuses the record whole (the cable cannot be opened,
// and says why in its own words), or is named and replaced by what the rest
// of the record says the solid was built with (else by the value a new
// cable starts with), or, for the size, by a size the modeler can draw.
// The description is a plain table, so a test or the session fuzzer can walk
// it key by key (wrong kind, missing, out of range).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin/lisp.h"

namespace cables::stored_record {

// What a key's value must be.
enum class Kind {
  property_list,  // a proper property list (the record's :prop_list)
  rows,           // the path: rows of 10, 11 or 12 values, as the points table takes them
  text,           // a string
  length,         // a length along the path: finite, 0 or more, under 1e6 working extents
  bend_radius,    // a number the bend radius field takes
  angle,          // a finite number of radians, at most kLargestAngle either way
  colour,         // an integer colour from 0 to #xFFFFFF
  percentage,     // a finite number from 0 to 100
  choice,         // one of the keywords of Key::choices
  shape_uid,      // the name of a registered shape (absent for a cable of an early release)
  shape_params,   // the size: a number for every column of the shape's size table, drawn by its function
  components,     // a list of component entries (property lists naming the component)
  component,      // the part number (a text) of a component in the catalog of the record's shape
  connector,      // the part number (a text) of a connector the catalog of the record's shape offers for its size
  material,       // a material (a text) the record's shape lists, or none (NIL or the empty text)
  anything,       // any value: nothing reads it as more than true or false, or it is made anew
};

// What a wrong value does.
enum class OnWrong {
  refuse_record,  // the record is refused whole: the cable cannot be opened
  replace,        // named, and replaced by the built value (else the value a new cable starts with)
  keep_size,      // named, and the cable keeps a size the modeler can draw
  remade,         // not read: made anew from the rest (the size text, the length, the build flag)
  leave_out,      // a component entry's: named, and the entry is left out (see kComponentKeys)
};

struct Key {
  std::string_view name;  // the keyword's name, upper case ("BEND_RAD")
  bool in_prop_list;      // a key of the record's :prop_list, else of the record itself
  Kind kind;
  bool may_be_missing;  // absent (or NIL) is a right value
  OnWrong on_wrong;
  std::string_view words;    // what the value is, as a person names it ("bend radius")
  std::string_view choices;  // Kind::choice: the keywords' names, blank separated
  // Kind::choice: each choice as a person names it (the dialog's own words
  // for it), "|" separated, in the order of choices.
  std::string_view choice_words;
};

// Every key of the record the readers use, the record's own keys first.
// The table is plain data in this header, so a program that does not link
// the plug-in (a test, the session fuzzer) can walk it key by key.

// The record's own keys, then those of its :prop_list in the order a new
// cable's state holds them.
inline constexpr std::array<Key, 27> kKeys{{
    {"PROP_LIST", false, Kind::property_list, false, OnWrong::refuse_record, "cable data", "", ""},
    {"POINTS", false, Kind::rows, true, OnWrong::refuse_record, "points", "", ""},
    // What the solid was built from (built_stamp.h): written by the build
    // alone; a record without one (an earlier release's) is weighed by its
    // stored length.
    {"BUILT", false, Kind::anything, true, OnWrong::remade, "build stamp", "", ""},
    // The shape refuses the record unless its build's stamp names the one
    // built, which the reading then takes, named; components that cannot
    // be read are the ones the stamp lists, else none, named.
    {"SHAPE-UID", true, Kind::shape_uid, true, OnWrong::refuse_record, "shape", "", ""},
    {"CURRENT-SHAPE-PARAMS", true, Kind::shape_params, true, OnWrong::keep_size, "size", "", ""},
    {"CABLE_DIA", true, Kind::anything, true, OnWrong::remade, "size text", "", ""},
    {"COMP-LIST", true, Kind::components, true, OnWrong::refuse_record, "components", "", ""},
    {"CREATOR", true, Kind::text, true, OnWrong::replace, "creator", "", ""},
    {"CREATE_DATE", true, Kind::text, true, OnWrong::replace, "creation date", "", ""},
    {"PART_REV", true, Kind::text, true, OnWrong::replace, "part revision", "", ""},
    {"BEND_RAD", true, Kind::bend_radius, false, OnWrong::replace, "bend radius", "", ""},
    {"CONN1", true, Kind::connector, true, OnWrong::replace, "connector 1", "", ""},
    {"CONN2", true, Kind::connector, true, OnWrong::replace, "connector 2", "", ""},
    {"CONN1_COL", true, Kind::colour, true, OnWrong::replace, "colour of connector 1", "", ""},
    {"CONN2_COL", true, Kind::colour, true, OnWrong::replace, "colour of connector 2", "", ""},
    {"CABLE_MATERIAL", true, Kind::material, true, OnWrong::replace, "material", "", ""},
    {"CABLE_COL", true, Kind::colour, true, OnWrong::replace, "cable colour", "", ""},
    {"CONN1_ROT", true, Kind::angle, true, OnWrong::replace, "angle of connector 1", "", ""},
    {"CONN2_ROT", true, Kind::angle, true, OnWrong::replace, "angle of connector 2", "", ""},
    {"SHAPE_ROT", true, Kind::angle, true, OnWrong::replace, "angle of the profile", "", ""},
    {"NEED_BUILD", true, Kind::anything, true, OnWrong::remade, "build flag", "", ""},
    {"LUMOCABLEREV", true, Kind::anything, true, OnWrong::remade, "data revision", "", ""},
    {"BUILD_METHOD", true, Kind::choice, true, OnWrong::replace, "build method", "PART ASSY", "AsPart|AsAssy"},
    {"MULTI-BEND", true, Kind::anything, true, OnWrong::remade, "multi-bend switch", "", ""},
    {"LENGTH_MODE", true, Kind::choice, true, OnWrong::replace, "length mode", "ELECTRICAL-LENGTH PHYSICAL-LENGTH",
     "electrical length|physical length"},
    {"TOT_LENGTH", true, Kind::length, true, OnWrong::remade, "length", "", ""},
    {"BUILDER", true, Kind::anything, true, OnWrong::remade, "builder", "", ""},
}};

inline constexpr std::span<const Key> keys() { return kKeys; }

// The keys of one entry of :comp-list (one component along the cable), in
// the order of the components table's columns. An entry that is no property
// list, or names its component by no text, damages only itself: it is
// taken (whole, or its name) as its build placed it where the stamp tells
// which built one it is, else left out, named; a wrong colour or angle is
// named and replaced by the value a new component starts with; a place of a
// kind no place is (a distance that is no number, an end that is neither)
// leaves the entry out, named: nobody knows what was meant. An entry whose
// place no build can take (missing, out of range, a component the shape's
// catalog lacks; component_unplaced()) is kept at its number
// where the cable's build was given it (its stamp lists it): the build
// skipped it and said so. One the record holds without its build (changed
// after it) is left out, named. The value for the entry's own kind of
// distance (:dist_len for :distance, :dist_perc for :percentage) must be
// there for the build to place it; the other one is not read.
inline constexpr std::array<Key, 7> kComponentKeys{{
    {"COMPONENT", false, Kind::component, false, OnWrong::leave_out, "name", "", ""},
    {"ROT_ANGLE", false, Kind::angle, true, OnWrong::replace, "angle", "", ""},
    {"COLOR", false, Kind::colour, true, OnWrong::replace, "colour", "", ""},
    {"DIST_LEN", false, Kind::length, true, OnWrong::leave_out, "distance", "", ""},
    {"DIST_PERC", false, Kind::percentage, true, OnWrong::leave_out, "percentage", "", ""},
    {"DIST_TYPE", false, Kind::choice, false, OnWrong::leave_out, "kind of distance", "DISTANCE PERCENTAGE",
     "distance|percentage"},
    {"FROM_END", false, Kind::choice, false, OnWrong::leave_out, "end to measure from", "START END",
     "the start|the end"},
}};

inline constexpr std::span<const Key> component_keys() { return kComponentKeys; }

// The component entry's key named; nullptr for a key not described.
inline constexpr const Key* find_component_key(std::string_view name) {
  for (const Key& k : kComponentKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// The key named (upper case, without the colon); nullptr for a key not described.
inline constexpr const Key* find_key(std::string_view name) {
  for (const Key& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// Values a key of the kind must refuse, as Lisp data text (read with the
// safe data reader): of a wrong kind, then out of range where the kind has a
// range, and a name no person types there (a keyword, which a message must
// not quote). What a test or the session fuzzer stores to damage a record
// key by key; a missing key is the third way. An empty text is no value.
inline constexpr std::array<std::string_view, 5> wrong_values(Kind kind) {
  switch (kind) {
    case Kind::property_list:
      return {"5", "(:a)", "\"abc\"", ":no-data"};
    case Kind::rows:
      return {"7", "((0 \"x\" 0 0 30 nil 0 0 0 nil nil :line))", "((0 0 0 0 30 nil 0 0 0 nil nil :elliptic-arc))",
              "((0 :x-axis 0 0 30 nil 0 0 0 nil nil :line))"};
    case Kind::text:
      return {"5", "(1 2)", ":text", ":part-number"};
    case Kind::length:
      return {"\"abc\"", "-1", "1d300", ":full-length"};
    case Kind::bend_radius:
      return {"\"thirty\"", "-1", "1d300", ":tight-bend"};
    case Kind::angle:
      return {"\"x\"", "(1)", "1d300", ":right-angle"};
    case Kind::colour:
      return {"\"red\"", "-1", "16777216", "1180591620717411303424", ":light-grey"};
    case Kind::percentage:
      return {"\"abc\"", "-1", "101", ":half-way"};
    case Kind::choice:
      return {"\"part\"", "5", ":sideways", ":electrical-mode"};
    case Kind::shape_uid:
      return {"5", "(\"Round\")", ":round", ":flat-cable"};
    case Kind::shape_params:
      return {"\"abc\"", "(:min_str_dist 30)", "(:diameter 0 :min_str_dist 30)", ":no-size"};
    case Kind::components:
      return {"5", "(1 2 3)", "((:component 7))", ":no-components"};
    case Kind::component:
      return {"\"nothing\"", "7", ":clip-part"};
    case Kind::connector:
      return {"5", "(1 2)", "\"XYZ-1\"", ":part-number"};
    case Kind::material:
      return {"5", "(1 2)", "\"NoSuchMaterial\"", ":wood"};
    case Kind::anything:
      break;
  }
  return {};
}

// Why value cannot be the key's value, as a clause in the cable's words ("it
// is not a number"); empty when it can. A value of kind shape_params is
// judged with the shape the record names (prop_list); its trial drawing is
// size_refusal's business, not this one's. So is a component's name, looked
// up in that shape's component catalog. A connector or a material is looked
// up in the catalogs of the shape the record names, a connector for the size
// it holds (catalog_values.h): the reader judges them with the shape and size
// the cable opens with.
std::string value_problem(const Key& key, LAOBJ* value, LAOBJ* prop_list);

// The largest angle (radians, either way) the record keeps as an angle.
inline constexpr double kLargestAngle = 1e6;

// Why an angle field's value (radians, read from the user's angle unit)
// cannot be kept as an angle of the record (Kind::angle), for a person: the
// value and the range in the user's angle unit. Empty when it can, and for
// a value that is no number (the field's reader refuses those).
std::string angle_field_problem(LAOBJ* radians);

// The choice v is, as a person names it (the dialog's own words for it,
// Key::choice_words): "AsPart", "percentage"; empty for a value no choice of
// the key is.
std::string choice_words(const Key& key, LAOBJ* v);

// A stored value as a person reads it in a message about the record: a text
// in quotes (cut short), a number as written ("1e300"); empty for a value of
// another kind (a keyword, a list), which nobody types where the record
// keeps it: the message then says what is wrong without quoting it.
std::string value_text(LAOBJ* value);

// Why the record (the attribute's value list) cannot be opened at all, as the
// message the cable part check shows; NIL when it can (and for NIL, an
// object without a record). Rows are judged as they are stored, in the
// part's own coordinates; the caller judges them placed in the model. With
// a reference (the cable's name), the same refusal of the cable as a
// reference to compare with. A stored shape or component list the record's
// check refuses does not refuse a record whose build's stamp names the
// one built (built_shape()): the reading takes that. Nor does a component
// list that cannot be read, or an entry of it: the reading takes the ones
// built where the stamp lists them, else none, or leaves the entry out.
LAOBJ* record_refusal(LAOBJ* record, LAOBJ* reference = lisp::nil());

// The shape the build's stamp of record (the attribute's whole value list)
// names, a text naming a shape; NIL where no stamp names one.
LAOBJ* built_shape(LAOBJ* record);

// The components the build's stamp of record lists, as component entries
// placed as built (name, kind of distance, distance, end, angle; the
// colour NIL, which the stamp does not keep), into out (where given);
// false where no stamp lists them.
bool built_components(LAOBJ* record, lisp::Ref* out);

// A record's :prop_list whose wrong values of the kind OnWrong::replace are
// replaced, and one message per replaced value in the cable's words; a
// missing one is completed without a message. The
// size (OnWrong::keep_size) is left to the size check; values remade are
// left as they are. The component entries are mended by kComponentKeys: a
// wrong colour or angle is replaced, an entry that cannot be placed or whose
// component the catalog does not hold is left out, each with a message.
// A refused cable bend radius (or none stored over rows bent at one, the
// cable not in multi-bend mode) takes the radius its solid was built with
// where the rest of the record (record: the whole value list) tells it
// (built_bend_radius()), and only otherwise the one a new cable starts with.
// A refused or missing colour (of the cable, a connector, a component)
// takes the colour the faces of its item in the solid of part show
// (solid_members::shown_colour()), named, where part is given and shows
// them. A component list that is no list takes the components the build's
// stamp lists (built_components()), else none, named; an entry of the list
// that cannot be read is mended alone (mend_components()).
// prop_list is not changed: the answer is a copy.
struct Mended {
  lisp::Ref prop_list;
  std::vector<std::string> messages;
  // The values the messages name that the cable keeps only once it is built
  // (a value replaced, a measure made anew), and the message the advice to
  // build follows (one past its index; 0 for none): said_together() says
  // the advice once for the whole message.
  std::size_t kept_by_build = 0;
  std::size_t advice_after = 0;
  bool changed = false;  // a value was replaced, completed or left out: what is built differs
};
Mended mended(LAOBJ* prop_list, LAOBJ* record = lisp::nil(), LAOBJ* part = lisp::nil());

// A record's :prop_list whose shape, missing or refused by the record's
// check, is replaced by the shape its build's stamp names (built_shape()),
// with the message that names it; as it is where the stored shape is taken
// or no stamp names the one built. prop_list is not changed.
Mended mended_shape(LAOBJ* prop_list, LAOBJ* record);

// The bend radius the cable's solid was built with, as the rest of the
// record (the attribute's whole value list) tells it: the one the build
// stamp names (NIL for a cable built without one, whatever radius a row
// keeps of its own), else (a stamp written before it named one) the radius
// every stored row that holds a radius the rule takes holds (the rows'
// common radius); NIL when neither tells.
LAOBJ* built_bend_radius(LAOBJ* record);

// Whether the reading of the record takes the bend radius a new cable of its
// shape and size starts with (the stored one refused, missing or none, and
// nothing else in the record tells the one built), the cable not in
// multi-bend mode.
bool bend_radius_defaulted(LAOBJ* prop_list, LAOBJ* record);

// A bend radius the cable takes, as the reading's message names it ("30 mm",
// "no bend radius").
std::string bend_radius_taken_text(LAOBJ* radius);

// The messages of the readings of one record (the cable's values, its rows)
// as one message, after first (a message of its own, or empty): each in its
// order, and the advice to build the cable said once, closing the last
// message that names a value only a build keeps ("... until you choose
// another: build the cable to keep them.").
std::string said_together(const std::string& first, std::initializer_list<const Mended*> readings);

// Why the reader leaves a component entry out of the cable: a value of its
// place is of a kind no place is (a distance or percentage that is no
// number, a kind of distance or an end that is none of the choices). words
// names the value as a person does ("kind of distance"), why says what is
// wrong with it ("it is neither distance nor percentage"); both empty when
// the reader takes the entry. An entry the record refuses whole (no
// property list, no name) is record_refusal's business: empty here too.
// Every writer of the component list asks this, so what it stores the
// reader takes.
struct LeftOut {
  std::string words;
  std::string why;
  bool left_out() const { return !why.empty(); }
};
LeftOut component_left_out(LAOBJ* entry, LAOBJ* prop_list);

// Why the reader leaves a component entry out of the cable of record (the
// attribute's whole value list): component_left_out's reasons, and an entry
// no build places (component_unplaced) that the record's build was not given
// (its stamp does not list it: the record changed after the build). An
// entry a build was given and skipped is taken, at its number.
LeftOut component_taken_out(LAOBJ* entry, LAOBJ* prop_list, LAOBJ* record);

// Why the build never places a component entry the reader takes: its kind
// of distance, its end or the value of its kind is missing, the percentage
// is not from 0 to 100, the distance is not a length a path can have, or
// the component catalog of the shape prop_list names lacks its component.
// The entry keeps its place and number in the cable's list; the build
// names it and skips it. Empty for an entry the build places where the
// path reaches (one beyond the path's end today is skipped all the same).
// The value of the other kind of distance is not read.
LeftOut component_unplaced(LAOBJ* entry, LAOBJ* prop_list);

// Why the record may not store prop_list (the cable state's values, as a
// build, OK or a caller's kro-attach-cable-data writes them), as a message
// for a person: the first value the record's check would refuse or replace
// at reading (a key that is not remade); with only_key, that key's value
// alone. Empty when the record takes them: what any writer stores, the
// reader takes as it is. A component entry no build places is stored as
// the build (as_built: the build's write, or OK's) was given it; another
// writer stores it only where the stamp of record (the part's record as it
// is) lists it, as the reader takes it (component_taken_out).
std::string write_problem(LAOBJ* prop_list, LAOBJ* only_key, LAOBJ* record, bool as_built);

// The cable state's values of the keys described as remade
// (OnWrong::remade), made anew from a record's :prop_list as the reader
// takes them, never carried as stored: the build flag and the multi-bend
// switch as true or false, the data revision this release's, the length
// the stored one where it is a length (the path's own replaces it once
// drawn), else none. The size text is remade from the size
// (kro-convert-cable_dia-to-user-units). prop_list is not changed.
lisp::Ref with_keys_remade(LAOBJ* prop_list);

// What the record's readings share (stored_rows.cpp reads the rows).

// Whether x is a proper list (no dotted end, no cycle) of at most 100 000
// elements; its length in n.
bool proper_list(LAOBJ* x, std::size_t* n = nullptr);

// A host point's coordinate by its accessor ("GPNT3D-X").
LAOBJ* coord(LAOBJ* p, const char* accessor);

// A host point with finite coordinates.
bool finite_point(LAOBJ* p);

// The value a cable takes for a refused one of key, as a person reads it.
std::string taken_text(const Key& key, const std::string& words, LAOBJ* taken);

// Adds a message to m; kept, the values it names that only a build keeps.
void tell(Mended& m, std::string text, std::size_t kept);

// The message that a stored value is replaced by the one the cable takes.
std::string replaced_text(const std::string& words, const std::string& why, const std::string& taken);

// Why a component entry (the n-th, 1-based) cannot be read at all; empty
// when it can.
std::string component_problem(LAOBJ* entry, std::size_t n);
// Why the value of a component entry's key cannot be taken; empty when it
// can.
std::string entry_value_problem(const Key& key, LAOBJ* entry, LAOBJ* prop_list);
// The colour the faces of an item of the cable of part show (kind :CABLE,
// :CONN1, :COMP2 ...), where it is a colour the record keeps; NIL where
// part is none or the item shows no faces.
LAOBJ* colour_shown(LAOBJ* part, LAOBJ* kind);

}  // namespace cables::stored_record
