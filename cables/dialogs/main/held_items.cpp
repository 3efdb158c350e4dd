#include "cables/dialogs/main/held_items.h"

#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

// An item handle that names nothing in the model any more.
bool gone(LAOBJ* item) { return is_sel_item(item) && !lisp::is_string(host_call("HOST-INQ-OBJ-PATHNAME", {item})); }

void let_reference_go(DialogRun& run) {
  show_error(lisp::string(
      "The reference cable no longer exists: it was deleted while the dialog ran. The length shown is the cable's "
      "own again"));
  run.set("ref_cable", lisp::nil());
  run.value_to_gui("ref_cable");
  run.set_variable_title("ref_cable", "Cable Length");
  frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
  update_len_display(run);
}

}  // namespace

std::string held_items_present(DialogRun& run, const std::string& token) {
  if (text::equal_ignoring_case(token, "cancel")) return {};
  if (gone(run.get("ref_cable"))) let_reference_go(run);
  if (!gone(run.get("cable_part"))) return {};
  LAOBJ* kept = kcall("GET-KRO-CABLE-VAR-PART", {kw("RETURN-NAME"), lisp::t()});
  std::string name = lisp::is_string(kept) ? lisp::to_utf8(kept) : "";
  std::string as_new = name.empty() ? std::string("a new cable: enter its name, then Build or OK builds it")
                                    : "the new cable " + name + ": Build or OK builds it anew";
  std::string why = "The cable part " + name +
                    " no longer exists: it was deleted while the dialog ran, so that input was not carried out. The "
                    "dialog goes on with the cable's points and values as " +
                    as_new + "; cancel puts the model back as it was before the dialog";
  // The dialog holds a name now, as for a cable not built yet.
  kcall("SET-KRO-CABLE-VAR-PART", {lisp::string(name)});
  run.set("cable_part", name.empty() ? lisp::nil() : lisp::string(name));
  run.value_to_gui("cable_part");
  run.set_local("built-in-run", lisp::nil());
  need_cable_build(run, true);
  return why;
}

}  // namespace cables::main_dialog
