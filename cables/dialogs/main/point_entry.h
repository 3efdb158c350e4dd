// The main cable dialog's point entry: a point typed or picked becomes a
// row of the points table (appended, inserted above the selected row or
// into the segment under it, or added to a spline), or, on a vertex of the
// path preview, opens the point editor or the interpolation-point editor;
// the checks of the three point inputs, the start and end of point input
// and the choice of the next input.
#pragma once

#include <string>

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

// ---- checks
CheckResult check_add_point(DialogRun& run, LAOBJ* value);
CheckResult check_insert_point(DialogRun& run, LAOBJ* point);
// The insert_point field: a point goes above the selected row or into the
// segment it lies on; with neither there is nowhere to insert it.
CheckResult check_point_to_insert(DialogRun& run, LAOBJ* point);
// A point on a spline segment that is not one of the spline's own points.
CheckResult check_insert_i_point(DialogRun& run, LAOBJ* point);

// ---- after-input handlers
void after_points(DialogRun& run, bool without_feedback);
void after_insert_point(DialogRun& run);
void after_insert_i_point(DialogRun& run);

// ---- point input
void start_point_input(DialogRun& run);
// A point whose question ended without it (answered no, or an option typed
// or pressed there) leaves the rows selected when it was asked about as
// they were, so the point entered again goes where it was meant to go.
void keep_asked_rows(DialogRun& run);
// Point input ends: the markers and the live feedback go, the length is
// shown, and the mini toolbar learns that no point is being entered.
void end_point_input(DialogRun& run);
// The input that follows a point: an editor a vertex pick asked for, or
// point input again.
std::string check_component(DialogRun& run);

// Point entry's append of point q (mm) at the table's end, as a straight
// row or into the spline being appended.
void append_point_to_table(DialogRun& run, LAOBJ* q);

}  // namespace cables::main_dialog
