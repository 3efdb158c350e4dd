// The running main cable dialog, for the Lisp names of its local functions
// (the mini toolbar's writers, the measure feedback): a customization or a
// panel form that calls one of them reaches the run that is on. The dialog's
// start sets it and its clean-up (OK, cancel and exception alike) clears it.
#pragma once

namespace host::dialogs {
class DialogRun;
}

namespace cables {

void set_main_dialog_run(host::dialogs::DialogRun* run);
// The running main dialog; raises lisp::Error when none runs.
host::dialogs::DialogRun& main_dialog_run();
bool main_dialog_running();

}  // namespace cables
