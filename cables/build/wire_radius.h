// The bend radius of a cable built from a caller's wire. The cable's path is
// its points table under its radius rule (one radius for every corner, or
// each row's own); the solid is swept along a wire. So that the record the
// build writes is the path the solid was built along, the cable takes the
// given radius when the caller gives one, or else the one the wire's bends
// share (each row its own where they differ; the shape's first for a wire
// without bends), and a wire whose corners are not bent at the cable's
// radius is laid again from the table before the sweep.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

// With the points table made from the wire and the cable state set from the
// build's arguments: sets the cable's radius (or its rule) where the caller
// gave none, as above. given is the caller's :bend-rad, NIL for none. True
// when a corner of the wire is not bent at the cable's radius: the corner
// rows then hold that radius, and the path is to be laid again.
bool take_wire_radius(LAOBJ* given);

}  // namespace cables
