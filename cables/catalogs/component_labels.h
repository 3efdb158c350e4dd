// Components along the cable as the designer sees them: one 3D label per row
// of the components table on the path preview, point marks of chosen rows,
// and the refresh of the cable variable :comp-list from the table.
#pragma once

namespace cables {

void register_component_label_functions();

}  // namespace cables
