// The cable data attribute, the end-face markers and the end colours of a
// built cable.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_end_face_functions();

// The marked begin (or end) face of the cable's solid, or NIL.
LAOBJ* end_face(LAOBJ* cable, bool begin);

}  // namespace cables
