// The main cable dialog's own work on its fields: the checks of the cable
// part, the size, the bend radius and the points, the after-input handlers
// that write the cable state and the points table, the dialog's start
// (which cable, which fields) and the model checkpoint its cancel returns to.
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

// ---- start and cable data
void init_action(DialogRun& run);
void set_cable_params(DialogRun& run, LAOBJ* part, bool initializing);
void set_cable_state(DialogRun& run, bool show_feedback);
void undo_cable_state(DialogRun& run);
// A revision text read as a decimal number without the Lisp reader; 0 for
// anything else.
double stored_revision(LAOBJ* rev);
CheckResult is_kro_cable_editable(LAOBJ* part);
CheckResult is_kro_cable_obj(LAOBJ* part);

// ---- checks
CheckResult check_cable_part(DialogRun& run, LAOBJ* value);
CheckResult check_cable_data(DialogRun& run, LAOBJ* text);
CheckResult check_bend_radius(DialogRun& run, LAOBJ* radius);
CheckResult check_add_point(DialogRun& run, LAOBJ* value);
CheckResult check_insert_point(DialogRun& run, LAOBJ* point);
CheckResult check_insert_i_point(DialogRun& run, LAOBJ* point);
CheckResult check_cable_points(DialogRun& run, LAOBJ* option);
// A part number; a built cable's part takes it here, so a number the part
// cannot take is refused and never stored.
CheckResult check_part_number(DialogRun& run, LAOBJ* number);

// ---- after-input handlers
void after_cable_part(DialogRun& run);
void after_cable_dia_vals(DialogRun& run);
void after_bend_rad(DialogRun& run);
void after_points(DialogRun& run, bool without_feedback);
void after_insert_point(DialogRun& run);
void after_insert_i_point(DialogRun& run);
void after_cable_points(DialogRun& run);
void after_cable_material(DialogRun& run);
void after_part_data(DialogRun& run, const char* var);
void after_part_number(DialogRun& run);
void after_build_method(DialogRun& run);
void after_check_rules(DialogRun& run);

// ---- point input and its refresh
// Point input ends: the markers and the live feedback go, the length is
// shown, and the mini toolbar learns that no point is being entered.
void end_point_input(DialogRun& run);
void start_point_input(DialogRun& run);
std::string check_component(DialogRun& run);
void need_cable_build(DialogRun& run, bool flag);
void update_points(DialogRun& run, bool flag = true);
void update_len_display(DialogRun& run);
void set_points_active(DialogRun& run, bool on);
void enable_pt_ds(bool on);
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

// Point entry's append of point q (mm) at the table's end, as a straight
// row or into the spline being appended.
void append_point_to_table(DialogRun& run, LAOBJ* q);

}  // namespace cables::main_dialog
