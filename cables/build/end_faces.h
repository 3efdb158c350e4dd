// The cable data attribute, the end-face markers and the end colours of a
// built cable.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_end_face_functions();

// One row of make-points-list: the points table's row as the cable part
// (NIL: the table) keeps it, with its segment type.
LAOBJ* points_list_row(LAOBJ* cable_obj, long long row);

}  // namespace cables
