// A module's persisted settings: the settings table that pairs each setting
// variable with its keyword in the module's settings dialog, and the two
// functions the template uses to list them (MODULE-SETTINGS, in the about
// output) and to apply the persisted record (LOAD-PERSISTED-MODULE-SETTINGS,
// after the customization files). Each module's settings file fills the table
// as it loads; the settings dialog reads and writes through the same table.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/lisp.h"

namespace frame {

struct SettingEntry {
  enum class Kind { boolean, colour, real };
  lisp::Ref dialog_var;   // the dialog keyword, and the key in the persisted record
  lisp::Ref setting_var;  // the variable's symbol
  Kind kind = Kind::boolean;
  // Dialog value = variable value x dialog_scale (1 for no conversion).
  int dialog_scale = 1;
  // A number's range in dialog units (a finite value from lowest to highest).
  double lowest = 0, highest = 100;
};

// The module's settings table, in its order.
std::vector<SettingEntry>& settings_table();

// A persisted or dialog value in the setting's own units, and back.
LAOBJ* to_setting_value(const SettingEntry& entry, LAOBJ* dialog_value);
LAOBJ* to_dialog_value(const SettingEntry& entry, LAOBJ* setting_value);
// True when value (in dialog units) has the setting's type: T or NIL for a
// switch, a host colour integer (0 to #xFFFFFF) for a colour, a finite real
// number within the setting's range for a number.
bool valid_dialog_value(const SettingEntry& entry, LAOBJ* value);
// "0 to 100": a number setting's range as the texts give it.
std::string range_text(const SettingEntry& entry);

// Replaces the table and defines MODULE-SETTINGS and
// LOAD-PERSISTED-MODULE-SETTINGS in the main package. module_id is the first
// key of the persisted record, taken once.
void define_settings_functions(std::vector<SettingEntry> table, LAOBJ* module_id);

}  // namespace frame
