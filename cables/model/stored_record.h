// The stored cable record: the value list of the cable data attribute
// ("rigid_cable-data") a built cable carries, described key by key. Every key
// the readers use is listed once, with the kind of value it must hold and
// what a wrong value does; the record is checked whole against this
// description before any of it reaches the cable state or the tables, on
// every way a stored cable is opened (the part field, the current part when
// the dialog starts, Modify Cable of the structure browser).
//
// A wrong value either refuses the record whole (the cable cannot be opened,
// and says why in its own words), or is named and replaced by the value a
// new cable starts with, or, for the size, by a size the modeler can draw.
// The description is a plain table, so a test or the session fuzzer can walk
// it key by key (wrong kind, missing, out of range).
#pragma once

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
  length,         // a finite number of mm, 0 or more, within the working extent
  bend_radius,    // a number the bend radius field takes
  angle,          // a finite number of radians
  colour,         // an integer colour from 0 to #xFFFFFF
  choice,         // one of the keywords of Key::choices
  shape_uid,      // the name of a registered shape (absent for a cable of an early release)
  shape_params,   // the size: a number for every column of the shape's size table, drawn by its function
  components,     // a list of component entries (property lists naming the component)
  anything,       // any value: nothing reads it as more than true or false, or it is made anew
};

// What a wrong value does.
enum class OnWrong {
  refuse_record,  // the record is refused whole: the cable cannot be opened
  replace,        // named, and replaced by the value a new cable starts with
  keep_size,      // named, and the cable keeps a size the modeler can draw
  remade,         // not read: made anew from the rest (the size text, the length, the build flag)
};

struct Key {
  std::string_view name;  // the keyword's name, upper case ("BEND_RAD")
  bool in_prop_list;      // a key of the record's :prop_list, else of the record itself
  Kind kind;
  bool may_be_missing;  // absent (or NIL) is a right value
  OnWrong on_wrong;
  std::string_view words;    // what the value is, as a person names it ("bend radius")
  std::string_view choices;  // Kind::choice: the keywords' names, blank separated
};

// Every key of the record the readers use, the record's own keys first.
std::span<const Key> keys();
// The key named (upper case, without the colon); nullptr for a key not described.
const Key* find_key(std::string_view name);

// Why value cannot be the key's value, as a clause in the cable's words ("it
// is not a number"); empty when it can. A value of kind shape_params is
// judged with the shape the record names (prop_list); its trial drawing is
// size_refusal's business, not this one's.
std::string value_problem(const Key& key, LAOBJ* value, LAOBJ* prop_list);

// Why the record (the attribute's value list) cannot be opened at all, as the
// message the cable part check shows; NIL when it can (and for NIL, an
// object without a record). Rows are judged as they are stored, in the
// part's own coordinates; the caller judges them placed in the model.
LAOBJ* record_refusal(LAOBJ* record);

// A record's :prop_list whose wrong values of the kind OnWrong::replace are
// replaced, and one message per replaced value in the cable's words. The
// size (OnWrong::keep_size) is left to the size check; values remade are
// left as they are. prop_list is not changed: the answer is a copy.
struct Mended {
  lisp::Ref prop_list;
  std::vector<std::string> messages;
};
Mended mended(LAOBJ* prop_list);

}  // namespace cables::stored_record
