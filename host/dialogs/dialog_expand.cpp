// Expand/shrink groups: the button's value (t expanded, NIL shrunk) decides
// whether the variables of its group are shown; the button toggles it and
// the pseudo keywords :<var>_expand and :<var>_shrink set it.
#include "host/dialogs/dialog_action.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/plugin/text.h"

namespace host::dialogs {

// Stores the button's new value first, then sets each group member's visibility through
// value_to_gui. Only the visible option is filled in, so the members' enabled and optional states
// stay as they are.
Next DialogAction::expand_shrink(int i, bool expand) {
  const VarDecl& v = var(i);
  values_[static_cast<std::size_t>(i)] = expand ? lisp::t() : lisp::nil();
  for (const std::string& g : v.group) {
    GuiOptions o;
    o.visible = expand;
    value_to_gui(g, o);
  }
  // Runs after the group has been updated, so the handler sees both the new button value and the
  // new visibility.
  if (v.push) v.push(*this);
  hook(names::top_opt_to(name(), text::upper(v.name)));
  return to_top_prompt();
}

// Returns nullopt when the token is no such keyword or the button is disabled. For ":holes_expand"
// the word is "holes_expand"; cutting the 7 letters of "_expand" leaves "holes", which must name
// an expand_shrink variable.
std::optional<Next> DialogAction::expand_shrink_input(const std::string& token) {
  if (!is_keyword_token(token)) return std::nullopt;
  std::string word = text::lower(token.substr(1));
  for (const char* suffix : {"_expand", "_shrink"}) {
    std::string s = suffix;
    if (word.size() <= s.size() || word.compare(word.size() - s.size(), s.size(), s) != 0) continue;
    int i = var_index(word.substr(0, word.size() - s.size()));
    if (i < 0 || var(i).ui != UiType::expand_shrink) return std::nullopt;
    if (disabled_.count(i)) return std::nullopt;
    return expand_shrink(i, s == "_expand");
  }
  return std::nullopt;
}

// Uses the same suffix parse as expand_shrink_input but ignores disabled_, so the keyword of a
// disabled button still counts as an option token.
bool DialogAction::option_token(const std::string& token) const {
  if (token_variable(token) >= 0) return true;
  if (!is_keyword_token(token)) return false;
  std::string word = text::lower(token.substr(1));
  for (const std::string suffix : {"_expand", "_shrink"})
    if (word.size() > suffix.size() && word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0) {
      int i = var_index(word.substr(0, word.size() - suffix.size()));
      return i >= 0 && var(i).ui == UiType::expand_shrink;
    }
  return false;
}

void DialogAction::send_proposals() {
  bool any = false;
  for (std::size_t j = 0; j < decl_->vars.size(); ++j) {
    const VarDecl& v = decl_->vars[j];
    if (!v.proposals) continue;
    lisp::Ref list = v.proposals(*this);
    if (!lisp::is_list(list)) lisp::type_error(list, "LIST");
    lisp::set_symbol_value(ext_symbol(symbol_, keyword_of(static_cast<int>(j)), "-PROPOSALS"), list);
    any = true;
  }
  // One call after the loop announces the lists together; a dialog without proposals makes no
  // call.
  if (any) lisp::call_checked(lisp::symbol("SEND-ALL-PROPOSALS", "PERS"), {symbol_.get()});
}

}  // namespace host::dialogs
