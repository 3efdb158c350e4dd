// The bend radius of a cable built from a caller's wire. The cable's path is
// its points table under its radius rule (one radius for every corner, or
// each row's own); the solid is swept along a wire. So that the record the
// build writes is the path the solid was built along: where the caller laid
// each row's radius (its cable state in multi-bend mode) or the wire bends
// its corners at several radii, each row keeps the radius the wire bends it
// at, and the given radius is the cable's for the corners the wire leaves
// sharp; otherwise the cable takes the given radius when the caller gives
// one, or else the one the wire's bends share (the shape's first for a wire
// without bends). A wire whose corners are not bent as the table says is
// laid again from the table before the sweep.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

// With the points table made from the wire and the cable state set from the
// build's arguments: sets the cable's radius rule and radius, as above.
// given is the caller's :bend-rad, NIL for none; callers_rows whether the
// caller's cable state was in multi-bend mode. True when a corner of the
// wire is not bent as the table now says: the corner rows then hold their
// radius, and the path is to be laid again.
bool take_wire_radius(LAOBJ* given, bool callers_rows);

}  // namespace cables
