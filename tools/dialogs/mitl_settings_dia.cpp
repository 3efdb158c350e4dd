// The tools settings: the tools module has no settings of its own, so its
// settings table is empty. The module names no settings dialog
// (+module-settings-dialog+ stays NIL): MODULE-SETTINGS answers NIL and
// LOAD-PERSISTED-MODULE-SETTINGS sets nothing and answers T.
#include "frame/host_calls.h"
#include "frame/module_settings.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_settings_dia_initialize(char*, int, LAOBJ*) {
  lisp::set_current_package(frame::main_package());
  frame::define_settings_functions({}, frame::module_value("+MODULE-ID+"));
  return 1;
}
