// The host's action runtime: the stack of running actions and the loop that
// feeds them input-buffer tokens.
//
// An action is a dialog run (terminating action, sub-action or interrupt
// action) or one of the host's input functions (point, vector, pick, colour,
// question, drag) that a dialog runs for a variable's value. The innermost
// action takes the next token; an action that needs another one's answer
// calls it (the callee is pushed and the caller waits); an action that ends
// hands its outcome to its caller. An interrupt action's name read while
// actions wait runs that action on top and then re-enters the waiting one; a
// terminating action's name ends (cancels) whatever runs and starts anew,
// each action ended saying what it held that is not kept.
//
// A dialog already running is never started a second time: its name read
// while it runs (typed, or put by a button or a toolbar entry) brings the
// open run back (its panel shown, the prompt it waits at shown again, what
// follows on the line its input), unless the dialog is declared to start
// anew, which ends the open run first; a program's call of it, or a caller's
// call of it as a sub-dialog, is refused in words.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host::dialogs {

enum class ActionKind { terminating, subaction, interrupt, input };

// What a finished action hands to its caller.
struct Outcome {
  bool delivered = false;  // a result was set (an input function's value, a dialog's result)
  lisp::Ref result;
  // What was typed for a delivered value ("100,10,0", "pick 10,0,0", a
  // name), for the texts that name it; empty when nothing was typed for it.
  std::string input;
  // The input that ended the action, when its caller should act on it: a
  // caller's exit token, or "complete"/"cancel" passed up by an input
  // function. Empty otherwise.
  std::string token;
  // The token was not the action's to take: the runtime reads it again as
  // the next input (a drag ended by a token that is no position).
  bool unread = false;
};

class Action;

// What an action does next after a call of start/input/child_ended.
struct Next {
  enum class Kind { wait, call, done };
  Kind kind = Kind::wait;
  std::unique_ptr<Action> callee;  // call
  Outcome outcome;                 // done

  static Next wait() { return {}; }
  static Next call(std::unique_ptr<Action> callee);
  static Next done(Outcome outcome);
};

class Action {
 public:
  virtual ~Action() = default;
  // The command name as host-inq-curr-cmds answers it ("RIGID_CABLE").
  virtual std::string name() const = 0;
  virtual ActionKind kind() const = 0;
  virtual bool is_dialog() const { return false; }
  // The dialog's title, for the texts that name it ("Edit Point").
  virtual std::string title() const { return name(); }
  // Its name read again while it runs: false brings the open run back,
  // true ends it and starts the dialog anew.
  virtual bool starts_anew_when_named() const { return false; }
  // Its name was read again while it runs: it shows its panel again.
  virtual void brought_back() {}

  // Runs until the action waits for a token, calls another action, or ends.
  virtual Next start() = 0;
  virtual Next input(const std::string& token) = 0;
  virtual Next child_ended(Outcome outcome) { return Next::wait(); }
  // An interrupt action ran on top and has ended: show the waiting prompt again.
  virtual Next reenter() { return Next::wait(); }
  virtual void interrupted() {}
  virtual void continued() {}
  // A question's negative answer: a programmatic run with no input left
  // answers it so. Empty for actions that are no question.
  virtual std::string negative_answer() const { return {}; }
  // Ends the action now as cancelled (a new terminating action starts, or the
  // runtime resets); it must not call other actions.
  virtual void terminate() {}
  // A new terminating action (command, as read) is about to end the action:
  // the words telling the person what it holds that will not be kept, or
  // empty when it loses nothing.
  virtual std::string lost_when_ended(const std::string& command) { return {}; }
  // What an input action has taken so far and not yet handed to its caller
  // (the items picked in a selection still open); NIL when nothing.
  virtual LAOBJ* held_input() const;
  // The input action called by this one holds that (NIL: nothing): asked
  // just before lost_when_ended, so that its words name it too.
  virtual void input_held(LAOBJ* held) {}

  // ---- Change reports: a line a control puts to report a change it has
  // already made (a table's cell edited), ":option value".
  // Whether token names one of the action's own options.
  virtual bool has_option(const std::string& token) const { return false; }
  // The words naming the change that token with the next word of its line
  // reports, or empty when the line is no such report of this action's.
  virtual std::string reported_change(const std::string& token, const std::string& next) const { return {}; }
  // Whether the action, where it waits now, reads such a report as its input
  // (its top prompt, its own question), rather than have it carried out apart.
  virtual bool reads_change_report(const std::string& token) const { return true; }
  // Carries out the report apart from what the action waits for, which goes on.
  virtual void carry_out_change_report(const std::string& token, const std::string& value) {}
};

// Starts a registered action by name: its factory makes the action.
struct ActionEntry {
  std::string name;  // upper case
  ActionKind kind;
  std::function<std::unique_ptr<Action>()> make;
};

class Runtime {
 public:
  // Registers (or replaces) an action that input text may start by name.
  void register_action(ActionEntry entry);
  const ActionEntry* find_action(const std::string& word) const;

  // Processes the input buffer until the running actions wait for more
  // input, or nothing runs and the buffer is empty. Answers false when a
  // top-level token named no command. Does nothing when called from inside
  // a step (the loop that runs will read what was queued).
  bool process();
  // Puts typed text into the buffer and processes it.
  bool feed(const std::string& text);

  // Runs an action programmatically: its input comes from tokens (not the
  // input buffer); when they run out, a question is answered :no and
  // anything else takes "complete". Answers the outcome of the action.
  Outcome run_programmatic(std::unique_ptr<Action> action, std::vector<std::string> tokens);

  bool busy() const { return depth_ > 0; }
  bool programmatic() const { return programmatic_ > 0; }
  // The running actions, innermost first.
  std::vector<const Action*> running() const;
  std::vector<std::string> running_names() const;
  // Ends every running action (cancelled) and empties the buffer.
  void reset();

  // The last outcome of a finished input function or sub-action, as
  // frame2::last_transf_result answers it.
  LAOBJ* last_transfer_result() const { return last_transfer_.get(); }

  struct Source;  // where the tokens of one drive come from

 private:
  bool drive(Source& source, std::size_t base, Outcome* base_outcome);
  // A change report read while the actions wait elsewhere: carried out by
  // the dialog it reports to, and the waiting prompt shown again. False when
  // token is no such report, or the dialog reads it where it waits.
  bool change_report(Source& source, const std::string& token, std::size_t base, Outcome* base_outcome);
  void apply(Next next, std::size_t base, Outcome* base_outcome);
  bool start_named(const ActionEntry& entry, std::size_t base, Outcome* base_outcome);
  // The run of the dialog named name on the stack, or null.
  Action* open_dialog(const std::string& name) const;
  // The name of a dialog that runs read again: its open run is brought back
  // and what waits shows its prompt again. False when the dialog does not
  // run, or it starts anew.
  bool bring_back(const ActionEntry& entry, std::size_t base, Outcome* base_outcome);
  void interrupt_with(const ActionEntry& entry, std::size_t base, Outcome* base_outcome);
  void end_stack_down_to(std::size_t base);
  // A new terminating action named command ends whatever runs: each action
  // ended that loses something says so, innermost first, once all are ended.
  void end_for_command(const std::string& command);
  void raise_interactive_event();

  std::vector<ActionEntry> entries_;
  std::vector<std::unique_ptr<Action>> stack_;
  std::vector<std::size_t> interrupt_bases_;  // stack sizes below running interrupt actions
  int depth_ = 0;
  int programmatic_ = 0;
  lisp::Ref last_transfer_;
  std::optional<std::string> unread_;
};

Runtime& runtime();

// Shows a refusal of the input just read. What is left of its typed line
// was meant with it and goes too, named in the refusal's one message ("why;
// the rest of the line was not carried out: ..."), so the person reads the
// refusal before anything else happens and the next line is read afresh.
// With value_first, a first dropped token that is no option, OK or cancel
// is the refused option's own value: dropped, but not named as the rest. A
// programmatic run reads its own tokens: the refusal alone is shown.
void show_refusal(const std::string& why, bool value_first = false);

// Refuses token in words when it is an option of a dialog that waits under
// the innermost one (a panel button of the cable dialog pressed while the
// offset dialog runs over it): no dialog that runs can take it now. The
// option is named by the act that put it ("Edit was pressed"), or as typed
// with the rest of its line; what the person must do first is said. False,
// and nothing shown, when no dialog under the innermost has the option.
bool refuse_option_below(const std::string& token);

}  // namespace host::dialogs
