// Pieces the dialog engine's files share (not for dialogs).
#pragma once

#include <string>

#include "host/lisp/bridge.h"
#include "host/plugin/dialog_decl.h"

namespace host::dialogs::detail {

std::string upper(std::string s);
std::string lower(std::string s);
LAOBJ* pers_symbol(const std::string& name);
LAOBJ* dialog_symbol(const DialogDecl& decl);

// Runs the GUI-update hooks stored under key (frame2::exec-pers-entry);
// a failing hook throws lisp::Error.
void exec_hook(LAOBJ* key);

// Stored :pds values of a dialog's variables, kept for the session (and
// handed to the persistent-data store when the host has one).
bool pds_value(const std::string& dialog, const std::string& var, lisp::Ref& out);
void store_dialog_values(LAOBJ* dialog, LAOBJ* plist);

// Reads a typed token as a value of the type, in user units, answering the
// internal value; false when the token is no such value.
bool convert_token(const VarDecl& var, const std::string& token, lisp::Ref& out);

}  // namespace host::dialogs::detail
