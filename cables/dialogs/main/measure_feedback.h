// The live preview of point input in the main cable dialog: while the point
// input waits, every cursor move redraws the segment the next pick would
// make, a straight line from the last path point to the cursor, or, while a
// spline segment is being appended, the spline through that segment's points
// and the cursor. The preview is the one polyline of the dialog's permanent
// feedback object and is replaced at every move.
#pragma once

#include "host/plugin/laobj.h"

namespace host::dialogs {
class DialogRun;
}

namespace cables {

void register_measure_feedback_functions();

// The name of the preview's polyline in the feedback object.
inline constexpr const char* kMeasureCurveName = "CALCULATE-CURVE-FEEDBACK";

// The preview for a cursor at pos (a 3D point, mm). Reads the run's locals
// fback-points (the points before the cursor, ending with the cursor's place,
// nil for an empty table) and dynamic-feedback (the feedback object).
// Answers the preview curve's points, or nil when there is nothing to draw.
LAOBJ* points_measure_feedback(host::dialogs::DialogRun& run, LAOBJ* pos);

// The point input's measure-feedback call: the decoder's arguments, of which
// the first is the cursor position (nil: nothing is drawn). Runs with
// frame2::*action-call-allowed* bound to :terminate.
LAOBJ* points_measure_feedback_call(host::dialogs::DialogRun& run, LAOBJ* args);

}  // namespace cables
