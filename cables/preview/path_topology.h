// The path of a preview wire read back: entities at an entity, the walk along the path, the points table rebuilt from a
// wire, and the path's lengths and bend data (see the .cpp). Other units call these by their Lisp names.
#pragma once

namespace cables {

void register_path_topology_functions();

}  // namespace cables
