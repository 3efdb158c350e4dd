// The path of a preview wire read back: entities at an entity, the walk along the path, the points table rebuilt from a
// wire, and the path's lengths and bend data (see the .cpp). The preview's own units call the functions below
// natively; everything else calls them by their Lisp names.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_path_topology_functions();

// get-vertices-of-edge: the edge's vertices but ref_vertex, one alone or a list.
LAOBJ* path_vertices_of_edge(LAOBJ* edge, LAOBJ* ref_vertex);
// get-edges-of-vertex: the vertex's edges but ref_edge (on the path only, if asked).
LAOBJ* path_edges_of_vertex(LAOBJ* vertex, LAOBJ* ref_edge, bool on_path);

}  // namespace cables
