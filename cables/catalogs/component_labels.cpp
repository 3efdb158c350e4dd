#include "cables/catalogs/component_labels.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

// Each record of :lbl-feedback, (:lbl label :vtx vertex), holds a label and
// the wire vertex it hangs on; both go, and the record list is emptied.
LAOBJ* delete_lbl_cmp_fdbk() {
  for (LAOBJ* l = get_kro_var(kw("LBL-FEEDBACK")); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* record = lisp::car(l);
    LAOBJ* label = lisp::plist_get(record, kw("LBL"));
    LAOBJ* vertex = lisp::plist_get(record, kw("VTX"));
    if (!lisp::is_nil(label)) frame::call(frame::sym("BL", "LBL-DELETE"), {label});
    if (!lisp::is_nil(vertex))
      frame::call(frame::sym("K2", "DELETE-WIRE-VERTEX"), {frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {vertex})});
  }
  set_kro_var(kw("LBL-FEEDBACK"), lisp::nil());
  return lisp::t();
}

}  // namespace

void register_component_label_functions() {
  def("DELETE-LBL-CMP-FDBK", "()", [](const lisp::Args&) { return delete_lbl_cmp_fdbk(); });
}

}  // namespace cables
