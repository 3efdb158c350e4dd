// Connectors and components of a built cable, and the material services of
// a shape.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_item_functions();

}  // namespace cables
