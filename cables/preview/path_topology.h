// The path of a preview wire read back: entities at an entity, the walk along the path, the points table rebuilt from a
// wire, and the path's lengths and bend data (see the .cpp). The preview's own units call the functions below
// natively; everything else calls them by their Lisp names.
#pragma once

#include <optional>
#include <vector>

#include "host/plugin/fixnums.h"
#include "host/plugin/lisp.h"
#include "host/plugin/wire_walk.h"

namespace cables {

void register_path_topology_functions();

// get-vertices-of-edge: the edge's vertices but ref_vertex, one alone or a list.
LAOBJ* path_vertices_of_edge(LAOBJ* edge, LAOBJ* ref_vertex);
// get-edges-of-vertex: the vertex's edges but ref_edge (on the path only, if asked).
LAOBJ* path_edges_of_vertex(LAOBJ* vertex, LAOBJ* ref_edge, bool on_path);

// A path edge as the lengths and the design rules read it: its :segment and
// :operation marks (in that order) and its facts (kind of curve, length,
// bend angle and axis in model coordinates).
using PathEdgeFacts = host::wire::WalkedEdgeFacts;
inline LAOBJ* path_segment(const PathEdgeFacts& e) { return e.marks[0]; }
inline LAOBJ* path_operation(const PathEdgeFacts& e) { return e.marks[1]; }
// The row an edge's segment mark names, when it is an integer.
inline std::optional<long long> path_row(const PathEdgeFacts& e) {
  if (std::optional<long long> row = lisp::fixnum_value(e.marks[0])) return row;
  if (lisp::is_integer(e.marks[0])) return lisp::to_integer(e.marks[0]);
  return std::nullopt;
}

// The walk of get-cable-path over the wire (the current preview for NIL),
// each edge as plain data: the wire body's path in one host call (kept by
// the host while the model does not change), a workplane's 2D elements
// through the selection and inquiry calls. nullopt, with the message shown,
// for a path that closes or branches.
std::optional<host::wire::WalkedPath> path_edge_facts(LAOBJ* wire);

}  // namespace cables
