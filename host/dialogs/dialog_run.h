// One run of a declared dialog: the state machine the engine generates from
// the declaration, driven by the action runtime, and the generated local
// functions (value-to-gui, host-set-variable-status, do-it, cancel-it,
// must-check-transition, ...) that the dialog's own code calls through it.
//
// States: pre-init (terminating actions), init, top-prompt, top-prompt-real
// (waits), top-opt, a state per variable (typed value, toggle, input
// function or sub-dialog call, check, confirmation question), end and
// exception. Each transition runs the GUI-update hooks stored under its name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/plugin/dialog_decl.h"

namespace host::dialogs {

// Options of value-to-gui and host-set-variable-status.
struct GuiOptions {
  std::optional<bool> enable, optional, visible;
  bool update = true;
};

class DialogRun : public Action {
 public:
  // start_args: for sub-actions the plist (:exit-state-inputs (...) :default data).
  DialogRun(std::shared_ptr<const DialogDecl> decl, LAOBJ* start_args);
  ~DialogRun() override;

  const DialogDecl& decl() const { return *decl_; }
  LAOBJ* symbol() const { return symbol_.get(); }

  // ---- what the dialog's own code uses
  LAOBJ* get(const std::string& var) const;
  // Sets the cell only (the panel is not told; call value_to_gui).
  void set(const std::string& var, LAOBJ* value);
  // Shows the variable's value in the panel and applies the given aspects;
  // a grouped boolean that is on switches the rest of its group off first.
  void value_to_gui(const std::string& var, const GuiOptions& options = {});
  void set_variable_status(const std::string& var, const GuiOptions& options) { value_to_gui(var, options); }
  bool enabled(const std::string& var) const;
  bool optional(const std::string& var) const;
  bool visible(const std::string& var) const;
  bool indicator_on(const std::string& var) const;
  void set_indicator(const std::string& var, bool on);
  // The variable entered next instead of the top prompt (prompt-variable-keyword).
  void set_next_variable(const std::string& var);
  // Dialog-specific run locals, by name (Lisp values).
  LAOBJ* local(const std::string& name) const;
  void set_local(const std::string& name, LAOBJ* value);
  // A sub-action's :default start data; its caller's exit inputs.
  LAOBJ* start_data() const { return start_data_.get(); }
  LAOBJ* exit_state_inputs() const { return exit_inputs_.get(); }
  void set_dialog_title(const std::string& title);
  void set_variable_title(const std::string& var, const std::string& title);
  // pers::host-disable-dialog-pds for this run: no stored start values
  // (initialize) and/or no storing at the end (store).
  void disable_pds(bool initialize, bool store);
  // Switches the OK check of must variables off (enable-must-variable-check).
  void enable_must_variable_check(bool on) { must_check_enabled_ = on; }
  bool programmatic() const { return programmatic_; }
  // The property list of every variable keyword with its value.
  LAOBJ* values_plist() const;

  // ---- Action
  std::string name() const override;
  ActionKind kind() const override;
  bool is_dialog() const override { return true; }
  Next start() override;
  Next input(const std::string& token) override;
  Next child_ended(Outcome outcome) override;
  Next reenter() override;
  void interrupted() override;
  void continued() override;
  void terminate() override;

  // The OK check (must-check-transition) in its :before-ok-action mode,
  // without showing texts unless asked; for tests and the silent focus check.
  bool must_check(bool show_texts);

 private:
  enum class State { fresh, top_prompt_real, var, call, question, over };

  int var_index(const std::string& name) const;
  int token_variable(const std::string& token) const;
  const VarDecl& var(int i) const { return decl_->vars[static_cast<std::size_t>(i)]; }
  LAOBJ* keyword_of(int i) const;
  bool has_state(int i) const;
  bool is_exit_input(const std::string& token) const;

  void hook(const std::string& key_name);
  void hook_var(const std::string& pattern, int i);
  Next guarded(const std::function<Next()>& body);
  Next to_top_prompt();
  Next top_opt(const std::string& token);
  Next enter_var(int i);
  Next var_input(int i, const std::string& token);
  Next run_check(int i, LAOBJ* value);
  Next accept_value(int i, LAOBJ* value, const char* hook_pattern);
  Next after_extract(int i, const Outcome& outcome);
  Next after_question(int i, const Outcome& outcome);
  Next ask(int i, LAOBJ* checked);
  Next end(bool positive);
  Next exception(const std::string& what);
  Next finish(Outcome outcome);
  void show_prompt_of(int i);
  void hide_tool(int i);
  void show_tool(int i);
  CheckResult dd_check(int i, LAOBJ* value);
  void after_input(int i);
  void store_pds();
  void apply_pds();
  void display_error(const std::string& text);
  std::unique_ptr<Action> make_input_action(int i);
  std::vector<std::string> must_texts();

  std::shared_ptr<const DialogDecl> decl_;
  lisp::Ref symbol_;
  std::vector<lisp::Ref> values_;
  std::map<std::string, lisp::Ref> locals_;
  std::set<int> disabled_, optional_, hidden_, indicators_on_;
  lisp::Ref start_data_, exit_inputs_;
  std::vector<std::string> exit_tokens_;  // the caller's exit inputs as tokens
  bool pds_initialize_ = true, pds_store_ = true;
  std::string the_exit_state_input_;
  State state_ = State::fresh;
  int current_ = -1;         // the variable whose state runs
  int subaction_flag_ = -1;  // the variable whose input function runs
  int confirmation_flag_ = -1;
  lisp::Ref checked_value_;  // the value waiting for its confirmation
  std::string prompt_variable_;
  bool must_check_enabled_ = true;
  bool block_dialog_callback_ = false;
  bool programmatic_ = false;
  bool panel_entered_ = false;
  bool ended_ = false;
  std::string last_prompt_;
};

}  // namespace host::dialogs
