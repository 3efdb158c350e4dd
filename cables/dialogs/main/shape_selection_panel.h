// The shape selection panel "KRO-SHAPE", the main dialog's input tool for its
// size field: the registered shapes in a range, the current shape's image,
// and its sizes in a selection table made whenever the shape changes.
#pragma once

namespace cables {

void register_shape_selection_panel_functions();

// The panel's shell, its two grid areas and the shape range; the load makes
// them once (the host replaces a panel made again under its name).
void create_shape_selection_panel();

}  // namespace cables
