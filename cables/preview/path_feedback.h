// Path feedback switching: after every change of the path the preview wire is
// rebuilt (off, then on), the cable length and the component labels follow,
// and the shape preview is told (the event "point-or-shape-changed", or a
// command to the main dialog while it applies a cell edit itself).
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_feedback_functions();

inline constexpr const char* kPointOrShapeChanged = "point-or-shape-changed";

}  // namespace cables
