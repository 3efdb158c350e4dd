// The catalog registry: cable shapes, connector, component and bend-radius
// catalogs registered by customization files into the catalog master tables,
// the table names derived from a shape identifier, and the lookups the rest
// of the plug-in reads catalogs through.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_catalog_functions();

LAOBJ* generate_table_name(LAOBJ* uid, bool connector);
LAOBJ* shape_info(LAOBJ* uid, LAOBJ* column);
LAOBJ* first_bend_rad(LAOBJ* uid);

}  // namespace cables
