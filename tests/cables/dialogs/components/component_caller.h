// A caller of the component dialog for its tests and scenarios: the
// terminating dialog comp_caller, whose comp_edit variable starts
// rigid_cable_edit_comp the way the main dialog's comp_edit does (the start
// list is the sub-dialog's first input) and reports what it answered.
#pragma once

namespace component_tests {

void declare_component_caller();

}  // namespace component_tests
