#include "cables/dialogs/main/browser_entry.h"

#include <string>

#include "cables/model/package.h"
#include "host/plugin/text.h"

namespace cables {

namespace {

using lisp::Args;
using lisp::Values;

// The configurable fields in their stored order, with the flag a call that
// leaves one out gives it.
struct Flag {
  const char* key;
  bool shown;
};
constexpr Flag kFlags[] = {{"creator", false},         {"create_date", false},    {"part_number", false},
                           {"part_rev", false},        {"write_bnd", true},       {"bnd_file", true},
                           {"copilot_autodir", false}, {"cable_feedback", false}, {"mtbar_mode", true},
                           {"check_rules", false}};

LAOBJ* set_ui_visibility(const Args& a) {
  LAOBJ* visible = kvalue("*KRO-UI-VISIBLE*");
  for (const Flag& f : kFlags) {
    LAOBJ* flag = a.supplied(f.key) ? frame::boolean(truthy(a[f.key])) : frame::boolean(f.shown);
    visible = lisp::plist_put(visible, kw(text::upper(f.key)), flag);
  }
  lisp::set_symbol_value(ksym("*KRO-UI-VISIBLE*"), visible);
  return visible;
}

LAOBJ* node_object(LAOBJ* node) {
  return host_call("HOST-PATHNAME-TO-OBJ", {frame::call(frame::sym("G-BROWSER", "BROWSERNODE-OBJPATH"), {node})});
}

}  // namespace

void register_browser_entry() {
  std::string lambda_list = "(&key";
  for (const Flag& f : kFlags) lambda_list += std::string(" ") + f.key;
  def("KRO-SET-UI-VISIBILITY", lambda_list + ")", [](const Args& a) -> Values { return set_ui_visibility(a); });
  def("IS-KRO-CABLE-P", "(node &optional ignored)", [](const Args& a) -> Values {
    if (lisp::is_nil(a["node"])) return lisp::nil();
    LAOBJ* object = node_object(a["node"]);
    return frame::boolean(!lisp::is_nil(object) && truthy(kcall("KRO-CABLE-OBJ-P", {object})));
  });
  def("BROWSER-CABLE-ACTION", "(node &optional ignored)", [](const Args& a) -> Values {
    LAOBJ* path = frame::call(frame::sym("G-BROWSER", "BROWSERNODE-OBJPATH"), {a["node"]});
    return host_call("HOST-PUT-BUFFER", {format("rigid_cable :cable_part ~S", {path})});
  });
  kcall("KRO-SET-UI-VISIBILITY");
  if (truthy(kvalue("*LUMO_CABLES-LOADED-BEFORE*"))) return;
  frame::call(frame::sym("G-BROWSER", "HOST-BROWSER-ADD-POPUP-ENTRY"),
              {lisp::string("parcel-gbrowser"), kw("LABEL"), lisp::string("Modify Cable"), kw("IS-ENTRY-VISIBLE"),
               ksym("IS-KRO-CABLE-P"), kw("MENU-ACTION"), ksym("BROWSER-CABLE-ACTION"), kw("PLACE-AT-TOP"), lisp::t()});
  lisp::set_symbol_value(ksym("*LUMO_CABLES-LOADED-BEFORE*"), lisp::t());
}

}  // namespace cables
