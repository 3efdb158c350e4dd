// The path preview wire: built from the points table or a candidate list, filled segment by segment, and deleted
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

namespace cables {

void register_path_wire_functions();

}  // namespace cables
