// The cable's points as the points table holds them: GET-CABLE-POINT,
// kro-read-coord-from-ltab and kro-get-points-list read them as host points;
// kro-get-points-table-row and the conversions take rows between the model's
// coordinates and the cable part's own, in which the cable data stores them
// (get-kro-cable-attr reads that record with its rows in model coordinates).
#pragma once

#include <string>

namespace cables {

void register_cable_points_functions();

// Two consecutive points of the table at the same place, named for a
// person ("points 2 and 3 are both at 10,0,0"), or empty when none are.
std::string repeated_points_clause();

}  // namespace cables
