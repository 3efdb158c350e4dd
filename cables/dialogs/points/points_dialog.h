// The points dialog's operations that other parts of the cable model use:
// disabling its Edit and Delete, clearing the points and the components, and
// the table-value check of a typed value.
#pragma once

namespace cables {

void register_points_dialog_functions();

}  // namespace cables
