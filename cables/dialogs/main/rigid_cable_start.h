// The main cable dialog's start and its cable data: every field and local
// reset, the model checkpoint the run's cancel returns to, the cable picked
// from the current part and loaded (stored data read, or a new cable state
// made), and the fields filled from the cable state.
#pragma once

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

void init_action(DialogRun& run);
void set_cable_params(DialogRun& run, LAOBJ* part, bool initializing);
// A new model checkpoint for cancel to return to (after the start and after
// each successful build).
void set_cable_state(DialogRun& run, bool show_feedback);
void undo_cable_state(DialogRun& run);
// A revision text read as a decimal number without the Lisp reader; 0 for
// anything else.
double stored_revision(LAOBJ* rev);
CheckResult is_kro_cable_editable(LAOBJ* part);
CheckResult is_kro_cable_obj(LAOBJ* part);
// OK on a cable opened without its refused stored size: refused only while
// the cable kept no size in its place (nothing to build); a size kept is
// built by OK, as any change the opening named.
CheckResult check_stored_size_mended(DialogRun& run);

}  // namespace cables::main_dialog
