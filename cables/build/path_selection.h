// Selecting elements of the path preview wire by their "cable-path" marks
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_selection_functions();

// The "cable-path" values of the path edge of wire that passes nearest to
// point (model coordinates), of those within margin of it; NIL when none is.
LAOBJ* nearest_path_edge_values(LAOBJ* wire, LAOBJ* point, double margin);

}  // namespace cables
