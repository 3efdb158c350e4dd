// Model items the main cable dialog holds between inputs, which a command,
// a customization or typed Lisp may delete while it runs: the cable part it
// edits, the member parts of a cable built as an assembly (its cable solid,
// connectors and components) and the reference cable it compares with. Each
// is looked for before the dialog takes an input, so that no step works on an
// item that is gone.
#pragma once

#include <string>

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::DialogRun;

// Before each input: a reference cable deleted is let go, named in words,
// and the length shown is the cable's own again; the input is taken. A
// cable part deleted is named in words, and the dialog goes on with what it
// holds as a new cable of the same name, due for a build (Build or OK
// builds it anew); the input, meant for the part that is gone, is dropped:
// the answer says why (empty: the input is taken). A member part of an
// assembly cable deleted is named the same way, each gone member by its kind
// and pathname; the cable is due for a build (Build or OK makes the member
// anew) and the input is dropped. The result of a sub-dialog, whose changes
// are made already, is not dropped: what was found is told all the same, and
// the result taken. Cancel is always taken: it returns the
// model to where the dialog started, the deleted part included.
std::string held_items_present(DialogRun& run, const std::string& token);

// Holds the members of the dialog's cable part when it is an assembly (none
// for a part): called whenever the dialog takes a cable part, at its start,
// when another is chosen and after each build.
void hold_members(DialogRun& run);

}  // namespace cables::main_dialog
