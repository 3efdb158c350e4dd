// The path preview's points-rad list, the "cable-path" attribute of the
// preview wire's entities and the segment edge builders (see the .cpp).
// Other units call these by their Lisp names.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_geometry_functions();

// attach-feedback-attr and inq-feedback-attr: the "cable-path" value of an
// entity, one key (or :values for all of it).
LAOBJ* path_attach_feedback_attr(LAOBJ* entity, LAOBJ* key, LAOBJ* value);
LAOBJ* path_inq_feedback_attr(LAOBJ* entity, LAOBJ* key);

}  // namespace cables
