// The cable settings: thirteen global variables of the cable package with
// their factory values, their keywords in the settings dialog, the settings
// dialog's command name, the functions through which the module template
// lists them and applies the persisted record, and the settings dialog. Every load puts the factory
// values back; the persisted values come back only with the next
// customization load that asks for them.
#include "frame/host_calls.h"
#include "frame/module_settings.h"
#include "frame/settings_dialog.h"
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

namespace {

using Kind = frame::SettingEntry::Kind;

struct Setting {
  const char* variable;
  const char* dialog_var;
  Kind kind;
  const char* factory;  // Lisp text; null: computed at load
  int dialog_scale;
};

// In the order of the settings table.
constexpr Setting kSettings[] = {
    {"*KRO-MODEL-TIP-DIST*", "MODEL_TIP_DIST", Kind::boolean, "nil", 1},
    {"*KRO-CONN1-COLOR*", "CONN1_COLOR", Kind::colour, "16764416", 1},
    {"*KRO-CONN2-COLOR*", "CONN2_COLOR", Kind::colour, "16764416", 1},
    {"*KRO-CABLE-COLOR*", "CABLE_COLOR", Kind::colour, "13421772", 1},
    {"*KRO-COMP-COLOR*", "COMP_COLOR", Kind::colour, "65280", 1},
    {"*KRO-CREATE-LBL-COMP-FEEDBACK*", "LBL_COMP_FEEDBACK", Kind::boolean, "t", 1},
    {"*KRO-LBL-REL-SIZE*", "REL_LBL_SIZE", Kind::real, "0.015", 100},
    {"*KRO-USE-PREVIOUS-CABLEDATA*", "USE_PREVIOUS_CABLEDATA", Kind::boolean, "t", 1},
    {"*KRO-AUTO-CLEAR-OFFSET-POINTS*", "CLEAR_OFFSET_POINTS", Kind::boolean, nullptr, 1},
    {"*KRO-DISPLAY-CABLE-PATH-ONLY*", "CABLE_PATH_ONLY", Kind::boolean, "t", 1},
    {"*KRO-CHECK-ILLEGAL-COND*", "CHECK_RULES", Kind::boolean, "t", 1},
    {"*KRO-ENABLE-CELL-EDITING*", "ENABLE_CELL_EDITING", Kind::boolean, "nil", 1},
    {"*KRO-KEEP-CURRENT-PART*", "KEEP_CURRENT_PART", Kind::boolean, "t", 1},
};

LAOBJ* factory_value(const Setting& s) {
  // Offsets clear themselves unless the mini toolbar keeps them (read once, now).
  if (!s.factory) return lisp::is_nil(frame::module_value("*KRO-MTBAR-MODE*")) ? lisp::t() : lisp::nil();
  lisp::Result r = lisp::read_from_string(s.factory);
  lisp::checked(r);
  return r.value();
}

}  // namespace

extern "C" int kro_settings_dia_initialize(char*, int, LAOBJ*) {
  lisp::set_current_package(frame::main_package());
  lisp::set_symbol_value(frame::module_symbol("+MODULE-SETTINGS-DIALOG+"), lisp::string("KRO_SETTINGS"));
  std::vector<frame::SettingEntry> table;
  for (const Setting& s : kSettings) {
    LAOBJ* symbol = frame::module_symbol(s.variable);
    lisp::define_special(symbol, factory_value(s), lisp::Definition::every_load);
    lisp::export_symbol(symbol);
    table.push_back(frame::SettingEntry{lisp::keyword(s.dialog_var), symbol, s.kind, s.dialog_scale});
  }
  frame::define_settings_functions(std::move(table), frame::module_value("+MODULE-ID+"));
  frame::declare_settings_dialog({.name = "kro_settings", .title = "Edit Trelvix Settings"});
  return 1;
}
