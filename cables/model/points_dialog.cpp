/*
 * Answers whether a value occurs in a column of a host logical table, and registers that check for
 * Lisp callers.
 */
#include "cables/model/points_dialog.h"

#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"

namespace cables {

lisp::Values valid_table_value(LAOBJ* table, LAOBJ* column, LAOBJ* value, bool validate) {
  if (!validate) return kw("OK");
  // The row is sought by a one-pair property list, column and value; NIL counts as not found.
  LAOBJ* found = frame::call(oli("HOST-READ-LOGICAL-TABLE-CELL"),
                             {table, kw("COLUMN"), column, kw("PLIST"), lisp::list({column, value})});
  if (!lisp::is_nil(found)) return kw("OK");
  return lisp::Values{kw("ERROR"), display_error(kw("NON-EXISTANT-VALUE"), lisp::nil(), false)};
}

void register_points_dialog_functions() {
  lisp::defun(kPackage, "KRO-VALID-TABLE-VALUE", "(table column data &optional validate)", [](const lisp::Args& a) {
    // An explicit NIL switches the check off; only an omitted argument falls back to the global
    // variable.
    LAOBJ* validate = a.supplied("validate") ? a["validate"] : lisp::symbol_value(ksym("*KRO-ONLY-USE-TABLE-VALUES*"));
    return valid_table_value(a["table"], a["column"], a["data"], frame::truthy(validate));
  });
}

}  // namespace cables
