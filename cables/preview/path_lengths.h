// The path's lengths written back to the points table (get-cable-length) and
// the illegal-segment warning (see the .cpp).
#pragma once

namespace cables {

void register_path_length_functions();

}  // namespace cables
