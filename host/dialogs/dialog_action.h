// One run of a declared dialog: the state machine the engine generates from
// the declaration, driven by the action runtime, and the generated local
// functions (value-to-gui, host-set-variable-status, do-it, cancel-it,
// must-check-transition, ...) that the dialog's own code calls through its
// DialogRun face.
//
// States: pre-init (terminating actions), init, top-prompt, top-prompt-real
// (waits), top-opt, a state per variable (typed value, toggle, input
// function or sub-dialog call, check, confirmation question), end and
// exception. Each transition runs the GUI-update hooks stored under its name.
// The run's frame is in dialog_action.cpp, the variables' states in
// dialog_states.cpp, the DialogRun face in dialog_variables.cpp.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/dialog_run.h"

namespace host::dialogs {

// The engine's run: a DialogRun (what the dialog's own code uses, see
// host/plugin/dialog_run.h) that is an action of the runtime's stack.
class DialogAction final : public DialogRun, public Action {
 public:
  // start_args: for sub-actions the plist (:exit-state-inputs (...) :default data).
  DialogAction(std::shared_ptr<const DialogDecl> decl, LAOBJ* start_args);
  ~DialogAction() override;

  // ---- DialogRun (dialog_variables.cpp)
  const DialogDecl& decl() const override { return *decl_; }
  LAOBJ* symbol() const override { return symbol_.get(); }
  LAOBJ* get(const std::string& var) const override;
  void set(const std::string& var, LAOBJ* value) override;
  using DialogRun::value_to_gui;
  void value_to_gui(const std::string& var, const GuiOptions& options) override;
  bool enabled(const std::string& var) const override;
  bool optional(const std::string& var) const override;
  bool visible(const std::string& var) const override;
  bool indicator_on(const std::string& var) const override;
  void set_indicator(const std::string& var, bool on) override;
  void set_previous_indicator_value(const std::string& var, LAOBJ* value) override;
  void set_next_variable(const std::string& var) override;
  LAOBJ* local(const std::string& name) const override;
  void set_local(const std::string& name, LAOBJ* value) override;
  LAOBJ* start_data() const override { return start_data_.get(); }
  LAOBJ* exit_state_inputs() const override { return exit_inputs_.get(); }
  void set_dialog_title(const std::string& title) override;
  void set_variable_title(const std::string& var, const std::string& title) override;
  void disable_pds(bool initialize, bool store) override;
  void enable_must_variable_check(bool on) override { must_check_enabled_ = on; }
  bool programmatic() const override { return programmatic_; }
  bool input_carried_out() const override { return input_carried_out_; }
  void refuse(const std::string& why) override { show_refusal(why); }
  LAOBJ* values_plist() const override;
  std::vector<std::pair<std::string, lisp::Ref>> values_later_on_line(
      const std::vector<std::string>& vars) const override;
  LAOBJ* held_by_input(const std::string& var) const override;
  bool takes_typed(const std::string& var, const std::string& typed) override;

  // ---- Action (dialog_action.cpp)
  std::string name() const override;
  ActionKind kind() const override;
  bool is_dialog() const override { return true; }
  std::string title() const override;
  bool starts_anew_when_named() const override { return decl_->starts_anew_when_named; }
  void brought_back() override;
  Next start() override;
  Next input(const std::string& token) override;
  Next child_ended(Outcome outcome) override;
  Next reenter() override;
  void interrupted() override;
  void continued() override;
  void terminate() override;
  std::string lost_when_ended(const std::string& command) override;
  void input_held(LAOBJ* held) override { held_input_ = lisp::Ref(held); }
  bool has_option(const std::string& token) const override { return option_token(token); }
  std::string reported_change(const std::string& token, const std::string& next) const override;
  bool reads_change_report(const std::string& token) const override;
  void carry_out_change_report(const std::string& token, const std::string& value) override;

  // The OK check (must-check-transition): when OK is pressed (texts shown,
  // then the :before-ok-action callbacks), for the panel's silent verdict
  // at the top prompt, and after an accepted input (only when callbacks are
  // registered for the variable last chosen).
  enum class MustMode { before_ok, silent_must, silent_next };
  bool must_check(MustMode mode);

 private:
  enum class State { fresh, top_prompt_real, var, call, question, over };

  // Variables by name and by token (dialog_variables.cpp).
  int var_index(const std::string& name) const;  // -1 when none
  int known_var(const std::string& name) const;  // raises a Lisp error when none
  int token_variable(const std::string& token) const;
  // A variable's keyword or an expand/shrink pseudo keyword (":col_rot_exp_expand").
  bool option_token(const std::string& token) const;
  const VarDecl& var(int i) const { return decl_->vars[static_cast<std::size_t>(i)]; }
  LAOBJ* keyword_of(int i) const;
  bool has_state(int i) const;
  bool is_exit_input(const std::string& token) const;

  // The run's frame (dialog_action.cpp): start, the top prompt and its
  // options, OK/cancel, the end, the exception path, the :pds values.
  void hook(const std::string& key_name);
  void display_error(const std::string& text);
  // The declaration's before-input step for token: false drops the input
  // and what is left of its line. carried_out: the input was carried out
  // already (a sub-dialog's result), and the step is told so.
  bool input_taken(const std::string& token, bool carried_out = false);
  // An option that takes the next input on its line as its value.
  bool takes_value(const std::string& token) const;
  Next guarded(const std::function<Next()>& body);
  Next to_top_prompt();
  Next top_opt(const std::string& token);
  std::vector<std::string> must_texts();
  Next end(bool positive);
  Next finish(Outcome outcome);
  Next exception(const std::string& what);
  void apply_pds();
  void store_pds();
  // check-dialog-callbacks: the callbacks other modules registered for this
  // dialog under key (a pers:: callback key or a variable keyword) run with
  // the dialog's values; true when there are none or they all agree.
  bool dialog_callbacks(LAOBJ* key);
  bool dialog_callbacks(const char* pers_key) { return dialog_callbacks(lisp::symbol(pers_key, "PERS")); }
  // The variable named by the last top-level input (pers::not-local-variable
  // when it named none), as the callbacks' key.
  LAOBJ* last_entered_key() const;
  LAOBJ* callback_values() const;

  // The input states (dialog_states.cpp): a variable entered (typed value,
  // toggle, input function or sub-dialog call), its check, its confirmation
  // question, and what follows each.
  Next enter_var(int i);
  Next var_input(int i, const std::string& token);
  // typed: the value as the person typed it, which the host's pre-checks
  // quote when they refuse it (empty: the value as the panel shows it).
  CheckResult dd_check(int i, LAOBJ* value, const std::string& typed = {});
  // typed: what was typed for the value, for the texts that name it.
  Next run_check(int i, LAOBJ* value, const std::string& typed);
  // The words of a check's refusal of variable i's value: the check's own
  // message, or, where it gave none, the runtime's, which name what was
  // refused (as typed) and for which field: a refusal always says what it
  // refused.
  std::string refusal_text(int i, const CheckResult& c, const std::string& typed = {}) const;
  // The words that refuse a typed token variable i (-1: the dialog's
  // options) does not take: the declaration's, where it words them, else the
  // runtime's.
  std::string typed_refusal(int i, const std::string& token, std::string runtime_words, bool not_offered = false);
  Next ask(int i, LAOBJ* checked, const std::string& typed = {});
  // Stores an accepted value, runs before_handler (a question's answer step)
  // and the after-input handler, and goes on to the next variable.
  Next accept_value(int i, LAOBJ* value, const Step& before_handler = Step());
  Next after_extract(int i, const Outcome& outcome);
  Next after_question(int i, const Outcome& outcome);
  // An option keyword typed at a question that the dialog does not act on;
  // typed: what the question was about, named as dropped too.
  void keyword_not_carried_out(const std::string& token, const std::string& typed = {});
  // The words naming the change that the option token's line reports, or
  // empty when the line asks for one (a command).
  std::string change_reported(const std::string& token) const;
  void after_input(int i, bool without_feedback = false);
  // An indicator switched by :on / :off: off remembers and clears the value,
  // on restores it when its check still passes.
  Next indicator_input(int i, bool on);
  // The next-variable step of an ending: the computed next variable, or the
  // fixed one after an accepted value.
  void next_step(int i, Ending ending);
  std::string prompt_of(int i);
  void show_prompt_of(int i);
  // The run's own variable keywords as tokens (":width"): a called input
  // function or question ends on them.
  std::vector<std::string> own_tokens() const;
  void show_tool(int i);
  void hide_tool(int i);
  std::unique_ptr<Action> make_input_action(int i, bool prompt_stands = false);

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
  int current_ = -1;        // the variable whose state runs
  int prompt_stands_ = -1;  // entered again by its own option: its prompt stands
  int confirmation_flag_ = -1;
  lisp::Ref checked_value_;    // the value waiting for its confirmation
  std::string checked_input_;  // what was typed for it (empty: nothing typed)
  std::map<int, lisp::Ref> previous_indicator_values_;
  std::string prompt_variable_;
  bool must_check_enabled_ = true;
  int last_entered_ = -1;
  bool block_dialog_callback_ = false;
  bool programmatic_ = false;
  bool input_carried_out_ = false;  // a sub-dialog's result is before the input check
  bool panel_entered_ = false;
  bool ended_ = false;
  lisp::Ref held_input_;  // what the input called for current_ holds (input_held)

  // ---- ranges set at run time (dialog_ranges.cpp)
 public:
  void set_range(const std::string& var, LAOBJ* items) override;
  std::string waiting_field() const override {
    return (state_ == State::var || state_ == State::call) && current_ >= 0 ? var(current_).name : std::string();
  }
  LAOBJ* range_items(const std::string& var) const override;

 private:
  // A token for a range variable with run-time items: taken when it is one
  // of them, else refused to the top prompt; nothing when the variable has
  // its declared range.
  std::optional<Next> range_input(int i, const std::string& token);
  std::map<int, lisp::Ref> ranges_;
  // ---- end of ranges set at run time

  // ---- expand/shrink groups (dialog_expand.cpp)
  // The button's value says whether its group is shown (t) or not; the
  // button toggles it, :<var>_expand and :<var>_shrink set it.
  Next expand_shrink(int i, bool expand);
  // A pseudo keyword :<var>_expand / :<var>_shrink; nothing for other tokens.
  std::optional<Next> expand_shrink_input(const std::string& token);
  // ---- end of expand/shrink groups

  // ---- proposals (dialog_expand.cpp): each field's proposed values go to
  // its proposals symbol, then pers::send-all-proposals shows them.
  void send_proposals();
};

// The runtime's kind of action for a kind of dialog.
ActionKind action_kind_of(DialogKind kind);

}  // namespace host::dialogs
