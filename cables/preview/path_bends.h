// The rounded corners of the path preview: tangency, the fillet at a corner and its corner vertex with extension edges
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

namespace cables {

void register_path_bends_functions();

}  // namespace cables
