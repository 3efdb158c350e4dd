/*
 * Runs one declared dialog as a state machine fed with tokens. start() fills the values and flags,
 * sends them to the panel and goes to the top prompt; from there input() hands a token to top_opt,
 * or to var_input while a variable is being typed. Variables with their own input, and questions,
 * run as child actions whose outcome returns through child_ended(). Values live in values_,
 * indexed like the declaration's variables, and value_to_gui brings the panel in line with them.
 * Accepted values lead back to to_top_prompt, until end(), exception() or terminate() closes the
 * run.
 */
#include "host/dialogs/dialog_run.h"

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"
#include "host/geometry/points.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"

namespace host::dialogs {

using detail::lower;
using detail::upper;

namespace {

bool is_member(const std::vector<std::string>& group, const std::string& name) {
  for (const std::string& g : group)
    if (g == name) return true;
  return false;
}

std::string title_of(const VarDecl& v) { return v.title.empty() ? default_title(v.name) : v.title; }
// Falls back in steps: the long name, else the title, else the default title made from the
// variable's name.
std::string long_name_of(const VarDecl& v) { return v.long_name.empty() ? title_of(v) : v.long_name; }

// A token naming a keyword (":start_row") as the keyword's upper-case name.
std::string keyword_name(const std::string& token) { return upper(token.substr(1)); }

LAOBJ* token_keyword(const std::string& token) {
  if (!is_keyword_token(token)) return lisp::nil();
  return lisp::keyword(keyword_name(token));
}

// Converts for display only; the stored value keeps its internal units. A value that does not fit
// the declared type, such as a string in a length variable, passes through unchanged.
LAOBJ* in_user_units(const VarDecl& v, LAOBJ* value) {
  if (lisp::is_nil(value)) return value;
  switch (v.type) {
    case ValueType::length:
      if (lisp::is_real(value)) return lisp::real(units().length_to_user(lisp::to_double(value)));
      break;
    case ValueType::angle:
      if (lisp::is_real(value)) return lisp::real(units().angle_to_user(lisp::to_double(value)));
      break;
    case ValueType::point_3d:
    case ValueType::measure_point:
    case ValueType::measure_vector:
      if (is_point(value)) {
        Point3 p = point_of(value, "value-to-gui");
        for (double& c : p) c = units().length_to_user(c);
        return make_point(p);
      }
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

// start_args may be null or nil. A calling dialog passes a property list made in
// make_input_action: the keywords that end this run and hand control back, and the data to start
// from.
DialogRun::DialogRun(std::shared_ptr<const DialogDecl> decl, LAOBJ* start_args) : decl_(std::move(decl)) {
  symbol_ = detail::dialog_symbol(*decl_);
  values_.resize(decl_->vars.size());
  if (start_args && !lisp::is_nil(start_args)) {
    exit_inputs_ = lisp::plist_get(start_args, lisp::keyword("EXIT-STATE-INPUTS"));
    start_data_ = lisp::plist_get(start_args, lisp::keyword("DEFAULT"));
    // Keywords become lower-case tokens for comparison with typed input: :START_ROW is kept as
    // ":start_row".
    for (const lisp::Ref& k : lisp::to_vector(exit_inputs_))
      if (lisp::is_symbol(k)) exit_tokens_.push_back(":" + lower(lisp::symbol_name(k)));
  }
}

DialogRun::~DialogRun() = default;

// ------------------------------------------------------------------ variables

int DialogRun::var_index(const std::string& name) const {
  // Lower-casing the asked name is enough, since declare_dialog has lower-cased the declared ones.
  std::string n = lower(name);
  for (std::size_t i = 0; i < decl_->vars.size(); ++i)
    if (decl_->vars[i].name == n) return static_cast<int>(i);
  return -1;
}

// Also returns -1 for a variable that exists but has no state of its own, so a result of 0 or more
// is one that top_opt can act on.
int DialogRun::token_variable(const std::string& token) const {
  if (!is_keyword_token(token)) return -1;
  int i = var_index(token.substr(1));
  return i >= 0 && has_state(i) ? i : -1;
}

bool DialogRun::has_state(int i) const { return dialogs::has_state(var(i)); }

LAOBJ* DialogRun::keyword_of(int i) const { return lisp::keyword(upper(var(i).name)); }

// Only a sub-dialog has exit inputs: tokens that belong to its caller and end it so that the
// caller can act on them.
bool DialogRun::is_exit_input(const std::string& token) const {
  return decl_->kind == DialogKind::subaction && token_in(token, exit_tokens_);
}

LAOBJ* DialogRun::get(const std::string& name) const {
  int i = var_index(name);
  if (i < 0) lisp::error("~A has no variable ~A", {symbol_.get(), lisp::string(name)});
  return values_[static_cast<std::size_t>(i)].get();
}

void DialogRun::set(const std::string& name, LAOBJ* value) {
  int i = var_index(name);
  if (i < 0) lisp::error("~A has no variable ~A", {symbol_.get(), lisp::string(name)});
  values_[static_cast<std::size_t>(i)] = value;
}

// An unknown name gives index -1, which the flag sets do not hold. It therefore reads as enabled
// and visible but not optional, and no error is raised, unlike in get and set.
bool DialogRun::enabled(const std::string& name) const { return !disabled_.count(var_index(name)); }
bool DialogRun::optional(const std::string& name) const { return optional_.count(var_index(name)) > 0; }
bool DialogRun::visible(const std::string& name) const { return !hidden_.count(var_index(name)); }
bool DialogRun::indicator_on(const std::string& name) const { return indicators_on_.count(var_index(name)) > 0; }

void DialogRun::set_indicator(const std::string& name, bool on) {
  int i = var_index(name);
  if (i < 0) lisp::error("~A has no variable ~A", {symbol_.get(), lisp::string(name)});
  if (on)
    indicators_on_.insert(i);
  else
    indicators_on_.erase(i);
  lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(i), "-ON/OFF"), on ? lisp::t() : lisp::nil());
}

// Takes effect at the next to_top_prompt, which uses the name once. Called from an after_input
// handler, it gives way to a next variable in the declaration, because that is assigned after the
// handler has run.
void DialogRun::set_next_variable(const std::string& name) { prompt_variable_ = lower(name); }

LAOBJ* DialogRun::local(const std::string& name) const {
  auto it = locals_.find(name);
  return it == locals_.end() ? lisp::nil() : it->second.get();
}

void DialogRun::set_local(const std::string& name, LAOBJ* value) { locals_[name] = value; }

// Can only switch off; a false argument changes nothing. To keep stored values out, it has to be
// called before apply_pds, so from an initial function or the start handler.
void DialogRun::disable_pds(bool initialize, bool store) {
  if (initialize) pds_initialize_ = false;
  if (store) pds_store_ = false;
}

void DialogRun::set_dialog_title(const std::string& title) {
  LAOBJ* s = detail::pers_symbol(names::dialog_title_symbol(upper(decl_->name)));
  lisp::Result r = lisp::call(lisp::symbol("SEND-TO-GUI", "UI"),
                              {lisp::keyword("VAR-VALUE"), lisp::string(title), lisp::keyword("VAR-SYMBOL"), s});
  if (!r.ok) lisp::error("~A", {lisp::string(r.error)});
  lisp::call(lisp::symbol("RECEIVE-DIALOG-TITLE", "PERS"), {symbol_.get(), s});
}

void DialogRun::set_variable_title(const std::string& name, const std::string& title) {
  int i = var_index(name);
  if (i < 0) lisp::error("~A has no variable ~A", {symbol_.get(), lisp::string(name)});
  lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(i), "-TITLE-DATA"), lisp::string(title));
  UpdateFlags f;
  // Turning the value flag off limits the update to the title, so the field's shown value is not
  // sent again.
  f.valuep = false;
  f.titlep = true;
  update_variable_ui(symbol_, keyword_of(i), f);
}

LAOBJ* DialogRun::values_plist() const {
  std::vector<lisp::Ref> items;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    items.emplace_back(keyword_of(static_cast<int>(i)));
    items.push_back(values_[i]);
  }
  return lisp::list(items);
}

// Sends the stored value and the given flags to the panel. An option left unset changes neither
// the run's flag set nor the call's arguments, so callers can alter one state without touching the
// others.
void DialogRun::value_to_gui(const std::string& name, const GuiOptions& options) {
  int i = var_index(name);
  if (i < 0) {
    lisp::Result r = lisp::call(lisp::symbol("BAD-VALUE-TO-GUI-CALL", "PERS"), {lisp::keyword(upper(name))});
    lisp::error("~A", {lisp::string(r.ok ? "value-to-gui: no such variable" : r.error)});
  }
  const VarDecl& v = var(i);
  // A grouped boolean switched on switches the rest of its group off first.
  if (v.type == ValueType::grouped_boolean && is_member(decl_->exclusion, v.name) &&
      !lisp::is_nil(values_[static_cast<std::size_t>(i)])) {
    for (const std::string& other : decl_->exclusion) {
      int j = var_index(other);
      if (j < 0 || j == i || lisp::is_nil(values_[static_cast<std::size_t>(j)])) continue;
      // Cleared before the recursive call: with a nil value that call skips this block, so the
      // recursion goes one level deep.
      values_[static_cast<std::size_t>(j)] = lisp::nil();
      value_to_gui(other);
    }
  }
  if (options.enable) {
    if (*options.enable)
      disabled_.erase(i);
    else
      disabled_.insert(i);
  }
  if (options.optional) {
    if (*options.optional)
      optional_.insert(i);
    else
      optional_.erase(i);
  }
  if (options.visible) {
    if (*options.visible)
      hidden_.erase(i);
    else
      hidden_.insert(i);
  }
  LAOBJ* value = values_[static_cast<std::size_t>(i)].get();
  // A display function replaces the unit conversion altogether and gets the stored value in
  // internal units.
  lisp::Ref shown = v.display ? v.display(*this, value) : lisp::Ref(in_user_units(v, value));
  // A range variable shows the label of its choice instead of the keyword: with a choice assy
  // labelled "AsAssy", the value :ASSY appears as "AsAssy". A choice without a label leaves the
  // keyword.
  if (!v.display && v.ui == UiType::range && lisp::is_keyword(value)) {
    for (const RangeChoice& c : v.range)
      if (upper(c.keyword) == lisp::symbol_name(value) && !c.label.empty()) shown = lisp::string(c.label);
  }
  std::vector<lisp::Ref> args{symbol_, keyword_of(i), shown, lisp::keyword("UPDATEP"),
                              options.update ? lisp::t() : lisp::nil()};
  auto flag = [&](const char* key, const std::optional<bool>& f) {
    if (!f) return;
    args.emplace_back(lisp::keyword(key));
    args.emplace_back(*f ? lisp::t() : lisp::nil());
  };
  flag("ENABLE", options.enable);
  flag("OPTIONAL", options.optional);
  flag("VISIBLE", options.visible);
  // Passes the stored value along beside the shown one, for variables that need both.
  if (v.unconverted) {
    args.emplace_back(lisp::keyword("UNCONVERTED"));
    args.push_back(values_[static_cast<std::size_t>(i)]);
  }
  lisp::Result r = lisp::apply(lisp::symbol("SEND-TO-VARIABLE-UI", "PERS"), lisp::list(args));
  if (!r.ok) lisp::error("~A", {lisp::string(r.error)});
}

// ------------------------------------------------------------------ Action

std::string DialogRun::name() const { return upper(decl_->name); }

ActionKind DialogRun::kind() const {
  switch (decl_->kind) {
    case DialogKind::terminating:
      return ActionKind::terminating;
    case DialogKind::subaction:
      return ActionKind::subaction;
    case DialogKind::interrupt:
      return ActionKind::interrupt;
  }
  return ActionKind::terminating;
}

void DialogRun::hook(const std::string& key_name) { detail::exec_hook(detail::pers_symbol(key_name)); }

void DialogRun::hook_var(const std::string& key_name, int) { hook(key_name); }

void DialogRun::display_error(const std::string& text) { message_log().add(MessageKind::error, text); }

// The entry points start, input, child_ended and reenter run their bodies through this, so an
// error in a handler, hook or Lisp call ends the run through exception() instead of reaching the
// caller.
Next DialogRun::guarded(const std::function<Next()>& body) {
  try {
    return body();
  } catch (const lisp::Error& e) {
    return exception(e.what());
  } catch (const std::exception& e) {
    return exception(e.what());
  }
}

Next DialogRun::start() {
  programmatic_ = runtime().programmatic();
  return guarded([this]() -> Next {
    // Tested before the entry hook: a refused dialog never opens its panel, so no exit hook is due
    // either. A nil message refuses silently, and a message that is neither nil nor a string gives
    // the default text.
    if (decl_->kind == DialogKind::terminating && decl_->precondition) {
      CheckResult pc = decl_->precondition(*this);
      if (!pc.is("OK")) {
        if (!lisp::is_nil(pc.message))
          display_error(lisp::is_string(pc.message) ? lisp::to_utf8(pc.message) : text::kPreconditionDefault);
        // What was typed after the command was meant for the run that did not start.
        if (!programmatic_) input_buffer().clear();
        ended_ = true;
        state_ = State::over;
        return Next::done({});
      }
    }
    hook(names::entry(name()));
    // Set only once the entry hook has succeeded. It marks that the exit hook is owed, and finish,
    // exception and terminate clear it so that the hook runs once.
    panel_entered_ = true;
    for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
      const VarDecl& v = decl_->vars[i];
      int n = static_cast<int>(i);
      if (!v.enabled) disabled_.insert(n);
      if (v.optional) optional_.insert(n);
      if (!v.visible) hidden_.insert(n);
      if (v.indicator && v.indicator_on) indicators_on_.insert(n);
      if (v.indicator)
        lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(n), "-ON/OFF"), v.indicator_on ? lisp::t() : lisp::nil());
      // Initial functions run in declaration order, so one can read the values of variables
      // declared before it but not those of later ones.
      if (v.initial) values_[i] = v.initial(*this);
    }
    if (decl_->start) decl_->start(*this);
    // Comes after the initial functions and the start handler, so stored values override both,
    // unless one of them has called disable_pds. It must precede the loop below, which sends the
    // final values to the panel.
    apply_pds();
    for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
      const VarDecl& v = decl_->vars[i];
      if (v.ui == UiType::none) continue;
      int n = static_cast<int>(i);
      GuiOptions o;
      // The first update states all three flags explicitly, so the panel starts from the run's
      // full state rather than from changes to it.
      o.enable = !disabled_.count(n);
      o.optional = optional_.count(n) > 0;
      o.visible = !hidden_.count(n);
      value_to_gui(v.name, o);
    }
    // A variable chosen by the start handler through set_next_variable wins over the declared
    // first one.
    if (!decl_->first_variable.empty() && prompt_variable_.empty()) prompt_variable_ = decl_->first_variable;
    hook(names::init_to_top_prompt(name()));
    return to_top_prompt();
  });
}

// The meeting point after most steps: it forgets the current variable, then either goes straight
// on to the variable waiting in prompt_variable_ or shows the top prompt and waits.
Next DialogRun::to_top_prompt() {
  state_ = State::fresh;
  current_ = -1;
  LAOBJ* focus = lisp::symbol("*AUTO-COMPLETE-FOCUS*", "PERS");
  if (lisp::boundp(focus) && !lisp::is_nil(lisp::symbol_value(focus))) {
    // A silent trial of the OK conditions, whose verdict goes to the panel; no missing value is
    // reported here.
    bool verdict = must_check(false);
    lisp::call(lisp::symbol("SEND-TO-GUI", "UI"),
               {lisp::keyword("VAR-SYMBOL"), detail::pers_symbol(names::must_variable_check(name())),
                lisp::keyword("VAR-VALUE"), verdict ? lisp::t() : lisp::nil()});
  }
  hook(names::complete_button_focus(name()));
  if (!prompt_variable_.empty()) {
    std::string token = ":" + prompt_variable_;
    // Cleared before top_opt is called, so the name is used once. If it stayed and the variable
    // were disabled, top_opt would return here and the two would call each other without end.
    prompt_variable_.clear();
    hook(names::top_prompt_to_top_opt(name()));
    return top_opt(token);
  }
  state_ = State::top_prompt_real;
  panels().show_prompt(decl_->top_prompt.empty() ? text::kTopPromptDefault : decl_->top_prompt);
  return Next::wait();
}

Next DialogRun::input(const std::string& token) {
  return guarded([&]() -> Next {
    // OK and cancel are tested before the state, so they work at the top prompt as well as in the
    // middle of a variable. Other tokens have an effect only in the two states below.
    if (same_word(token, "complete")) return end(true);
    if (same_word(token, "cancel")) return end(false);
    switch (state_) {
      case State::top_prompt_real:
        hook(names::top_prompt_to_top_opt(name()));
        return top_opt(token);
      case State::var:
        return var_input(current_, token);
      default:
        return Next::wait();
    }
  });
}

// Acts on a token given at the top prompt, or on one that arrived while another variable was being
// entered. What happens depends on the kind of variable; only the last case asks for a value.
Next DialogRun::top_opt(const std::string& token) {
  state_ = State::fresh;
  int i = token_variable(token);
  if (i >= 0) {
    const VarDecl& v = var(i);
    std::string vn = upper(v.name);
    if (disabled_.count(i)) {
      display_error(text::disabled_option(title_of(v)));
      hook(names::top_opt_error(name()));
      return to_top_prompt();
    }
    if (v.ui == UiType::push_action) {
      // An abort button ends the run as cancel does, without its check or push function being run.
      if (v.role == VarDecl::Role::abort) return end(false);
      if (v.check) {
        CheckResult c = dd_check(i, lisp::nil());
        if (!c.is("OK")) {
          // A status other than OK and ERROR opens the question when the button has a
          // confirmation. Without one it is reported as a bad check, and the push function does
          // not run.
          if (!c.is("ERROR") && v.confirm) return ask(i, lisp::nil());
          if (!c.is("ERROR")) c = CheckResult::error(text::bad_check(title_of(v), lisp::prin1(c.status)));
          if (lisp::is_string(c.message)) display_error(lisp::to_utf8(c.message));
          return to_top_prompt();
        }
      }
      if (v.push) v.push(*this);
      hook(names::top_opt_to(name(), vn));
      // The push function runs before the dialog tries to close; end(true) may still refuse and
      // keep the dialog open.
      if (v.role == VarDecl::Role::accept) return end(true);
      return to_top_prompt();
    }
    if (v.ui == UiType::expand_shrink) {
      for (const std::string& g : v.group) {
        GuiOptions o;
        o.visible = !visible(g);
        value_to_gui(g, o);
      }
      if (v.push) v.push(*this);
      hook(names::top_opt_to(name(), vn));
      return to_top_prompt();
    }
    // Choosing a member of the exclusion group switches it on at once, without a prompt;
    // value_to_gui then switches the others off. Choosing the member that is already on leaves it
    // on.
    if (v.type == ValueType::grouped_boolean && is_member(decl_->exclusion, v.name)) {
      hook(names::top_opt_to(name(), vn));
      values_[static_cast<std::size_t>(i)] = lisp::t();
      value_to_gui(v.name);
      after_input(i);
      hook(names::on_to_top_prompt(name(), vn));
      if (!v.next.empty()) prompt_variable_ = v.next;
      return to_top_prompt();
    }
    hook(names::top_opt_to(name(), vn));
    return enter_var(i);
  }
  if (is_exit_input(token)) {
    // Remembered so that end() can put it in the result, where the calling dialog finds which of
    // its options was meant.
    the_exit_state_input_ = token;
    return end(false);
  }
  display_error(text::invalid_option(token));
  hook(names::top_opt_error(name()));
  return to_top_prompt();
}

void DialogRun::show_prompt_of(int i) {
  const VarDecl& v = var(i);
  // A prompt function takes the place of the fixed prompt even when it returns an empty string;
  // the text made from the title then steps in.
  std::string p = v.prompt_fn ? v.prompt_fn(*this) : v.prompt;
  if (p.empty()) p = "Enter " + title_of(v);
  panels().show_prompt(p);
}

void DialogRun::show_tool(int i) {
  if (i < 0 || !var(i).has_input_tool()) return;
  lisp::call(lisp::symbol("UPDATE-INPUT-TOOL-UI", "PERS"), {symbol_.get(), keyword_of(i), lisp::keyword("SHOW")});
}

// Accepts -1 and variables without a tool, so end and terminate can pass current_ without testing
// whether a variable was being entered.
void DialogRun::hide_tool(int i) {
  if (i < 0 || !var(i).has_input_tool()) return;
  lisp::call(lisp::symbol("UPDATE-INPUT-TOOL-UI", "PERS"), {symbol_.get(), keyword_of(i), lisp::keyword("HIDE")});
}

// Builds the child that fetches the variable's value: another DialogRun or one of the input
// actions. Either gets this dialog's variable tokens as exit inputs, so choosing another variable
// ends the child and brings the token back to after_extract.
std::unique_ptr<Action> DialogRun::make_input_action(int i) {
  const VarDecl& v = var(i);
  std::vector<std::string> own;
  for (std::size_t j = 0; j < decl_->vars.size(); ++j)
    if (has_state(static_cast<int>(j))) own.push_back(":" + decl_->vars[j].name);
  if (v.input.kind == InputKind::subdialog) {
    std::shared_ptr<const DialogDecl> sub = find_dialog(v.input.subdialog);
    if (!sub) lisp::error("There is no dialog named ~A", {lisp::string(v.input.subdialog)});
    std::vector<lisp::Ref> keys;
    for (const std::string& k : own) keys.emplace_back(lisp::keyword(upper(k.substr(1))));
    lisp::Ref data = v.input.start_data ? v.input.start_data(*this) : lisp::Ref();
    // The property list the constructor reads in the child run.
    lisp::Ref args = lisp::list({lisp::keyword("EXIT-STATE-INPUTS"), lisp::list(keys), lisp::keyword("DEFAULT"), data});
    return std::make_unique<DialogRun>(sub, args);
  }
  InputRequest r;
  r.kind = v.input.kind;
  r.prompt = v.prompt_fn ? v.prompt_fn(*this) : v.prompt;
  if (r.prompt.empty()) r.prompt = "Enter " + title_of(v);
  r.exit_inputs = own;
  // The tokens of this run's own caller are added, so one of them typed during the input can end
  // the input and then this sub-dialog too.
  r.exit_inputs.insert(r.exit_inputs.end(), exit_tokens_.begin(), exit_tokens_.end());
  r.selection = v.input.selection;
  r.single = v.input.single;
  r.accept_string = v.input.accept_string;
  if (v.check && v.input.kind == InputKind::select) {
    // A selection is checked item by item while it is being made, which is why after_extract does
    // not check it again. The function holds this run's pointer, so the action must not outlive
    // the run.
    r.satisfies = [this, i](LAOBJ* item) { return dd_check(i, item); };
  }
  if (v.input.feedback) {
    auto fb = v.input.feedback;
    r.feedback = [this, fb](LAOBJ* position) { fb(*this, position); };
  }
  // Qualified because the member function of the same name hides the free one.
  return host::dialogs::make_input_action(std::move(r));
}

// Starts, or after a refused check repeats, the entry of a variable. With an input kind a child
// action takes over and child_ended continues; without one the run waits in State::var and
// var_input gets the next token.
Next DialogRun::enter_var(int i) {
  current_ = i;
  const VarDecl& v = var(i);
  if (v.input.kind != InputKind::none) {
    subaction_flag_ = i;
    state_ = State::call;
    show_tool(i);
    return Next::call(make_input_action(i));
  }
  state_ = State::var;
  show_tool(i);
  show_prompt_of(i);
  return Next::wait();
}

// The order of the tests decides what a token means: a caller's exit token, the indicator, a
// toggle, another variable, and only then a value for this one.
Next DialogRun::var_input(int i, const std::string& token) {
  const VarDecl& v = var(i);
  std::string vn = upper(v.name);
  // Such a variable takes keywords as values, so ":width" is stored or checked here even if a
  // variable of that name exists.
  bool any_keyword = v.keyword_takes_any && is_keyword_token(token);
  if (!any_keyword && is_exit_input(token) && token_variable(token) < 0) {
    the_exit_state_input_ = token;
    hide_tool(i);
    hook(names::not_ok(name(), vn));
    return end(false);
  }
  bool on = same_word(token, ":on"), off = same_word(token, ":off");
  // Tested before the toggle case: when a variable has an indicator, :on and :off switch the
  // indicator and leave the value alone.
  if (v.indicator && (on || off)) {
    set_indicator(v.name, on);
    hide_tool(i);
    hook(names::indicator_input(name(), vn));
    return to_top_prompt();
  }
  bool toggle = v.ui == UiType::boolean || v.type == ValueType::boolean || v.type == ValueType::grouped_boolean;
  if (toggle && (on || off)) {
    values_[static_cast<std::size_t>(i)] = on ? lisp::t() : lisp::nil();
    value_to_gui(v.name);
    after_input(i);
    hide_tool(i);
    hook(on ? names::on_to_top_prompt(name(), vn) : names::off_to_top_prompt(name(), vn));
    if (!v.next.empty()) prompt_variable_ = v.next;
    return to_top_prompt();
  }
  if (!any_keyword && token_variable(token) >= 0) {
    // Puts the stored value back in the field, dropping what was begun, before the token is
    // handled as if given at the top prompt.
    value_to_gui(v.name);
    hide_tool(i);
    hook(names::cancelled(name(), vn));
    return top_opt(token);
  }
  lisp::Ref value;
  // A toggle that gets here was given something other than :on or :off, so it is refused without
  // trying a conversion.
  if (toggle || !detail::convert_token(v, token, value)) {
    if (v.ui == UiType::range && is_keyword_token(token))
      display_error(text::not_in_range(title_of(v), token));
    else
      display_error(text::invalid_value(title_of(v), token));
    show_prompt_of(i);
    return Next::wait();
  }
  // Integers take this path even without a check function, because dd_check is what tests that the
  // value is an integer.
  if (v.check || v.type == ValueType::integer) {
    if (v.has_input_tool()) hook(names::dummy_check(name(), vn));
    return run_check(i, value);
  }
  // Without a check the value is stored only when the variable is enabled;
  // the panel and the after-input handler are told either way.
  if (!disabled_.count(i)) values_[static_cast<std::size_t>(i)] = value;
  // Passes what is stored, not what was typed: for a disabled variable that is the old value,
  // which accept_value then simply shows again.
  return accept_value(i, values_[static_cast<std::size_t>(i)], nullptr);
}

// The integer test comes first, so an integer variable's check function never gets another type. A
// status that is no keyword becomes an error here, so callers can compare statuses by name.
CheckResult DialogRun::dd_check(int i, LAOBJ* value) {
  const VarDecl& v = var(i);
  if (v.type == ValueType::integer && !lisp::is_integer(value))
    return CheckResult::error(text::not_an_integer(display_text(value, "")));
  if (!v.check) return CheckResult::ok();
  CheckResult c = v.check(*this, value);
  if (!lisp::is_keyword(c.status)) return CheckResult::error(text::bad_check(title_of(v), lisp::prin1(c.status)));
  return c;
}

// Checks a typed value and then accepts it, asks about it or asks for it again. A disabled
// variable counts as an error without a message, and its check function is not called.
Next DialogRun::run_check(int i, LAOBJ* value) {
  const VarDecl& v = var(i);
  CheckResult c = disabled_.count(i) ? CheckResult::with_status(lisp::keyword("ERROR")) : dd_check(i, value);
  // A check may hand back a value of its own, which then replaces the typed one both when accepted
  // and in the question.
  lisp::Ref checked = c.has_value ? c.value : lisp::Ref(value);
  if (c.is("OK")) return accept_value(i, checked, nullptr);
  // Any status besides OK and ERROR means "ask first", which needs a confirmation in the
  // declaration. A status such as :WARN opens the question if there is one and is otherwise
  // reported as a bad check.
  bool error = c.is("ERROR") || !v.confirm;
  if (error) {
    if (!c.is("ERROR")) c = CheckResult::error(text::bad_check(title_of(v), lisp::prin1(c.status)));
    if (lisp::is_string(c.message)) display_error(lisp::to_utf8(c.message));
    hook(names::check_repeat(name(), upper(v.name)));
    return enter_var(i);
  }
  return ask(i, checked);
}

// Parks the variable and its checked value until after_question. The value is not in values_ yet,
// so a negative answer has nothing to undo.
Next DialogRun::ask(int i, LAOBJ* checked) {
  const VarDecl& v = var(i);
  confirmation_flag_ = i;
  checked_value_ = checked;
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
  // A save-mode question takes no variable tokens as exits; the other kinds can be left by
  // choosing another variable.
  if (v.confirm->kind != Confirmation::Kind::save_mode)
    for (std::size_t j = 0; j < decl_->vars.size(); ++j)
      if (has_state(static_cast<int>(j))) q.exit_inputs.push_back(":" + decl_->vars[j].name);
  return Next::call(make_question(std::move(q)));
}

void DialogRun::after_input(int i) {
  if (var(i).after_input) var(i).after_input(*this);
}

// The value is stored and shown before after_input runs, so the handler works on the new state and
// can still change and resend variables. The declared next variable is set last and so overrides a
// choice made by the handler.
Next DialogRun::accept_value(int i, LAOBJ* value, const char*) {
  const VarDecl& v = var(i);
  values_[static_cast<std::size_t>(i)] = value;
  value_to_gui(v.name);
  after_input(i);
  hide_tool(i);
  hook(names::to_top_prompt(name(), upper(v.name)));
  if (!v.next.empty()) prompt_variable_ = v.next;
  return to_top_prompt();
}

Next DialogRun::child_ended(Outcome outcome) {
  return guarded([&]() -> Next {
    // The state tells which child has ended, as a question and a value input need different
    // follow-ups. In other states the outcome is ignored.
    if (state_ == State::question) return after_question(confirmation_flag_, outcome);
    if (state_ == State::call) return after_extract(current_, outcome);
    return Next::wait();
  });
}

// Works in two stages: first the delivered value is stored or refused, then the token that ended
// the child decides where to go. An input that ends with both a value and OK therefore keeps the
// value before the dialog closes.
Next DialogRun::after_extract(int i, const Outcome& outcome) {
  const VarDecl& v = var(i);
  std::string vn = upper(v.name);
  subaction_flag_ = -1;
  hide_tool(i);
  std::string token = outcome.token;
  lisp::Ref value;
  if (outcome.delivered) {
    value = outcome.result;
    if (v.input.kind == InputKind::subdialog) {
      // A sub-dialog answers (exit-token value).
      LAOBJ* exit = lisp::car(outcome.result);
      // Unpacks the list that end() builds: (:START_ROW 5) gives the token ":start_row" and the
      // value 5.
      if (lisp::is_symbol(exit) && !lisp::is_nil(exit)) token = ":" + lower(lisp::symbol_name(exit));
      value = lisp::car(lisp::cdr(outcome.result));
    } else if (v.input.kind == InputKind::select && v.input.single && lisp::is_cons(value)) {
      // The selection arrives as a list even when one item is wanted, so its first element is
      // taken.
      value = lisp::car(value);
    }
  }
  enum class Status { ok, check_error, not_ok } status = Status::not_ok;
  // For a colour, NONE is a real answer meaning no value. It passes the nil test below as a symbol
  // and is stored as an empty reference.
  bool none = lisp::is_symbol(value) && !lisp::is_nil(value) && lisp::symbol_name(value) == "NONE" &&
              v.input.kind == InputKind::rgb_color;
  if (!lisp::is_nil(value)) {
    if (disabled_.count(i)) {
      status = Status::check_error;
    } else {
      // A selection has already been checked through the satisfies function, and a sub-dialog's
      // answer is taken without this dialog's check.
      bool checked_here = v.check && v.input.kind != InputKind::select && v.input.kind != InputKind::subdialog;
      CheckResult c = checked_here ? dd_check(i, value) : CheckResult::ok();
      if (c.is("OK")) {
        values_[static_cast<std::size_t>(i)] = none ? lisp::Ref() : value;
        status = Status::ok;
      } else {
        if (lisp::is_string(c.message)) display_error(lisp::to_utf8(c.message));
        status = Status::check_error;
      }
    }
  }
  // The handler runs before the panel update here, so a change it makes to this variable is shown
  // at once. After a refused value the panel is not updated; without any value the stored one is
  // shown again.
  if (status == Status::ok) after_input(i);
  if (status != Status::check_error) value_to_gui(v.name);
  if (same_word(token, "cancel")) return end(false);
  if (same_word(token, "complete")) return end(true);
  if (token_variable(token) >= 0) {
    hook(names::cancelled(name(), vn));
    return top_opt(token);
  }
  if (is_exit_input(token)) {
    the_exit_state_input_ = token;
    hook(names::not_ok(name(), vn));
    return end(false);
  }
  switch (status) {
    case Status::ok:
      hook(names::to_top_prompt(name(), vn));
      if (!v.next.empty()) prompt_variable_ = v.next;
      return to_top_prompt();
    case Status::check_error:
      hook(names::check_repeat(name(), vn));
      return enter_var(i);
    case Status::not_ok:
      break;
  }
  hook(outcome.delivered ? names::not_ok(name(), vn) : names::to_top_prompt(name(), vn));
  return to_top_prompt();
}

Next DialogRun::after_question(int i, const Outcome& outcome) {
  const VarDecl& v = var(i);
  std::string vn = upper(v.name);
  bool push = v.ui == UiType::push_action;
  // The pending state is moved to locals and cleared first, since the calls below may open a new
  // question that fills it again.
  confirmation_flag_ = -1;
  state_ = State::fresh;
  lisp::Ref checked = checked_value_;
  checked_value_ = lisp::Ref();
  const std::string& token = outcome.token;
  std::string answer = lisp::is_keyword(outcome.result) ? lisp::symbol_name(outcome.result) : "";
  if (same_word(token, "complete")) {
    // OK while the question is open takes the answer as positive.
    if (push) {
      if (v.push) v.push(*this);
    } else {
      values_[static_cast<std::size_t>(i)] = checked;
      value_to_gui(v.name);
      after_input(i);
    }
    return end(true);
  }
  if (same_word(token, "cancel")) return end(false);
  if (answer == "YES" || answer == "OVERWRITE") {
    // The confirmed value is accepted as it was checked before the question; the check is not run
    // a second time.
    if (!push) return accept_value(i, checked, nullptr);
    if (v.push) v.push(*this);
    hook(names::top_opt_to(name(), vn));
    return to_top_prompt();
  }
  if (answer == "OTHER") {
    // The checked value is dropped, and what happens instead is left to the handler. The field is
    // then sent again with whatever is stored.
    if (v.confirm && v.confirm->on_other) v.confirm->on_other(*this);
    if (!push) value_to_gui(v.name);
    return to_top_prompt();
  }
  Confirmation::OnKeyword on_keyword = v.confirm ? v.confirm->on_keyword : Confirmation::OnKeyword::enter_option;
  // A variable chosen instead of an answer is entered directly, or replaced by the declared next
  // variable, depending on on_keyword. With answer_no the token is not followed and the steps for
  // a negative answer below apply.
  if (token_variable(token) >= 0 && on_keyword != Confirmation::OnKeyword::answer_no) {
    if (!push) value_to_gui(v.name);
    if (on_keyword == Confirmation::OnKeyword::next_variable) {
      if (!v.next.empty()) prompt_variable_ = v.next;
      return to_top_prompt();
    }
    if (!push) hook(names::cancelled(name(), vn));
    return top_opt(token);
  }
  if (is_exit_input(token)) {
    the_exit_state_input_ = token;
    return end(false);
  }
  // A negative answer: a button, or a variable that does not ask again, returns to the top prompt,
  // while the others go back to entering the value.
  if (push || (v.confirm && !v.confirm->ask_again_on_no)) {
    if (!push) hook(names::not_ok(name(), vn));
    return to_top_prompt();
  }
  return enter_var(i);
}

// Only shows the prompt again; state, values and pending questions stay as they were.
Next DialogRun::reenter() {
  return guarded([&]() -> Next {
    if (state_ == State::top_prompt_real) {
      panels().show_prompt(decl_->top_prompt.empty() ? text::kTopPromptDefault : decl_->top_prompt);
    } else if (state_ == State::var && current_ >= 0) {
      show_prompt_of(current_);
    }
    return Next::wait();
  });
}

void DialogRun::interrupted() {
  // Errors are reported but do not end the run, since this is outside guarded().
  try {
    detail::exec_hook(lisp::list({symbol_.get(), lisp::symbol(names::kInterruptKey, "FRAME2")}));
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(name(), e.what()));
  }
}

void DialogRun::continued() {
  try {
    detail::exec_hook(lisp::list({symbol_.get(), lisp::symbol(names::kContinueKey, "FRAME2")}));
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(name(), e.what()));
  }
}

// ------------------------------------------------------------------ OK, cancel, exception

std::vector<std::string> DialogRun::must_texts() {
  std::vector<std::string> texts;
  for (std::size_t j = 0; j < decl_->vars.size(); ++j) {
    const VarDecl& v = decl_->vars[j];
    int n = static_cast<int>(j);
    // A required value is demanded only while the user could supply it: optional, disabled and
    // hidden variables are passed over, by their present flags rather than the declared ones.
    if (!v.must || optional_.count(n) || disabled_.count(n) || hidden_.count(n)) continue;
    // For a toggle, nil means off and is a valid value.
    if (v.type == ValueType::boolean || v.type == ValueType::grouped_boolean) continue;
    if (lisp::is_nil(values_[j])) texts.push_back(text::missing_value(long_name_of(v)));
  }
  if (!decl_->exclusion.empty()) {
    // Exactly one member of the group must be on. With two of three on, the message lists the
    // titles of all three, not just those two.
    int on = 0;
    std::string titles;
    for (const std::string& m : decl_->exclusion) {
      int j = var_index(m);
      if (j < 0) continue;
      if (!lisp::is_nil(values_[static_cast<std::size_t>(j)])) ++on;
      titles += (titles.empty() ? "" : ", ") + title_of(var(j));
    }
    if (on == 0) texts.push_back(text::exclusion_none(titles));
    if (on > 1) texts.push_back(text::exclusion_many(titles));
  }
  return texts;
}

// Decides whether OK is allowed. The declaration's own precondition comes first: OK allows and
// ERROR refuses without looking at the required values, and only DEFAULT goes on to them.
bool DialogRun::must_check(bool show_texts) {
  if (decl_->ok_precondition) {
    CheckResult c = decl_->ok_precondition(*this);
    if (c.is("OK")) return true;
    if (c.is("ERROR")) {
      if (show_texts && lisp::is_string(c.message)) display_error(lisp::to_utf8(c.message));
      return false;
    }
    if (!c.is("DEFAULT")) lisp::error("The ECASE key value ~s is illegal.", {c.status.get()});
  }
  // The flag, set by end() after a refused OK, makes the next silent check answer false once
  // without testing the values.
  if (!show_texts && block_dialog_callback_) {
    block_dialog_callback_ = false;
    return false;
  }
  if (!must_check_enabled_) return true;
  std::vector<std::string> texts = must_texts();
  if (show_texts)
    for (const std::string& t : texts) display_error(t);
  return texts.empty();
}

// Closes the dialog, or on a refused or deferred OK goes back to the top prompt with the run still
// alive. Cancel, abort buttons and exit tokens take the negative branch, which checks no values.
Next DialogRun::end(bool positive) {
  hide_tool(current_);
  state_ = State::fresh;
  Outcome out;
  LAOBJ* exit = token_keyword(the_exit_state_input_);
  if (positive) {
    subaction_flag_ = -1;
    if (!must_check(true)) {
      if (programmatic_) {
        // A programmatic run ends with no result.
        store_pds();
        return finish({});
      }
      // Must be set before to_top_prompt, which may run the silent check that uses it up.
      block_dialog_callback_ = decl_->block_callbacks_after_refused_ok;
      hook(names::end_to_top_prompt(name()));
      return to_top_prompt();
    }
    if (decl_->cleanup) decl_->cleanup(*this);
    lisp::Ref value = decl_->ok_action ? decl_->ok_action(*this) : lisp::Ref();
    // The OK action can keep the dialog open by returning this keyword. The cleanup function has
    // then already run and runs again at the real end, so it has to bear repeated calls. In a
    // programmatic run the keyword is treated as an ordinary result.
    if (lisp::is_keyword(value) && lisp::symbol_name(value) == "DEFER-DIALOG-TERMINATION" && !programmatic_) {
      hook(names::end_to_top_prompt(name()));
      return to_top_prompt();
    }
    out.delivered = true;
    out.result = decl_->kind == DialogKind::subaction ? lisp::list({exit, value.get()}) : value.get();
  } else {
    if (decl_->cleanup) decl_->cleanup(*this);
    lisp::Ref value = decl_->cancel_action ? decl_->cancel_action(*this) : lisp::Ref();
    out.delivered = true;
    // A cancelled sub-dialog still delivers a list led by its exit keyword, so the caller's
    // after_extract can read it like a positive one. An interrupt dialog delivers an empty result.
    if (decl_->kind == DialogKind::subaction)
      out.result = decl_->cancel_action ? lisp::list({exit, value.get()}) : lisp::list({exit});
    else if (decl_->kind == DialogKind::terminating)
      out.result = value;
  }
  // Reached after cancel as well as OK, so persistent variables keep their last values either way.
  store_pds();
  return finish(std::move(out));
}

Next DialogRun::finish(Outcome outcome) {
  // The flags change before the exit hook: if the hook throws, exception() finds the run ended and
  // returns without cleaning up or calling the hook again.
  ended_ = true;
  state_ = State::over;
  if (panel_entered_) {
    panel_entered_ = false;
    hook(names::exit(name()));
  }
  return Next::done(std::move(outcome));
}

// Ends a failed run without a result. Neither the cancel action nor store_pds runs, so values from
// a failed run are not kept. Cleanup and the exit hook have separate try blocks, so an error in
// the first does not stop the second.
Next DialogRun::exception(const std::string& what) {
  if (ended_) return Next::done({});
  ended_ = true;
  state_ = State::over;
  display_error(text::dialog_failed(lower(name()), what));
  // What was typed after was meant for the failed run.
  if (!programmatic_) input_buffer().clear();
  try {
    if (decl_->cleanup) decl_->cleanup(*this);
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(lower(name()), e.what()));
  }
  if (panel_entered_) {
    panel_entered_ = false;
    try {
      hook(names::exit(name()));
    } catch (const std::exception& e) {
      display_error(text::dialog_failed(lower(name()), e.what()));
    }
  }
  return Next::done({});
}

// Ends the run from outside, with the steps of a cancel but no outcome to return. It does not go
// through guarded(), so it catches and reports errors itself. A run that has already ended is left
// alone.
void DialogRun::terminate() {
  if (ended_) return;
  try {
    hide_tool(current_);
    if (decl_->cleanup) decl_->cleanup(*this);
    if (decl_->cancel_action) decl_->cancel_action(*this);
    store_pds();
    ended_ = true;
    if (panel_entered_) {
      panel_entered_ = false;
      hook(names::exit(name()));
    }
  } catch (const std::exception& e) {
    display_error(text::dialog_failed(lower(name()), e.what()));
  }
  // Also covers the path through the catch block, so the run counts as ended whatever failed.
  ended_ = true;
}

// ------------------------------------------------------------------ persistent values

void DialogRun::apply_pds() {
  if (!pds_initialize_) return;
  for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
    if (!decl_->vars[i].pds) continue;
    lisp::Ref stored;
    // A variable with nothing stored keeps the value from its initial function or the start
    // handler.
    if (detail::pds_value(name(), decl_->vars[i].name, stored)) values_[i] = stored;
  }
}

void DialogRun::store_pds() {
  if (!pds_store_) return;
  std::vector<lisp::Ref> items;
  for (std::size_t i = 0; i < decl_->vars.size(); ++i) {
    if (!decl_->vars[i].pds) continue;
    items.emplace_back(keyword_of(static_cast<int>(i)));
    items.push_back(values_[i]);
  }
  // A dialog without persistent variables leaves the store untouched.
  if (items.empty()) return;
  detail::store_dialog_values(symbol_, lisp::list(items));
}

}  // namespace host::dialogs
