// The design rules a rigid cable must pass (no duplicate points, room for the
// connectors, the minimum straight distance between bends, the maximum bend
// angle), the check pipeline the dialogs run on a candidate path, the switch
// that turns rule checking on and off, and the wording of every violation.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_design_rule_functions();

// Whether the last kro-check-for-violation checked its candidate near the
// change on the standing preview (no check wire built).
bool last_rule_check_near_change();

// The straight the cable's connector at the path's start (key :CONN1) or end
// (:CONN2) asks of the path's first or last straight segment while the
// design rules are checked: its minimum straight and tip distance (mm); 0
// for no connector, or while the rules are off.
double connector_room(LAOBJ* key);

}  // namespace cables
