/*
 * Keeps the cable's working state in property lists that are the values of Lisp symbols, so Lisp
 * code and C++ callers see the same data and nothing is cached here. Reads and writes of both
 * registries go through one pair of helpers, and the registered Lisp functions are thin wrappers
 * over the C++ accessors. A separate map records which values belong to the reset of which
 * variable, and grows or is replaced per variable. The customization setters write one symbol
 * each; those that judge their argument do so before writing, so a refusal leaves the old setting
 * in force.
 */
#include "cables/model/cable_state.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "cables/model/package.h"
#include "host/plugin/lisp.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

LAOBJ* cable_vars_symbol() { return ksym("*CABLE-VARS*"); }
LAOBJ* kro_vars_symbol() { return ksym("*KRO-VARS*"); }

LAOBJ* get_var(LAOBJ* registry, LAOBJ* key) { return lisp::plist_get(lisp::symbol_value(registry), key); }

// The list plist_set returns must be stored back under the symbol: an empty registry has no cell
// that could be changed in place, so the first key makes a new list.
LAOBJ* set_var(LAOBJ* registry, LAOBJ* key, LAOBJ* value) {
  lisp::set_symbol_value(registry, lisp::plist_set(lisp::symbol_value(registry), key, value));
  return value;
}

// Compares by identity, which suits symbols and keywords; two separate strings with the same
// characters do not match.
bool member_eq(LAOBJ* x, LAOBJ* list) {
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::eq(lisp::car(l), x)) return true;
  return false;
}

// All checks come before the map is touched, so a refused call changes nothing. With reset the new
// values replace the variable's entry, otherwise they are added to it. The answer is the whole
// map, not just this entry.
LAOBJ* register_reset_vals(LAOBJ* cable_var, LAOBJ* cable_vals, bool reset) {
  LAOBJ* valid_vars = kvalue("*VALID-RESET-VARS*");
  LAOBJ* valid_vals = kvalue("*VALID-RESET-VALS*");
  if (!member_eq(cable_var, valid_vars))
    return refuse("Supplied variable ~A must be one of ~A", {cable_var, valid_vars});
  // A single value is taken as a list of one. NIL is already a list, the empty one, so together
  // with reset it empties the variable's entry.
  if (!lisp::is_list(cable_vals)) cable_vals = lisp::list({cable_vals});
  // Duplicates go, keeping the first occurrence of each value.
  LAOBJ* unique = lisp::nil();
  for (LAOBJ* l = cable_vals; lisp::is_cons(l); l = lisp::cdr(l))
    if (!member_eq(lisp::car(l), unique)) unique = lisp::cons(lisp::car(l), unique);
  unique = lisp::reverse(unique);
  for (LAOBJ* l = unique; lisp::is_cons(l); l = lisp::cdr(l))
    if (!member_eq(lisp::car(l), valid_vals))
      return refuse("Supplied cable-val ~A must be one of ~A", {lisp::car(l), valid_vals});
  if (member_eq(cable_var, unique)) return refuse("Can not include ~A in your reset vars ~A", {cable_var, unique});
  LAOBJ* map_symbol = ksym("*KRO-RESET-VARS-MAP*");
  LAOBJ* entry = unique;
  if (!reset) {
    // The values registered before, then the new ones, in their order.
    LAOBJ* old = lisp::plist_get(lisp::symbol_value(map_symbol), cable_var);
    // Starting from the reversed old list lets new values be put in front and still end up last.
    // Old (A B) and new (B C): reversed (B A), B is skipped as known, C gives (C B A), and turning
    // it round gives (A B C).
    LAOBJ* merged = lisp::reverse(old);
    for (LAOBJ* l = unique; lisp::is_cons(l); l = lisp::cdr(l))
      if (!member_eq(lisp::car(l), old)) merged = lisp::cons(lisp::car(l), merged);
    entry = lisp::reverse(merged);
  }
  lisp::set_symbol_value(map_symbol, lisp::plist_set(lisp::symbol_value(map_symbol), cable_var, entry));
  return lisp::symbol_value(map_symbol);
}

// Uses the machine's local time zone, so the day changes at local midnight. tm_year counts from
// 1900 and tm_mon from 0, hence the additions: a tm_mon of 2 prints as 03.
std::string iso_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

bool is_3d_vector(LAOBJ* x) { return frame::truthy(frame::call(oli("GPNT3D-P"), {x})); }

}  // namespace

// The key :PROP_LIST is reserved: it stands for the whole registry, so no single variable can be
// stored under that name.
LAOBJ* get_cable_var(LAOBJ* key) {
  if (lisp::eq(key, kw("PROP_LIST"))) return lisp::symbol_value(cable_vars_symbol());
  return get_var(cable_vars_symbol(), key);
}

// With :PROP_LIST the whole registry is replaced and every variable missing from value is gone.
// The value is not checked; it must be a property list, because later reads search it as one.
LAOBJ* set_cable_var(LAOBJ* key, LAOBJ* value) {
  if (lisp::eq(key, kw("PROP_LIST"))) {
    lisp::set_symbol_value(cable_vars_symbol(), value);
    return value;
  }
  return set_var(cable_vars_symbol(), key, value);
}

// There is no :PROP_LIST case here: in this registry it is a key like any other.
LAOBJ* get_kro_var(LAOBJ* key) { return get_var(kro_vars_symbol(), key); }
LAOBJ* set_kro_var(LAOBJ* key, LAOBJ* value) { return set_var(kro_vars_symbol(), key, value); }

void register_cable_state_functions() {
  using lisp::Args;
  def("GET-CABLE-VAR", "(key)", [](const Args& a) { return get_cable_var(a["key"]); });
  def("SET-CABLE-VAR", "(key value)", [](const Args& a) { return set_cable_var(a["key"], a["value"]); });
  def("GET-KRO-VAR", "(key)", [](const Args& a) { return get_kro_var(a["key"]); });
  def("SET-KRO-VAR", "(key value)", [](const Args& a) { return set_kro_var(a["key"], a["value"]); });
  def("KRO-GET-MULTI-BEND-MODE", "()", [](const Args&) { return get_cable_var(kw("MULTI-BEND")); });
  def("GET-CURRENT-ISO-DATE-STRING", "()", [](const Args&) { return lisp::string(iso_date_today()); });
  def("KRO-REGISTER-RESET-VALS-FOR-VARS", "(cable-var cable-vals &key reset)",
      [](const Args& a) { return register_reset_vals(a["cable-var"], a["cable-vals"], frame::truthy(a["reset"])); });

  // Customization setters: each answers the new value, or nil when it refuses.
  def("KRO-SET-DEFAULT-COLOR", "(comp rgb-color)", [](const Args& a) -> lisp::Values {
    LAOBJ* comp = a["comp"];
    const char* setting = lisp::eq(comp, kw("CONN1"))   ? "*KRO-CONN1-COLOR*"
                          : lisp::eq(comp, kw("CONN2")) ? "*KRO-CONN2-COLOR*"
                          : lisp::eq(comp, kw("CABLE")) ? "*KRO-CABLE-COLOR*"
                                                        : nullptr;
    // An unknown comp or a colour that is no 3D vector is refused without a message; only a
    // component out of range is reported.
    if (!setting || !is_3d_vector(a["rgb-color"])) return lisp::nil();
    for (const char* component : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
      LAOBJ* c = frame::call(oli(component), {a["rgb-color"]});
      // A component that is no real number becomes -1 and so fails the range test below. That test
      // is written as a negation so that a NaN, for which every comparison is false, is refused as
      // well.
      double v = lisp::is_real(c) ? lisp::to_double(c) : -1;
      if (!(v >= 0 && v <= 1))
        return refuse("kro-set-default-color: the colour ~S has a component outside 0..1; the colour stays",
                      {a["rgb-color"]});
    }
    // The setting holds the host's colour value, not the RGB vector that was passed in.
    LAOBJ* color = frame::call(oli("HOST-RGB-TO-COLOR"), {a["rgb-color"]});
    lisp::set_symbol_value(ksym(setting), color);
    return color;
  });
  def("KRO-SET-CABLE-TO-ACTIVE-PART", "(mode)", [](const Args& a) {
    // The setting has the opposite sense of the argument: a true mode stores false, and that
    // stored value is what the caller gets back.
    LAOBJ* keep = frame::boolean(!frame::truthy(a["mode"]));
    lisp::set_symbol_value(ksym("*KRO-KEEP-CURRENT-PART*"), keep);
    return keep;
  });
  def("KRO-SET-DEFAULT-CREATOR", "(creator)", [](const Args& a) -> lisp::Values {
    if (!frame::truthy(frame::call(oli("HOST-STRING-P"), {a["creator"]}))) return lisp::nil();
    // Every new cable's record keeps it: a text no model file holds is refused.
    std::string text = lisp::to_utf8(a["creator"]);
    if (std::string why = host::model_text_problem(text); !why.empty()) {
      host_call("HOST-DISPLAY-ERROR",
                {lisp::string("The creator " + host::text_as_read(text) + " cannot be kept with a cable: " + why)});
      return lisp::nil();
    }
    lisp::set_symbol_value(ksym("*KRO-DEFAULT-CREATOR*"), a["creator"]);
    return a["creator"];
  });
  def("KRO-SET-MAX-BEND-ANGLE", "(ang)", [](const Args& a) -> lisp::Values {
    // The angle comes in user units and is stored in system units. It is checked before the
    // conversion, which needs a number, and again after it, so that only a finite result is
    // stored.
    LAOBJ* rad =
        finite_real(a["ang"]) ? frame::call(oli("HOST-USER-TO-SYS-UNITS"), {kw("ANGLE"), a["ang"]}) : lisp::nil();
    if (!finite_real(rad))
      return refuse("kro-set-max-bend-angle: ~S is not an angle; the maximum bend angle stays", {a["ang"]});
    lisp::set_symbol_value(ksym("*KRO-MAX-BEND-ANGLE*"), rad);
    return rad;
  });
  def("KRO-SET-DEFAULT-BUILD-METHOD", "(method)", [](const Args& a) -> lisp::Values {
    LAOBJ* m = a["method"];
    // Anything but :PART or :ASSY is answered with NIL, and the setting stays as it was.
    if (!lisp::eq(m, kw("PART")) && !lisp::eq(m, kw("ASSY"))) return lisp::nil();
    lisp::set_symbol_value(ksym("*KRO-DEFAULT-BUILD-METHOD*"), m);
    return m;
  });
}

// Looks through the whole command list, not just its first entry, so a sub-dialog on top does not
// hide the cable dialog. Entries that are not strings are passed over, and letter case does not
// matter.
bool cable_dialog_runs() {
  for (LAOBJ* l = host_call("HOST-INQ-CURR-CMDS"); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_string(lisp::car(l)) && text::equal_ignoring_case(lisp::to_utf8(lisp::car(l)), "rigid_cable"))
      return true;
  return false;
}

}  // namespace cables
