// The component labels along the cable's path preview and the components
// panel's selection commands.
#pragma once

namespace cables {

void register_component_label_functions();

}  // namespace cables
