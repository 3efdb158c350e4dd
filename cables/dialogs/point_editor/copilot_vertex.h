// Package functions for a 3D copilot on a points-table point: the copilot's
// frame at a row (axes along and across the path), its components, and a
// wire part of free vertices mirroring path points, made or moved.
#pragma once

namespace cables {

void register_copilot_vertex_functions();

}  // namespace cables
