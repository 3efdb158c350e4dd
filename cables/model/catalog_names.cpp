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

LAOBJ* first_bend_radius(LAOBJ* uid, LAOBJ* params) {
  LAOBJ* filter = host_call("HOST-READ-LOGICAL-TABLE-CELL", {kvalue("+KRO-BEND-LTAB+"), kw("PLIST"),
                                                             lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FILTER")});
  // Column and key only; a column named twice takes its last entry's value.
  LAOBJ* match = lisp::nil();
  for (LAOBJ* l = filter; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    LAOBJ* column = lisp::nth(entry, 1);
    LAOBJ* key = lisp::nth(entry, 2);
    match = lisp::plist_put(match, column, lisp::plist_get(params, key));
  }
  LAOBJ* ltab = format("~A-bend-ltab", {uid});
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab});
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {ltab, kw("PLIST"), match, kw("COLUMN"), lisp::car(keys), kw("UNITS"), kw("INTERNAL")});
}

}  // namespace cables
