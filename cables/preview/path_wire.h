// The path preview wire: built from the points table or a candidate list, filled segment by segment, and deleted
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

#include "host/plugin/laobj.h"
#include "host/plugin/wire_build.h"

namespace cables {

void register_path_wire_functions();

// What the native build of the standing preview made (per row: the segment
// edge, the bend, the corner vertex and extensions, by entity id), for a
// service that measures the same wire; null when wire is not that preview,
// was built segment by segment, or has changed since.
const host::wire::BuiltPath* standing_preview_build(LAOBJ* wire);

}  // namespace cables
