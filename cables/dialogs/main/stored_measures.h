// What a stored cable's rows measure, compared, and which stored values the
// length is measured with that the cable state did not take as stored.
#pragma once

#include "host/plugin/laobj.h"

namespace cables::main_dialog {

// The straight and bend lengths, bend angles and bend planes of the points
// table's rows, one list.
LAOBJ* path_measures();
// Whether two lists of path_measures() are the same path's (with
// radius_free, its corners only, whatever radius they are bent at).
bool same_measures(LAOBJ* stored, LAOBJ* found, bool radius_free = false);
// :BENDS, :ENDS or NIL: which stored values (props, the record's) the length
// is measured with that the cable did not take as stored.
LAOBJ* length_values_replaced(LAOBJ* props);

}  // namespace cables::main_dialog
