/*
 * Keeps the list of optional dialog fields to show and adds a cable entry to the structure
 * browser's popup menu. Registration defines three Lisp functions, and the load's last step calls
 * the first of them with no arguments, so registration has to come before it. The popup entry
 * holds the other two by symbol: one tests whether a node is a cable, the other puts the dialog's
 * command for that node into the host's buffer.
 */
#include "cables/dialogs/main/browser_entry.h"

#include <string>
#include <vector>

#include "cables/model/package.h"
#include "host/plugin/text.h"

namespace cables {

namespace {

using lisp::Args;
using lisp::Values;

// The ten optional fields in the order their flags are stored, with the
// flag a call that omits them stores.
struct Field {
  const char* key;
  bool shown;
};
// The lower-cased key is the argument name looked up in a call, so keys and defaults must agree
// with the lambda list registered below.
constexpr Field kFields[] = {{"CREATOR", false},         {"CREATE_DATE", false},    {"PART_NUMBER", false},
                             {"PART_REV", false},        {"WRITE_BND", true},       {"BND_FILE", true},
                             {"COPILOT_AUTODIR", false}, {"CABLE_FEEDBACK", false}, {"MTBAR_MODE", true},
                             {"CHECK_RULES", false}};

LAOBJ* set_ui_visibility(const Args& a) {
  LAOBJ* visible = kvalue("*KRO-UI-VISIBLE*");
  std::vector<lisp::Ref> items;
  for (const Field& f : kFields) {
    std::string arg = text::lower(f.key);
    // An omitted field goes back to its default, not to its former value: a call with only
    // :creator t also stores PART_NUMBER as NIL and WRITE_BND as T.
    LAOBJ* flag = a.supplied(arg) ? a[arg] : frame::boolean(f.shown);
    items.emplace_back(kw(f.key));
    items.emplace_back(frame::boolean(!lisp::is_nil(flag)));
  }
  // Keys this call does not know stay as they were.
  std::vector<lisp::Ref> rest = lisp::to_vector(visible);
  // The old list is read as key and value pairs; a last key without a value is dropped.
  for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
    bool known = false;
    for (const Field& f : kFields)
      if (lisp::eq(rest[i], kw(f.key))) known = true;
    if (!known) {
      items.push_back(rest[i]);
      items.push_back(rest[i + 1]);
    }
  }
  LAOBJ* list = lisp::list(items);
  lisp::set_symbol_value(ksym("*KRO-UI-VISIBLE*"), list);
  return list;
}

LAOBJ* node_object(LAOBJ* node) {
  LAOBJ* path = frame::call(frame::sym("G-BROWSER", "BROWSERNODE-OBJPATH"), {node});
  return host_call("HOST-PATHNAME-TO-OBJ", {path});
}

}  // namespace

void register_browser_entry_functions() {
  def("KRO-SET-UI-VISIBILITY",
      "(&key creator create_date part_number part_rev (write_bnd t) (bnd_file t) copilot_autodir cable_feedback "
      "(mtbar_mode t) check_rules)",
      [](const Args& a) -> Values { return set_ui_visibility(a); });
  def("IS-KRO-CABLE-P", "(node &optional ignored)", [](const Args& a) -> Values {
    if (lisp::is_nil(a["node"])) return lisp::nil();
    LAOBJ* obj = node_object(a["node"]);
    if (lisp::is_nil(obj)) return lisp::nil();
    return frame::boolean(frame::truthy(kcall("KRO-CABLE-OBJ-P", {obj})));
  });
  def("BROWSER-CABLE-ACTION", "(node &optional ignored)", [](const Args& a) -> Values {
    LAOBJ* path = frame::call(frame::sym("G-BROWSER", "BROWSERNODE-OBJPATH"), {a["node"]});
    host_call("HOST-PUT-BUFFER", {format("rigid_cable :cable_part ~S", {path})});
    return lisp::nil();
  });
}

void finish_main_dialog_load() {
  kcall("KRO-SET-UI-VISIBILITY");
  kcall("KRO-LOG-USAGE", {lisp::string("load")});
  // The flag is a Lisp symbol's value, set after the entry is added, so a later load in the same
  // host run stops here and adds no second entry.
  if (frame::truthy(kvalue("*LUMO_CABLES-LOADED-BEFORE*"))) return;
  frame::call(frame::sym("G-BROWSER", "HOST-BROWSER-ADD-POPUP-ENTRY"),
              {lisp::string("parcel-gbrowser"), kw("LABEL"), lisp::string("Modify Cable"), kw("IS-ENTRY-VISIBLE"),
               ksym("IS-KRO-CABLE-P"), kw("MENU-ACTION"), ksym("BROWSER-CABLE-ACTION"), kw("PLACE-AT-TOP"), lisp::t()});
  lisp::set_symbol_value(ksym("*LUMO_CABLES-LOADED-BEFORE*"), lisp::t());
}

}  // namespace cables
