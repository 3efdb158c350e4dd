#include "cables/build/build_arguments.h"

#include <cstddef>
#include <string>

#include "cables/model/bend_radius_rule.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "host/plugin/model_texts.h"

namespace cables {
namespace {

LAOBJ* str(const char* s) { return lisp::string(s); }

// Walks a list's conses to its end: false when it has none (the runner
// goes two steps for each of the walker's one and meets it in a cycle);
// else the number of conses and what ends the list (NIL, or a dotted tail).
bool walk_list(LAOBJ* x, std::size_t& length, LAOBJ*& end) {
  std::size_t n = 0;
  LAOBJ* slow = x;
  LAOBJ* fast = x;
  while (lisp::is_cons(fast)) {
    fast = lisp::cdr(fast);
    if (++n % 2 == 0) {
      slow = lisp::cdr(slow);
      if (fast == slow) return false;
    }
  }
  length = n;
  end = fast;
  return true;
}

bool is_proper_list(LAOBJ* x, std::size_t* length = nullptr) {
  std::size_t n = 0;
  LAOBJ* end = lisp::nil();
  if (!walk_list(x, n, end) || !lisp::is_nil(end)) return false;
  if (length) *length = n;
  return true;
}

// A value given that is no number a float can hold (NIL stands for none given).
bool not_a_finite_number(LAOBJ* x) { return !lisp::is_nil(x) && !finite_real(x); }
// An integer given that no host colour is: a value of another kind is left to
// the parameter check, which names the kind it needs.
bool colour_out_of_range(LAOBJ* x) { return lisp::is_integer(x) && !is_colour_integer(x); }

constexpr const char* kColourRange = " from 0 to #xFFFFFF (red, green and blue of 0 to 255 each)";

LAOBJ* shape_params_message(LAOBJ* sp) {
  if (!is_plist(sp)) return str(kShapeParamsNotAPlist);
  if (!is_plist(lisp::plist_get(sp, kw("PARAMS")))) return size_error(str(kSizeNotAPlist));
  LAOBJ* angle = lisp::plist_get(sp, kw("ANGLE"));
  if (lisp::is_real(angle) && !finite_real(angle)) return str("Shape angle must be a finite number in :shape-params");
  LAOBJ* radius = lisp::plist_get(sp, kw("BEND-RAD"));
  // The one rule of a bend radius, before anything is laid at it: a radius
  // a row of the path could not take is refused here, once, and never again
  // by each row it would reach.
  if (not_a_finite_number(radius) || (lisp::is_real(radius) && bend_radius_fault(radius) != RadiusFault::none))
    return lisp::string("Bend radius " + value_as_typed(radius) + " in :shape-params " + bend_radius_clause(radius));
  LAOBJ* material = lisp::plist_get(sp, kw("MATERIAL"));
  if (!lisp::is_nil(material) && !lisp::is_string(material)) return str("Material must be a string in :shape-params");
  return lisp::nil();
}

LAOBJ* conn_data_message(const char* key, LAOBJ* data) {
  if (!is_plist(data)) return format(kConnDataNotAPlist, {kw(key)});
  LAOBJ* angle = lisp::plist_get(data, kw("ROT-ANGLE"));
  if (lisp::is_real(angle) && !finite_real(angle))
    return format("Rotation angle for ~A must be a finite number", {kw(key)});
  if (colour_out_of_range(lisp::plist_get(data, kw("COLOR"))))
    return format((std::string("Color for ~A must be a integer") + kColourRange).c_str(), {kw(key)});
  return lisp::nil();
}

// One entry of :comp-list, the n-th (from 1); the entry's values that the
// build places and colours the component by are numbers, keywords and a
// colour it can use, or left out.
LAOBJ* comp_entry_message(long long n, LAOBJ* entry) {
  LAOBJ* which = lisp::integer(n);
  if (!is_plist(entry))
    return format(
        "Component ~A of :comp-list must be a property list of :component, :rot_angle, :color, :dist_len, "
        ":dist_perc, :dist_type and :from_end",
        {which});
  if (!lisp::is_string(lisp::plist_get(entry, kw("COMPONENT"))))
    return format("Component ~A of :comp-list must be named by its part number, a string", {which});
  struct Number {
    const char* key;
    const char* what;
  } numbers[] = {{"ROT_ANGLE", "rotation angle"}, {"DIST_LEN", "distance"}, {"DIST_PERC", "percentage"}};
  for (const Number& v : numbers)
    if (not_a_finite_number(lisp::plist_get(entry, kw(v.key))))
      return format("The ~A of component ~A of :comp-list must be a number", {str(v.what), which});
  LAOBJ* colour = lisp::plist_get(entry, kw("COLOR"));
  if (!lisp::is_nil(colour) && !is_colour_integer(colour))
    return format((std::string("The color of component ~A of :comp-list must be a integer") + kColourRange).c_str(),
                  {which});
  LAOBJ* type = lisp::plist_get(entry, kw("DIST_TYPE"));
  if (!lisp::is_nil(type) && !lisp::eq(type, kw("DISTANCE")) && !lisp::eq(type, kw("PERCENTAGE")))
    return format("The :dist_type of component ~A of :comp-list must be :distance or :percentage", {which});
  LAOBJ* end = lisp::plist_get(entry, kw("FROM_END"));
  if (!lisp::is_nil(end) && !lisp::eq(end, kw("START")) && !lisp::eq(end, kw("END")))
    return format("The :from_end of component ~A of :comp-list must be :start or :end", {which});
  return lisp::nil();
}

LAOBJ* comp_list_message(LAOBJ* comps) {
  if (!is_proper_list(comps)) return str(":comp-list must be a list of component entries, each a property list");
  long long n = 0;
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* message = comp_entry_message(++n, lisp::car(l));
    if (!lisp::is_nil(message)) return message;
  }
  // The entries are stored as given: each value in them is one a model
  // file holds (a name holding half of a UTF-16 pair is not).
  if (std::string why = host::model_value_problem(comps); !why.empty())
    return lisp::string(":comp-list cannot be kept with the cable: " + why);
  return lisp::nil();
}

}  // namespace

LAOBJ* size_error(LAOBJ* why) { return format("Supplied :shape-params returned error '~A'", {why}); }

bool is_plist(LAOBJ* x) {
  std::size_t n = 0;
  return is_proper_list(x, &n) && n % 2 == 0;
}

bool is_colour_integer(LAOBJ* x) {
  if (!lisp::is_integer(x)) return false;
  // A bignum is beyond every colour; only then is the value read as a number.
  LAOBJ* fits = frame::call(frame::sym("CL", "TYPEP"),
                            {x, lisp::list({frame::sym("CL", "INTEGER"), lisp::integer(0), lisp::integer(0xFFFFFF)})});
  return truthy(fits);
}

LAOBJ* malformed_build_argument(const BuildArguments& a) {
  LAOBJ* message = shape_params_message(a.shape_params);
  if (lisp::is_nil(message)) message = conn_data_message("CONN1", a.conn1_data);
  if (lisp::is_nil(message)) message = conn_data_message("CONN2", a.conn2_data);
  if (lisp::is_nil(message) && colour_out_of_range(a.cable_color))
    message = str((std::string("Cable color must be a integer") + kColourRange).c_str());
  if (lisp::is_nil(message)) message = comp_list_message(a.comp_list);
  // Any value is kept as the builder, where a model file can hold it.
  if (lisp::is_nil(message))
    if (std::string why = host::model_value_problem(a.builder); !why.empty())
      message = lisp::string(":builder cannot be kept with the cable: " + why);
  return message;
}

LAOBJ* missing_size_values(LAOBJ* uid, LAOBJ* params) {
  if (!truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})) || !is_plist(params)) return lisp::nil();
  long long keys = 0, given = 0;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
       l = lisp::cdr(l), ++keys)
    if (!lisp::is_nil(lisp::plist_get(params, lisp::car(l)))) ++given;
  if (given == keys) return lisp::nil();
  return display_error(kw("NOT-ENOUGH-DATA"), lisp::list({lisp::integer(keys), lisp::integer(given)}), false);
}

LAOBJ* complete_conn_data(LAOBJ* data, const char* color_var) {
  if (!is_plist(data)) return data;
  LAOBJ* defaults[3][2] = {{kw("NAME"), str("0000-0000")},
                           {kw("COLOR"), lisp::symbol_value(ksym(color_var))},
                           {kw("ROT-ANGLE"), lisp::integer(0)}};
  for (auto& d : defaults)
    if (lisp::is_nil(lisp::plist_get(data, d[0]))) data = lisp::plist_put(data, d[0], d[1]);
  return data;
}

}  // namespace cables
