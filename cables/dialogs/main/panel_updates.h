// What the main cable dialog's panel refreshes when a variable changes: the
// fixed table of dependent fields (field by field, in order, with the
// aspects to refresh) and the kind of each variable's GUI-update hooks
// (choose, cancel, accept, refuse). Both are declaration data the dialog
// engine turns into the updater rigid_cable-update-dependent-variables and
// the hooks; attach_main_dialog_updates puts them into a declaration.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/dialog_decl.h"

namespace cables {

// The dependants of one of the 39 variables, in call order. An unknown
// variable raises the host error "The ECASE key value ~s is illegal.".
std::vector<host::dialogs::Dependant> main_dialog_dependants(const std::string& var);

// The hook kinds of one of the 39 variables (by_kind where it has none).
host::dialogs::VarDecl::HookKinds main_dialog_hook_kinds(const std::string& var);

// Each declared variable of a main-dialog declaration gets its dependants
// (exactly as listed) and hook kinds.
void attach_main_dialog_updates(host::dialogs::DialogDecl& decl);

}  // namespace cables
