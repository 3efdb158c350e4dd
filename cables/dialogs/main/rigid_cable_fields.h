// The main cable dialog's own work on its data fields: the checks of the
// cable part, the size, the bend radius, the part number and the points
// commands, the after-input handlers that write the cable state, the length
// display and the reference cable, and the resets of dependent fields. The
// dialog's start is in rigid_cable_start, point entry in point_entry.
// Each function works on one run of `rigid_cable` through its DialogRun.
#pragma once

#include <functional>
#include <string>

#include "host/plugin/dialog_decl.h"
#include "host/plugin/lisp.h"

namespace cables::main_dialog {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

// Runs one step as a group of its own inside the action-call wrapper: a
// failure is shown, the step answers false and the caller goes on.
bool guarded(const std::function<void()>& step);

// A check answer from a status and message of the cable model: :ok
// passes, any other status goes on with the message.
CheckResult from_values(const lisp::Result& r);

// ---- checks
CheckResult check_cable_part(DialogRun& run, LAOBJ* value);
CheckResult check_cable_data(DialogRun& run, LAOBJ* text);
// :confirm-spline-conversion when the shape cannot carry the path's arcs
// and splines, else :ok.
CheckResult confirm_spline_conversion_reqd(LAOBJ* uid);
CheckResult check_bend_radius(DialogRun& run, LAOBJ* radius);
CheckResult check_cable_points(DialogRun& run, LAOBJ* option);
// A part number; a built cable's part takes it here, so a number the part
// cannot take is refused and never stored.
CheckResult check_part_number(DialogRun& run, LAOBJ* number);

// ---- after-input handlers
void after_cable_part(DialogRun& run);
void after_cable_dia_vals(DialogRun& run);
void after_bend_rad(DialogRun& run);
void after_cable_points(DialogRun& run);
void after_cable_material(DialogRun& run);
void after_part_data(DialogRun& run, const char* var);
void after_part_number(DialogRun& run);
void after_build_method(DialogRun& run);
void after_check_rules(DialogRun& run);

// ---- the path's refresh
void need_cable_build(DialogRun& run, bool flag);
void update_points(DialogRun& run, bool flag = true);
void update_len_display(DialogRun& run);
void set_points_active(DialogRun& run, bool on);
void enable_pt_ds(bool on);
// Marks the point just inserted into a segment (the run's point-feedback).
void show_point_fback(DialogRun& run);
void set_phy_len_mode(DialogRun& run, bool physical);
void update_cable_matl_var(DialogRun& run);
void reset_user_vars(DialogRun& run, const char* key);

// The length shown in the Cable Length field, in user units: the cable's,
// or its difference from the reference cable's stored length.
std::string display_len_value(DialogRun& run);
// The reference cable: a cable part or a member of a cable assembly, taken
// as its cable; picking the edited cable itself ends the comparison.
CheckResult check_ref_cable(DialogRun& run, LAOBJ* item);
void after_ref_cable(DialogRun& run);

}  // namespace cables::main_dialog
