// The components panel "KRO-COMPS", the main dialog's input tool for the
// cable's components: the components table with Add, Edit, Delete and Clear,
// whose commands go to the main dialog.
#pragma once

namespace cables {

void register_components_panel_functions();

}  // namespace cables
