// Where a component sits on the cable: its point and direction from a
// distance or a percentage measured from either end, the placement checks of
// its catalog row, and the distance from the start of a point on the path.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

void register_component_position_functions();

// Three values: point, tangent and violation keyword (or NIL); a single NIL
// when the position is incomplete. Lisp: calc-component-pos.
lisp::Values component_position(LAOBJ* dist, LAOBJ* percent, LAOBJ* dist_type, LAOBJ* from_end, LAOBJ* check);

}  // namespace cables
