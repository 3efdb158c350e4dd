// The path preview's points-rad list, the "cable-path" attribute of the
// preview wire's entities and the segment edge builders (see the .cpp).
// Other units call these by their Lisp names.
#pragma once

namespace cables {

void register_path_geometry_functions();

}  // namespace cables
