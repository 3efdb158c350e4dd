// The two state registries of the cable being worked on: the cable state
// *cable-vars* (saved with the cable) and the transient state *kro-vars*
// (never saved), their accessors, the reset registry and the customization
// setters. The cable state survives between dialog runs.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

// Registers the state functions in the cable package (the main file does this
// first thing when it loads).
void register_cable_state_functions();

// C++ access to the same registries.
LAOBJ* get_cable_var(LAOBJ* key);
LAOBJ* set_cable_var(LAOBJ* key, LAOBJ* value);
LAOBJ* get_kro_var(LAOBJ* key);
LAOBJ* set_kro_var(LAOBJ* key, LAOBJ* value);

// Whether the main cable dialog runs (its command is among the host's
// current commands, a sub-dialog of it on top included).
bool cable_dialog_runs();

}  // namespace cables
