// The component dialog rigid_cable_edit_comp: adds one component to the
// components table, changes one row, or deletes rows. The main dialog starts
// it as a sub-action whose first input is the start list
// (:action :add|:edit|:delete :row rows); the table, the labels on the path
// preview and the cable variable :comp-list change only at its OK.
#pragma once

namespace cables {

// Declares the dialog with the host's dialog engine (once per load).
void declare_rigid_cable_edit_comp();

}  // namespace cables
