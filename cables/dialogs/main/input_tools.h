// The input tools of the main cable dialog: the window that helps while one
// of nine fields waits for its value (a catalog table, the points or
// components table, a file browser), or for the part field a change of what
// is shown. The dialog engine makes the show/hide pair of each field with
// its shown flag (a second show while the tool is up does nothing); these are
// the actions the pair runs.
#pragma once

#include <functional>
#include <string>

namespace host::dialogs {
struct DialogDecl;
}

namespace cables {

struct InputTool {
  std::function<void()> show, hide;
};

// The tool of a main-dialog field: cable_part, cable_dia_vals, bend_rad,
// conn1, conn2, bnd_file, points, write_bnd or components; an empty tool for
// any other field.
InputTool main_dialog_input_tool(const std::string& var);

// The bend radius field's tool: the window of the bend catalog of the
// cable's shape. A shape registered without bend radii has none, and the
// radius is typed: nothing is shown and nothing is said.
void show_bend_tool();

// Gives each of the nine fields of a main-dialog declaration its tool
// (VarDecl::show_tool / hide_tool).
void attach_main_dialog_input_tools(host::dialogs::DialogDecl& decl);

}  // namespace cables
