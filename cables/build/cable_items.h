// Connectors and components of a built cable, a component's place on the
// path, and the material services of a shape.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_item_functions();

// The readable part file of a catalog entry ("<directory>/<name>" with
// ".pkg" or ".pkgc"), or NIL.
LAOBJ* check_file(LAOBJ* name);

}  // namespace cables
