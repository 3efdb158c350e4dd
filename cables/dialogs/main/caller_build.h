// kro-build-rigid-cable called while the main cable dialog runs: the dialog
// builds the cable it holds, as Build Cable does, and shows it built; a call
// that names any value other than the dialog's is refused in words naming
// each, and nothing is built (build/dialog_build_call.h).
#pragma once

namespace cables::main_dialog {

// Makes the running dialog the answer to such calls (at the dialog's load).
void answer_caller_builds();

}  // namespace cables::main_dialog
