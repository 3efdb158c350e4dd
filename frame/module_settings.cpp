#include "frame/module_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frame/host_calls.h"
#include "frame/number_text.h"

namespace frame {

namespace {

struct SettingsState {
  std::vector<SettingEntry> table;
  lisp::Ref module_id;
};

SettingsState& settings_state() {
  static SettingsState* s = new SettingsState();  // lives for the process
  return *s;
}

std::string kind_text(const SettingEntry& entry) {
  switch (entry.kind) {
    case SettingEntry::Kind::boolean:
      return "T or NIL";
    case SettingEntry::Kind::colour:
      return "a colour";
    case SettingEntry::Kind::real:
      return "a number from " + range_text(entry);
  }
  return "a value";
}

lisp::Values module_settings(const lisp::Args&) {
  std::vector<lisp::Ref> symbols;
  for (const SettingEntry& e : settings_state().table) symbols.push_back(e.setting_var);
  return lisp::list(symbols);
}

// Applies the persisted record, pair by pair from the front; keys that name no
// setting are ignored, and a value of the wrong type is reported and skipped
// so it never reaches the code that reads the setting.
lisp::Values load_persisted_module_settings(const lisp::Args&) {
  SettingsState& s = settings_state();
  LAOBJ* record = persisted_values(s.module_id, module_value("+MODULE-SETTINGS-DIALOG+"));
  for (LAOBJ* l = record; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* key = lisp::car(l);
    LAOBJ* value = lisp::car(lisp::cdr(l));
    for (const SettingEntry& e : s.table) {
      if (!lisp::eq(e.dialog_var, key)) continue;
      if (!valid_dialog_value(e, value)) {
        display(lisp::string("Warning: the persisted setting " + lisp::prin1(key) + " holds " +
                             (e.kind == SettingEntry::Kind::colour ? colour_value_text(value) : value_as_typed(value)) +
                             ", which is not " + kind_text(e) + "; it is ignored."));
      } else {
        lisp::set_symbol_value(e.setting_var, to_setting_value(e, value));
      }
      break;
    }
  }
  return lisp::t();
}

}  // namespace

std::vector<SettingEntry>& settings_table() { return settings_state().table; }

namespace {

// A scaled value as the decimal a person wrote: the nearest number of 15
// significant digits, so that 7.25 shown as 0.0725 and scaled back is 7.25
// again, not 7.249999999999999 (binary fractions are not decimal ones).
double decimal(double x) {
  if (!std::isfinite(x)) return x;
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x);
  return std::strtod(text, nullptr);
}

}  // namespace

LAOBJ* to_setting_value(const SettingEntry& entry, LAOBJ* dialog_value) {
  // A number setting is a float whatever was typed (2 is 0.02, not 1/50).
  if (entry.kind == SettingEntry::Kind::real && lisp::is_real(dialog_value))
    return lisp::real(decimal(lisp::to_double(dialog_value) / entry.dialog_scale));
  if (entry.dialog_scale == 1) return dialog_value;
  return call(cl("/"), {dialog_value, lisp::integer(entry.dialog_scale)});
}

LAOBJ* to_dialog_value(const SettingEntry& entry, LAOBJ* setting_value) {
  // A value that is no number is shown as it is (and refused by the dialog's check).
  if (entry.dialog_scale == 1 || !lisp::is_real(setting_value)) return setting_value;
  if (!lisp::is_integer(setting_value)) return lisp::real(decimal(lisp::to_double(setting_value) * entry.dialog_scale));
  return call(cl("*"), {setting_value, lisp::integer(entry.dialog_scale)});
}

bool valid_dialog_value(const SettingEntry& entry, LAOBJ* value) {
  switch (entry.kind) {
    case SettingEntry::Kind::boolean:
      return lisp::is_nil(value) || lisp::eq(value, lisp::t());
    case SettingEntry::Kind::colour: {
      if (!lisp::is_integer(value)) return false;
      return !lisp::is_nil(call(cl("<="), {lisp::integer(0), value, lisp::integer(0xFFFFFF)}));
    }
    case SettingEntry::Kind::real: {
      if (!lisp::is_real(value)) return false;
      double x = lisp::to_double(value);
      return std::isfinite(x) && x >= entry.lowest && x <= entry.highest;
    }
  }
  return false;
}

std::string range_text(const SettingEntry& entry) {
  return number_as_typed(entry.lowest) + " to " + number_as_typed(entry.highest);
}

void define_settings_functions(std::vector<SettingEntry> table, LAOBJ* module_id) {
  settings_state().table = std::move(table);
  settings_state().module_id = module_id;
  lisp::defun(main_package(), "MODULE-SETTINGS", "()", module_settings);
  lisp::defun(main_package(), "LOAD-PERSISTED-MODULE-SETTINGS", "()", load_persisted_module_settings);
}

}  // namespace frame
