#include "cables/model/catalog_names.h"

#include "cables/model/package.h"

namespace cables {

LAOBJ* default_shape_uid() { return lisp::string("Rigid-Cable-Diameters"); }

LAOBJ* generate_table_name(LAOBJ* uid, bool connector) {
  if (lisp::is_nil(uid)) uid = default_shape_uid();
  return format(connector ? "~A-connectors" : "~A-components", {uid});
}

}  // namespace cables
