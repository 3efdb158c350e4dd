// The rounded corners of the path preview: tangency, the fillet at a corner and its corner vertex with extension edges
// (see the .cpp). The preview wire calls the bend natively; everything else calls these by their Lisp names.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_bends_functions();

// The angle (radians) within which two edges meet without a corner: the
// resolution of the cable part being edited, or the host's default.
LAOBJ* path_tangency_tolerance();

// calc-wire-feedback-bend: rounds the corner between two segment edges; the fillet, or NIL.
LAOBJ* path_wire_feedback_bend(LAOBJ* part, LAOBJ* prev_edge, LAOBJ* edge, LAOBJ* vertex, LAOBJ* corner, LAOBJ* next,
                               LAOBJ* radius, LAOBJ* row, LAOBJ* with_bends);

}  // namespace cables
