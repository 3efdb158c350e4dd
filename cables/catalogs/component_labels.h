// The component labels along the cable's path preview.
#pragma once

namespace cables {

void register_component_label_functions();

}  // namespace cables
