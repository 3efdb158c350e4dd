#include "cables/build/dialog_build_call.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cables/build/build_arguments.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "cables/model/stored_record.h"
#include "host/plugin/number_text.h"

namespace cables {
namespace {

DialogBuildAnswer& answer_slot() {
  static DialogBuildAnswer answer;
  return answer;
}

// Two values the build reads as one: numbers by value (6 and 6.0; a last
// digit's rounding apart, as pi/6 and 30 degrees typed, is one value: no
// text a person reads tells them apart), texts and keywords as they are,
// lists element by element.
bool same(LAOBJ* a, LAOBJ* b) {
  if (lisp::is_real(a) && lisp::is_real(b)) {
    double x = lisp::to_double(a), y = lisp::to_double(b);
    return x == y || std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y));
  }
  if (lisp::is_cons(a) && lisp::is_cons(b)) {
    for (; lisp::is_cons(a) && lisp::is_cons(b); a = lisp::cdr(a), b = lisp::cdr(b))
      if (!same(lisp::car(a), lisp::car(b))) return false;
    return same(a, b);
  }
  return lisp::equal(a, b);
}

// An empty text names nothing, as NIL does (no material, no part number).
LAOBJ* text_or_nil(LAOBJ* v) { return lisp::is_string(v) && lisp::to_utf8(v).empty() ? lisp::nil() : v; }

// A model item or its path as a person reads it: the item's path name
// (a path that names an item is read as that item's); empty for neither.
std::string item_name(LAOBJ* x) {
  if (lisp::is_string(x)) {
    lisp::Result found = lisp::call(oli("HOST-PATHNAME-TO-OBJ"), {x});
    if (!found.ok || !is_sel_item(found.value())) return lisp::to_utf8(x);
    x = found.value();
  }
  if (!is_sel_item(x)) return {};
  LAOBJ* path = host_call("HOST-INQ-OBJ-PATHNAME", {x});
  return lisp::is_string(path) ? lisp::to_utf8(path) : std::string();
}

// A value as the message names it: NIL, where the value is none, as "none".
std::string shown(LAOBJ* v) { return lisp::is_nil(v) ? "none" : host::value_as_typed(v); }

std::string item_shown(LAOBJ* x) {
  std::string name = item_name(x);
  return name.empty() ? shown(x) : name;
}

// A length (mm) as the call takes it, as typed: "30 mm"; where the user's
// unit is another, with the dialog's field text after it ("30 mm (1.1811023622
// in)"), so that the value typed in the call is named as it was typed.
std::string radius_shown(LAOBJ* r) {
  if (!lisp::is_real(r)) return shown(r);
  std::string in_mm = real_as_typed(r) + " mm";
  std::string in_unit = real_length_with_unit(r);
  return in_unit == in_mm ? in_mm : in_mm + " (" + in_unit + ")";
}
// An angle (radians) as the angle fields show it, with the user's unit: "90 deg".
std::string angle_shown(LAOBJ* a) { return lisp::is_real(a) ? real_angle_with_unit(a) : shown(a); }

// A choice as the dialog shows it to a person ("AsPart", "percentage");
// a value no choice is, as typed.
std::string choice_shown(const stored_record::Key& key, LAOBJ* v) {
  std::string words = stored_record::choice_words(key, v);
  return words.empty() ? shown(v) : words;
}

// Whether lengths are typed in mm.
bool lengths_in_mm() { return real_length_with_unit(lisp::integer(1)) == "1 mm"; }

// The size's text as the size field shows it; empty when it cannot be made.
// Making it sets the cable's size text, which the dialog's stays.
std::string size_text(LAOBJ* uid, LAOBJ* params) {
  lisp::Ref kept(get_cable_var(kw("CABLE_DIA")));
  lisp::Result text =
      lisp::call(ksym("KRO-CONVERT-CABLE_DIA-TO-USER-UNITS"), {kw("SHAPE-PARAMS"), params, kw("SHAPE-UID"), uid});
  set_cable_var(kw("CABLE_DIA"), kept);
  return text.ok && lisp::is_string(text.value()) ? lisp::to_utf8(text.value()) : std::string();
}

// A size as the size field shows it (its text in the user's unit); where
// lengths are typed in another unit than mm, with the values the call takes
// (mm) after it, so that the size given is named as it was typed:
// "0.2362204724 (6 mm)". Empty when the text cannot be made.
std::string size_shown(LAOBJ* uid, LAOBJ* params) {
  std::string text = size_text(uid, params);
  if (text.empty() || lengths_in_mm()) return text;
  std::string in_mm;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
       l = lisp::cdr(l)) {
    LAOBJ* v = lisp::plist_get(params, lisp::car(l));
    if (!lisp::eq(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, lisp::car(l)}), kw("LENGTH")) ||
        !lisp::is_real(v))
      return text;
    in_mm += (in_mm.empty() ? "" : " ") + real_as_typed(v);
  }
  return in_mm.empty() ? text : text + " (" + in_mm + " mm)";
}

// A value of a size's column as typed: a length as radius_shown() names it.
std::string column_shown(LAOBJ* uid, LAOBJ* column, LAOBJ* v) {
  bool length = lisp::eq(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column}), kw("LENGTH"));
  return length ? radius_shown(v) : shown(v);
}

// Whether the shape's key columns given hold the dialog's values.
bool keys_given_are_held(LAOBJ* uid, LAOBJ* given, LAOBJ* held) {
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::plist_has(given, lisp::car(l)) &&
        !same(lisp::plist_get(given, lisp::car(l)), lisp::plist_get(held, lisp::car(l))))
      return false;
  return true;
}

// Every column given holds the dialog's value: a size given by its key
// columns alone is the dialog's size.
bool size_given_is_held(LAOBJ* given, LAOBJ* held) {
  for (LAOBJ* l = given; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
    if (!lisp::plist_has(held, lisp::car(l)) || !same(lisp::plist_get(held, lisp::car(l)), lisp::car(lisp::cdr(l))))
      return false;
  return true;
}

// A value named by its words as a sentence's subject: "the colour of
// connector 2", "the bend radius"; a connector or a component by its number alone.
std::string subject(std::string_view words) {
  if (words.starts_with("connector ") || words.starts_with("component ")) return std::string(words);
  return "the " + std::string(words);
}

struct Clauses {
  std::vector<std::string> said;
  // Two values named alike are one to the person who reads them: no refusal.
  void add(std::string_view words, const std::string& held, const std::string& given) {
    if (held == given) return;
    said.push_back(subject(words) + " is " + held + ", not " + given);
  }
  void add_key(const char* key, const std::string& held, const std::string& given) {
    add(stored_record::find_key(key)->words, held, given);
  }
};

// The radius given against the dialog's: the cable's radius, and each
// corner's own where the corners keep their own (multi-bend).
void radius_difference(Clauses& c, LAOBJ* given) {
  LAOBJ* held = get_cable_var(kw("BEND_RAD"));
  if (!same(held, given)) {
    c.add_key("BEND_RAD", radius_shown(held), radius_shown(given));
    return;
  }
  if (!truthy(get_cable_var(kw("MULTI-BEND")))) return;
  LAOBJ* rows = kcall("KRO-NUM-TABLE-ROWS");
  for (long long n = 2; lisp::is_integer(rows) && n < lisp::to_integer(rows); ++n) {
    lisp::Ref own(kcall("KRO-GET-CABLE-RAD", {lisp::integer(n)}));
    if (same(own, given)) continue;
    c.said.push_back("point " + std::to_string(n) + " is bent at " + radius_shown(own) + ", not at " +
                     radius_shown(given));
    return;
  }
}

void shape_difference(Clauses& c, LAOBJ* given, LAOBJ* held) {
  LAOBJ* held_uid = lisp::plist_get(held, kw("UID"));
  LAOBJ* uid = lisp::plist_get(given, kw("UID"));
  if (lisp::plist_has(given, kw("UID")) && !same(uid, held_uid)) c.add_key("SHAPE-UID", shown(held_uid), shown(uid));
  LAOBJ* params = lisp::plist_get(given, kw("PARAMS"));
  LAOBJ* held_params = lisp::plist_get(held, kw("PARAMS"));
  if (!lisp::is_nil(params) && !size_given_is_held(params, held_params)) {
    LAOBJ* size_uid = lisp::is_nil(uid) ? held_uid : uid;
    std::string was = size_shown(held_uid, held_params);
    std::string asked = size_shown(size_uid, params);
    if (same(size_uid, held_uid) && keys_given_are_held(held_uid, params, held_params)) {
      // The dialog's size by its keys with another value of a column: that
      // column is named, with both values.
      for (LAOBJ* l = params; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
        LAOBJ* column = lisp::car(l);
        LAOBJ* held_value = lisp::plist_get(held_params, column);
        if (same(held_value, lisp::car(lisp::cdr(l)))) continue;
        c.add("size's " + column_words(held_uid, column), column_shown(held_uid, column, held_value),
              column_shown(held_uid, column, lisp::car(lisp::cdr(l))));
      }
    } else if (!asked.empty() && asked != was)
      c.add_key("CURRENT-SHAPE-PARAMS", was, asked);
    else
      c.said.push_back("the values of the size " + was + " are not the ones given");
  }
  LAOBJ* angle = lisp::plist_get(given, kw("ANGLE"));
  LAOBJ* held_angle = lisp::plist_get(held, kw("ANGLE"));
  if (lisp::is_nil(held_angle)) held_angle = lisp::integer(0);
  if (!lisp::is_nil(angle) && !same(angle, held_angle))
    c.add_key("SHAPE_ROT", angle_shown(held_angle), angle_shown(angle));
  if (lisp::plist_has(given, kw("MATERIAL"))) {
    LAOBJ* material = text_or_nil(lisp::plist_get(given, kw("MATERIAL")));
    LAOBJ* held_material = text_or_nil(lisp::plist_get(held, kw("MATERIAL")));
    if (!same(material, held_material)) c.add_key("CABLE_MATERIAL", shown(held_material), shown(material));
  }
  LAOBJ* radius = lisp::plist_get(given, kw("BEND-RAD"));
  if (!lisp::is_nil(radius)) radius_difference(c, radius);
}

// The connector the dialog holds (held) against the one given, as a person
// reads them: connector 1 is "plug", not "socket"; the part number that
// stands for none as no connector.
void connector_name_difference(Clauses& c, const std::string& key, LAOBJ* held, LAOBJ* given) {
  const std::string words(stored_record::find_key(key)->words);
  std::string asked = is_no_connector(given) ? "no connector" : shown(given);
  if (is_no_connector(held))
    c.said.push_back("the cable has no " + words + ", not " + asked);
  else
    c.add(words, shown(held), asked);
}

// A connector's keys given, each against the dialog's as the build reads
// them (a connector NIL is the placeholder, as the build completes it).
void connector_difference(Clauses& c, int n, LAOBJ* given, LAOBJ* held) {
  const std::string key = "CONN" + std::to_string(n);
  const std::string colour_var = "*KRO-" + key + "-COLOR*";
  lisp::Ref asked(complete_conn_data(given, colour_var.c_str()));
  lisp::Ref was(complete_conn_data(held, colour_var.c_str()));
  const std::pair<const char*, std::string> entries[] = {
      {"NAME", key}, {"COLOR", key + "_COL"}, {"ROT-ANGLE", key + "_ROT"}};
  for (const auto& [entry, record_key] : entries) {
    if (!lisp::plist_has(given, kw(entry))) continue;
    LAOBJ* a = lisp::plist_get(asked, kw(entry));
    LAOBJ* w = lisp::plist_get(was, kw(entry));
    if (same(a, w)) continue;
    if (std::string_view(entry) == "NAME") {
      connector_name_difference(c, key, w, a);
      continue;
    }
    std::string (*text)(LAOBJ*) = std::string_view(entry) == "COLOR" ? host::colour_value_text : angle_shown;
    c.add_key(record_key.c_str(), text(w), text(a));
  }
}

// A component entry's value as the build takes it: no colour is the
// components' colour, no turn is none.
LAOBJ* comp_value(LAOBJ* entry, const char* key) {
  LAOBJ* v = lisp::plist_get(entry, kw(key));
  if (!lisp::is_nil(v)) return v;
  if (std::string_view(key) == "COLOR") return lisp::symbol_value(ksym("*KRO-COMP-COLOR*"));
  if (std::string_view(key) == "ROT_ANGLE") return lisp::integer(0);
  return v;
}

std::string percent_shown(LAOBJ* p) { return lisp::is_real(p) ? real_as_typed(p) + "%" : shown(p); }

const stored_record::Key& component_key(std::string_view name) {
  for (const stored_record::Key& k : stored_record::component_keys())
    if (k.name == name) return k;
  return stored_record::component_keys().front();
}

// Where the build places a component entry: by its kind of distance, the
// end it is measured from and the value of its kind (a length from that end,
// or a percentage of the cable's length); the other value is not read. An
// entry the build skips (never places, stored_record::component_unplaced,
// the build's own rule) keeps its number: given and has say why, as said of
// the call's entry and of the dialog's.
struct Placement {
  lisp::Ref type, end, value;
  std::string given, has;
  bool placed() const { return given.empty(); }
};

Placement placement(LAOBJ* entry) {
  Placement p;
  p.type = lisp::plist_get(entry, kw("DIST_TYPE"));
  p.end = lisp::plist_get(entry, kw("FROM_END"));
  const bool percentage = lisp::eq(p.type, kw("PERCENTAGE"));
  p.value = lisp::plist_get(entry, kw(percentage ? "DIST_PERC" : "DIST_LEN"));
  std::string lacking = lisp::is_nil(p.type)      ? "kind of distance"
                        : lisp::is_nil(p.end)     ? "end to measure from"
                        : !lisp::is_real(p.value) ? (percentage ? "percentage" : "distance")
                                                  : "";
  if (!lacking.empty()) {
    p.given = "it is given no " + lacking;
    p.has = "it has no " + lacking;
    return p;
  }
  lisp::Ref shape(lisp::list({kw("SHAPE-UID"), get_cable_var(kw("SHAPE-UID"))}));
  if (stored_record::LeftOut out = stored_record::component_unplaced(entry, shape); out.left_out())
    p.given = p.has = "its " + out.words + " cannot be taken: " + out.why;
  return p;
}

std::string end_shown(LAOBJ* end) { return choice_shown(component_key("FROM_END"), end); }

// Where a placed entry lies, as a person reads it: "at 50 mm from the
// start", "at 25% of the cable's length from the end".
std::string place_shown(const Placement& p) {
  if (lisp::eq(p.type, kw("PERCENTAGE")))
    return "at " + percent_shown(p.value) + " of the cable's length from " + end_shown(p.end);
  return "at " + radius_shown(p.value) + " from " + end_shown(p.end);
}

// The placements of the dialog's component (was) and the one given (asked)
// against each other, each difference said in c.
void placement_difference(Clauses& c, const std::string& which, const Placement& was, const Placement& asked) {
  if (!was.placed() || !asked.placed()) {
    if (was.placed() == asked.placed()) return;
    if (was.placed())
      c.said.push_back(which + " is placed " + place_shown(was) + ", not skipped (" + asked.given + ")");
    else
      c.said.push_back(which + " is skipped (" + was.has + "), not placed " + place_shown(asked));
    return;
  }
  if (!same(was.type, asked.type)) {
    const stored_record::Key& k = component_key("DIST_TYPE");
    c.add(std::string(k.words) + " of " + which, choice_shown(k, was.type), choice_shown(k, asked.type));
    return;
  }
  if (!same(was.end, asked.end))
    c.said.push_back(which + " is measured from " + end_shown(was.end) + ", not from " + end_shown(asked.end));
  if (!same(was.value, asked.value)) {
    const bool percentage = lisp::eq(was.type, kw("PERCENTAGE"));
    std::string (*text)(LAOBJ*) = percentage ? percent_shown : radius_shown;
    c.add(std::string(component_key(percentage ? "DIST_PERC" : "DIST_LEN").words) + " of " + which, text(was.value),
          text(asked.value));
  }
}

// The components given against the dialog's, entry by entry as the build
// places and colours them (placement()): an entry the build skips is the
// dialog's where the dialog's is skipped too, whatever else it holds.
void components_difference(Clauses& c, LAOBJ* given, LAOBJ* held) {
  std::vector<lisp::Ref> asked = lisp::to_vector(given);
  std::vector<lisp::Ref> was = lisp::to_vector(held);
  if (asked.size() != was.size()) {
    c.add("number of components", std::to_string(was.size()), std::to_string(asked.size()));
    return;
  }
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::string which = "component " + std::to_string(i + 1);
    LAOBJ* name = lisp::plist_get(asked[i], kw("COMPONENT"));
    LAOBJ* held_name = lisp::plist_get(was[i], kw("COMPONENT"));
    // Another part: its other values are not the same component's.
    if (!same(name, held_name)) {
      c.add(which, shown(held_name), shown(name));
      continue;
    }
    Placement at = placement(asked[i]), held_at = placement(was[i]);
    placement_difference(c, which, held_at, at);
    // Another kind of distance or a skipped entry: nothing else is read.
    if (!held_at.placed() || !at.placed() || !same(held_at.type, at.type)) continue;
    LAOBJ* angle = comp_value(asked[i], "ROT_ANGLE");
    LAOBJ* held_angle = comp_value(was[i], "ROT_ANGLE");
    if (!same(angle, held_angle))
      c.add(std::string(component_key("ROT_ANGLE").words) + " of " + which, angle_shown(held_angle),
            angle_shown(angle));
    LAOBJ* colour = comp_value(asked[i], "COLOR");
    LAOBJ* held_colour = comp_value(was[i], "COLOR");
    if (!same(colour, held_colour))
      c.add(std::string(component_key("COLOR").words) + " of " + which, host::colour_value_text(held_colour),
            host::colour_value_text(colour));
  }
}

LAOBJ* or_nil(const std::optional<lisp::Ref>& x) { return x ? x->get() : lisp::nil(); }

}  // namespace

void set_dialog_build_answer(DialogBuildAnswer answer) { answer_slot() = std::move(answer); }

std::optional<lisp::Ref> dialog_build_answer(const BuildRequest& given) {
  if (!answer_slot()) return std::nullopt;
  return answer_slot()(given);
}

std::string request_difference(const BuildRequest& given, const BuildRequest& held) {
  Clauses c;
  // A dialog with no cable named yet asks for one before it builds.
  const std::string held_cable = item_name(held.cable.get());
  if (!held_cable.empty() && item_name(given.cable.get()) != held_cable)
    c.said.push_back("the cable it holds is " + item_shown(held.cable.get()) + ", not " +
                     item_shown(given.cable.get()));
  if (given.build_method && !same(given.build_method->get(), or_nil(held.build_method)))
    c.add_key("BUILD_METHOD", choice_shown(*stored_record::find_key("BUILD_METHOD"), or_nil(held.build_method)),
              choice_shown(*stored_record::find_key("BUILD_METHOD"), given.build_method->get()));
  if (given.shape_params) shape_difference(c, given.shape_params->get(), or_nil(held.shape_params));
  if (given.wire_feedback && item_name(given.wire_feedback->get()) != item_name(or_nil(held.wire_feedback)))
    c.said.push_back("it builds along its own path preview, not along " + item_shown(given.wire_feedback->get()));
  if (given.conn1_data) connector_difference(c, 1, given.conn1_data->get(), or_nil(held.conn1_data));
  if (given.conn2_data) connector_difference(c, 2, given.conn2_data->get(), or_nil(held.conn2_data));
  if (given.cable_color && !same(given.cable_color->get(), or_nil(held.cable_color)))
    c.add_key("CABLE_COL", host::colour_value_text(or_nil(held.cable_color)),
              host::colour_value_text(given.cable_color->get()));
  if (given.comp_list) components_difference(c, given.comp_list->get(), or_nil(held.comp_list));
  if (given.part_number && !same(text_or_nil(given.part_number->get()), text_or_nil(or_nil(held.part_number))))
    c.add("part number", shown(text_or_nil(or_nil(held.part_number))), shown(given.part_number->get()));
  // The dialog's builds are its own: the builder the build takes when none is named.
  LAOBJ* builder = held.builder ? held.builder->get() : kw("KRO");
  if (given.builder && !same(given.builder->get(), builder))
    c.add_key("BUILDER", shown(builder), shown(given.builder->get()));
  std::string joined;
  for (const std::string& s : c.said) joined += (joined.empty() ? "" : "; ") + s;
  return joined;
}

}  // namespace cables
