// The run's frame: start (precondition, initial and stored values, the
// panel), the top prompt and its options, OK and cancel, the end, the
// exception path and the values kept from run to run. The input states of
// the variables are in dialog_states.cpp.
#include "host/dialogs/dialog_action.h"

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"
#include "host/dialogs/variable_kinds.h"
#include "host/plugin/error_text.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"

namespace host::dialogs {

namespace {

// A token naming a keyword (":start_row") as that keyword; NIL for any other.
LAOBJ* token_keyword(const std::string& token) {
  if (!is_keyword_token(token)) return lisp::nil();
  // Dropping one character takes off the colon, so ":start_row" is looked up as the keyword
  // START_ROW.
  return lisp::keyword(text::upper(token.substr(1)));
}

}  // namespace

// Only reads the declaration and the caller's plist. The declaration's own steps wait for start(),
// where guarded() can turn a throw into a proper end of the run.
DialogAction::DialogAction(std::shared_ptr<const DialogDecl> decl, LAOBJ* start_args) : decl_(std::move(decl)) {
  symbol_ = detail::dialog_symbol(*decl_);
  // One slot per declared variable. The same index is used for decl_->vars, values_ and the status
  // sets, so a variable is an int everywhere in the run.
  values_.resize(decl_->vars.size());
  if (start_args && !lisp::is_nil(start_args)) {
    exit_inputs_ = lisp::plist_get(start_args, lisp::keyword("EXIT-STATE-INPUTS"));
    start_data_ = lisp::plist_get(start_args, lisp::keyword("DEFAULT"));
    // The inputs are kept twice: as the Lisp list the dialog's code can read, and as lower-case
    // tokens, so a symbol END_ROW gives ":end_row". Items that are not symbols get no token.
    for (const lisp::Ref& k : lisp::to_vector(exit_inputs_))
      if (lisp::is_symbol(k)) exit_tokens_.push_back(":" + text::lower(lisp::symbol_name(k)));
  }
}

DialogAction::~DialogAction() = default;

// ------------------------------------------------------------------ Action

std::string DialogAction::name() const { return text::upper(decl_->name); }

ActionKind action_kind_of(DialogKind kind) {
  switch (kind) {
    case DialogKind::terminating:
      return ActionKind::terminating;
    case DialogKind::subaction:
      return ActionKind::subaction;
    case DialogKind::interrupt:
      return ActionKind::interrupt;
  }
  // Reached only for a value outside the cases above. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point out a new kind.
  return ActionKind::terminating;
}

ActionKind DialogAction::kind() const { return action_kind_of(decl_->kind); }

std::string DialogAction::title() const { return decl_->title.empty() ? default_title(decl_->name) : decl_->title; }

void DialogAction::brought_back() {
  // The flag is true only between the entry hook and the exit hook, so a panel that was not
  // entered, or was already left, is not shown again.
  if (panel_entered_) show_panel_again(name());
}

void DialogAction::hook(const std::string& key_name) { detail::exec_hook(detail::pers_symbol(key_name)); }

void DialogAction::display_error(const std::string& text) { message_log().add(MessageKind::error, text); }

// Runs one step of the state machine. A throw inside it does not reach the runtime: exception()
// ends the run and its Next is returned instead. Steps that must leave the dialog running after a
// failure, such as interrupted(), catch for themselves.
Next DialogAction::guarded(const std::function<Next()>& body) {
  try {
    return body();
  } catch (const lisp::Error& e) {
    return exception(e.what());
  } catch (const std::exception& e) {
    return exception(e.what());
  }
}

Next DialogAction::start() {
  // Read before the guarded body, because exception() needs it to decide whether typed input is
  // dropped.
  programmatic_ = runtime().programmatic();
  return guarded([this]() -> Next {
    // A refused precondition ends the run before the entry hook, so no exit hook, cancel step or
    // clean-up follows.
    if (decl_->kind == DialogKind::terminating && decl_->precondition) {
      CheckResult pc = decl_->precondition(*this);
      if (!pc.is("OK")) {
        std::string why;
        // A nil message leaves the reason empty, and with nothing dropped either, the run ends
        // without a message. A message that is neither nil nor a string gives the default text.
        if (!lisp::is_nil(pc.message))
          why = lisp::is_string(pc.message) ? lisp::to_utf8(pc.message) : std::string(text::kPreconditionDefault);
        // What was typed after the command was meant for the run that did not
        // start: it goes too, named in the same message.
        std::vector<std::string> dropped;
        if (!programmatic_) dropped = input_buffer().drop_all();
        if (!why.empty() || !dropped.empty()) display_error(text::failed_with_typed_after(why, dropped));
        ended_ = true;
        state_ = State::over;
        return Next::done({});
      }
    }
    hook(names::entry(name()));
    // Set only after the entry hook has returned. If that hook throws, the flag stays false and
    // the exception path runs no exit hook for a panel that was not entered.
    panel_entered_ = true;
    // Input tools left shown by an earlier run (their flags outlive runs) are reset.
    for (std::size_t i = 0; i < decl_->vars.size(); ++i) hide_tool(static_cast<int>(i));
    // The declared statuses are filled in before the declaration's start step, so that step finds
    // them set and its changes are what the panel is sent below.
    for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
      const VarDecl& v = decl_->vars[i];
      int n = static_cast<int>(i);
      if (!v.enabled) disabled_.insert(n);
      if (v.optional) optional_.insert(n);
      if (!v.visible) hidden_.insert(n);
      if (v.indicator && v.indicator_on) indicators_on_.insert(n);
      // Published for each variable with an indicator, nil included, so an "on" left by an earlier
      // run does not remain.
      if (v.indicator)
        lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(n), "-ON/OFF"), v.indicator_on ? lisp::t() : lisp::nil());
      // Runs in declaration order: an initial function finds the values of the variables before
      // it, while those after it are still unset.
      if (v.initial) values_[i] = v.initial(*this);
    }
    if (decl_->start) decl_->start(*this);
    // Stored values come after the initial values and the start step and so override both. It also
    // means pds_initialize_ is read only once the start step has had its chance to change it.
    apply_pds();
    send_proposals();
    // The panel is filled last, when values and statuses are settled; sending them earlier would
    // show values that the stored ones then replace.
    for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
      const VarDecl& v = decl_->vars[i];
      if (v.ui == UiType::none) continue;
      int n = static_cast<int>(i);
      GuiOptions o;
      o.enable = !disabled_.count(n);
      o.optional = optional_.count(n) > 0;
      o.visible = !hidden_.count(n);
      value_to_gui(v.name, o);
    }
    // A next variable already chosen by now wins over the declared first one.
    if (!decl_->first_variable.empty() && prompt_variable_.empty()) prompt_variable_ = decl_->first_variable;
    hook(names::init_to_top_prompt(name()));
    return to_top_prompt();
  });
}

// Either waits at the prompt or goes straight into the variable named by prompt_variable_. Most
// endings of an option come back through here, which is how a chain of variables is walked without
// the person choosing each one.
Next DialogAction::to_top_prompt() {
  state_ = State::fresh;
  prompt_stands_ = -1;
  current_ = -1;
  LAOBJ* focus = lisp::symbol("*AUTO-COMPLETE-FOCUS*", "PERS");
  if (lisp::boundp(focus) && !lisp::is_nil(lisp::symbol_value(focus))) {
    bool verdict = must_check(MustMode::silent_must);
    lisp::call(lisp::symbol("SEND-TO-GUI", "UI"),
               {lisp::keyword("VAR-SYMBOL"), detail::pers_symbol(names::must_variable_check(name())),
                lisp::keyword("VAR-VALUE"), verdict ? lisp::t() : lisp::nil()});
  }
  hook(names::complete_button_focus(name()));
  if (!prompt_variable_.empty()) {
    std::string token = ":" + prompt_variable_;
    // Cleared before it is used: top_opt() can call back into this function, and a name still set
    // would enter the same variable again without end.
    prompt_variable_.clear();
    // A next variable that is switched off is not entered: nobody asked for
    // it, and entering it would refuse an option nobody chose.
    int next = token_variable(token);
    // A token that names no variable still goes to top_opt(), which also knows the expand/shrink
    // and exit inputs. Only a variable that is switched off falls through to the waiting prompt.
    if (next < 0 || !disabled_.count(next)) {
      hook(names::top_prompt_to_top_opt(name()));
      return top_opt(token);
    }
  }
  state_ = State::top_prompt_real;
  panels().show_prompt(decl_->top_prompt.empty() ? text::kTopPromptDefault : decl_->top_prompt);
  return Next::wait();
}

bool DialogAction::input_taken(const std::string& token, bool carried_out) {
  // Set before the declaration's step is called, since that step reads it through
  // input_carried_out().
  input_carried_out_ = carried_out;
  if (!decl_->before_input) return true;
  std::string why = decl_->before_input(*this, token);
  if (why.empty()) return true;
  // An option's value typed after it is part of the input refused, not of
  // the rest of the line.
  show_refusal(why, takes_value(token));
  return false;
}

bool DialogAction::takes_value(const std::string& token) const {
  int i = token_variable(token);
  if (i < 0) return false;
  const VarDecl& v = var(i);
  // Buttons, expand/shrink and grouped booleans are complete once named; the other variables
  // expect a value after their option.
  return v.ui != UiType::push_action && v.ui != UiType::expand_shrink && !detail::is_exclusive(*decl_, v);
}

Next DialogAction::input(const std::string& token) {
  return guarded([&]() -> Next {
    // A refused input leaves the state as it was, so the same prompt or variable goes on waiting.
    if (!input_taken(token)) return Next::wait();
    // Tested before the state, so both words also end the dialog while a variable waits for its
    // value; a variable's input state does not get to see them.
    if (same_word(token, "complete")) return end(true);
    if (same_word(token, "cancel")) return end(false);
    switch (state_) {
      case State::top_prompt_real:
        hook(names::top_prompt_to_top_opt(name()));
        return top_opt(token);
      case State::var:
        return var_input(current_, token);
      default:
        // In the remaining states a token changes nothing.
        return Next::wait();
    }
  });
}

Next DialogAction::top_opt(const std::string& token) {
  state_ = State::fresh;
  int i = token_variable(token);
  // Recorded before anything can refuse the option, and as -1 for a token that names no variable.
  // last_entered_key() turns it into the key under which callbacks are looked up.
  last_entered_ = i;
  if (i >= 0) {
    const VarDecl& v = var(i);
    std::string vn = text::upper(v.name);
    if (disabled_.count(i)) {
      show_refusal(typed_refusal(i, token, text::disabled_option(detail::title_of(v)), true), takes_value(token));
      hook(names::top_opt_error(name()));
      return to_top_prompt();
    }
    if (v.ui == UiType::push_action) {
      // An abort button ends the run before its check or push step is looked at.
      if (v.role == VarDecl::Role::abort) return end(false);
      if (v.check) {
        CheckResult c = dd_check(i, lisp::nil());
        if (!c.is("OK")) {
          // Three outcomes besides OK: ERROR is refused with its message, another status asks the
          // confirmation question when there is one, and without a question that status is itself
          // reported as a bad check.
          if (!c.is("ERROR") && v.confirm) return ask(i, lisp::nil());
          if (!c.is("ERROR")) c = CheckResult::error(text::bad_check(detail::title_of(v), lisp::prin1(c.status)));
          show_refusal(refusal_text(i, c));
          return to_top_prompt();
        }
      }
      if (v.push) v.push(*this);
      hook(names::top_opt_to(name(), vn));
      // An accept button does its push work first, then goes through the same OK path as
      // "complete", so the must check can still refuse it.
      if (v.role == VarDecl::Role::accept) return end(true);
      return to_top_prompt();
    }
    // The second argument is the state wanted: a nil value (group not shown) passes true and
    // expands, t passes false and shrinks.
    if (v.ui == UiType::expand_shrink) return expand_shrink(i, lisp::is_nil(values_[static_cast<std::size_t>(i)]));
    if (detail::is_exclusive(*decl_, v)) {
      hook(names::top_opt_to(name(), vn));
      // A grouped boolean with a check: switched on only when the check
      // passes, or after its confirmation question is answered yes.
      if (v.check) {
        CheckResult c = dd_check(i, lisp::t());
        if (!c.is("OK")) {
          current_ = i;
          if (!c.is("ERROR") && v.confirm) return ask(i, lisp::t());
          if (!c.is("ERROR")) c = CheckResult::error(text::bad_check(detail::title_of(v), lisp::prin1(c.status)));
          show_refusal(refusal_text(i, c));
          return to_top_prompt();
        }
      }
      // Naming a grouped boolean sets it and does not toggle it: one that is already on is stored
      // as t again.
      values_[static_cast<std::size_t>(i)] = lisp::t();
      value_to_gui(v.name);
      after_input(i);
      hook(names::on_to_top_prompt(name(), vn));
      // Has to come before to_top_prompt(), which is where a next variable is picked up and
      // entered.
      next_step(i, Ending::accepted);
      return to_top_prompt();
    }
    if (v.before_entry) v.before_entry(*this);
    hook(names::top_opt_to(name(), vn));
    return enter_var(i);
  }
  if (std::optional<Next> n = expand_shrink_input(token)) return std::move(*n);
  if (is_exit_input(token)) {
    // Kept before end(), which uses it to word what is lost and to build the result: for a
    // sub-dialog ended by ":end_row" the result list starts with END_ROW as a keyword.
    the_exit_state_input_ = token;
    return end(false);
  }
  std::string words;
  // Empty words from this step mean it has no objection of its own, and the token goes on to the
  // general refusals below.
  if (decl_->typed_point && parse_user_point(token)) words = decl_->typed_point(*this, token);
  if (!words.empty())
    show_refusal(words);
  else if (!refuse_option_below(token))
    show_refusal(typed_refusal(-1, token, text::invalid_option(token)));
  hook(names::top_opt_error(name()));
  return to_top_prompt();
}
Next DialogAction::reenter() {
  // Only shows the prompt again; state, current variable and values stay as they are.
  return guarded([&]() -> Next {
    if (state_ == State::top_prompt_real) {
      panels().show_prompt(decl_->top_prompt.empty() ? text::kTopPromptDefault : decl_->top_prompt);
    } else if (state_ == State::var && current_ >= 0) {
      show_prompt_of(current_);
    }
    return Next::wait();
  });
}

void DialogAction::interrupted() {
  // Caught here and not through guarded(): a failing hook is reported, but the dialog stays alive
  // to be continued.
  try {
    detail::exec_hook(lisp::list({symbol_.get(), lisp::symbol(names::kInterruptKey, "FRAME2")}));
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(name(), ::text::without_function_names(e.what())));
  }
}

void DialogAction::continued() {
  try {
    detail::exec_hook(lisp::list({symbol_.get(), lisp::symbol(names::kContinueKey, "FRAME2")}));
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(name(), ::text::without_function_names(e.what())));
  }
}
// ------------------------------------------------------------------ OK, cancel, exception

std::vector<std::string> DialogAction::must_texts() {
  std::vector<std::string> texts;
  for (std::size_t j = 0; j < decl_->vars.size(); ++j) {
    const VarDecl& v = decl_->vars[j];
    int n = static_cast<int>(j);
    // A variable the person cannot fill in, because it is disabled or hidden, must not block OK,
    // even when declared as a must.
    if (!v.must || optional_.count(n) || disabled_.count(n) || hidden_.count(n)) continue;
    // For an on/off kind nil means "off", which is a value and not a missing one.
    if (value_kind(v.type).on_off) continue;
    if (lisp::is_nil(values_[j])) texts.push_back(text::missing_value(detail::long_name_of(v)));
  }
  // Exactly one member of the exclusion group has to be on. With two of three on, the count is 2
  // and the text names all three titles, not just the two. Names that match no variable are
  // skipped.
  if (!decl_->exclusion.empty()) {
    int on = 0;
    std::string titles;
    for (const std::string& m : decl_->exclusion) {
      int j = var_index(m);
      if (j < 0) continue;
      if (!lisp::is_nil(values_[static_cast<std::size_t>(j)])) ++on;
      titles += (titles.empty() ? "" : ", ") + detail::title_of(var(j));
    }
    if (on == 0) texts.push_back(text::exclusion_none(titles));
    if (on > 1) texts.push_back(text::exclusion_many(titles));
  }
  return texts;
}

// Order of the verdict: the declaration's own precondition, then the must texts, then the
// registered callbacks, which run only if nothing before them refused. Only before_ok shows texts;
// the silent modes just answer.
bool DialogAction::must_check(MustMode mode) {
  bool ok_pressed = mode == MustMode::before_ok;
  // After an input the check matters only to callbacks registered for it.
  if (mode == MustMode::silent_next && lisp::is_nil(lisp::call_checked(lisp::symbol("DIALOG-CALLBACKS-EXIST-P", "PERS"),
                                                                       {symbol_.get(), last_entered_key()})
                                                        .value()))
    return false;
  LAOBJ* key = ok_pressed ? lisp::symbol("BEFORE-OK-ACTION", "PERS") : last_entered_key();
  if (decl_->ok_precondition) {
    CheckResult c = decl_->ok_precondition(*this);
    // An OK here replaces the must check completely, and only the callbacks can still refuse.
    // DEFAULT carries on with the general check; any other status raises an error, which ends the
    // run when guarded() catches it.
    if (c.is("OK")) return dialog_callbacks(key);
    if (c.is("ERROR")) {
      if (ok_pressed) show_refusal(lisp::is_string(c.message) ? lisp::to_utf8(c.message) : std::string());
      return false;
    }
    if (!c.is("DEFAULT")) lisp::error("The ECASE key value ~s is illegal.", {c.status.get()});
  }
  if (mode == MustMode::silent_must && block_dialog_callback_) {
    // Works once: the first silent verdict after a refused or deferred OK is false without calling
    // the callbacks, and the next one is computed normally.
    block_dialog_callback_ = false;
    return false;
  }
  if (must_check_enabled_) {
    std::vector<std::string> texts = must_texts();
    if (ok_pressed && !texts.empty()) {
      // With three texts the first two are logged as errors and the third goes through
      // show_refusal(), so the refusal itself is made once. Writing t + 1 < size avoids an
      // unsigned wrap at zero.
      for (std::size_t t = 0; t + 1 < texts.size(); ++t) display_error(texts[t]);
      show_refusal(texts.back());
    }
    if (!texts.empty()) return false;
  }
  return dialog_callbacks(key);
}

LAOBJ* DialogAction::last_entered_key() const {
  return last_entered_ >= 0 ? keyword_of(last_entered_) : lisp::symbol("NOT-LOCAL-VARIABLE", "PERS");
}

LAOBJ* DialogAction::callback_values() const {
  // Without a declared selection the callbacks get all that values_plist() gives. With one, they
  // get keyword and value pairs in the declared order, and an unknown name raises a Lisp error.
  if (decl_->callback_values.empty()) return values_plist();
  std::vector<lisp::Ref> items;
  for (const std::string& v : decl_->callback_values) {
    int i = known_var(v);
    items.emplace_back(keyword_of(i));
    items.push_back(values_[static_cast<std::size_t>(i)]);
  }
  return lisp::list(items);
}

bool DialogAction::dialog_callbacks(LAOBJ* key) {
  lisp::Ref k(key);
  // Asked first so that the values list is built only when somebody is registered; nobody
  // registered counts as agreement.
  if (lisp::is_nil(
          lisp::call_checked(lisp::symbol("DIALOG-CALLBACKS-EXIST-P", "PERS"), {symbol_.get(), k.get()}).value()))
    return true;
  lisp::Ref values(callback_values());
  LAOBJ* answer =
      lisp::call_checked(lisp::symbol("CALL-DIALOG-CALLBACKS", "PERS"), {symbol_.get(), k.get(), values.get()}).value();
  return !lisp::is_nil(answer);
}

// A positive end may still return to the top prompt, when the check refuses or the OK work defers.
// A negative end always goes on to finish().
Next DialogAction::end(bool positive) {
  hide_tool(current_);
  state_ = State::fresh;
  Outcome out;
  LAOBJ* exit = token_keyword(the_exit_state_input_);
  if (positive) {
    if (!must_check(MustMode::before_ok)) {
      if (programmatic_) {
        // A programmatic run ends with no result.
        store_pds();
        // The empty outcome is how the caller learns of the refusal. Neither the OK work nor the
        // clean-up has run at this point.
        return finish({});
      }
      // A refusal told above took the rest of its line; one the callbacks
      // made names what it drops here.
      show_refusal({});
      // Set before to_top_prompt(), whose silent verdict may use it up at once.
      block_dialog_callback_ = decl_->block_callbacks_after_refused_ok;
      if (!decl_->refused_ok_variable.empty()) prompt_variable_ = decl_->refused_ok_variable;
      dialog_callbacks("AFTER-OK-ACTION-DEFER-TERMINATION");
      hook(names::end_to_top_prompt(name()));
      return to_top_prompt();
    }
    // The OK work runs before the clean-up, and a deferred OK cleans up nothing.
    const std::size_t queued = input_buffer().size();
    lisp::Ref value = decl_->ok_action ? decl_->ok_action(*this) : lisp::Ref();
    // The keyword defers only in an interactive run; in a programmatic one it is treated like any
    // other value and the run ends.
    if (lisp::is_keyword(value) && lisp::symbol_name(value) == "DEFER-DIALOG-TERMINATION" && !programmatic_) {
      // The OK work told why it did not end the dialog; what was typed
      // after OK is named apart. OK work that queued a step of its own goes
      // on with it, and what was typed after OK answers that step.
      if (input_buffer().size() <= queued) show_refusal({});
      block_dialog_callback_ = decl_->block_callbacks_after_refused_ok;
      dialog_callbacks("AFTER-OK-ACTION-DEFER-TERMINATION");
      hook(names::end_to_top_prompt(name()));
      return to_top_prompt();
    }
    if (decl_->cleanup) decl_->cleanup(*this);
    dialog_callbacks("AFTER-OK-ACTION");
    out.delivered = true;
    // The caller of a sub-dialog gets a list of the exit keyword, nil if there was none, and the
    // value; other kinds deliver the bare value.
    out.result = decl_->kind == DialogKind::subaction ? lisp::list({exit, value.get()}) : value.get();
  } else {
    // Ended by an option of the dialog that runs it (an input of its exit
    // state), a sub-dialog is cancelled as a new command cancels it, and
    // says first, in the same words, what it held that is not kept; the
    // dialog that runs it then takes the option.
    const std::string lost = decl_->kind == DialogKind::subaction && !the_exit_state_input_.empty()
                                 ? lost_when_ended(the_exit_state_input_)
                                 : std::string();
    // The words about what is lost were built above, while the values were still untouched by the
    // cancel step and the clean-up; they are logged only after both have succeeded.
    lisp::Ref value = decl_->cancel_action ? decl_->cancel_action(*this) : lisp::Ref();
    if (decl_->cleanup) decl_->cleanup(*this);
    if (!lost.empty()) message_log().add(MessageKind::message, lost);
    out.delivered = true;
    // A sub-dialog without a cancel step gives a list of one element, the exit keyword. An
    // interrupt dialog delivers no value when cancelled.
    if (decl_->kind == DialogKind::subaction)
      out.result = decl_->cancel_action ? lisp::list({exit, value.get()}) : lisp::list({exit});
    else if (decl_->kind == DialogKind::terminating)
      out.result = value;
  }
  // Cancelling stores the values too, not only OK.
  store_pds();
  return finish(std::move(out));
}

Next DialogAction::finish(Outcome outcome) {
  // Marked as ended before the exit hook runs: should the hook throw, exception() sees the flag
  // and returns at once, without a second clean-up.
  ended_ = true;
  state_ = State::over;
  if (panel_entered_) {
    panel_entered_ = false;
    hook(names::exit(name()));
  }
  return Next::done(std::move(outcome));
}

Next DialogAction::exception(const std::string& what) {
  // A failure after the end has nothing left to undo, so it gives an empty outcome and no message.
  if (ended_) return Next::done({});
  // Set before the steps below, some of which run the dialog's own code, so that terminate() or
  // lost_when_ended() called meanwhile does nothing.
  ended_ = true;
  state_ = State::over;
  // What was typed after was meant for the failed run: it goes too, named
  // in the failure's message.
  std::vector<std::string> dropped;
  if (!programmatic_) dropped = input_buffer().drop_all();
  display_error(text::failed_with_typed_after(
      text::dialog_failed(text::lower(name()), ::text::without_function_names(what)), dropped));
  // The exception path: the tool hidden, the dialog's exception step, the
  // clean-up; each may fail on its own without stopping the rest.
  auto attempt = [this](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& e) {
      display_error(text::dialog_failed(text::lower(name()), ::text::without_function_names(e.what())));
    }
  };
  attempt([this] { hide_tool(current_); });
  if (decl_->on_exception) attempt([this] { decl_->on_exception(*this); });
  if (decl_->cleanup) attempt([this] { decl_->cleanup(*this); });
  // The callbacks are only told here; their answer is not used. The values of a failed run are not
  // stored, so the next run starts from those kept earlier.
  attempt([this] { dialog_callbacks("EXCEPTION"); });
  if (panel_entered_) {
    panel_entered_ = false;
    try {
      hook(names::exit(name()));
    } catch (const std::exception& e) {
      display_error(text::dialog_failed(text::lower(name()), ::text::without_function_names(e.what())));
    }
  }
  return Next::done({});
}

void DialogAction::terminate() {
  // Makes a repeated call, or one after a normal end, harmless to the cancel step and the
  // clean-up, which would otherwise run twice.
  if (ended_) return;
  try {
    hide_tool(current_);
    // The run is ended from outside, so there is no outcome to hand over and the cancel step's
    // value is dropped.
    if (decl_->cancel_action) decl_->cancel_action(*this);
    if (decl_->cleanup) decl_->cleanup(*this);
    store_pds();
    ended_ = true;
    if (panel_entered_) {
      panel_entered_ = false;
      hook(names::exit(name()));
    }
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(text::lower(name()), ::text::without_function_names(e.what())));
  }
  // Reached after a throw as well, so a failed termination is not tried again.
  ended_ = true;
}

std::string DialogAction::lost_when_ended(const std::string& command) {
  if (ended_ || !decl_->ended_by_command) return {};
  try {
    return decl_->ended_by_command(*this, command);
  } catch (const std::exception& e) {
    // A failure while wording the loss is reported and then counts as nothing lost; it does not
    // hold up the ending.
    display_error(text::dialog_failed(text::lower(name()), ::text::without_function_names(e.what())));
  }
  return {};
}

// ------------------------------------------------------------------ persistent values

void DialogAction::apply_pds() {
  // Off when the dialog has switched off reading stored values; storing has its own flag, so
  // either can be off alone.
  if (!pds_initialize_) return;
  for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
    if (!decl_->vars[i].pds) continue;
    lisp::Ref stored;
    // A variable with nothing stored keeps the value the initial and start steps gave it.
    if (detail::pds_value(name(), decl_->vars[i].name, stored)) values_[i] = stored;
  }
}

void DialogAction::store_pds() {
  if (!pds_store_) return;
  std::vector<lisp::Ref> items;
  for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
    if (!decl_->vars[i].pds) continue;
    // Keyword and value alternate, so two stored variables give a list of four items.
    items.emplace_back(keyword_of(static_cast<int>(i)));
    items.push_back(values_[i]);
  }
  // Without a variable marked for storing, the store is not touched at all.
  if (items.empty()) return;
  detail::store_dialog_values(symbol_, lisp::list(items));
}

}  // namespace host::dialogs
