// Selecting elements of the path preview wire by their "cable-path" marks
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

namespace cables {

void register_path_selection_functions();

}  // namespace cables
