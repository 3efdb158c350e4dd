/*
 * Builds one dialog declaration in a local and hands it over, so a test or module has to call this
 * before it feeds "comp_caller" to the runtime.
 */
#include "tests/cables/dialogs/components/component_caller.h"

#include <string>

#include "host/plugin/dialog_decl.h"

namespace component_tests {

using namespace host::dialogs;

void declare_component_caller() {
  DialogDecl d;
  d.name = "comp_caller";
  d.package = "CL-USER";
  d.kind = DialogKind::terminating;
  d.top_prompt = "Edit the components, or complete";
  VarDecl& edit = d.add("comp_edit", UiType::invisible, ValueType::list);
  edit.input.kind = InputKind::subdialog;
  edit.input.subdialog = "rigid_cable_edit_comp";
  // Prints the sub-dialog's answer in Lisp form, so an accepted edit gives "Components edited: T",
  // which the tests compare exactly.
  edit.after_input = [](DialogRun& run) {
    lisp::call_checked(lisp::symbol("HOST-DISPLAY-MESSAGE", "OLI"),
                       {lisp::string("Components edited: " + lisp::prin1(run.get("comp_edit")))});
  };
  // Nothing is left to do on completion: the sub-dialog's own accept has already written the rows.
  d.ok_action = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  // The move comes last because edit still refers to the variable added to d.
  declare_dialog(std::move(d));
}

}  // namespace component_tests
