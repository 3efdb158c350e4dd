// The GUI-update hooks the generator stores in frame2::*gui-update-table*:
// one-element lists of functions under the transition names of
// generated_names.h, the dialog's own (entry, exit, interrupt, continue, the
// top prompt) and each variable's (entering it, back to the top prompt,
// on/off, not OK, cancelled, the input tool around checks).
#include <algorithm>

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/generator.h"
#include "host/dialogs/variable_kinds.h"
#include "host/plugin/text.h"

namespace host::dialogs {

// Stores as HOST-DIALOGS::STORE-HOOK does (the plug-ins' way in), natively:
// the dialogs store about a thousand hooks at start.
void Generator::store(LAOBJ* key, const std::string& label, std::function<void()> body) {
  // The Lisp function holds its own copy of the body, so whatever the body captured must stay
  // valid for as long as the table keeps the hook.
  lisp::Ref fn = lisp::function("gui-update hook " + label, "()", [body](const lisp::Args&) -> lisp::Values {
    body();
    return lisp::nil();
  });
  // The symbol is looked up once, but its value is read at every store, so a table bound to it
  // later is the one used.
  static const lisp::Ref* table =
      new lisp::Ref(lisp::kept_symbol("*GUI-UPDATE-TABLE*", "FRAME2"));  // lives for the process
  // The new list takes the place of what the key held and is not added to it. override_hooks
  // relies on this to replace hooks that variable_hooks stored.
  lisp::hash_set(lisp::symbol_value(*table), key, lisp::list({fn.get()}));
}

// The name serves both as the key, a symbol in PERS, and as the label of the Lisp function.
void Generator::store(const std::string& key_name, std::function<void()> body) {
  store(detail::pers_symbol(key_name), key_name, std::move(body));
}

// Calls the updater by its symbol when a hook runs. Generator::run defines the updater after
// storing the hooks, so it need not exist yet while they are made.
void Generator::run_updater(const VarDecl& v) const { lisp::call_checked(pers_fn(names::updater(D_)), {kw(v)}); }

void Generator::update_all(bool deferred) const {
  for (const VarDecl& v : d_->vars) {
    if (!in_panel(v)) continue;
    // The flags follow from what the declaration lets change at run time; deferred is true on the
    // way back from the end and false at the start.
    UpdateFlags f = field_flags(v);
    f.deferred_termination = deferred;
    update_variable_ui(sym_, kw(v), f);
  }
}

// Stores the dialog's own hooks first, then those of each variable that has state. The hooks
// outlive this call, so they capture copies (the shared declaration, the symbol, a copy of the
// generator) and not this.
void Generator::hooks() {
  auto d = d_;
  lisp::Ref sym = sym_;
  const Generator self = *this;
  store(names::entry(D_), [d, sym, D = D_] {
    // The install function is fetched at each entry and not captured, so a dialog declared again
    // gets its new one.
    LAOBJ* install = lisp::call_checked(lisp::symbol("SYMBOL-FUNCTION", "COMMON-LISP"),
                                        {detail::pers_symbol(names::install_function(D))})
                         .value();
    LAOBJ* parameters = d->kind == DialogKind::interrupt
                            ? lisp::call_checked(pers_fn("GET-PARAMETER-LIST"), {sym.get()}).value()
                            : lisp::nil();
    // A terminating dialog is entered without being shown; its init hook below may bring up the
    // menu box.
    LAOBJ* without_show = d->kind == DialogKind::terminating ? lisp::t() : lisp::nil();
    lisp::call_checked(pers_fn("ENTER-DIALOG-UI"), {sym.get(), install, lisp::keyword("PARAMETER-LIST"), parameters,
                                                    lisp::keyword("WITHOUT-SHOW"), without_show});
  });
  // The fields are cleared and refreshed before EXIT-DIALOG-UI, and titles changed during the run
  // go back to the declared or default ones.
  store(names::exit(D_), [d, sym, self] {
    for (const VarDecl& v : d->vars) {
      if (!in_panel(v)) continue;
      set_field_entered(sym, self.kw(v), false);
      UpdateFlags f;
      f.sensitivityp = v.dynamic_enable;
      update_variable_ui(sym, self.kw(v), f);
    }
    bool titles = std::any_of(d->vars.begin(), d->vars.end(), [](const VarDecl& v) { return v.dynamic_title; });
    if (titles) {
      lisp::call_checked(pers_fn("RESET-VARIABLE-TITLES"), {sym.get()});
      lisp::call_checked(pers_fn("CHANGE-DIALOG-TITLE"), {sym.get(), lisp::string(self.title())});
    }
    lisp::call_checked(pers_fn("EXIT-DIALOG-UI"), {sym.get()});
  });
  store(names::end_to_top_prompt(D_), [self] { self.update_all(true); });
  bool interrupt = d_->kind == DialogKind::interrupt;
  // This key is a list of the dialog's symbol and a FRAME2 symbol, so it goes to the overload that
  // takes a Lisp object and not a name.
  store(lisp::list({sym_.get(), lisp::symbol(names::kInterruptKey, "FRAME2")}), "interrupt", [sym, interrupt] {
    if (interrupt)
      lisp::call_checked(pers_fn("DEACTIVATE-DIALOG-UI"), {sym.get(), lisp::keyword("DISABLE"), lisp::t()});
    else
      lisp::call_checked(pers_fn("DEACTIVATE-DIALOG-UI"), {sym.get()});
  });
  // The counterpart of the interrupt hook: an interrupt dialog passes ENABLE here where it passed
  // DISABLE there.
  store(lisp::list({sym_.get(), lisp::symbol(names::kContinueKey, "FRAME2")}), "continue", [sym, interrupt] {
    if (interrupt)
      lisp::call_checked(pers_fn("REACTIVATE-DIALOG-UI"), {sym.get(), lisp::keyword("ENABLE"), lisp::t()});
    else
      lisp::call_checked(pers_fn("REACTIVATE-DIALOG-UI"), {sym.get()});
  });
  // A dialog that retitles itself at run time shows the title its start
  // chose ("Append Curve") once its panel is there.
  bool retitled = std::any_of(d_->vars.begin(), d_->vars.end(), [](const VarDecl& v) { return v.dynamic_title; });
  store(names::init_to_top_prompt(D_), [self, d, sym, retitled] {
    self.update_all(false);
    if (retitled) lisp::call_checked(pers_fn("RECEIVE-DIALOG-TITLE"), {sym.get()});
    // SHOW-UI-ON-REQUEST-P is asked each time the hook runs, and only for a terminating dialog.
    if (d->kind == DialogKind::terminating &&
        !lisp::is_nil(lisp::call_checked(lisp::symbol("SHOW-UI-ON-REQUEST-P", "UI"), {}).value()))
      lisp::call_checked(lisp::symbol("SHOW-SHELL-MENU-BOX", "UI"), {lisp::string(text::upper(d->name))});
  });
  store(names::complete_button_focus(D_),
        [sym] { lisp::call_checked(pers_fn("UPDATE-COMPLETE-BUTTON-FOCUS"), {sym.get()}); });
  // These two transitions leave the panel alone, but their keys still get an entry, which also
  // replaces an older one.
  store(names::top_prompt_to_top_opt(D_), [] {});
  store(names::top_opt_error(D_), [] {});
  for (const VarDecl& v : d_->vars) {
    if (has_state(v)) variable_hooks(v);
  }
}

void Generator::variable_hooks(const VarDecl& v) {
  const Generator self = *this;
  lisp::Ref sym = sym_;
  lisp::Ref k = kw(v);
  auto d = d_;
  std::string name = v.name;
  bool field = in_panel(v);
  bool excl = detail::is_exclusive(*d_, v);
  // A grouped boolean outside the exclusion group: choosing it does nothing here, and its on and
  // off hooks do the work.
  bool silent_group = v.type == ValueType::grouped_boolean && !excl;
  // Buttons and drags tell their dependants as soon as they are entered.
  bool updater_on_entry = ui_kind(v.ui).button || v.input.kind == InputKind::drag;
  // Finds the declaration by name through the shared d, so the hooks need no copy of it. The
  // result is never null, since the name comes from that same declaration.
  auto var_of = [d, name]() -> const VarDecl& { return *d->find(name); };

  store(names::top_opt_to(D_, V(v)), [=] {
    if (silent_group) return;
    // The group is redrawn at once only when no further input is waiting: this variable is
    // refreshed and the other members are reset.
    if (excl && !lisp::is_nil(lisp::call_checked(lisp::symbol("INPUT-BUFFER-IS-EMPTY-P", "FRAME2"), {}).value())) {
      update_variable_ui(sym, k, UpdateFlags{});
      for (const std::string& other : d->exclusion)
        if (other != name)
          lisp::call_checked(pers_fn("RESET-VARIABLE-UI"), {sym.get(), lisp::keyword(text::upper(other))});
    }
    // Buttons have no state of their own: nothing stays entered.
    if (field && !updater_on_entry) set_field_entered(sym, k, true);
    if (updater_on_entry) self.run_updater(var_of());
  });
  if (v.indicator) {
    store(names::indicator_input(D_, V(v)), [=] {
      self.run_updater(var_of());
      update_variable_indicator_ui(sym, k);
    });
  }
  // Shared by acceptance and refusal. The entered mark is cleared before the refresh, and a
  // variable outside the panel only runs the updater.
  auto back_to_top = [=] {
    if (field) {
      set_field_entered(sym, k, false);
      update_variable_ui(sym, k, UpdateFlags{});
    }
    self.run_updater(var_of());
  };
  if (is_toggle(v)) {
    auto on_off = [=] {
      // Switching one member on switches the others off, so the whole group is refreshed: for a, b
      // and c, choosing b updates all three.
      if (excl) {
        for (const std::string& m : d->exclusion) update_variable_ui(sym, lisp::keyword(text::upper(m)), UpdateFlags{});
      } else {
        update_variable_ui(sym, k, UpdateFlags{});
      }
      set_field_entered(sym, k, false);
      self.run_updater(var_of());
    };
    store(names::on_to_top_prompt(D_, V(v)), on_off);
    store(names::off_to_top_prompt(D_, V(v)), on_off);
  } else if (is_value_variable(*d_, v)) {
    store(names::to_top_prompt(D_, V(v)), back_to_top);
  }
  // Not tied to the branch above: a toggle outside the exclusion group has on and off hooks and
  // gets these two as well.
  if (is_value_variable(*d_, v)) {
    store(names::not_ok(D_, V(v)), back_to_top);
    // Cancelling changes no value, so there is no refresh and no updater call.
    store(names::cancelled(D_, V(v)), [=] { set_field_entered(sym, k, false); });
  }
  if (v.has_input_tool()) {
    // Hides the input tool for the check; the repeat hook below shows it again.
    store(names::dummy_check(D_, V(v)), [=] {
      lisp::call_checked(pers_fn("UPDATE-INPUT-TOOL-UI"), {sym.get(), k.get(), lisp::keyword("HIDE")});
    });
  }
  if (v.has_input_tool() || (v.check && !v.dependants.empty())) {
    bool tool = v.has_input_tool();
    bool dependants = !v.dependants.empty();
    store(names::check_repeat(D_, V(v)), [=] {
      if (tool) lisp::call_checked(pers_fn("UPDATE-INPUT-TOOL-UI"), {sym.get(), k.get(), lisp::keyword("SHOW")});
      if (dependants) self.run_updater(var_of());
    });
  }
  // Must stay last, since its hooks overwrite the ones stored above under the same keys.
  override_hooks(v);
}

// The kinds a declaration names instead of its variable kind's hooks: each a
// fixed sequence of the host's panel calls.
void Generator::override_hooks(const VarDecl& v) {
  using H = VarDecl::HookKinds;
  // by_kind leaves the earlier hook in place, while Choose::empty replaces it with one that does
  // nothing.
  const H& h = v.hooks;
  const Generator self = *this;
  lisp::Ref sym = sym_;
  lisp::Ref k = kw(v);
  auto d = d_;
  std::string name = v.name;
  // The symbol DialogAction::set_dialog_title writes to, so the hooks show the title of the
  // moment.
  lisp::Ref title_symbol = lisp::Ref(detail::pers_symbol("EXT-" + D_ + "-DIALOG-TITLE"));
  auto dependants = [self, d, name] { self.run_updater(*d->find(name)); };
  auto option_menu = [sym] { lisp::call_checked(pers_fn("RECEIVE-OPTION-MENU-ITEMS"), {sym.get()}); };
  auto title = [sym, title_symbol] {
    lisp::call_checked(pers_fn("RECEIVE-DIALOG-TITLE"), {sym.get(), title_symbol.get()});
  };
  auto enter = [sym, k] { lisp::call_checked(pers_fn("ENTER-VARIABLE-UI"), {sym.get(), k.get()}); };
  auto reset = [sym, k] { lisp::call_checked(pers_fn("RESET-VARIABLE-UI"), {sym.get(), k.get()}); };
  switch (h.choose) {
    case H::Choose::by_kind:
      break;
    case H::Choose::enter:
      store(names::top_opt_to(D_, V(v)), enter);
      break;
    case H::Choose::enter_after_dependants:
      // Here the dependants are updated before the variable is entered; the push kinds below
      // update them last.
      store(names::top_opt_to(D_, V(v)), [=] {
        dependants();
        enter();
      });
      break;
    case H::Choose::push:
    case H::Choose::push_no_enter: {
      bool entering = h.choose == H::Choose::push;
      store(names::top_opt_to(D_, V(v)), [=] {
        option_menu();
        if (entering) enter();
        title();
        dependants();
      });
      break;
    }
    case H::Choose::empty:
      store(names::top_opt_to(D_, V(v)), [] {});
      break;
  }
  switch (h.cancel) {
    case H::Cancel::by_kind:
      break;
    case H::Cancel::cancel:
      store(names::cancelled(D_, V(v)), [sym, k] {
        lisp::call_checked(pers_fn("CANCEL-VARIABLE-UI"), {sym.get(), k.get()});
      });
      break;
    case H::Cancel::as_refusal: {
      // The refusal hook is looked up by key when the cancel happens, so a refuse kind stored
      // further down is the one that runs.
      lisp::Ref refuse_key = lisp::Ref(detail::pers_symbol(names::not_ok(D_, V(v))));
      store(names::cancelled(D_, V(v)),
            [refuse_key] { lisp::call_checked(lisp::symbol("EXEC-PERS-ENTRY", "FRAME2"), {refuse_key.get()}); });
      break;
    }
  }
  if (h.accept != H::Accept::by_kind) {
    bool resetting = h.accept == H::Accept::accept;
    // Unlike the by-kind hooks, this one is stored for a toggle too.
    store(names::to_top_prompt(D_, V(v)), [=] {
      option_menu();
      if (resetting) reset();
      dependants();
      title();
    });
  }
  if (h.refuse != H::Refuse::by_kind) {
    // reset resets without the option menu, refuse_no_reset fetches the menu without resetting,
    // and any other kind does both.
    bool menu = h.refuse != H::Refuse::reset;
    bool resetting = h.refuse != H::Refuse::refuse_no_reset;
    store(names::not_ok(D_, V(v)), [=] {
      if (menu) option_menu();
      if (resetting) reset();
      dependants();
    });
  }
}

}  // namespace host::dialogs
