// The cable application's main file: it registers the operations on the cable
// state first, then (as the application grows) the shared tables, events,
// browser and mini-toolbar entries and the dialogs.
#include "cables/model/cable_state.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/points_table.h"
#include "host/lisp/laobj.h"

extern "C" int lumo_cables_initialize(char*, int, LAOBJ*) {
  cables::register_cable_state_functions();
  cables::register_keyword_message_functions();
  cables::register_points_table_functions();
  return 1;
}
