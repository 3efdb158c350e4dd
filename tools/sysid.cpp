/*
 * Sets the system id of a kernel entity from Lisp, on two levels. SET-OBJ-SYSID resolves a
 * selection item to its instance or shared contents, then calls set_sysid_fnc directly, which
 * builds the id from the text and stores it on the entity. One initializer registers that native
 * function and has the host load the module file, while the other defines, exports and documents
 * SET-OBJ-SYSID.
 */
#include "tools/sysid.h"

#include "frame/host_calls.h"
#include "frame/loadmodule.h"
#include "host/plugin/kernel_entities.h"
#include "tools/function_docs.h"

namespace {

constexpr const char* kDocumentation = R"(Set the sysid of an object or objects's contents.

- **obj** {SEL_ITEM}: the object.
- **attachment** {keyword}: `:instance` the sysid is set for this instance; `:contents` the sysid is set for the
  objects shared contents.
- **sysid** {string}: the new sysid.

Returns `T` if the sysid was set successfully, `nil` when no attachment or no sysid is given.)";

LAOBJ* elan(const char* name) { return frame::sym("ELAN", name); }

// The instance the selection item names, or the contents shared behind it.
lisp::Values set_obj_sysid(const lisp::Args& a) {
  LAOBJ* attachment = a["attachment"];
  // Stays nil for an omitted or unknown attachment, so the call then answers nil with no entity
  // touched.
  LAOBJ* target = lisp::nil();
  if (lisp::eq(attachment, frame::kw("CONTENTS")))
    target = frame::call(elan("INQ_SHARED_DATA"), {frame::call(elan("SEL_ITEM-ITEM"), {a["obj"]})});
  else if (lisp::eq(attachment, frame::kw("INSTANCE")))
    target = frame::call(elan("SEL_ITEM-ITEM"), {a["obj"]});
  if (lisp::is_nil(target)) return lisp::nil();
  // Mirrors the Lisp argument list (entity :sysid text); the keyword counts too, which makes the 3
  // that set_sysid_fnc demands.
  LAOBJ* args[] = {target, frame::kw("SYSID"), a["sysid"]};
  return tools::set_sysid_fnc(3, args);
}

}  // namespace

namespace tools {

LAOBJ* set_sysid_fnc(int narg, LAOBJ** args) {
  if (narg != 3) host_error_wrong_argument_count("SET-ENTITY-SYSID");
  LAOBJ* text = args[2];
  // Tested before the entity is converted, so a NIL text answers NIL whatever the first argument
  // is.
  if (host_null(text)) return host_nil();
  SIMPLE_ENTITY entity = object_to_entity(args[0]);
  // The text is read before the change is announced: a text of a wrong kind
  // leaves nothing recorded.
  if (!lisp::is_string(text)) host_error_type(text, "STRING");
  std::wstring sysid = object_to_string(text);
  // The change is logged before set_id alters the entity.
  entity.log_change(1);
  ENTITYID base(0, 0);
  ENTITYID id = ENTITYID::create_sysid(base, sysid);
  entity.set_id(ENTITYID_PUB(id));
  return host_t();
}

}  // namespace tools

extern "C" int sysid_lisp_initialize() {
  make_keyword("SYSID");
  make_package_function("SET-ENTITY-SYSID", tools::set_sysid_fnc, LOADMODULE::instance()->get_main_package(), 1);
  return hcl_load_and_compile_lisp("mirt_tools/lsp/sysid", "mirt_tools/l", false, true);
}

extern "C" int sysid_initialize(char*, int, LAOBJ*) {
  LAOBJ* symbol = lisp::defun(frame::main_package(), "SET-OBJ-SYSID", "(obj &key attachment sysid)", set_obj_sysid);
  lisp::export_symbol(symbol);
  tools::set_function_documentation(symbol, kDocumentation);
  return 1;
}
