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

}  // namespace cables
