// Connectors and components of a built cable, and the material services of
// a shape.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_item_functions();

// What the last build made of its components: NIL when it placed its list as
// given; when its question about a component was answered no, a list whose
// one element is the list of the components that stand (none, or those an
// earlier build left in an assembly where the path it laid still places
// them, the entry of member :COMP<k> at k), which its stamp lists as built
// (the record keeps the whole list given).
LAOBJ* components_taken_back();

// The item of this type (:CONN1, :COMP3) named name could not be loaded from
// its part file, for the reason why: the build is refused in one message
// that names the item, never built without it.
void record_unloaded_item(LAOBJ* type, LAOBJ* name, const std::string& why);

// The item of this type named name could not be given the cable part's
// resolution, so it cannot be united with it; told: the host's words. The
// build is refused in one message that names the item.
void record_unmatched_item(LAOBJ* type, LAOBJ* name, LAOBJ* told);

}  // namespace cables
