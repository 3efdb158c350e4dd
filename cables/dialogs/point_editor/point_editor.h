// The point editor rigid_cable_edit_point: a sub-dialog of the main cable
// dialog that moves (typed coordinates, an offset, a copilot drag),
// re-radiuses or deletes rows of the points table, writing the table at once;
// cancel puts the whole table back as it was when the editor started.
#pragma once

namespace cables {

// Declares the editor and registers its global functions
// (check-edit-multi-bsplines, kro-update-edit-point).
void register_point_editor();

}  // namespace cables
