// A module of one caller dialog for the editor scenarios, loaded beside the
// cable plug-in until the main dialog calls the editors by name:
//
//   pet_caller   terminating action; :edit starts rigid_cable_edit_point on
//                the rows of pet::*edit-rows*, :edit_i starts
//                rigid_cable_edit_i_point on the vertex pet::*i-vertex*; the
//                editor's result is printed as the caller receives it;
//                :name is an option of the caller (an exit input of the
//                editors).
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"

namespace {

using namespace host::dialogs;

constexpr const char* kPackage = "POINT-EDITOR-TESTS";

void output(const std::string& text) { host::message_log().add(host::MessageKind::output, text); }

void add_editor(DialogDecl& d, const char* var, const char* editor, const char* key, const char* start) {
  VarDecl& v = d.add(var, UiType::invisible, ValueType::list);
  v.input.kind = InputKind::subdialog;
  v.input.subdialog = editor;
  std::string k = key, s = start;
  v.input.start_data = [k, s](DialogRun&) {
    return lisp::Ref(lisp::list({lisp::keyword(k), lisp::symbol_value(lisp::symbol(s, kPackage))}));
  };
  std::string shown = editor;
  auto report = [shown](DialogRun&) {
    LAOBJ* last = lisp::call_checked(lisp::symbol("LAST_TRANSF_RESULT", "FRAME2"), {}).value();
    output(shown + " answered " + lisp::prin1(last));
  };
  v.after_input = report;
  v.on_not_ok = report;
  v.on_no_result = [shown](DialogRun&) { output(shown + " answered nothing"); };
}

}  // namespace

extern "C" int init_load_init() {
  lisp::make_package(kPackage, {"PET"}, {"LISP", "OLI"});
  lisp::set_symbol_value(lisp::symbol("*EDIT-ROWS*", kPackage), lisp::integer(0));
  lisp::set_symbol_value(lisp::symbol("*I-VERTEX*", kPackage), lisp::nil());
  DialogDecl d;
  d.name = "pet_caller";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.top_prompt = "Call an editor, or click OK";
  add_editor(d, "edit", "rigid_cable_edit_point", "EDIT_ROW", "*EDIT-ROWS*");
  add_editor(d, "edit_i", "rigid_cable_edit_i_point", "EDIT-I-POINT", "*I-VERTEX*");
  VarDecl& name = d.add("name", UiType::toggle_data, ValueType::string);
  name.prompt = "Enter a name";
  d.ok_action = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  declare_dialog(std::move(d));
  return 1;
}
