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

// The entries of comp_list the build places along the cable's path, in
// their order: an entry the cable's record would leave out (its place
// cannot be read, or the catalog of the shape uid lacks its component) or
// one whose place is off the path is left out, each told in a warning that
// names it (Comp<n> by its place in comp_list, and its part number) and
// why. The build stores the answer, so its record holds what it placed.
LAOBJ* placeable_components(LAOBJ* comp_list, LAOBJ* uid);

}  // namespace cables
