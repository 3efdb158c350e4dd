// The interpolation-point editor rigid_cable_edit_i_point: a sub-dialog of
// the main cable dialog that moves (typed or dragged with the copilot),
// deletes, or splits the segment at, one interpolation point of a spline
// segment of the points table. Cancel puts the whole table back as it was
// when the editor started.
#pragma once

namespace cables {

// Declares the editor and registers create-i-pt-polestar-components.
void register_ipoint_editor();

}  // namespace cables
