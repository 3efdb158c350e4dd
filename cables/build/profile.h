// The cable's cross-section on the profile workplane "/rigid_cable_wp".
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_profile_functions();

// Draws the shape's profile at the path's first point, looking along the
// path (the shape function's message shown when it fails): T, or NIL.
// Lisp: kro-draw-profile and kro-preview-shape (&key shape-uid shape-angle
// shape-params origin dir).
LAOBJ* draw_profile(LAOBJ* shape_uid, LAOBJ* angle, LAOBJ* params);

// The profile workplane, or NIL when there is none.
LAOBJ* profile_workplane();

}  // namespace cables
