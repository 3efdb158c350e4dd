#include "frame/settings_dialog.h"

#include <vector>

#include "frame/host_calls.h"
#include "frame/module_settings.h"
#include "frame/module_values.h"
#include "frame/number_text.h"
#include "frame/typed_refusal.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/error_text.h"
#include "host/plugin/text.h"

namespace frame {

namespace {

using host::dialogs::CheckResult;
using host::dialogs::DialogDecl;
using host::dialogs::DialogRun;
using host::dialogs::UiType;
using host::dialogs::ValueType;
using host::dialogs::VarDecl;
using Kind = SettingEntry::Kind;

// Run locals: the pending record (dialog keyword -> dialog value, as entered),
// the setting values at the start and the model checkpoint of the start.
constexpr const char* kPending = "PENDING-SETTING-UPDATES";
constexpr const char* kSnapshot = "SETTINGS-AT-START";
constexpr const char* kCheckpoint = "CANCEL-RECOVER-STATE";

// "REL_LBL_SIZE" -> "rel_lbl_size" (the variable) and "rel-lbl-size" (its resource keys).
std::string variable_name(const SettingEntry& e) { return text::lower(lisp::symbol_name(e.dialog_var)); }
std::string resource_stem(const SettingEntry& e) {
  std::string s = lisp::symbol_name(e.dialog_var);
  for (char& c : s)
    if (c == '_') c = '-';
  return s;
}

// The setting's value as the dialog shows it.
LAOBJ* dialog_value_of(const SettingEntry& e) { return to_dialog_value(e, lisp::symbol_value(e.setting_var)); }

// Every setting's dialog field takes its setting's current value, through
// the field's check, and is recorded as pending (revert-dialog-vars).
void revert_dialog_vars(DialogRun& run) {
  for (const SettingEntry& e : settings_table()) run.set_value(variable_name(e), dialog_value_of(e));
}

void record(DialogRun& run, const SettingEntry& e) {
  run.set_local(kPending, lisp::plist_put(run.local(kPending), e.dialog_var, run.get(variable_name(e))));
}

// The setting variables back at their start values (cancel, a failed run).
void restore_settings(DialogRun& run) {
  std::vector<lisp::Ref> start = lisp::to_vector(run.local(kSnapshot));
  const std::vector<SettingEntry>& table = settings_table();
  for (std::size_t i = 0; i < table.size() && i < start.size(); ++i)
    lisp::set_symbol_value(table[i].setting_var, start[i]);
}

void start(DialogRun& run) {
  run.set_local(kCheckpoint, call_host("OLI", "HOST-SET-MODEL-CHECKPOINT", {}));
  std::vector<lisp::Ref> snapshot;
  for (const SettingEntry& e : settings_table()) snapshot.emplace_back(lisp::symbol_value(e.setting_var));
  run.set_local(kSnapshot, lisp::list(snapshot));
  run.set_local(kPending, lisp::nil());
  revert_dialog_vars(run);
  // The settings persist through the module's own entry, written by OK.
  run.disable_pds(true, true);
}

// OK: the pending values go into the persisted entry (keys the module does
// not know stay as they are); the entry is written first, and the setting
// variables take their values only when it was stored, so a refused write
// changes nothing and keeps the dialog open.
lisp::Ref ok(DialogRun& run, LAOBJ* module_id) {
  // Called from a program, a refused OK ends the run with no result.
  LAOBJ* refused = run.programmatic() ? lisp::nil() : kw("DEFER-DIALOG-TERMINATION");
  LAOBJ* dialog = module_value("+MODULE-SETTINGS-DIALOG+");
  LAOBJ* entry = persisted_values(module_id, dialog);
  if (!lisp::is_list(entry)) {
    display(lisp::string("Warning: the stored settings " + lisp::prin1(entry) +
                         " are not a property list; they are replaced."));
    entry = lisp::nil();
  }
  std::vector<std::pair<const SettingEntry*, lisp::Ref>> updates;
  LAOBJ* pending = run.local(kPending);
  for (LAOBJ* l = pending; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* key = lisp::car(l);
    LAOBJ* value = lisp::car(lisp::cdr(l));
    for (const SettingEntry& e : settings_table()) {
      if (!lisp::eq(e.dialog_var, key)) continue;
      if (!valid_dialog_value(e, value)) {
        run.refuse("The setting " + lisp::prin1(key) + " cannot take " +
                   (e.kind == SettingEntry::Kind::colour ? colour_value_text(value) : value_as_typed(value)) + ".");
        return lisp::Ref(refused);
      }
      updates.emplace_back(&e, lisp::Ref(value));
      entry = lisp::plist_put(entry, key, value);
      break;
    }
  }
  lisp::Result stored = lisp::call(lisp::symbol("HOST-SET-PERSISTENT-DATA", "OLI"),
                                   {module_id, dialog, entry, kw("SUBKEY"), kw("VALUES")});
  if (!stored.ok || lisp::is_nil(stored.value())) {
    run.refuse("The settings could not be stored" +
               (stored.ok ? std::string(".") : ": " + ::text::without_function_names(stored.error)));
    return lisp::Ref(refused);
  }
  for (const auto& [e, value] : updates) lisp::set_symbol_value(e->setting_var, to_setting_value(*e, value));
  return lisp::Ref(stored.value());
}

lisp::Ref cancel(DialogRun& run) {
  restore_settings(run);
  LAOBJ* checkpoint = run.local(kCheckpoint);
  if (!lisp::is_nil(checkpoint)) {
    call_host("OLI", "HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
    call_host("DSM", "RM-FUTURE", {lisp::symbol_value(sym("K2", "*K2-STATE-MANAGER*")), checkpoint});
  }
  return lisp::Ref(lisp::nil());
}

// Whether two dialog values are one value: numbers by their value.
bool same_value(LAOBJ* a, LAOBJ* b) {
  if (lisp::is_real(a) && lisp::is_real(b)) return lisp::to_double(a) == lisp::to_double(b);
  return lisp::equal(a, b);
}

// Ended by a new command, the run is cancelled: the settings changed in it
// (by a field or by Reset), which only OK stores, are named as not stored.
std::string ended_by_command(DialogRun& run, const std::string& command, const std::string& title) {
  std::vector<lisp::Ref> start = lisp::to_vector(run.local(kSnapshot));
  const std::vector<SettingEntry>& table = settings_table();
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < table.size() && i < start.size(); ++i)
    if (!same_value(run.get(variable_name(table[i])), to_dialog_value(table[i], start[i])))
      changed.push_back(resource_text((resource_stem(table[i]) + "-TITLE").c_str()));
  if (changed.empty()) return {};
  std::string named;
  for (std::size_t i = 0; i < changed.size(); ++i)
    named += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + changed[i];
  return "The " + title + " dialog was ended by " + command + ", and its changes to " + named + " were not stored";
}

// A number of the settings' scale as its end labels show it: "0", "0.5".
std::string end_label(double x) { return number_as_typed(x); }

// The scale of a number setting: it runs over the setting's range in dialog
// units, its ends labelled in the setting's own units. Each move of the
// slider types the value it stands at, so the field takes it as typed.
VarDecl::Slider number_scale(const std::string& dialog, const SettingEntry& e) {
  VarDecl::Slider s;
  s.minimum = e.lowest;
  s.maximum = e.highest;
  s.increment = 0.1;
  s.decimal_points = 2;
  s.minimum_label = end_label(e.lowest / e.dialog_scale);
  s.maximum_label = end_label(e.highest / e.dialog_scale);
  s.value_changed = [dialog, keyword = lisp::Ref(e.dialog_var)] {
    LAOBJ* widget = call_host("PERS", "HOST-GET-VARIABLE-UI-PROPERTIES",
                              {sym(kModule.package, text::upper(dialog)), keyword.get(), kw("SC")});
    // Called with no settings panel open (by name, say), there is no slider
    // to read and no field to type into: nothing happens.
    if (lisp::is_nil(widget) || lisp::is_nil(call_host("OLI", "HOST-CONTROL-VISIBLE-P", {widget}))) return;
    LAOBJ* value = call_host("UIB", "GET_SCALE_WID_VALUE_F", {widget});
    std::string typed = ":" + lisp::symbol_name(keyword) + "  ~S";
    call_host("FRAME2", "PUT-BUFFER", {call(cl("FORMAT"), {lisp::nil(), lisp::string(typed), value})});
  };
  return s;
}

void add_setting(DialogDecl& d, const SettingEntry& e) {
  UiType ui = e.kind == Kind::real ? UiType::scale : e.kind == Kind::boolean ? UiType::boolean : UiType::toggle_data;
  ValueType type = e.kind == Kind::real      ? ValueType::scale
                   : e.kind == Kind::boolean ? ValueType::boolean
                                             : ValueType::rgb_color;
  VarDecl& v = d.add(variable_name(e), ui, type);
  std::string stem = resource_stem(e);
  v.title = resource_text((stem + "-TITLE").c_str());
  v.prompt_fn = [stem](DialogRun&) { return resource_text((stem + "-PROMPT").c_str()); };
  v.size = "half";
  v.pds = true;
  // A setting the code reads has a value: a colour or a number is required.
  v.must = e.kind != Kind::boolean;
  if (e.kind == Kind::colour) v.input.kind = host::dialogs::InputKind::rgb_color;
  if (e.kind == Kind::boolean) v.toggle_type = "wide-toggle";
  if (e.kind == Kind::real) {
    v.slider = number_scale(d.name, e);
    // A refusal names the field it is about, as its title shows it.
    v.check = [entry = e, title = v.title](DialogRun&, LAOBJ* value) {
      if (valid_dialog_value(entry, value)) return CheckResult::ok();
      return CheckResult::error(title + " must be a number from " + range_text(entry) + ".");
    };
  }
  v.after_input = [dialog_var = lisp::Ref(e.dialog_var)](DialogRun& run) {
    for (const SettingEntry& s : settings_table())
      if (lisp::eq(s.dialog_var, dialog_var)) record(run, s);
  };
}

}  // namespace

void declare_settings_dialog(const SettingsDialog& dialog) {
  DialogDecl d;
  d.name = dialog.name;
  d.package = kModule.package;
  d.kind = host::dialogs::DialogKind::terminating;
  d.title = dialog.title;
  d.storage_module = kModule.manager_name;
  d.help_page = std::string(kModule.package) + "/" + text::upper(dialog.name) + ".dia.html";
  d.refuse_typed = typed_refusal_words(ended_by_ok_or_cancel(dialog.title));
  // Colours, then numbers, then switches, each in the table's order.
  for (Kind kind : {Kind::colour, Kind::real, Kind::boolean})
    for (const SettingEntry& e : settings_table())
      if (e.kind == kind) add_setting(d, e);

  VarDecl& reset = d.add("reset", UiType::push_action, ValueType::none);
  reset.title = resource_text("RESET-VAR-TITLE");
  reset.size = "half";
  reset.toggle_type = "left-toggle";
  reset.push = [](DialogRun& run) {
    call_module("LOAD-MODULE-CUSTOMIZATION", {lisp::nil()});
    revert_dialog_vars(run);
  };
  // Reset refreshes every field, then itself.
  for (const VarDecl& v : d.vars) reset.dependants.push_back({v.name});
  reset.rows_as_declared = true;

  lisp::Ref module_id(module_value("+MODULE-ID+"));
  d.start = start;
  d.ok_action = [module_id](DialogRun& run) { return ok(run, module_id); };
  d.cancel_action = cancel;
  d.ended_by_command = [title = dialog.title](DialogRun& run, const std::string& command) {
    return ended_by_command(run, command, title);
  };
  // A failed step (a customization file that cannot load) ends the run
  // without OK: the settings are put back as for cancel.
  d.on_exception = restore_settings;
  // After a refused OK the next silent OK check is skipped.
  d.block_callbacks_after_refused_ok = true;
  host::dialogs::declare_dialog(std::move(d));
}

}  // namespace frame
