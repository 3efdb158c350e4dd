// Viewport point markers of the cable model: sets of temporary point markers
// kept by feedback type in the transient state (*kro-vars*), so that showing
// a type replaces its earlier markers and the other types stay.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_point_marker_functions();

// kro-show-feedback-point: replaces the markers of the type by one marker per
// point (a point, or a list of points); colour nil means green.
void show_feedback_points(LAOBJ* points, LAOBJ* color, LAOBJ* type);
// kro-delete-feedback: ends the type's markers; true when there were any.
bool delete_feedback(LAOBJ* type);

// Notes what the type's markers (handles) show: one point and one colour
// per handle. A marker type shown by other means notes it here too.
void record_markers(LAOBJ* type, LAOBJ* handles, LAOBJ* points, LAOBJ* colours);
// After the transient state was put back as it was kept (a refused step):
// left is the transient state the step left. The markers the step made are
// ended, and the kept markers it ended are shown again where they stood, so
// the markers on screen are the ones the kept state names.
void put_back_markers(LAOBJ* left);

}  // namespace cables
