// What the last opening of a stored cable left, kept by the dialog run: a
// part named again that stands so is not read again, and its opening is not
// told twice.
#pragma once

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::DialogRun;

// Notes the stored cable part as the opening left it (nothing for a part
// that is none or holds no record, or for nullptr: no opening stands).
void note_as_opened(DialogRun& run, LAOBJ* part);
// Whether part is the stored cable the dialog opened last and everything
// stands as that opening left it: the part's record, the cable state and
// the points table, and the model (no build or export since). Reading it
// again would change nothing.
bool stands_as_opened(DialogRun& run, LAOBJ* part);

}  // namespace cables::main_dialog
