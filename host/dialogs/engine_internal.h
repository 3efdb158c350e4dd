// Pieces the dialog engine's files share (not for dialogs).
#pragma once

#include <map>
#include <string>

#include "host/lisp/bridge.h"
#include "host/plugin/dialog_decl.h"

namespace host::dialogs::detail {

LAOBJ* pers_symbol(const std::string& name);
LAOBJ* dialog_symbol(const DialogDecl& decl);

// Runs the GUI-update hooks stored under key (frame2::exec-pers-entry);
// a failing hook throws lisp::Error.
void exec_hook(LAOBJ* key);

// Stored :pds values of a dialog's variables, kept for the session (and
// handed to the persistent-data store when the host has one): the session's
// memory by dialog and variable, read from the store at a dialog's first use.
using DialogValues = std::map<std::string, std::map<std::string, lisp::Ref>>;
DialogValues& dialog_values();
bool pds_value(const std::string& dialog, const std::string& var, lisp::Ref& out);
void store_dialog_values(LAOBJ* dialog, LAOBJ* plist);

// A variable's title (declared, or the default one) and the name the
// must-variable texts give it.
std::string title_of(const VarDecl& v);
std::string long_name_of(const VarDecl& v);
// Whether the variable named belongs to the dialog's exclusion group.
bool in_exclusion(const DialogDecl& d, const std::string& var);
// A grouped boolean of the exclusion group: entering it switches it on and
// the rest of the group off.
bool is_exclusive(const DialogDecl& d, const VarDecl& v);

}  // namespace host::dialogs::detail
