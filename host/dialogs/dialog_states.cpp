// The input states of a run: a variable entered (a typed value, a toggle,
// an input function or a sub-dialog called for its value), the check of
// what was entered, the confirmation question a check asks for, and where
// each leads (the top prompt, the variable again, another option, the end).
#include "host/dialogs/dialog_action.h"

#include <cmath>

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"
#include "host/dialogs/variable_kinds.h"
#include "host/geometry/points.h"
#include "host/plugin/error_text.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"

namespace host::dialogs {

namespace {

// Typed text no model file can hold (half of a UTF-16 pair; a NUL, which
// the input buffer never passes) is taken by no field: the refusal names it
// as a person reads it. Empty for any other value.
std::string typed_text_refusal(const VarDecl& v, LAOBJ* value) {
  if (!lisp::is_string(value)) return {};
  std::string text = lisp::to_utf8(value);
  std::string why = model_name_problem(text);
  if (why.empty()) return {};
  return text::invalid_value(detail::title_of(v), text_as_read(text)) + ": " + why;
}

// The refusal of a typed token no value could be read from that holds
// what no model file can hold: the text named as a person reads it (within
// its quotes, when it was quoted), never its bytes shown raw. Empty for any
// other token.
std::string typed_token_refusal(const VarDecl& v, const std::string& token) {
  std::string why = model_name_problem(token);
  if (why.empty()) return {};
  std::string text = token;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text::invalid_value(detail::title_of(v), text_as_read(text)) + ": " + why;
}

// An integer a 64-bit integer holds.
bool fits_native_integer(LAOBJ* value) {
  if (!lisp::is_integer(value)) return false;
  try {
    lisp::to_integer(value);
    return true;
  } catch (const lisp::Error&) {
    return false;
  }
}

// A value of a numeric kind that names a finite number (or finite
// coordinates); a colour an RGB integer. Other values pass.
bool finite_value(const VarDecl& v, LAOBJ* value) {
  if (lisp::is_nil(value)) return true;
  if (lisp::is_real(value)) {
    if (!std::isfinite(lisp::to_double(value))) return false;
  } else if (is_point(value)) {
    for (double c : point_of(value, "check"))
      if (!std::isfinite(c)) return false;
  }
  if (v.type == ValueType::rgb_color && !lisp::is_symbol(value))
    return fits_native_integer(value) && lisp::to_integer(value) >= 0 && lisp::to_integer(value) <= 0xFFFFFF;
  return true;
}

}  // namespace

std::string DialogAction::prompt_of(int i) {
  const VarDecl& v = var(i);
  std::string p = v.prompt_fn ? v.prompt_fn(*this) : v.prompt;
  return p.empty() ? "Enter " + detail::title_of(v) : p;
}

void DialogAction::show_prompt_of(int i) { panels().show_prompt(prompt_of(i)); }

std::vector<std::string> DialogAction::own_tokens() const {
  std::vector<std::string> own;
  for (std::size_t j = 0; j < decl_->vars.size(); ++j)
    if (has_state(static_cast<int>(j))) {
      own.push_back(":" + decl_->vars[j].name);
      // An expand/shrink button's pseudo keywords are options as well.
      if (decl_->vars[j].ui == UiType::expand_shrink)
        own.insert(own.end(), {":" + decl_->vars[j].name + "_expand", ":" + decl_->vars[j].name + "_shrink"});
    }
  return own;
}

void DialogAction::show_tool(int i) {
  if (i < 0 || !var(i).has_input_tool()) return;
  lisp::call(lisp::symbol("UPDATE-INPUT-TOOL-UI", "PERS"), {symbol_.get(), keyword_of(i), lisp::keyword("SHOW")});
}

void DialogAction::hide_tool(int i) {
  if (i < 0 || !var(i).has_input_tool()) return;
  lisp::call(lisp::symbol("UPDATE-INPUT-TOOL-UI", "PERS"), {symbol_.get(), keyword_of(i), lisp::keyword("HIDE")});
}

std::unique_ptr<Action> DialogAction::make_input_action(int i, bool prompt_stands) {
  const VarDecl& v = var(i);
  std::vector<std::string> own = own_tokens();
  if (v.input.kind == InputKind::subdialog) {
    std::shared_ptr<const DialogDecl> sub = find_dialog(v.input.subdialog);
    if (!sub) lisp::error("There is no dialog named ~A", {lisp::string(v.input.subdialog)});
    std::vector<lisp::Ref> keys;
    for (const std::string& k : own) keys.emplace_back(lisp::keyword(text::upper(k.substr(1))));
    lisp::Ref data = v.input.start_data ? v.input.start_data(*this) : lisp::Ref();
    lisp::Ref args = lisp::list({lisp::keyword("EXIT-STATE-INPUTS"), lisp::list(keys), lisp::keyword("DEFAULT"), data});
    return std::make_unique<DialogAction>(sub, args);
  }
  InputRequest r;
  r.kind = v.input.kind;
  r.prompt = prompt_of(i);
  r.exit_inputs = own;
  r.prompt_shown = prompt_stands;
  r.exit_inputs.insert(r.exit_inputs.end(), exit_tokens_.begin(), exit_tokens_.end());
  if (v.indicator) r.exit_inputs.insert(r.exit_inputs.end(), {":on", ":off"});
  r.selection = v.input.selection;
  r.single = v.input.single;
  r.accept_string = v.input.accept_string;
  r.accept_number = v.input.accept_number;
  if (v.input.typed_point) {
    auto words = v.input.typed_point;
    r.typed_point = [this, words](const std::string& typed) { return words(*this, typed); };
  }
  if (decl_->refuse_typed) {
    std::string name = v.name;
    r.refuse_typed = [this, name](const TypedRefusal& typed) {
      TypedRefusal t = typed;
      t.variable = name;
      return decl_->refuse_typed(*this, t);
    };
  }
  if (v.check && (v.input.kind == InputKind::select || v.input.kind == InputKind::select_position)) {
    // A confirmation status lets the item through: the question is asked
    // when the selection returns.
    r.satisfies = [this, i](LAOBJ* item) {
      CheckResult c = dd_check(i, item);
      if (c.is("OK") || c.is("ERROR")) return c;
      if (var(i).confirm) return CheckResult::ok();
      return CheckResult::error(text::bad_check(detail::title_of(var(i)), lisp::prin1(c.status)));
    };
  }
  if (v.input.feedback) {
    auto fb = v.input.feedback;
    r.feedback = [this, fb](LAOBJ* position) { fb(*this, position); };
  }
  return host::dialogs::make_input_action(std::move(r));
}

Next DialogAction::enter_var(int i) {
  current_ = i;
  const VarDecl& v = var(i);
  if (v.input.kind == InputKind::subdialog && !find_dialog(v.input.subdialog)) {
    // A sub-dialog not declared (yet) gives no result: the caller goes on.
    display_error("There is no dialog named " + v.input.subdialog);
    if (v.on_no_result) v.on_no_result(*this);
    next_step(i, Ending::no_result);
    return to_top_prompt();
  }
  // One prompt per wait: a field entered again by its own option, typed
  // while it waited with nothing input, keeps the prompt it showed.
  bool prompt_stands = prompt_stands_ == i;
  prompt_stands_ = -1;
  if (v.input.kind != InputKind::none) {
    state_ = State::call;
    show_tool(i);
    return Next::call(make_input_action(i, prompt_stands));
  }
  state_ = State::var;
  show_tool(i);
  if (!prompt_stands) show_prompt_of(i);
  return Next::wait();
}

Next DialogAction::var_input(int i, const std::string& token) {
  const VarDecl& v = var(i);
  std::string vn = text::upper(v.name);
  bool any_keyword = v.keyword_takes_any && is_keyword_token(token);
  if (!any_keyword && is_exit_input(token) && token_variable(token) < 0) {
    the_exit_state_input_ = token;
    hide_tool(i);
    if (v.on_cancel) v.on_cancel(*this);
    hook(names::not_ok(name(), vn));
    return end(false);
  }
  bool on = same_word(token, ":on"), off = same_word(token, ":off");
  if (v.indicator && (on || off)) {
    hide_tool(i);
    return indicator_input(i, on);
  }
  bool toggle = is_toggle(v);
  if (toggle && (on || off)) {
    // A toggle stores only when enabled; the panel and the handler are told either way.
    if (!disabled_.count(i)) values_[static_cast<std::size_t>(i)] = on ? lisp::t() : lisp::nil();
    value_to_gui(v.name);
    after_input(i);
    hide_tool(i);
    hook(on ? names::on_to_top_prompt(name(), vn) : names::off_to_top_prompt(name(), vn));
    next_step(i, Ending::accepted);
    return to_top_prompt();
  }
  // The field's own option while it waits: entered again, its prompt stands.
  if (!any_keyword && token_variable(token) == i) prompt_stands_ = i;
  // An option switched off now, typed while the field waits: refused, and
  // the field's prompt stands, so the entry typed next goes where it would
  // have gone.
  if (int o = any_keyword ? -1 : token_variable(token); o >= 0 && o != i && disabled_.count(o)) {
    show_refusal(typed_refusal(o, token, text::disabled_option(detail::title_of(var(o))), true), takes_value(token));
    show_prompt_of(i);
    return Next::wait();
  }
  if (!any_keyword && option_token(token)) {
    value_to_gui(v.name);
    hide_tool(i);
    if (v.on_cancel) v.on_cancel(*this);
    hook(names::cancelled(name(), vn));
    return top_opt(token);
  }
  if (std::optional<Next> ranged = range_input(i, token)) return std::move(*ranged);
  lisp::Ref value;
  if (toggle || !convert_token(v, token, value)) {
    if (is_keyword_token(token) && refuse_option_below(token)) {
      // A dialog under this one has the option: said so, the field waits on.
    } else if (std::string refused = typed_token_refusal(v, token); !refused.empty())
      show_refusal(refused);
    else if (v.ui == UiType::range && is_keyword_token(token))
      show_refusal(typed_refusal(i, token, text::not_in_range(detail::title_of(v), token)));
    else
      show_refusal(typed_refusal(i, token, text::invalid_value(detail::title_of(v), token)));
    show_prompt_of(i);
    return Next::wait();
  }
  if (std::string refused = typed_text_refusal(v, value); !refused.empty()) {
    show_refusal(refused);
    show_prompt_of(i);
    return Next::wait();
  }
  if (v.check || value_kind(v.type).whole_number) {
    if (v.has_input_tool()) hook(names::dummy_check(name(), vn));
    return run_check(i, value, token);
  }
  // Without a check the value is stored only when the variable is enabled;
  // the panel and the after-input handler are told either way.
  if (!disabled_.count(i)) values_[static_cast<std::size_t>(i)] = value;
  return accept_value(i, values_[static_cast<std::size_t>(i)]);
}

CheckResult DialogAction::dd_check(int i, LAOBJ* value, const std::string& typed) {
  const VarDecl& v = var(i);
  // The host's pre-checks, before any value is cast to a native number. A
  // refused value is quoted as typed: "2.0 is not an integer", never a
  // number nobody typed.
  std::string quoted = typed.empty() ? display_text(value, "") : typed;
  if (value_kind(v.type).whole_number && !fits_native_integer(value))
    return CheckResult::error(text::not_an_integer(quoted));
  if (!finite_value(v, value)) return CheckResult::error(text::invalid_value(detail::title_of(v), quoted));
  if (!v.check) return CheckResult::ok();
  CheckResult c = v.check(*this, value);
  if (!lisp::is_keyword(c.status))
    return CheckResult::error(text::bad_check(detail::title_of(v), lisp::prin1(c.status)));
  return c;
}

bool DialogAction::takes_typed(const std::string& name, const std::string& typed) {
  const int i = var_index(name);
  if (i < 0 || disabled_.count(i)) return false;
  const VarDecl& v = var(i);
  // A switch at its prompt takes :on and :off as var_input does: stored
  // without a check, where it is enabled; one of an exclusion group is only
  // switched on, and only where its check passes.
  if (is_toggle(v) && v.input.kind == InputKind::none) {
    const bool on = same_word(typed, ":on");
    if (!on && !same_word(typed, ":off")) return false;
    if (!detail::is_exclusive(*decl_, v)) return true;
    if (!on) return false;
    if (!v.check) return true;
    const std::vector<lisp::Ref> values = values_;
    const std::map<std::string, lisp::Ref> locals = locals_;
    const bool taken = dd_check(i, lisp::t()).is("OK");
    values_ = values;
    locals_ = locals;
    return taken;
  }
  if (v.input.kind != InputKind::none || v.ui == UiType::range || v.ui == UiType::push_action || is_toggle(v))
    return false;
  lisp::Ref value;
  if (!convert_token(v, typed, value) || !typed_text_refusal(v, value).empty()) return false;
  // A trial: what the check keeps in the run (its locals, a value it sets)
  // is put back, so the run goes on as if nothing was tried.
  const std::vector<lisp::Ref> values = values_;
  const std::map<std::string, lisp::Ref> locals = locals_;
  const bool taken = dd_check(i, value, typed).is("OK");
  values_ = values;
  locals_ = locals;
  return taken;
}

std::string DialogAction::typed_refusal(int i, const std::string& token, std::string runtime_words, bool not_offered) {
  if (!decl_->refuse_typed) return runtime_words;
  TypedRefusal t;
  t.kind = typed_kind(token);
  t.typed = token;
  t.variable = i >= 0 ? var(i).name : std::string();
  t.runtime_words = runtime_words;
  t.not_offered = not_offered;
  std::string words = decl_->refuse_typed(*this, t);
  return words.empty() ? runtime_words : words;
}

std::string DialogAction::refusal_text(int i, const CheckResult& c, const std::string& typed) const {
  if (lisp::is_string(c.message)) return lisp::to_utf8(c.message);
  const VarDecl& v = var(i);
  const std::string title = detail::title_of(v);
  if (!typed.empty()) return text::invalid_value(title, typed);
  // A button or a switch refused (no value to name): not available now.
  if (v.ui == UiType::push_action || detail::is_exclusive(*decl_, v) || is_toggle(v))
    return text::disabled_option(title);
  return "Invalid input for " + title;
}

Next DialogAction::run_check(int i, LAOBJ* value, const std::string& typed) {
  const VarDecl& v = var(i);
  CheckResult c = disabled_.count(i)
                      ? CheckResult::error(typed_refusal(i, typed.empty() ? display_text(value, "") : typed,
                                                         text::disabled_option(detail::title_of(v)), true))
                      : dd_check(i, value, typed);
  lisp::Ref checked = c.has_value ? c.value : lisp::Ref(value);
  if (c.is("OK")) return accept_value(i, checked);
  bool error = c.is("ERROR") || !v.confirm;
  if (error) {
    if (!c.is("ERROR")) c = CheckResult::error(text::bad_check(detail::title_of(v), lisp::prin1(c.status)));
    show_refusal(refusal_text(i, c, typed.empty() ? display_text(value, "") : typed));
    hook(names::check_repeat(name(), text::upper(v.name)));
    return enter_var(i);
  }
  return ask(i, checked, typed);
}

Next DialogAction::ask(int i, LAOBJ* checked, const std::string& typed) {
  const VarDecl& v = var(i);
  confirmation_flag_ = i;
  checked_value_ = checked;
  checked_input_ = typed;
  state_ = State::question;
  QuestionRequest q;
  q.message = v.confirm->message_fn ? v.confirm->message_fn(*this) : v.confirm->message;
  q.question = v.confirm->question;
  switch (v.confirm->kind) {
    case Confirmation::Kind::yes_no:
      break;
    case Confirmation::Kind::triple_choice:
      q.answers = {":yes", ":no", ":other"};
      break;
    case Confirmation::Kind::save_mode:
      q.answers = {":overwrite", ":abort"};
      q.negative = ":abort";
      break;
  }
  q.answers_text = v.confirm->answers;
  // A save-mode question ends on none of the dialog's options: one typed
  // there is refused, to be entered again once the question is answered.
  if (v.confirm->kind != Confirmation::Kind::save_mode)
    q.exit_inputs = own_tokens();
  else
    q.options = own_tokens();
  return Next::call(make_question(std::move(q)));
}

Next DialogAction::indicator_input(int i, bool on) {
  const VarDecl& v = var(i);
  std::size_t n = static_cast<std::size_t>(i);
  std::string vn = text::upper(v.name);
  if (!on) {
    if (indicator_on(v.name)) previous_indicator_values_[i] = values_[n];
    values_[n] = lisp::nil();
    set_indicator(v.name, false);
    value_to_gui(v.name);
    after_input(i);
    hook(names::to_top_prompt(name(), vn));
    next_step(i, Ending::accepted);
    return to_top_prompt();
  }
  auto it = previous_indicator_values_.find(i);
  bool restored = false;
  if (it != previous_indicator_values_.end()) {
    lisp::Ref previous = it->second;
    previous_indicator_values_.erase(it);
    if (!lisp::is_nil(previous) && dd_check(i, previous).is("OK")) {
      values_[n] = previous;
      restored = true;
    }
  }
  set_indicator(v.name, true);
  value_to_gui(v.name);
  if (restored) after_input(i);
  hook(names::indicator_input(name(), vn));
  next_step(i, Ending::accepted);
  return to_top_prompt();
}

void DialogAction::after_input(int i, bool without_feedback) {
  if (var(i).after_input) var(i).after_input(*this, without_feedback);
}

void DialogAction::next_step(int i, Ending ending) {
  // Callbacks registered for the variable last chosen hear of every input's end.
  must_check(MustMode::silent_next);
  const VarDecl& v = var(i);
  std::string next = v.next_fn ? v.next_fn(*this, ending) : ending == Ending::accepted ? v.next : std::string();
  if (!next.empty()) prompt_variable_ = text::lower(next);
}

Next DialogAction::accept_value(int i, LAOBJ* value, const Step& before_handler) {
  const VarDecl& v = var(i);
  values_[static_cast<std::size_t>(i)] = value;
  if (v.indicator) set_indicator(v.name, true);
  if (before_handler) before_handler(*this);
  value_to_gui(v.name);
  after_input(i);
  hide_tool(i);
  hook(names::to_top_prompt(name(), text::upper(v.name)));
  next_step(i, Ending::accepted);
  return to_top_prompt();
}

Next DialogAction::child_ended(Outcome outcome) {
  return guarded([&]() -> Next {
    if (state_ == State::question) return after_question(confirmation_flag_, outcome);
    if (state_ == State::call) {
      // An input that ended the input function ("complete", a point) is the
      // dialog's input too: a dropped one leaves the variable waiting anew.
      // A sub-dialog that returned its result (not ended by an input of
      // this dialog, an option or complete) has done its work, which stands:
      // the check before the input is told so.
      std::string input = outcome.token.empty() ? outcome.input : outcome.token;
      bool carried_out = false;
      if (outcome.delivered && var(current_).input.kind == InputKind::subdialog) {
        LAOBJ* exit = lisp::car(outcome.result);
        carried_out = lisp::is_nil(exit);
        if (!carried_out && lisp::is_symbol(exit)) input = ":" + text::lower(lisp::symbol_name(exit));
      }
      if (!input_taken(input, carried_out)) {
        hide_tool(current_);
        return var(current_).input.kind == InputKind::subdialog ? to_top_prompt() : enter_var(current_);
      }
      return after_extract(current_, outcome);
    }
    return Next::wait();
  });
}

Next DialogAction::after_extract(int i, const Outcome& outcome) {
  const VarDecl& v = var(i);
  std::string vn = text::upper(v.name);
  hide_tool(i);
  std::string token = outcome.token;
  lisp::Ref value;
  if (outcome.delivered) {
    value = outcome.result;
    if (v.input.kind == InputKind::subdialog) {
      // A sub-dialog answers (exit-token value).
      LAOBJ* exit = lisp::car(outcome.result);
      if (lisp::is_symbol(exit) && !lisp::is_nil(exit)) token = ":" + text::lower(lisp::symbol_name(exit));
      value = lisp::car(lisp::cdr(outcome.result));
    } else if (v.input.kind == InputKind::select && v.input.single && lisp::is_cons(value)) {
      value = lisp::car(value);
    }
  }
  enum class Status { ok, check_error, not_ok } status = Status::not_ok;
  bool none = lisp::is_symbol(value) && !lisp::is_nil(value) && lisp::symbol_name(value) == "NONE" &&
              v.input.kind == InputKind::rgb_color;
  if (!lisp::is_nil(value)) {
    if (disabled_.count(i)) {
      status = Status::check_error;
    } else if (std::string refused = typed_text_refusal(v, value); !refused.empty()) {
      // A text an input function took (a name typed where an item may be
      // picked) meets the rule every typed text meets.
      show_refusal(refused);
      status = Status::check_error;
    } else {
      // A point is checked here; a selection was checked item by item, but a
      // single item may still need its question asked.
      // An item with its position was checked item by item too; its
      // question is asked on the item, the answer keeps the position.
      bool position = v.input.kind == InputKind::select_position;
      bool checked_here = v.check && v.input.kind != InputKind::subdialog &&
                          (position ? static_cast<bool>(v.confirm)
                                    : (v.input.kind != InputKind::select || (v.confirm && !lisp::is_cons(value))));
      CheckResult c = checked_here ? dd_check(i, position ? lisp::car(value) : value.get()) : CheckResult::ok();
      if (!c.is("OK") && !c.is("ERROR") && v.confirm && token.empty())
        return ask(i, c.has_value && !position ? c.value.get() : value.get(), outcome.input);
      if (c.is("OK")) {
        values_[static_cast<std::size_t>(i)] = none ? lisp::Ref() : value;
        if (v.indicator) set_indicator(v.name, true);
        status = Status::ok;
      } else {
        // What was typed or picked for it names it; an item picked by no
        // words of the person's is named by the field alone.
        std::string typed = outcome.input;
        if (typed.empty() && (lisp::is_real(value) || lisp::is_string(value) || is_point(value)))
          typed = display_text(value, "");
        show_refusal(refusal_text(i, c, typed));
        status = Status::check_error;
      }
    }
  }
  if (status == Status::ok) after_input(i);
  if (status != Status::check_error) value_to_gui(v.name);
  if (same_word(token, "cancel")) return end(false);
  if (same_word(token, "complete")) return end(true);
  if (v.indicator && (same_word(token, ":on") || same_word(token, ":off")))
    return indicator_input(i, same_word(token, ":on"));
  if (option_token(token)) {
    if (!outcome.delivered && token_variable(token) == i) prompt_stands_ = i;
    if (v.on_cancel) v.on_cancel(*this);
    hook(names::cancelled(name(), vn));
    // An option switched off now, typed while the field waits: refused, and
    // the field is entered again, so the entry typed next goes where it
    // would have gone. A sub-dialog is no field that waits: the option ended
    // it as the caller's exit input, and this dialog's options take it.
    if (int o = token_variable(token);
        o >= 0 && o != i && disabled_.count(o) && lisp::is_nil(value) && v.input.kind != InputKind::subdialog) {
      show_refusal(typed_refusal(o, token, text::disabled_option(detail::title_of(var(o))), true), takes_value(token));
      if (v.before_entry) v.before_entry(*this);
      hook(names::top_opt_to(name(), vn));
      return enter_var(i);
    }
    return top_opt(token);
  }
  if (is_exit_input(token)) {
    the_exit_state_input_ = token;
    if (v.on_cancel) v.on_cancel(*this);
    hook(names::not_ok(name(), vn));
    return end(false);
  }
  switch (status) {
    case Status::ok:
      hook(names::to_top_prompt(name(), vn));
      next_step(i, Ending::accepted);
      return to_top_prompt();
    case Status::check_error:
      hook(names::check_repeat(name(), vn));
      return enter_var(i);
    case Status::not_ok:
      break;
  }
  if (outcome.delivered) {
    if (v.on_not_ok) v.on_not_ok(*this);
    hook(names::not_ok(name(), vn));
    next_step(i, Ending::not_ok);
  } else {
    if (v.on_no_result) v.on_no_result(*this);
    hook(names::to_top_prompt(name(), vn));
    next_step(i, Ending::no_result);
  }
  return to_top_prompt();
}

void DialogAction::keyword_not_carried_out(const std::string& token, const std::string& typed) {
  // What was typed with the keyword on its line was meant for that option:
  // it must not answer whatever prompt comes next. A programmatic run reads
  // its own tokens, not the buffer.
  std::string command = token;
  if (!runtime().programmatic()) {
    // A control's option is named by the person's act, never by its token.
    InputBuffer::Act act = input_buffer().act_of_line();
    for (const std::string& rest : input_buffer().drop_rest_of_line()) command += " " + rest;
    if (!act.event.empty()) {
      display_error(text::not_carried_out_by(act.event, act.subject, act.redo, typed));
      return;
    }
  }
  display_error(text::not_carried_out(command, typed));
}

std::string DialogAction::change_reported(const std::string& token) const {
  std::optional<std::string> next = input_buffer().next_of_line();
  return next ? reported_change(token, *next) : std::string();
}

std::string DialogAction::reported_change(const std::string& token, const std::string& next) const {
  int j = token_variable(token);
  if (j < 0 || !var(j).reports_change || runtime().programmatic()) return {};
  return var(j).reports_change(next);
}

bool DialogAction::reads_change_report(const std::string& token) const {
  switch (state_) {
    case State::top_prompt_real:
    case State::question:
      // The option is read as at any prompt; a question it ends drops what
      // it was about and carries the report out.
      return true;
    case State::call: {
      // The input of the variable the report leads to is entered afresh
      // after it, with the changed data: the same prompt comes back.
      int r = token_variable(token);
      if (current_ < 0 || r < 0 || var(current_).input.kind == InputKind::subdialog) return false;
      return !var(r).next_fn && same_word(var(r).next, var(current_).name);
    }
    default:
      return false;
  }
}

void DialogAction::carry_out_change_report(const std::string& token, const std::string& typed) {
  int i = token_variable(token);
  if (i < 0 || disabled_.count(i)) return;
  const VarDecl& v = var(i);
  try {
    if (!input_taken(token)) return;
    lisp::Ref value;
    if (!convert_token(v, typed, value)) return;
    if (std::string refused = typed_text_refusal(v, value); !refused.empty()) {
      display_error(refused);
      return;
    }
    CheckResult c = dd_check(i, value, typed);
    if (!c.is("OK")) {
      display_error(refusal_text(i, c, typed));
      return;
    }
    values_[static_cast<std::size_t>(i)] = c.has_value ? c.value : value;
    value_to_gui(v.name);
    after_input(i);
  } catch (const std::exception& e) {
    // What waits goes on: the failure is told, the run is not ended under it.
    display_error(text::dialog_failed(text::lower(name()), ::text::without_function_names(e.what())));
  }
}

Next DialogAction::after_question(int i, const Outcome& outcome) {
  const VarDecl& v = var(i);
  std::string vn = text::upper(v.name);
  bool push = v.ui == UiType::push_action;
  confirmation_flag_ = -1;
  state_ = State::fresh;
  lisp::Ref checked = checked_value_;
  checked_value_ = lisp::Ref();
  std::string typed = std::move(checked_input_);
  checked_input_.clear();
  const std::string& token = outcome.token;
  std::string answer = lisp::is_keyword(outcome.result) ? lisp::symbol_name(outcome.result) : "";
  Step no_step = v.confirm ? v.confirm->on_no : Step();
  // OK or cancel in any of its forms (complete, cancel, the dialog's accept
  // or abort button) answers the question no and is used up, as at every
  // question: carried out afterwards, it would end what was not meant. The
  // dialog goes on as after no, and the person is told.
  int said = token_variable(token);
  bool ok_or_cancel =
      same_word(token, "complete") || same_word(token, "cancel") ||
      (said >= 0 && (var(said).role == VarDecl::Role::accept || var(said).role == VarDecl::Role::abort));
  if (ok_or_cancel) {
    std::string named = token;
    if (!runtime().programmatic()) {
      InputBuffer::Act act = input_buffer().act_of_line();
      if (!act.event.empty()) named = act.subject;
    }
    bool save_mode = v.confirm && v.confirm->kind == Confirmation::Kind::save_mode;
    display_error(text::ended_question(named, typed, save_mode ? ":abort" : ":no"));
    answer = save_mode ? "ABORT" : "NO";
  }
  if (answer == "YES" || answer == "OVERWRITE") {
    Step yes_step = v.confirm ? v.confirm->on_yes : Step();
    if (!push) return accept_value(i, checked, yes_step);
    if (yes_step) yes_step(*this);
    if (v.push) v.push(*this);
    hook(names::top_opt_to(name(), vn));
    return to_top_prompt();
  }
  if (answer == "OTHER") {
    Step other_step = v.confirm ? v.confirm->on_other : Step();
    if (!push) return accept_value(i, checked, other_step);
    if (other_step) other_step(*this);
    return to_top_prompt();
  }
  Confirmation::OnKeyword on_keyword = v.confirm ? v.confirm->on_keyword : Confirmation::OnKeyword::enter_option;
  if (!ok_or_cancel && option_token(token)) {
    // A change made meanwhile (a table edited) ended the question: what the
    // question was about is dropped, and the change's report is carried
    // out, never called not carried out.
    if (std::string change = change_reported(token); !change.empty()) {
      if (!typed.empty()) display_error(text::dropped_by_change(typed, change));
      // A dialog that counts an option at its question as a no does so here too.
      if (on_keyword == Confirmation::OnKeyword::answer_no && no_step) no_step(*this);
      if (!push) {
        value_to_gui(v.name);
        if (v.on_cancel) v.on_cancel(*this);
        hook(names::cancelled(name(), vn));
      }
      return top_opt(token);
    }
    if (on_keyword != Confirmation::OnKeyword::enter_option)
      keyword_not_carried_out(token, typed);
    else if (!typed.empty())
      display_error(text::dropped_by_option(typed, token, input_buffer().act_of_line().event));
  }
  if (!ok_or_cancel && option_token(token) && on_keyword != Confirmation::OnKeyword::answer_no) {
    if (!push) value_to_gui(v.name);
    if (on_keyword == Confirmation::OnKeyword::next_variable) {
      next_step(i, Ending::accepted);
      return to_top_prompt();
    }
    if (!push) hook(names::cancelled(name(), vn));
    return top_opt(token);
  }
  if (!ok_or_cancel && is_exit_input(token)) {
    the_exit_state_input_ = token;
    return end(false);
  }
  // No: the answer's own step, which may name the next variable.
  prompt_variable_.clear();
  if (no_step) no_step(*this);
  if (push || detail::is_exclusive(*decl_, v) || !prompt_variable_.empty() ||
      (v.confirm && !v.confirm->ask_again_on_no)) {
    if (!push) {
      value_to_gui(v.name);
      hook(names::not_ok(name(), vn));
    }
    return to_top_prompt();
  }
  return enter_var(i);
}

}  // namespace host::dialogs
