// The generator's registration order and the Lisp functions and data it
// makes: the dialog function, the install function, the input-tool pairs,
// the dependent-variable updater and the UI data (see generator.h).
#include "host/dialogs/generator.h"

#include <algorithm>
#include <cmath>

#include "host/dialogs/dialog_action.h"
#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/variable_kinds.h"
#include "host/geometry/points.h"
#include "host/plugin/number_text.h"
#include "host/plugin/text.h"

namespace host::dialogs {

LAOBJ* pers_fn(const std::string& name) { return lisp::symbol(name, "PERS"); }

bool is_value_variable(const DialogDecl& d, const VarDecl& v) {
  if (!has_state(v) || ui_kind(v.ui).button) return false;
  return !detail::is_exclusive(d, v);
}

std::string toggle_type(const DialogDecl& d, const VarDecl& v) {
  if (!v.toggle_type.empty()) return v.toggle_type;
  if (detail::is_exclusive(d, v) || v.type == ValueType::grouped_boolean) return "GROUPED-TOGGLE";
  if (v.ui == UiType::push_action && v.role != VarDecl::Role::plain) return "GROUPED-TOGGLE";
  return ui_kind(v.ui).toggle_type;
}

UpdateFlags field_flags(const VarDecl& v) {
  UpdateFlags f;
  f.sensitivityp = v.dynamic_enable;
  f.optionalp = v.dynamic_optional && !is_toggle(v) && v.ui != UiType::push_action;
  f.titlep = v.dynamic_title;
  f.visibilityp = v.dynamic_visible;
  return f;
}

namespace {

// A dialog function's argument as the token a person would type.
std::string token_of(LAOBJ* arg) {
  if (lisp::is_keyword(arg)) return ":" + text::lower(lisp::symbol_name(arg));
  if (lisp::is_string(arg)) return lisp::prin1(arg);
  if (lisp::is_integer(arg)) return lisp::princ(arg);
  // A number typed back reads as the same value: all its digits.
  if (lisp::is_real(arg)) return number_to_enter(lisp::to_double(arg));
  if (is_point(arg)) return display_text(arg, "");
  if (lisp::is_symbol(arg)) return text::lower(lisp::symbol_name(arg));
  return "'" + lisp::prin1(arg);
}

// A selection type as the runtime takes it: the value of the host variable
// named ("*host-vertex-3d-seltype*", elan's s_part_assembly for
// "part_assembly"), else the keyword of the name.
lisp::Ref selection_type(const std::string& name) {
  std::string n;
  for (char c : name)
    if (c != ':') n += text::upper(c);
  bool found = false;
  if (n.size() > 2 && n.front() == '*' && n.back() == '*') {
    LAOBJ* variable = lisp::find_symbol(n, "OLI", &found);
    if (found && lisp::boundp(variable)) return lisp::symbol_value(variable);
  }
  std::replace(n.begin(), n.end(), '-', '_');
  LAOBJ* variable = lisp::find_symbol("S_" + n, "ELAN", &found);
  if (found && lisp::boundp(variable)) return lisp::symbol_value(variable);
  return lisp::keyword(n);
}

// The selection types of a variable: one, or a list of them.
lisp::Ref selection_types(const VarDecl& v) {
  std::vector<lisp::Ref> types;
  for (const std::string& s : v.input.selection) types.push_back(selection_type(s));
  return types.size() == 1 ? types.front() : lisp::Ref(lisp::list(types));
}

// What a preselected item must match: the one selection type, or the
// general focus over several, made once when the dialog is declared.
lisp::Ref preselection_focus(const VarDecl& v) {
  if (v.input.selection.size() == 1) return selection_type(v.input.selection.front());
  std::vector<lisp::Ref> types;
  for (const std::string& s : v.input.selection) types.push_back(selection_type(s));
  return lisp::checked(lisp::apply(lisp::symbol("CREATE-GENERAL-FOCUS", "PERS"), lisp::list(types))).value();
}

// A property list being built: key, value, key, value ...
struct Plist {
  std::vector<lisp::Ref> items;
  void put(const char* key, LAOBJ* value) {
    items.emplace_back(lisp::keyword(key));
    items.emplace_back(value);
  }
  LAOBJ* list() const { return lisp::list(items); }
};

}  // namespace

Generator::Generator(std::shared_ptr<const DialogDecl> decl)
    : d_(std::move(decl)), D_(text::upper(d_->name)), sym_(detail::dialog_symbol(*d_)) {}

std::string Generator::V(const VarDecl& v) const { return text::upper(v.name); }
LAOBJ* Generator::kw(const VarDecl& v) const { return lisp::keyword(text::upper(v.name)); }
std::string Generator::title() const { return d_->title.empty() ? default_title(d_->name) : d_->title; }

LAOBJ* Generator::run() {
  // the dialog in pers::*actions* or pers::*subactions*
  join_action_list();
  // the functions the panel entries name: the sliders' value-change callbacks
  value_change_callbacks();
  // the input-tool pairs
  input_tool_pairs();
  // frame2::action-eval and the frame type
  action_eval();
  // the dialog function
  dialog_function();
  // an interrupt dialog's widgets of an earlier declaration
  if (d_->kind == DialogKind::interrupt) lisp::call_checked(pers_fn("DESTROY-WIDGETS"), {sym_.get()});
  // the install function
  install_function();
  // the GUI-update hooks
  hooks();
  // the dependent-variable updater
  updater();
  // the UI data
  lisp::call_checked(pers_fn("SET-DIALOG-UI-DATA"), {sym_.get(), ui_data()});
  // the toolbox attachment
  if (d_->kind != DialogKind::subaction) {
    LAOBJ* title = lisp::call_checked(pers_fn("GET-DIALOG-TITLE"), {sym_.get()}).value();
    lisp::call_checked(pers_fn("ATTACH-DIALOG-TO-TOOLBOX"), {sym_.get(), lisp::keyword("TOOLBOX-DIALOG-TITLE"), title,
                                                             lisp::keyword("TOOLBOX-BUTTON"), lisp::nil()});
  }
  // the action the runtime starts for the dialog's name
  register_action();
  return sym_;
}

void Generator::join_action_list() {
  LAOBJ* list = pers_fn(d_->kind == DialogKind::subaction ? "*SUBACTIONS*" : "*ACTIONS*");
  LAOBJ* old = lisp::symbol_value(list);
  for (const lisp::Ref& s : lisp::to_vector(old))
    if (lisp::eq(s, sym_)) return;
  lisp::set_symbol_value(list, lisp::cons(sym_, old));
}

void Generator::input_tool_pairs() {
  for (const VarDecl& v : d_->vars) {
    if (!v.has_input_tool()) continue;
    auto up = std::make_shared<bool>(false);  // one flag per load, shared by all runs
    auto show = v.show_tool;
    auto hide = v.hide_tool;
    lisp::defun("PERS", names::show_input_tool(D_, V(v)), "()", [up, show](const lisp::Args&) -> lisp::Values {
      if (*up) return lisp::nil();
      *up = true;
      if (show) show();
      return lisp::t();
    });
    lisp::defun("PERS", names::hide_input_tool(D_, V(v)), "()", [up, hide](const lisp::Args&) -> lisp::Values {
      *up = false;
      if (hide) hide();
      return lisp::t();
    });
  }
}

void Generator::value_change_callbacks() {
  for (const VarDecl& v : d_->vars) {
    if (!v.slider || !v.slider->value_changed) continue;
    auto changed = v.slider->value_changed;
    lisp::defun("PERS", names::value_change_callback(D_, V(v)), "()", [changed](const lisp::Args&) -> lisp::Values {
      changed();
      return lisp::t();
    });
  }
}

void Generator::action_eval() {
  const char* kind = d_->kind == DialogKind::interrupt   ? "INTERRUPT"
                     : d_->kind == DialogKind::subaction ? "SUBACTION"
                                                         : "TERMINATEAL";
  lisp::call_checked(lisp::symbol("PUT", "HOST-DIALOGS"),
                     {sym_.get(), lisp::symbol("ACTION-EVAL", "FRAME2"),
                      lisp::list({lisp::symbol(kind, "FRAME2"), lisp::integer(0)})});
  lisp::call_checked(lisp::symbol("SET-ACTION-FRAME-TYPE-FROM-ACTION-DEFINITION", "FRAME2"),
                     {sym_.get(), lisp::keyword(d_->kind == DialogKind::terminating ? "USER-FRAME" : "NO-FRAME")});
}

void Generator::dialog_function() {
  // The action body: runs one run of the dialog with its start arguments and
  // answers its result. The dialog function hands it to the runtime's
  // frame2::eval-action-* for the dialog's kind (made once per declaration).
  std::string name = d_->name;
  bool sub = d_->kind == DialogKind::subaction;
  lisp::Ref body = lisp::function(D_ + "-ACTION", "(args)", [name, sub](const lisp::Args& a) -> lisp::Values {
    std::shared_ptr<const DialogDecl> decl = find_dialog(name);
    if (!decl) lisp::error("There is no dialog named ~A", {lisp::string(name)});
    if (sub) {
      Outcome o = runtime().run_programmatic(std::make_unique<DialogAction>(decl, a["args"]), {});
      return o.delivered ? o.result.get() : lisp::nil();
    }
    std::vector<std::string> tokens;
    for (const lisp::Ref& arg : lisp::to_vector(a["args"])) tokens.push_back(token_of(arg));
    Outcome o = runtime().run_programmatic(std::make_unique<DialogAction>(decl, nullptr), std::move(tokens));
    return o.delivered ? o.result.get() : lisp::nil();
  });
  lisp::Ref sym = sym_;
  if (sub) {
    lisp::defun(d_->package, D_, "(input &rest args)", [sym, body](const lisp::Args& a) -> lisp::Values {
      return lisp::call_checked(lisp::symbol("EVAL-ACTION-SUBACTION", "FRAME2"),
                                {sym.get(), body.get(), a["input"], a["args"]})
          .value();
    });
    return;
  }
  const char* eval = d_->kind == DialogKind::interrupt ? "EVAL-ACTION-INTERRUPT" : "EVAL-ACTION-TERMINATEAL";
  lisp::defun(d_->package, D_, "(&rest args)", [sym, body, eval](const lisp::Args& a) -> lisp::Values {
    return lisp::call_checked(lisp::symbol(eval, "FRAME2"),
                              {sym.get(), body.get(), lisp::cons(a["args"], lisp::integer(0))})
        .value();
  });
}

// A panel entry's keys stand in one order: keyword, name, title, value
// type, range, toggle type, expand/shrink, last-row mark, release and push
// actions, on and off actions, indicator, field type, size. Subtitles and
// separators carry the first three and their toggle type only; a grouped
// toggle has no push action, only its on and off texts.
LAOBJ* Generator::panel_entry(const VarDecl& v) const {
  Plist e;
  std::string token = v.push_token.empty() ? ":" + v.name : v.push_token;
  std::string type = toggle_type(*d_, v);
  e.put("KEYWORD", kw(v));
  e.put("NAME", lisp::string(V(v)));
  e.put("TITLE", lisp::string(detail::title_of(v)));
  if (v.ui == UiType::subtitle || v.ui == UiType::separator) {
    e.put("TOGGLE-TYPE", lisp::keyword(type));
    return e.list();
  }
  // A range shows its choices: it has no value or field type of its own.
  bool range = v.ui == UiType::range;
  if (const char* vt = value_kind(v.type).name; vt && !range) e.put("VALUE-TYPE", lisp::keyword(vt));
  if (range) {
    LAOBJ* ranges = lisp::call_checked(pers_fn("GET-RANGE-PLIST"), {sym_.get()}).value();
    e.put("RANGE", lisp::plist_get(ranges, kw(v)));
  }
  e.put("TOGGLE-TYPE", lisp::keyword(type));
  if (v.ui == UiType::expand_shrink) e.put("EXPAND-SHRINK-BEHAVIOR", lisp::t());
  if (v.last_row_entry) e.put("LASTROWENTRY", lisp::t());
  if (has_state(v) && v.type != ValueType::grouped_boolean) {
    e.put("TOGGLE-RELEASE-ACTION", lisp::nil());
    e.put("TOGGLE-PUSH-ACTION", lisp::string(token));
  }
  // A member of the exclusion group is switched on by its bare keyword,
  // whichever way it is pressed.
  bool member = detail::in_exclusion(*d_, v.name);
  if (is_toggle(v) || v.indicator) {
    e.put("ON-ACTION", lisp::string(member ? token : token + " :on"));
    e.put("OFF-ACTION", lisp::string(member ? token : token + " :off"));
  }
  if (member)
    e.put("INDICATOR-TYPE", lisp::keyword("DIAMOND"));
  else if (is_toggle(v) || v.indicator)
    e.put("INDICATOR-TYPE", lisp::keyword("SQUARE"));
  else if (ui_kind(v.ui).button)
    e.put("INDICATOR-TYPE", lisp::keyword("NONE"));
  // Push buttons show no value; an expand/shrink button names none.
  const char* field_type = value_kind(v.type).field_type;
  if (!v.field_type.empty())
    e.put("TOGGLE-VALUE-TYPE", lisp::keyword(text::upper(v.field_type)));
  else if (!range && v.ui != UiType::push_action)
    e.put("TOGGLE-VALUE-TYPE", field_type ? lisp::keyword(field_type) : lisp::nil());
  if (!v.size.empty()) e.put("SIZE", lisp::keyword(text::upper(v.size)));
  if (v.proposals) e.put("PROPOSALS", lisp::t());
  if (v.slider) {
    const VarDecl::Slider& s = *v.slider;
    // Whole bounds read as integers, as they were declared.
    auto number = [](double x) {
      return x == std::trunc(x) && std::fabs(x) < 1e15 ? lisp::integer(static_cast<long long>(x)) : lisp::real(x);
    };
    e.put("LABEL-PLACEMENT", lisp::keyword(text::upper(s.label_placement)));
    e.put("MINIMUM", number(s.minimum));
    e.put("MAXIMUM", number(s.maximum));
    e.put("INCREMENT", number(s.increment));
    e.put("DECIMAL-POINTS", lisp::integer(s.decimal_points));
    e.put("SHOW-SCALE-VALUE", s.show_value ? lisp::t() : lisp::nil());
    e.put("MINIMUM-LABEL", lisp::string(s.minimum_label));
    e.put("MAXIMUM-LABEL", lisp::string(s.maximum_label));
    if (s.value_changed)
      e.put("VALUE-CHANGE-CALLBACK-FUNCTION-CALL",
            lisp::list({detail::pers_symbol(names::value_change_callback(D_, V(v)))}));
  }
  return e.list();
}

void Generator::install_function() {
  auto d = d_;
  lisp::Ref sym = sym_;
  Generator self = *this;
  lisp::defun("PERS", names::install_function(D_), "(&optional panel-prefix)",
              [self, d, sym](const lisp::Args& a) -> lisp::Values {
                Plist p;
                std::string panel = text::upper(d->name);
                std::vector<lisp::Ref> sequence, entries;
                for (const VarDecl& v : d->vars) {
                  if (!in_panel(v)) continue;
                  sequence.emplace_back(lisp::keyword(text::upper(v.name)));
                  entries.emplace_back(self.panel_entry(v));
                }
                p.put("DIALOG", sym);
                if (d->kind == DialogKind::interrupt) p.put("PANEL-PREFIX", a["panel-prefix"]);
                p.put("PANEL-NAME", lisp::string(panel));
                p.put("PANEL-VARIABLE-SEQUENCE", lisp::list(sequence));
                if (d->kind == DialogKind::subaction) p.put("TASKBARPAGE", lisp::nil());
                p.put("MAIN-DIALOG", sym);
                p.put("DIALOG-TITLE", lisp::call_checked(pers_fn("GET-DIALOG-TITLE"), {sym.get()}).value());
                if (d->kind == DialogKind::interrupt) p.put("DIALOG-SHELL", lisp::string(panel));
                if (d->kind == DialogKind::subaction) p.put("CLOSE-BEHAVIOR", lisp::keyword("NO-CANCEL"));
                // The host's answer is the install function's answer.
                return lisp::call_checked(pers_fn("CREATE-DIALOG-UI"), {p.list(), lisp::list(entries)}).value();
              });
}

void Generator::updater() {
  auto d = d_;
  lisp::Ref sym = sym_;
  lisp::defun("PERS", names::updater(D_), "(variable-keyword)", [d, sym](const lisp::Args& a) -> lisp::Values {
    LAOBJ* k = a["variable-keyword"];
    const VarDecl* v = lisp::is_keyword(k) ? d->find(lisp::symbol_name(k)) : nullptr;
    if (!v) lisp::error("The ECASE key value ~s is illegal.", {k});
    bool as_declared =
        v->rows_as_declared || std::any_of(v->dependants.begin(), v->dependants.end(),
                                           [v](const Dependant& dep) { return dep.variable == v->name; });
    if (as_declared) {
      // The host's panel call for each row in the declared order; only the
      // flags a row names are passed (no value: :valuep nil).
      lisp::Ref last = lisp::nil();
      for (const Dependant& dep : v->dependants) {
        std::vector<lisp::Ref> args{sym, lisp::Ref(lisp::keyword(text::upper(dep.variable)))};
        auto flag = [&args](bool on, const char* name, LAOBJ* value) {
          if (!on) return;
          args.emplace_back(lisp::keyword(name));
          args.emplace_back(value);
        };
        flag(!dep.valuep, "VALUEP", lisp::nil());
        flag(dep.sensitivityp, "SENSITIVITYP", lisp::t());
        flag(dep.optionalp, "OPTIONALP", lisp::t());
        flag(dep.visibilityp, "VISIBILITYP", lisp::t());
        flag(dep.managep, "MANAGEP", lisp::t());
        flag(dep.titlep, "TITLEP", lisp::t());
        last = lisp::Ref(lisp::checked(lisp::apply(pers_fn("UPDATE-VARIABLE-UI"), lisp::list(args))).value());
      }
      return last.get();
    }
    update_variable_ui(sym, k, field_flags(*v));
    for (const Dependant& dep : v->dependants) {
      UpdateFlags f;
      f.valuep = dep.valuep;
      f.sensitivityp = dep.sensitivityp;
      f.optionalp = dep.optionalp;
      f.visibilityp = dep.visibilityp;
      f.titlep = dep.titlep;
      f.managep = dep.managep;
      update_variable_ui(sym, lisp::keyword(text::upper(dep.variable)), f);
    }
    return lisp::t();
  });
}

LAOBJ* Generator::ui_data() const {
  Plist p;
  bool titles = std::any_of(d_->vars.begin(), d_->vars.end(), [](const VarDecl& v) { return v.dynamic_title; });
  p.put("DIALOG-TITLE", lisp::string(title()));
  p.put(d_->kind == DialogKind::interrupt ? "DIALOG-SHELL" : "PANEL-NAME", lisp::string(D_));
  p.put("MUST-VARIABLE-CHECK-SYMBOL", detail::pers_symbol(names::must_variable_check(D_)));
  if (!d_->storage_module.empty()) p.put("PERSISTENT-DATA-STORAGE-MODULE", lisp::string(d_->storage_module));
  if (titles) p.put("VARIABLE-TITLES-SYMBOL", detail::pers_symbol("EXT-" + D_ + "-WIDGET--TITLE-DATA"));
  bool proposals = std::any_of(d_->vars.begin(), d_->vars.end(), [](const VarDecl& v) { return v.proposals; });
  if (proposals) p.put("PROPOSALS-PLIST-SYMBOL", detail::pers_symbol(names::proposals_symbol(D_)));
  Plist ranges;
  bool run_time_ranges = false;
  for (const VarDecl& v : d_->vars) {
    if (v.ui != UiType::range) continue;
    // A text range offers texts ("" until the dialog sets its choices).
    std::vector<lisp::Ref> choices;
    for (const RangeChoice& c : v.range) {
      LAOBJ* k = v.type == ValueType::string ? lisp::string(c.keyword) : lisp::keyword(text::upper(c.keyword));
      choices.emplace_back(c.label.empty() ? k : lisp::list({k, lisp::keyword("LABEL"), lisp::string(c.label)}));
    }
    ranges.items.emplace_back(kw(v));
    ranges.items.emplace_back(lisp::list(choices));
    run_time_ranges = run_time_ranges || v.range_set_at_run_time;
  }
  if (!ranges.items.empty()) p.put("RANGE-PLIST", ranges.list());
  if (run_time_ranges) {
    // The symbol the panel reads the ranges through; it starts as declared.
    LAOBJ* symbol = detail::pers_symbol(names::range_symbol(D_));
    lisp::set_symbol_value(symbol, ranges.list());
    p.put("RANGE-PLIST-SYMBOL", symbol);
  }
  Plist preselection;
  for (const VarDecl& v : d_->vars) {
    if (v.input.kind != InputKind::select && v.input.kind != InputKind::select_position) continue;
    if (v.input.selection.empty()) continue;
    preselection.items.emplace_back(kw(v));
    preselection.items.push_back(preselection_focus(v));
  }
  if (!preselection.items.empty()) p.put("PRESELECTION-PLIST", preselection.list());
  if (!d_->exclusion.empty()) {
    std::vector<lisp::Ref> group;
    for (const std::string& m : d_->exclusion) group.emplace_back(lisp::keyword(text::upper(m)));
    p.put("MUTUAL-EXCLUSION", lisp::list(group));
  }
  if (!d_->help_page.empty())
    p.put("HELP-ACTION", lisp::list({lisp::symbol("DISPLAY-MODULE-HELP", d_->package), lisp::string(d_->help_page)}));
  Plist vars;
  for (const VarDecl& v : d_->vars) {
    vars.items.emplace_back(kw(v));
    vars.items.emplace_back(variable_ui(v));
  }
  p.put("VARIABLES-UI", vars.list());
  return p.list();
}

LAOBJ* Generator::variable_ui(const VarDecl& v) const {
  Plist p;
  std::string value_symbol = names::value_symbol(D_, V(v));
  if (const char* vt = value_kind(v.type).name) p.put("VALUE-TYPE", lisp::keyword(vt));
  p.put("VALUE-SYMBOL", detail::pers_symbol(value_symbol));
  if (const char* ut = ui_kind(v.ui).name) p.put("TYPE", lisp::keyword(ut));
  if (const char* c = value_kind(v.type).converter) p.put("CONVERTER", lisp::keyword(c));
  if (v.input.kind != InputKind::none) p.put("SUBACTION-FUNCTION", input_function_symbol(*d_, v));
  if (v.input.kind == InputKind::select) p.put("SELECTION", selection_types(v).get());
  if (!v.input.ref_variable.empty()) p.put("REF-VARIABLE", lisp::keyword(text::upper(v.input.ref_variable)));
  if (v.dynamic_title) p.put("TITLE-SYMBOL", detail::pers_symbol(value_symbol + "-TITLE-DATA"));
  if (v.dynamic_optional) p.put("OPTIONAL-SYMBOL", detail::pers_symbol(value_symbol + "-OPTIONAL"));
  if (v.dynamic_enable) p.put("ENABLE-SYMBOL", detail::pers_symbol(value_symbol + "-ENABLE"));
  if (v.dynamic_visible) p.put("VISIBLE-SYMBOL", detail::pers_symbol(value_symbol + "-VISIBILITY"));
  if (v.indicator) p.put("STATUS-VAR-SYMBOL", detail::pers_symbol(value_symbol + "-ON/OFF"));
  if (v.unconverted) p.put("UNCONVERTED-VALUE-SYMBOL", detail::pers_symbol(names::unconverted_symbol(D_, V(v))));
  if (v.has_input_tool()) {
    p.put("SHOW-INPUT-TOOL-FUNCTION-NAME", detail::pers_symbol(names::show_input_tool(D_, V(v))));
    p.put("HIDE-INPUT-TOOL-FUNCTION-NAME", detail::pers_symbol(names::hide_input_tool(D_, V(v))));
    p.put("DELAY-INPUT-TOOL", lisp::t());
  }
  if (v.pds) p.put("PDS", lisp::t());
  return p.list();
}

void Generator::register_action() {
  std::string name = d_->name;
  runtime().register_action(ActionEntry{name, action_kind_of(d_->kind), [name]() -> std::unique_ptr<Action> {
                                          std::shared_ptr<const DialogDecl> decl = find_dialog(name);
                                          if (!decl) throw std::runtime_error("no dialog named " + name);
                                          return std::make_unique<DialogAction>(decl, nullptr);
                                        }});
}

}  // namespace host::dialogs
