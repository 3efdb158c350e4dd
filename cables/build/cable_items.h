// Connectors and components of a built cable, and the material services of
// a shape.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_item_functions();

// What the last build made of its components: NIL when it placed its list as
// given; when its question about a component was answered no, a list whose
// one element is the list of the components that stand (none, or those an
// earlier build left in an assembly), which is what it stored.
LAOBJ* components_taken_back();

}  // namespace cables
