// Shape sizes: the size text (the key-column values of a size row in user
// units) and the shape parameters (the row as a property list, internal
// units), the size check, the default shape, and the shape parameter text
// "uid#size".
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_shape_size_functions();

}  // namespace cables
