/*
 * Maps each field name to a pair of closures, one to show a helper window and one to hide it, and
 * stores the pairs in the dialog declaration. main_dialog_input_tool picks the pair and
 * attach_main_dialog_input_tools copies it into the matching variables. The closures capture
 * nothing: shape, mode and field value are read when they run, so a tool follows the cable as it
 * is then. Many of the table calls go through kcall_if_defined, for functions that may not be
 * defined.
 */
#include "cables/dialogs/main/input_tools.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

// A name added here needs a branch in main_dialog_input_tool too; without one, attaching would
// overwrite the field's tool with an empty pair.
const char* const kToolFields[] = {"cable_part", "cable_dia_vals", "bend_rad",  "conn1",     "conn2",
                                   "bnd_file",   "points",         "write_bnd", "components"};

bool mtbar_mode() { return truthy(kvalue("*KRO-MTBAR-MODE*")); }
LAOBJ* shape_uid() { return get_cable_var(kw("SHAPE-UID")); }

// The field's value as the panel holds it, unconverted (the typed file name,
// the selected part).
LAOBJ* unconverted(const char* var) {
  // With no reader function defined the answer is nil, and the file browser then opens without an
  // initial selection.
  LAOBJ* reader = frame::sym("PERS", "RECEIVE-UNCONVERTED-VARIABLE-VALUE");
  if (!frame::fbound(reader)) return lisp::nil();
  return frame::call(reader, {ksym("RIGID_CABLE"), kw(text::upper(var))});
}

void remove_cable_part_from_drawlist() { kcall("KRO-REMOVE-PART-FROM-DRAWLIST", {unconverted("cable_part")}); }

void show_file_browser(const char* var, bool output) {
  // A list value gives its first element as the initial selection. The output flag sets both the
  // direction and ADD-SUFFIX, so the two stay in step.
  LAOBJ* value = unconverted(var);
  frame::call(frame::sym("FRAME2-UI", "SHOW-FILE-BROWSER"),
              {kw("INITIALDIRECTORY"),
               lisp::nil(),
               kw("INITIALSELECTION"),
               lisp::is_cons(value) ? lisp::car(value) : value,
               kw("FILETYPE"),
               lisp::nil(),
               kw("INITIALPATTERN"),
               lisp::string("*.BND"),
               kw("SHELL-POSITION"),
               lisp::list({lisp::nil(), kw("BOTTOMLEFT"), lisp::integer(-450), lisp::integer(-250)}),
               kw("ABORT"),
               lisp::nil(),
               kw("OK"),
               lisp::nil(),
               kw("DIRECTION"),
               kw(output ? "OUTPUT" : "INPUT"),
               kw("ADD-SUFFIX"),
               frame::boolean(output),
               kw("CANONICAL-FILE-NAMES"),
               lisp::nil()});
}
void hide_file_browser() { frame::call(frame::sym("FRAME2-UI", "HIDE-FILE-BROWSER"), {}); }

void hide_shell(const char* name, bool ignore_pin) {
  if (ignore_pin)
    host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string(name), kw("IGNOREPIN"), lisp::t()});
  else
    host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string(name)});
}

void show_points_table() {
  // With the panel hidden in mini-toolbar mode the table stays closed: the
  // mini toolbar's "Show Table" opens it.
  if (!mtbar_mode() || truthy(host_call("HOST-CONTROL-VISIBLE-P", {lisp::string("RIGID_CABLE-DS")})))
    kcall_if_defined("SHOW-CABLE-POINTS-TABLE");
  // Runs also when the table stayed closed above.
  remove_cable_part_from_drawlist();
}

}  // namespace

void show_bend_tool() {
  // The window name comes from the shape's UID, so the host can be asked for that display table
  // before anything is shown.
  LAOBJ* window = kcall("GENERATE-BEND-DTABNAME", {shape_uid()});
  if (truthy(host_call("HOST-DISPLAY-TABLE-P", {window}))) kcall_if_defined("SHOW-BEND-TABLE", {shape_uid()});
}

InputTool main_dialog_input_tool(const std::string& var) {
  if (var == "cable_part")
    return {[] {},
            [] {
              // Outside mini-toolbar mode the panel stays open after a part is chosen.
              if (mtbar_mode()) hide_shell("RIGID_CABLE", false);
            }};
  if (var == "cable_dia_vals")
    return {[] { kcall_if_defined("SHOW-SHAPE-TABLE"); }, [] { kcall_if_defined("KRO-HIDE-SHAPE-TABLE"); }};
  if (var == "bend_rad")
    return {show_bend_tool, [] { kcall_if_defined("HIDE-BEND-TABLE", {shape_uid(), kw("IGNOREPIN"), lisp::t()}); }};
  if (var == "conn1" || var == "conn2")
    return {[] { kcall_if_defined("SHOW-CONNECTOR-TABLE", {shape_uid()}); },
            [] {
              host_call("HOST-HIDE-DISPLAY-TABLE",
                        {kcall("GENERATE-TABLE-NAME", {shape_uid()}), kw("IGNOREPIN"), lisp::t()});
            }};
  if (var == "bnd_file") return {[] { show_file_browser("bnd_file", false); }, hide_file_browser};
  if (var == "write_bnd") return {[] { show_file_browser("write_bnd", true); }, hide_file_browser};
  // The hide action is a function that does nothing, not an empty one: calling an empty
  // std::function throws.
  if (var == "points") return {show_points_table, [] {}};
  if (var == "components")
    return {[] {
              kcall_if_defined("SHOW-CABLE-COMPS-TABLE");
              remove_cable_part_from_drawlist();
            },
            [] {
              // The component feedback is drawn apart from the window, so it is deleted here as
              // well as the window being hidden.
              kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
              hide_shell("KRO-COMPS", true);
            }};
  return {};
}

void attach_main_dialog_input_tools(host::dialogs::DialogDecl& decl) {
  // Matching is by name. A field the declaration lacks is skipped, and a tool set earlier on a
  // matching variable is replaced.
  for (const char* name : kToolFields) {
    for (host::dialogs::VarDecl& v : decl.vars) {
      if (v.name != name) continue;
      InputTool tool = main_dialog_input_tool(name);
      v.show_tool = tool.show;
      v.hide_tool = tool.hide;
    }
  }
}

}  // namespace cables
