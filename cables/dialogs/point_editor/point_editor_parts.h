// The point editor's pieces its two files share: point_editor.cpp holds its
// fields, offsets, modes, start and end, point_editor_copilot.cpp its 3D
// copilot and drag. Not for other dialogs.
#pragma once

#include <string>

#include "host/plugin/dialog_decl.h"

namespace cables::point_editor {

inline constexpr const char* kLispName = "RIGID_CABLE_EDIT_POINT";

// ---- point_editor.cpp
bool edit_mode(host::dialogs::DialogRun& run);
LAOBJ* point_num(host::dialogs::DialogRun& run);  // the 1-based point worked on, or NIL
long long edit_row(host::dialogs::DialogRun& run);
bool has_sub_points(long long row);
// A design-rule answer (:ok, or (key message)) as a check's answer.
host::dialogs::CheckResult rule_answer(LAOBJ* answer);
// The edited rows' points and the first row's radius written to the table.
void update_edit_points(host::dialogs::DialogRun& run);
void show_coordinates(host::dialogs::DialogRun& run, LAOBJ* point);
void show_edit_feedback(host::dialogs::DialogRun& run);

// ---- point_editor_copilot.cpp
void delete_polestar(host::dialogs::DialogRun& run);
void delete_quickview(host::dialogs::DialogRun& run);
// Whether the copilot may move the edited rows now (edit mode, rows valid).
bool copilot_usable(host::dialogs::DialogRun& run);
// The variable entered next: the copilot pick, seated on the edited row,
// where the copilot is usable ("" for the top prompt).
std::string next_var(host::dialogs::DialogRun& run);
void init_3d_copilot(host::dialogs::DialogRun& run);
void update_vertex_row(host::dialogs::DialogRun& run);
void begin_drag(host::dialogs::DialogRun& run);
// The drag's data come back when the drag ends, however it ends.
void end_drag(host::dialogs::DialogRun& run);
void apply_polestar_feedback(host::dialogs::DialogRun& run);

}  // namespace cables::point_editor
