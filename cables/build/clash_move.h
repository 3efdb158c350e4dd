// Where to move one of two stretches of the cable's path that pass through
// each other so that the cable builds: a move that was tried whole before it
// is offered, so that a person who types it gets a cable.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// A move of one of the two straight stretches of the points table's path
// that the cable would pass through itself at: the stretch from point
// `first` to first + 1 and the one from point `second` to second + 1
// (1-based, first before second and not beside it), which must lie at least
// `apart` from each other there. Both points of one stretch move alike, the
// later stretch's tried first, along the axes (and square to both stretches)
// in whole units of the person's length unit, nearest first, each by the
// offset as the person types it back: where the bends the move changes fit
// and keep the rules' least straight, the cable's section (on the profile
// workplane) is swept along the moved path beside `wire` (the part the
// build sweeps) with every check the build makes. A move of the path's first
// two points is not offered (the profile stands at the first). The answer
// reads "move point 5 to x,y,z and point 6 to x,y,z: select both and type
// :call_edit_point :offset_vec dx,dy,dz :accept_it" (points_moved_text());
// empty where no move within reach builds.
std::string clash_move(long long first, long long second, double apart, LAOBJ* wire);

}  // namespace cables
