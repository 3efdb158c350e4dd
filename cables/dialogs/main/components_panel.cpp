#include "cables/dialogs/main/components_panel.h"

#include "cables/model/package.h"

namespace cables {
namespace {

// Edit and Delete act on selected rows: with none selected they are off, and
// the selected rows' point markers go.
LAOBJ* set_comp_selection_cmds_insensitive() {
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
  disable_controls({"KRO-COMPS-12-PB", "KRO-COMPS-13-PB"});
  return lisp::t();
}

}  // namespace

void register_components_panel_functions() {
  def("SET-COMP-SELECTION-CMDS-INSENSITIVE", "()",
      [](const lisp::Args&) { return set_comp_selection_cmds_insensitive(); });
}

}  // namespace cables
