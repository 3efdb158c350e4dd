// The cable data attribute, the end-face markers and the end colours of a
// built cable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/plugin/lisp.h"

namespace cables {

void register_end_face_functions();

// The planar faces of the solid cable (a part) through the point coord
// (model space): a cable's end face, where its end is not set back.
std::vector<lisp::Ref> planar_faces_through(LAOBJ* cable, LAOBJ* coord);

// One row of make-points-list: the points table's row as the cable part
// (NIL: the table) keeps it, with its segment type.
LAOBJ* points_list_row(LAOBJ* cable_obj, long long row);

// Runs write, a call of kro-attach-cable-data, as the build's or OK's own
// write of what the cable is built from. Any other write while the cable
// dialog runs rewrites only values that are in the solid already (a colour
// applied to its faces, a connector turned, a text the solid does not
// show): a value of the dialog not built yet is refused in words.
void write_as_built(const std::function<void()>& write);

// Why the cable data attribute may not be written now, as a message for a
// person; empty when it may. cable_var is kro-attach-cable-data's key (NIL
// or :prop_list for the whole state): a key the record does not describe
// is refused, then the record's check of the values (write_problem), then,
// during a run of the cable dialog, a value not built yet.
std::string cable_data_write_problem(LAOBJ* cable_var);

// Whether the record of part already holds the cable state and points
// table as a whole write would store them, values compared as values (30
// and 30.0; a size list naming the same size; keys in any order): then a
// write would change nothing. The keys set aside are not compared.
bool record_holds_state(LAOBJ* part, const std::vector<const char*>& set_aside = {});

// Whether every value the record of part stores is the one the cable state
// holds for it, compared as values, and its rows the points table's: what
// the reading took from the record stands as stored. A key the record
// lacks (the reading completed it) is not weighed, nor the record's
// revision and the build's flag, nor, for a record of an early release (no
// shape, a diameter), the size it stores in its own form, which the reading
// takes as the default shape's size.
bool record_values_stand(LAOBJ* part);

}  // namespace cables
