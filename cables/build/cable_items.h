// Connectors and components of a built cable, a component's place on the
// path, and the material services of a shape.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_item_functions();

}  // namespace cables
