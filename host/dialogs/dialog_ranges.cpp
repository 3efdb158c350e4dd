// Ranges set at run time: a range variable's items for one run
// (host-set-range), kept in the run's local range list, and the test of a
// typed item against them.
#include "host/dialogs/dialog_action.h"
#include "host/dialogs/engine_internal.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/runtime_texts.h"
#include "host/plugin/text.h"
#include "host/runtime/message_log.h"

namespace host::dialogs {

namespace {

// The item itself of a range entry: "PVC", or "PVC" of ("PVC" :label "P.V.C.").
LAOBJ* item_value(LAOBJ* entry) { return lisp::is_cons(entry) ? lisp::car(entry) : entry; }

}  // namespace

void DialogAction::set_range(const std::string& var, LAOBJ* items) {
  int i = known_var(var);
  if (this->var(i).ui != UiType::range) lisp::error("~A is no range variable", {lisp::string(var)});
  if (!lisp::is_list(items)) lisp::type_error(items, "LIST");
  ranges_[i] = items;
  // The panel reads a dialog's ranges through its range symbol, when it has one.
  LAOBJ* ui = lisp::call_checked(lisp::symbol("GET-DIALOG-UI-DATA", "PERS"), {symbol_.get()}).value();
  LAOBJ* symbol = lisp::plist_get(ui, lisp::keyword("RANGE-PLIST-SYMBOL"));
  if (lisp::is_symbol(symbol) && !lisp::is_nil(symbol))
    lisp::set_symbol_value(
        symbol, lisp::plist_put(lisp::symbol_value(symbol), lisp::keyword(text::upper(this->var(i).name)), items));
}

LAOBJ* DialogAction::range_items(const std::string& var) const {
  auto it = ranges_.find(known_var(var));
  return it == ranges_.end() ? lisp::nil() : it->second.get();
}

std::optional<Next> DialogAction::range_input(int i, const std::string& token) {
  auto it = ranges_.find(i);
  if (it == ranges_.end()) return std::nullopt;
  const VarDecl& v = var(i);
  lisp::Result typed = lisp::read_whole(token);
  if (typed.ok && (!lisp::is_symbol(typed.value()) || lisp::is_keyword(typed.value()))) {
    for (const lisp::Ref& entry : lisp::to_vector(it->second)) {
      LAOBJ* item = item_value(entry);
      if (!lisp::is_nil(lisp::call_checked(lisp::symbol("EQUAL", "COMMON-LISP"), {item, typed.value()}).value())) {
        if (v.check) return run_check(i, item, token);
        if (!disabled_.count(i)) values_[static_cast<std::size_t>(i)] = item;
        return accept_value(i, values_[static_cast<std::size_t>(i)]);
      }
    }
  }
  // A bare word names the item whose text or label it is, as the field's
  // list and its messages show it (PVC for "PVC", AsAssy for :assy): the
  // same text first, then the same letters in another case.
  if (!token.empty() && token[0] != '"' && !is_keyword_token(token)) {
    for (bool exact : {true, false}) {
      for (const lisp::Ref& entry : lisp::to_vector(it->second)) {
        LAOBJ* item = item_value(entry);
        LAOBJ* label = lisp::is_cons(entry.get()) ? lisp::plist_get(lisp::cdr(entry), lisp::keyword("LABEL")) : nullptr;
        bool named = false;
        for (LAOBJ* shown : {item, label}) {
          if (!shown || !lisp::is_string(shown)) continue;
          std::string t = lisp::to_utf8(shown);
          named = named || (exact ? t == token : ::text::equal_ignoring_case(t, token));
        }
        if (!named) continue;
        if (v.check) return run_check(i, item, token);
        if (!disabled_.count(i)) values_[static_cast<std::size_t>(i)] = item;
        return accept_value(i, values_[static_cast<std::size_t>(i)]);
      }
    }
  }
  // Not one of the items: refused as any value the field cannot take, the
  // value stays and the field asks again.
  show_refusal(typed_refusal(i, token, text::not_in_range(detail::title_of(v), token)));
  show_prompt_of(i);
  return Next::wait();
}

}  // namespace host::dialogs
