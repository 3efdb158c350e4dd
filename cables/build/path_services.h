// Path and points-table services shared by the cable dialogs and the build:
// the whole path as straight segments, a points-rad list written into the
// points table, saved table contents put back, an interpolation point inserted
// in curve order, the selection check functions of the path-preview wire, the
// selected rows of a display table and the direction of the path at a point.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_service_functions();

}  // namespace cables
