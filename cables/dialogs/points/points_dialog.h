// The points dialog's operations that other parts of the cable model use: the
// catalog-value check of a typed value.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

void register_points_dialog_functions();

// :ok, or (:error text) when validate is on and no row of table holds value
// in column.
lisp::Values valid_table_value(LAOBJ* table, LAOBJ* column, LAOBJ* value, bool validate);

}  // namespace cables
