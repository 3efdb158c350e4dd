// The names the dialog engine generates for a dialog D and its variables v:
// functions and value symbols in package PERS, and the transition names
// under which GUI-update hooks are stored in frame2::*gui-update-table*.
// D and v are upper-cased symbol names ("RIGID_CABLE", "BEND_RAD").
#pragma once

#include <string>

namespace host::dialogs::names {

// The generator defines the function under this name and the entry hook finds it by the same name,
// so both must build it here. "RIGID_CABLE" gives "RIGID_CABLE-INSTALL-FUNCTION".
inline std::string install_function(const std::string& d) { return d + "-INSTALL-FUNCTION"; }
inline std::string updater(const std::string& d) { return d + "-UPDATE-DEPENDENT-VARIABLES"; }
inline std::string must_variable_check(const std::string& d) { return d + "-MUST-VARIABLE-CHECK"; }
// Also the stem of a variable's other symbols: the generator appends -TITLE-DATA, -OPTIONAL,
// -ENABLE, -VISIBILITY or -ON/OFF to, say, "EXT-RIGID_CABLE-BEND_RAD".
inline std::string value_symbol(const std::string& d, const std::string& v) { return "EXT-" + d + "-" + v; }
inline std::string unconverted_symbol(const std::string& d, const std::string& v) {
  return "UNCONVERTED-EXT-" + d + "-" + v;
}
// override_hooks spells this name out itself, so a change here must be made there too.
inline std::string dialog_title_symbol(const std::string& d) { return "EXT-" + d + "-DIALOG-TITLE"; }
// The symbol is filled and passed to the panel only if some range is set at run time.
inline std::string range_symbol(const std::string& d) { return "EXT-" + d + "-RANGE-PLIST"; }
inline std::string proposals_symbol(const std::string& d) { return "EXT-" + d + "-PROPOSALS-PLIST"; }
// Defined together with hide_input_tool, and only for variables that have an input tool; the two
// functions share one flag.
inline std::string show_input_tool(const std::string& d, const std::string& v) {
  return d + "-" + v + "-SHOW-INPUT-TOOL";
}
// Exists only for a slider with a value_changed function; the panel entry names it under the same
// condition.
inline std::string value_change_callback(const std::string& d, const std::string& v) {
  return d + "-" + v + "-VALUE-CHANGE-CALLBACK-FUNCTION";
}
inline std::string hide_input_tool(const std::string& d, const std::string& v) {
  return d + "-" + v + "-HIDE-INPUT-TOOL";
}

// Dialog-level hook keys.
inline std::string entry(const std::string& d) { return d + "_ENTRY"; }
// Entry and exit join their suffix with an underscore, the other dialog keys with a dash or an
// arrow.
inline std::string exit(const std::string& d) { return d + "_EXIT"; }
inline std::string init_to_top_prompt(const std::string& d) { return d + "-INIT->TOP-PROMPT"; }
inline std::string complete_button_focus(const std::string& d) { return d + "->COMPLETE-BUTTON-FOCUS"; }
inline std::string top_prompt_to_top_opt(const std::string& d) { return d + "-TOP-PROMPT->TOP-OPT"; }
inline std::string top_opt_error(const std::string& d) { return d + "-TOP-OPT->TOP-OPT-ERROR"; }
inline std::string end_to_top_prompt(const std::string& d) { return d + "-END->TOP-PROMPT"; }
// The interrupt and continue keys are lists (D frame2::action-interrupt-by-iaction).
inline constexpr const char* kInterruptKey = "ACTION-INTERRUPT-BY-IACTION";
// Not a key by itself: the hooks put it, as a FRAME2 symbol, in a list after the dialog's symbol.
inline constexpr const char* kContinueKey = "ACTION-CONTINUE-FROM-IACTION";

// Per-variable hook keys.
inline std::string top_opt_to(const std::string& d, const std::string& v) { return d + "-TOP-OPT->" + v; }
inline std::string indicator_input(const std::string& d, const std::string& v) {
  return d + "-" + v + "->INDICATOR-DATA-INPUT";
}
inline std::string to_top_prompt(const std::string& d, const std::string& v) { return d + "-" + v + "->TOP-PROMPT"; }
// The state stands in front of the dialog's name, so on and off have separate keys, though
// variable_hooks stores the same body under both.
inline std::string on_to_top_prompt(const std::string& d, const std::string& v) {
  return "ON-" + d + "-" + v + "->TOP-PROMPT";
}
inline std::string off_to_top_prompt(const std::string& d, const std::string& v) {
  return "OFF-" + d + "-" + v + "->TOP-PROMPT";
}
// Extends the to_top_prompt key of the same variable, so keys must be compared whole and not by
// prefix.
inline std::string not_ok(const std::string& d, const std::string& v) { return d + "-" + v + "->TOP-PROMPT-NOT-OK"; }
inline std::string cancelled(const std::string& d, const std::string& v) { return d + "-" + v + "-CANCELLED->TOP-OPT"; }
inline std::string dummy_check(const std::string& d, const std::string& v) {
  return "DUMMY-" + d + "-" + v + "->CHECK";
}
// Here the variable follows CHECK, while dummy_check puts it before the arrow.
inline std::string check_repeat(const std::string& d, const std::string& v) { return d + "-CHECK-" + v + "->REPEAT"; }

}  // namespace host::dialogs::names
