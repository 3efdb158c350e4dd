// The generator: what turns a declaration into a dialog's generated pieces
// under their generated names (generated_names.h), in registration order:
// action-list membership, input-tool pairs, the action-eval property and
// frame type, the dialog function, the install function, the GUI-update
// hooks, the dependent-variable updater, the UI data and the toolbox
// attachment. generator.cpp makes the functions and the UI data,
// generated_hooks.cpp the hooks. Only declare_dialog uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/dialogs/panel.h"
#include "host/lisp/bridge.h"
#include "host/plugin/dialog_decl.h"

namespace host::dialogs {

class Generator {
 public:
  explicit Generator(std::shared_ptr<const DialogDecl> decl);

  // Makes every piece, replacing those of an earlier declaration of the
  // dialog; answers the dialog symbol.
  LAOBJ* run();

 private:
  // The variable's name as generated names use it, and its keyword.
  std::string V(const VarDecl& v) const;
  LAOBJ* kw(const VarDecl& v) const;
  std::string title() const;

  // generator.cpp: the Lisp functions and data
  void join_action_list();
  void input_tool_pairs();
  void value_change_callbacks();
  void action_eval();
  void dialog_function();
  void install_function();
  LAOBJ* panel_entry(const VarDecl& v) const;
  void updater();
  LAOBJ* ui_data() const;
  LAOBJ* variable_ui(const VarDecl& v) const;
  void register_action();

  // generated_hooks.cpp: the GUI-update hooks
  void hooks();
  void variable_hooks(const VarDecl& v);
  void override_hooks(const VarDecl& v);
  void store(LAOBJ* key, const std::string& label, std::function<void()> body);
  void store(const std::string& key_name, std::function<void()> body);
  void run_updater(const VarDecl& v) const;
  void update_all(bool deferred) const;

  std::shared_ptr<const DialogDecl> d_;
  std::string D_;  // the dialog's name as generated names use it
  lisp::Ref sym_;
};

// A pers:: function symbol.
LAOBJ* pers_fn(const std::string& name);
// Variables with a prompting state or an input function (not buttons, not
// the grouped booleans of the exclusion group).
bool is_value_variable(const DialogDecl& d, const VarDecl& v);
// The panel entry's :toggle-type.
std::string toggle_type(const DialogDecl& d, const VarDecl& v);
// Flags of update-variable-ui in the dialog-level hooks: only the aspects
// the dialog changes at run time.
UpdateFlags field_flags(const VarDecl& v);

}  // namespace host::dialogs
