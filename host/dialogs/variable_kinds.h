// The kinds of dialog variables, one row per kind. A value type's row says
// how a typed token is read, how the value shows in user units and what the
// UI data and the panel call it; a UI type's row says what the panel calls
// it, whether it holds a value or has a field, and whether it is a button; an
// input function's row names the host function a variable calls. Every place
// of the engine that treats variables by kind asks these rows.
#pragma once

#include <string>

#include "host/lisp/bridge.h"
#include "host/plugin/dialog_decl.h"

namespace host::dialogs {

struct ValueKind {
  ValueType type;
  const char* name;        // :value-type of the UI data and the panel entry (null: none)
  const char* field_type;  // :toggle-value-type, the panel's data field (null: none)
  const char* converter;   // :converter between user and internal units (null: none)
  // Reads a typed token as a value of the kind, in user units, answering the
  // internal value; false when the token is no such value. Null: the kind
  // reads no typed value.
  bool (*read)(const VarDecl& var, const std::string& token, lisp::Ref& out);
  // The internal value in user units, as the panel shows it (null: as it is).
  LAOBJ* (*to_user)(LAOBJ* value);
  bool on_off;        // a toggle, entered :on / :off and never a missing must value
  bool whole_number;  // the value must be an integer before the dialog's check runs
  bool holds_value;   // false for a display-only field
};

struct UiKind {
  UiType ui;
  const char* name;         // :type of the UI data (null: none)
  const char* toggle_type;  // the panel entry's :toggle-type unless declared otherwise
  bool holds_value;         // false for subtitles, separators, labels, embedded areas, no field
  bool in_panel;            // false for value cells and invisible variables
  bool button;              // push actions and expand/shrink: act on their token, no prompt
  bool on_off;              // a toggle whatever the value type
};

struct InputFunctionKind {
  InputKind kind;
  const char* symbol;   // the host's input function (null: none, or the sub-dialog's own)
  const char* package;  // of the symbol
};

const ValueKind& value_kind(ValueType type);
const UiKind& ui_kind(UiType ui);
const InputFunctionKind& input_function_kind(InputKind kind);

// A toggle: a boolean field or an on/off value.
inline bool is_toggle(const VarDecl& v) { return ui_kind(v.ui).on_off || value_kind(v.type).on_off; }
inline bool in_panel(const VarDecl& v) { return ui_kind(v.ui).in_panel; }

// Reads a typed token as a value of the variable's kind, in user units,
// answering the internal value; false when the token is no such value.
bool convert_token(const VarDecl& var, const std::string& token, lisp::Ref& out);
// The variable's internal value in user units (NIL and other values as they are).
LAOBJ* in_user_units(const VarDecl& var, LAOBJ* value);

// The :subaction-function of a variable: the host input function, or the
// called sub-dialog's symbol in the dialog's package; NIL without one.
LAOBJ* input_function_symbol(const DialogDecl& d, const VarDecl& v);

}  // namespace host::dialogs
