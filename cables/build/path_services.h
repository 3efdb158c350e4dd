// Path and points-table services shared by the cable dialogs and the build:
// the whole path as straight segments, a points-rad list written into the
// points table, saved table contents put back, an interpolation point inserted
// in curve order, the selection check functions of the path-preview wire, the
// selected rows of a display table and the direction of the path at a point.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_service_functions();

// The path's direction at pnt as get-path-dir answers it, or NIL without a
// message where the preview has no vertex at pnt (a path not drawn yet, or
// refused): for a caller that then has nothing to place.
LAOBJ* drawn_path_dir(LAOBJ* pnt, LAOBJ* index, LAOBJ* side);

}  // namespace cables
