// The cable data attribute, the end-face markers and the end colours of a
// built cable.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_end_face_functions();

}  // namespace cables
