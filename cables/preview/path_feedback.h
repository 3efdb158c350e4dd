// Path feedback switching: after every change of the path the preview wire is
// rebuilt (off, then on), the cable length and the component labels follow,
// and the shape preview is told (the event "point-or-shape-changed", or a
// command to the main dialog while it applies a cell edit itself).
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_feedback_functions();

// The preview's advice for a refused bend or a path that turns back names
// what the cable's size, shape angle, connectors and design rules ask of
// the path: after a change of any of them, a preview that stands by advice
// is drawn again (the shape preview left as it is), so that what it last
// said is what a build of the cable says. Nothing else of the cable changes.
void word_path_preview_again();

inline constexpr const char* kPointOrShapeChanged = "point-or-shape-changed";

}  // namespace cables
