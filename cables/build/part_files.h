// Catalog part files: finding a connector's or component's model file.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

void register_part_file_functions();

// The readable file name with its extension (".pkg" first, then ".pkgc"), or nil.
LAOBJ* check_comp_file_exist(LAOBJ* name_without_extension);

// Where an item placed on the cable stands now: two values, the point its
// placement frame's origin is at and the direction it faces along the cable
// (the frame's z axis reversed), both in model coordinates. The frame is
// the one a placement moves: the item's first coordinate system, else its
// own origin and axes (a part file loads at the model's origin, so these
// are the ones the placement matched).
lisp::Values placed_frame(LAOBJ* item);

}  // namespace cables
