// The panel-side record of values dialogs send, with its Lisp names (UI).
#include "host/ui/gui_values.h"

#include "host/runtime/startup.h"
#include "host/ui/ui_args.h"

namespace host {

GuiValues& gui_values() {
  static GuiValues* g = new GuiValues();
  return *g;
}

std::string GuiValues::key(LAOBJ* symbol) {
  LAOBJ* package = lisp::call(lisp::symbol("SYMBOL-PACKAGE", "COMMON-LISP"), {symbol}).value();
  return (lisp::is_nil(package) ? std::string("#") : lisp::package_name(package)) + "::" + lisp::symbol_name(symbol);
}

void GuiValues::send(LAOBJ* symbol, LAOBJ* value) { values_[key(symbol)] = value; }

LAOBJ* GuiValues::last(LAOBJ* symbol, bool* found) const {
  auto it = values_.find(key(symbol));
  if (found) *found = it != values_.end();
  return it == values_.end() ? lisp::nil() : it->second.get();
}

namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;

LAOBJ* variable(const Args& a, LAOBJ* s) {
  if (!lisp::is_symbol(s) || lisp::is_nil(s)) ua::fail(a, "the variable must be a symbol", s);
  return s;
}

StartupStep step("gui values", 44, [] {
  ua::defun_exported("UI", "SEND-TO-GUI", "(&key var-symbol var-value)", [](const Args& a) -> Values {
    gui_values().send(variable(a, a["var-symbol"]), a["var-value"]);
    return a["var-value"];
  });
  // The dialog argument names whose panel to read; the panel of a running
  // command is the only one there is, so the variable alone decides.
  ua::defun_exported("UI", "RECEIVE-FROM-DIALOG", "(var-symbol &optional dialog)",
                     [](const Args& a) -> Values { return gui_values().last(variable(a, a["var-symbol"])); });
});

}  // namespace
}  // namespace host
