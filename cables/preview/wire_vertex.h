// A free vertex in a wire part (see the .cpp). Other units call it by its
// Lisp name.
#pragma once

namespace cables {

void register_wire_vertex_functions();

}  // namespace cables
