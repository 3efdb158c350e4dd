// The catalog registry: cable shapes, connector, component and bend-radius
// catalogs registered by customization files into the catalog master tables,
// the table names derived from a shape identifier, and the lookups the rest
// of the plug-in reads catalogs through.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

void register_catalog_functions();

LAOBJ* shape_info(LAOBJ* uid, LAOBJ* column);
LAOBJ* first_bend_rad(LAOBJ* uid);

// :ok, or (:error text) when validate is on and no row of table holds value
// in column: a typed value checked against a catalog.
lisp::Values valid_table_value(LAOBJ* table, LAOBJ* column, LAOBJ* value, bool validate);

}  // namespace cables
