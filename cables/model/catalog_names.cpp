#include "cables/model/catalog_names.h"

#include "cables/model/package.h"

namespace cables {

LAOBJ* default_shape_uid() { return lisp::string("Rigid-Cable-Diameters"); }

LAOBJ* generate_table_name(LAOBJ* uid, bool connector) {
  if (lisp::is_nil(uid)) uid = default_shape_uid();
  // A string prints as its characters under ~A: the name is made without the printer.
  if (lisp::is_string(uid)) return lisp::string(lisp::to_utf8(uid) + (connector ? "-connectors" : "-components"));
  return format(connector ? "~A-connectors" : "~A-components", {uid});
}

}  // namespace cables
