// The tools settings: the tools module has no settings of its own, so its
// settings table is empty (MODULE-SETTINGS answers NIL and
// LOAD-PERSISTED-MODULE-SETTINGS sets nothing and answers T), and its
// settings dialog "MITL_SETTINGS" holds only the Reset button, which reloads
// the module's customization files; OK writes the module's persisted entry
// back as it stands.
#include "frame/host_calls.h"
#include "frame/module_settings.h"
#include "frame/settings_dialog.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_settings_dia_initialize(char*, int, LAOBJ*) {
  lisp::set_current_package(frame::main_package());
  // The dialog's name keys its persisted entry and its help page.
  lisp::set_symbol_value(frame::module_symbol("+MODULE-SETTINGS-DIALOG+"), lisp::string("MITL_SETTINGS"));
  frame::define_settings_functions({}, frame::module_value("+MODULE-ID+"));
  frame::declare_settings_dialog({.name = "mitl_settings", .title = "Edit MIRT Tools Settings"});
  return 1;
}
