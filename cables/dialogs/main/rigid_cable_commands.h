// The command side of the main cable dialog `rigid_cable`: the sub-dialog
// calls (curve export, import and merge, the point and interpolation-point
// editors, the component dialog), the points command channel cable_points,
// the bend-data file fields, point input's live preview, the mini toolbar's
// run and the panel's dependants and input tools. rigid_cable.cpp declares
// the fields; attach_commands completes that declaration.
#pragma once

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

// Completes a declaration that already holds the dialog's 39 variables: their
// call, check and after-input steps named above, the start (the run made the
// main dialog's, its preview feedback and mini-toolbar defaults) and the
// clean-up of OK, cancel and exception (the run given up again). Registers
// the dialog's local functions that other units call by Lisp name.
void attach_commands(host::dialogs::DialogDecl& d);

// Once the dialog is declared: its start-up refresh also hides the panel of
// a cable opened for modification in mini-toolbar mode.
void extend_start_up_refresh();

}  // namespace cables::main_dialog
