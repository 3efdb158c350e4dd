// A run's variables as the dialog's own code reads, sets and shows them
// (the DialogRun face), and the engine's lookups of variables by name and
// by typed token.
#include "host/dialogs/dialog_action.h"

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/variable_kinds.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"

namespace host::dialogs {

// The index is the variable's place in the declaration and also its slot in values_. A negative
// result means the dialog has no such variable.
int DialogAction::var_index(const std::string& name) const { return decl_->index_of(name); }

// Raises a Lisp error for an unknown name, so get, set and the other callers can use the index
// without testing it.
int DialogAction::known_var(const std::string& name) const {
  int i = var_index(name);
  if (i < 0) lisp::error("~A has no variable ~A", {symbol_.get(), lisp::string(name)});
  return i;
}

// The leading character is cut off before the lookup, so ":radius" is looked up as "radius". A
// variable without state answers -1, just like an unknown one.
int DialogAction::token_variable(const std::string& token) const {
  if (!is_keyword_token(token)) return -1;
  int i = var_index(token.substr(1));
  return i >= 0 && has_state(i) ? i : -1;
}

// The qualification is needed: inside the class a plain has_state finds this member, which hides
// the namespace's function.
bool DialogAction::has_state(int i) const { return dialogs::has_state(var(i)); }

LAOBJ* DialogAction::keyword_of(int i) const { return lisp::keyword(text::upper(var(i).name)); }

bool DialogAction::is_exit_input(const std::string& token) const {
  return decl_->kind == DialogKind::subaction && word_among(token, exit_tokens_) != nullptr;
}

LAOBJ* DialogAction::get(const std::string& name) const {
  int i = known_var(name);
  return values_[static_cast<std::size_t>(i)].get();
}

// Stores the value as it is, with no check, panel update or follow-up; value_to_gui does those.
void DialogAction::set(const std::string& name, LAOBJ* value) {
  int i = known_var(name);
  values_[static_cast<std::size_t>(i)] = value;
}

// These four queries raise no error for an unknown name. Its negative index is never inserted by
// set_indicator or value_to_gui, so it reads as enabled, visible, not optional and with its
// indicator off.
bool DialogAction::enabled(const std::string& name) const { return !disabled_.count(var_index(name)); }
bool DialogAction::optional(const std::string& name) const { return optional_.count(var_index(name)) > 0; }
bool DialogAction::visible(const std::string& name) const { return !hidden_.count(var_index(name)); }
bool DialogAction::indicator_on(const std::string& name) const { return indicators_on_.count(var_index(name)) > 0; }

// The state is kept twice, in indicators_on_ and in a Lisp symbol ending in -ON/OFF; both must
// change together.
void DialogAction::set_indicator(const std::string& name, bool on) {
  int i = known_var(name);
  if (on)
    indicators_on_.insert(i);
  else
    indicators_on_.erase(i);
  lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(i), "-ON/OFF"), on ? lisp::t() : lisp::nil());
}

void DialogAction::set_previous_indicator_value(const std::string& name, LAOBJ* value) {
  int i = known_var(name);
  if (lisp::is_nil(value))
    previous_indicator_values_.erase(i);
  else
    previous_indicator_values_[i] = lisp::Ref(value);
}

void DialogAction::set_next_variable(const std::string& name) { prompt_variable_ = text::lower(name); }

// An unset name and one set to nil read the same.
LAOBJ* DialogAction::local(const std::string& name) const {
  auto it = locals_.find(name);
  return it == locals_.end() ? lisp::nil() : it->second.get();
}

void DialogAction::set_local(const std::string& name, LAOBJ* value) { locals_[name] = value; }

// A true argument switches that half off; a false one leaves it as it was and does not switch it
// back on.
void DialogAction::disable_pds(bool initialize, bool store) {
  if (initialize) pds_initialize_ = false;
  if (store) pds_store_ = false;
}

void DialogAction::set_dialog_title(const std::string& title) {
  LAOBJ* s = detail::pers_symbol(names::dialog_title_symbol(text::upper(decl_->name)));
  // The title symbol holds the title the panel receives, also when the
  // panel is built later (its init hook receives it then).
  lisp::set_symbol_value(s, lisp::string(title));
  lisp::call_checked(lisp::symbol("SEND-TO-GUI", "UI"),
                     {lisp::keyword("VAR-VALUE"), lisp::string(title), lisp::keyword("VAR-SYMBOL"), s});
  // Receives the symbol and not the text, so the symbol's value must be set before this call.
  lisp::call(lisp::symbol("RECEIVE-DIALOG-TITLE", "PERS"), {symbol_.get(), s});
}

void DialogAction::set_variable_title(const std::string& name, const std::string& title) {
  int i = known_var(name);
  lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(i), "-TITLE-DATA"), lisp::string(title));
  UpdateFlags f;
  // Cleared so that the call asks for the new title without the value.
  f.valuep = false;
  f.titlep = true;
  update_variable_ui(symbol_, keyword_of(i), f);
}

LAOBJ* DialogAction::held_by_input(const std::string& var) const {
  const int i = var_index(var);
  if (i < 0 || i != current_ || state_ != State::call || lisp::is_nil(held_input_.get())) return lisp::nil();
  return held_input_.get();
}

// Keywords and values alternate in declaration order: a = 5 and b = nil give (:A 5 :B nil).
LAOBJ* DialogAction::values_plist() const {
  std::vector<lisp::Ref> items;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    items.emplace_back(keyword_of(static_cast<int>(i)));
    items.push_back(values_[i]);
  }
  return lisp::list(items);
}

// Reads option and value pairs and stops at the first that does not fit, keeping those before it.
// Nothing is stored in the dialog.
std::vector<std::pair<std::string, lisp::Ref>> DialogAction::values_later_on_line(
    const std::vector<std::string>& vars) const {
  std::vector<std::pair<std::string, lisp::Ref>> later;
  if (runtime().programmatic()) return later;
  const std::vector<std::string> rest = input_buffer().rest_of_line();
  // A value must follow its option: with ":a", "5", ":b" the loop takes one pair and ends at ":b".
  for (std::size_t at = 0; at + 1 < rest.size(); at += 2) {
    const std::string& option = rest[at];
    if (option.size() < 2 || option[0] != ':') break;
    const std::string* name = word_among(option.substr(1), vars);
    const VarDecl* v = name ? decl_->find(*name) : nullptr;
    lisp::Ref value;
    if (!v || !convert_token(*v, rest[at + 1], value)) break;
    later.emplace_back(*name, value);
  }
  return later;
}

void DialogAction::value_to_gui(const std::string& name, const GuiOptions& options) {
  int i = var_index(name);
  if (i < 0) {
    lisp::call_checked(lisp::symbol("BAD-VALUE-TO-GUI-CALL", "PERS"), {lisp::keyword(text::upper(name))});
    lisp::error("value-to-gui: no such variable");
  }
  const VarDecl& v = var(i);
  // With a value: the checks first; stored only on :ok (even when disabled).
  bool stored = false;
  // Without a value the call only refreshes the panel. A refused value leaves the old one in
  // place, and the rest of the method sends that one.
  if (options.value) {
    CheckResult c = dd_check(i, options.value->get());
    if (c.is("OK")) {
      // The check may answer a value of its own, which then replaces the one passed in.
      values_[static_cast<std::size_t>(i)] = c.has_value ? c.value : *options.value;
      stored = true;
      if (v.indicator) set_indicator(v.name, true);
    } else if (c.is("ERROR") && lisp::is_string(c.message)) {
      display_error(lisp::to_utf8(c.message));
    }
  }
  // Comes after the check, so an explicit indicator overrides the one a stored value switched on.
  if (options.indicator) set_indicator(v.name, *options.indicator);
  // A grouped boolean switched on switches the rest of its group off first.
  if (detail::is_exclusive(*decl_, v) && !lisp::is_nil(values_[static_cast<std::size_t>(i)])) {
    for (const std::string& other : decl_->exclusion) {
      int j = var_index(other);
      if (j < 0 || j == i || lisp::is_nil(values_[static_cast<std::size_t>(j)])) continue;
      // Must be nil before the nested call: that call then skips this group loop, so two members
      // cannot keep switching each other.
      values_[static_cast<std::size_t>(j)] = lisp::nil();
      value_to_gui(other);
    }
  }
  // An unset option leaves the state alone. disabled_ and hidden_ list the exceptions while
  // optional_ lists the optional ones, so insert and erase trade places.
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
  lisp::Ref shown = v.display ? v.display(*this, value) : lisp::Ref(in_user_units(v, value));
  // A choice's label replaces its keyword: with the choice "left" labelled "Left side", the value
  // :LEFT shows as "Left side".
  if (!v.display && v.ui == UiType::range && lisp::is_keyword(value)) {
    for (const RangeChoice& c : v.range)
      if (text::upper(c.keyword) == lisp::symbol_name(value) && !c.label.empty()) shown = lisp::string(c.label);
  }
  std::vector<lisp::Ref> args{symbol_, keyword_of(i), shown, lisp::keyword("UPDATEP"),
                              options.update ? lisp::t() : lisp::nil()};
  // An unset flag adds no key at all, which keeps "leave it" distinct from an explicit nil.
  auto flag = [&](const char* key, const std::optional<bool>& f) {
    if (!f) return;
    args.emplace_back(lisp::keyword(key));
    args.emplace_back(*f ? lisp::t() : lisp::nil());
  };
  flag("ENABLE", options.enable);
  flag("OPTIONAL", options.optional);
  flag("VISIBLE", options.visible);
  if (v.unconverted) {
    args.emplace_back(lisp::keyword("UNCONVERTED"));
    args.push_back(values_[static_cast<std::size_t>(i)]);
  }
  lisp::checked(lisp::apply(lisp::symbol("SEND-TO-VARIABLE-UI", "PERS"), lisp::list(args)));
  if (options.title) set_variable_title(v.name, *options.title);
  // Runs last, when values_, the state sets and the panel are up to date, and not for a refused
  // value or a plain refresh.
  if (stored) after_input(i, true);
}

}  // namespace host::dialogs
