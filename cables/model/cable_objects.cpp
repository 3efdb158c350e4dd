/*
 * Creates, empties, replaces and looks up the model objects that make up a cable: either one part,
 * or an assembly whose members carry an attribute naming their type. Lookups go through
 * find_cable_obj, which reads that attribute with comp_type_attr, so a member is found by its type
 * and not by its name. A rebuild enters at reset_current_cable, which reuses a cable of the same
 * kind and otherwise creates a new one. Connectors and additional components are set up by
 * setup_addl_part or addl_setup_part. Registration must run first, as it fixes the attribute name
 * and publishes the functions to Lisp.
 */
#include "cables/model/cable_objects.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// Fixed when the cable application loads: a later change of the globals does
// not rename the attribute of cables already typed, nor the logged revision.
std::string& attr_name() {
  // This default stands unless registration finds a string in the global. The function returns a
  // reference so that registration can assign to it.
  static std::string name = "KRO-CABLE";
  return name;
}
std::string& logged_revision() {
  static std::string revision;
  return revision;
}

LAOBJ* elan(std::string_view name) { return frame::sym("ELAN", name); }
bool is_part(LAOBJ* obj) { return truthy(host_call("HOST-INQ-PART-P", {obj})); }
LAOBJ* current_part() { return host_call("HOST-INQ-CURR-PART"); }

// A host command that another area of the host provides, looked up when it is
// called (never interned here, so its own definition can still export it).
LAOBJ* provided_command(std::string_view package, std::string_view name) {
  bool found = false;
  LAOBJ* symbol = lisp::find_symbol(name, package, &found);
  if (!found || !frame::fbound(symbol))
    lisp::error(std::string(package) + "::" + std::string(name) + " is not available in this modeler");
  return symbol;
}

// The tools plug-in's set-obj-sysid when that plug-in is loaded, else null.
LAOBJ* tools_set_obj_sysid() {
  // The answer is a C++ null pointer and not NIL, so the caller can test it directly in an if.
  LAOBJ* package = lisp::find_package("MIRT-TOOLS");
  if (lisp::is_nil(package)) return nullptr;
  bool found = false;
  LAOBJ* symbol = lisp::find_symbol("SET-OBJ-SYSID", package, &found);
  return found && frame::fbound(symbol) ? symbol : nullptr;
}

// Runs body as one host action and hands back the result it set. Bodies that set no result are run
// for their effect only.
LAOBJ* action_result(const host::ActionBodyFn& body) { return host::action_call(body).result.get(); }

// ---------------------------------------------------------------- the attribute

LAOBJ* add_comp_type_attr(LAOBJ* obj, LAOBJ* type, LAOBJ* name) {
  // The type and name go on the instance, the first place comp_type_attr looks.
  return host_call("HOST-ATTACH-ITEM-ATTRIBUTE",
                   {obj, lisp::string(attr_name()), kw("ATTACHMENT"), kw("INSTANCE"), kw("VALUES"),
                    lisp::list({kw("KRO-COMP-TYPE"), type, kw("KRO-COMP-NAME"), name})});
}

// ---------------------------------------------------------------- creating

LAOBJ* create_cable_comp(LAOBJ* owner, LAOBJ* comp, LAOBJ* name) {
  host_call("CREATE_PART", {kw("OWNER"), owner, kw("NAME"), name});
  // The new part is picked up as the current part, so nothing that changes the current part may
  // come between the two calls.
  LAOBJ* part = current_part();
  add_comp_type_attr(part, comp, name);
  return part;
}

// cable_path must be the path name of name under path: the assembly is created from the latter two
// but found again by the former. When that lookup finds nothing the answer is NIL and no solid
// member is made.
LAOBJ* create_cable_assy(LAOBJ* cable_path, LAOBJ* name, LAOBJ* path) {
  LAOBJ* part_number = get_kro_var(kw("PART_NUMBER"));
  if (lisp::is_nil(part_number)) part_number = lisp::string("Cable");
  host_call("CREATE_ASSEMBLY", {kw("OWNER"), path, kw("NAME"), name});
  LAOBJ* assy = host_call("HOST-PATHNAME-TO-OBJ", {cable_path});
  if (lisp::is_nil(assy)) return lisp::nil();
  create_cable_comp(assy, kw("CABLE"), part_number);
  return assy;
}

LAOBJ* create_cable_obj(LAOBJ* cable_path, LAOBJ* type) {
  std::vector<lisp::Ref> names = lisp::to_vector(host_call("HOST-PATHNAME-TO-PATHLIST", {cable_path}));
  // The last name of the path becomes the object's name and the rest its owner: a path list of A,
  // B, W1 gives name W1 under the owner A, B.
  LAOBJ* name = names.empty() ? lisp::nil() : names.back().get();
  if (!names.empty()) names.pop_back();
  LAOBJ* owner = host_call("HOST-PATHLIST-TO-PATHNAME", {lisp::list(names)});
  // A cable built as a part gets no type attribute and needs none, because find_cable_obj answers
  // the part itself. A type other than :PART makes an assembly.
  if (lisp::eq(type, kw("PART"))) {
    return action_result([&](host::ActionBody& body) {
      body.call(oli("CREATE_PART"), {kw("NAME"), name, kw("OWNER"), owner});
      body.set_result(body.call(oli("HOST-INQ-CURR-PART"), {}));
    });
  }
  return action_result([&](host::ActionBody& body) { body.set_result(create_cable_assy(cable_path, name, owner)); });
}

// ---------------------------------------------------------------- resetting and deleting

LAOBJ* reset_cable_comp_obj(LAOBJ* cable, LAOBJ* comp) {
  // Empties the member but keeps the object, so its place in the assembly and its type attribute
  // stay. Both callers in this file make sure beforehand that the member exists.
  LAOBJ* member = find_cable_obj(cable, comp);
  return action_result([&](host::ActionBody& body) {
    if (truthy(body.call(oli("HOST-INQ-EMPTY-PART-P"), {member}))) return;
    // The two removals below work on the current part, so the member has to be made current first.
    body.call(oli("CURRENT_PART"), {member});
    body.call(provided_command("OLI", "REMOVE_FEATURE"), {kw("IN_3D_OBJ"), kw("CURRENT")});
    body.call(provided_command("LINKS-UI", "REMOVE_FACE_REP"), {kw("CURRENT_PART"), kw("FACE_3D"), kw("ALL_3D")});
  });
}

LAOBJ* delete_cable(LAOBJ* cable) {
  return action_result([&](host::ActionBody& body) {
    body.call(frame::sym("FRAME2", "DISPLAY-VALUE"), {lisp::string("converting and updating cable")});
    body.call(oli("DELETE_3D"), {cable});
  });
}

// Keeps the cable when its kind already matches build_method, and then cable_path is not used, so
// the cable is not renamed or moved. Otherwise the cable is deleted and created again at
// cable_path. A build_method other than :PART or :ASSY never matches and ends as a new assembly.
LAOBJ* reset_cable_obj(LAOBJ* cable, LAOBJ* cable_path, LAOBJ* build_method) {
  LAOBJ* method = kw(is_part(cable) ? "PART" : "ASSY");
  if (lisp::eq(method, build_method)) {
    // An assembly whose cable solid member was deleted is given a new one,
    // named as a new assembly's is: after the part number given, else
    // "Cable". An opened cable holds its contents name as its part number,
    // which is its own name when none was given.
    if (lisp::eq(method, kw("ASSY")) && lisp::is_nil(find_cable_obj(cable, kw("CABLE")))) {
      LAOBJ* part_number = get_kro_var(kw("PART_NUMBER"));
      // For a cable named W1, the part number P7 counts as given and names the solid P7, while W1
      // or an empty text gives "Cable".
      bool given = lisp::is_string(part_number) && !lisp::to_utf8(part_number).empty() &&
                   !lisp::equal(part_number, host_call("HOST-INQ-OBJ-BASENAME", {cable}));
      lisp::Ref name(given ? part_number : lisp::string("Cable"));
      // Another member (a connector, a component) may carry that name: the
      // person is told which and how to go on, and nothing is made.
      if (truthy(frame::call(elan("DUPLICATE_NAME"),
                             {frame::call(elan("SEL_ITEM-ITEM"), {cable}), name.get(), kw("PARENT-MODE")}))) {
        show_error(
            format("A part named ~A already exists in ~A, so the cable's solid part cannot take that name: "
                   "enter another part number, then build again",
                   {name.get(), host_call("HOST-INQ-OBJ-PATHNAME", {cable})}));
        // NIL tells the caller that the cable was not made ready. The name is checked before the
        // action starts, so the model is unchanged here.
        return lisp::nil();
      }
      // A new solid member is already empty, so this path skips the reset below. The answer is
      // still the whole cable, not the new member.
      action_result([&](host::ActionBody& body) { body.set_result(create_cable_comp(cable, kw("CABLE"), name)); });
      return cable;
    }
    reset_cable_comp_obj(cable, kw("CABLE"));
    return cable;
  }
  // The old cable has to go first, since its replacement may take the same path name.
  delete_cable(cable);
  return create_cable_obj(cable_path, build_method);
}

// ---------------------------------------------------------------- listing members

LAOBJ* get_cable_components(LAOBJ* cable) {
  if (is_part(cable)) return lisp::list({cable});
  std::vector<lisp::Ref> members;
  // Members come in this fixed order, but a missing one is left out, so a position in the list
  // does not tell the type.
  for (const char* type : {"CONN1", "CONN2", "CABLE"}) {
    LAOBJ* member = find_cable_obj(cable, kw(type));
    if (!lisp::is_nil(member)) members.emplace_back(member);
  }
  return lisp::list(members);
}

LAOBJ* lower_case(LAOBJ* s) { return lisp::string(text::lower(lisp::to_utf8(s))); }

LAOBJ* find_cable_addl_comps(LAOBJ* cable) {
  if (lisp::is_nil(cable)) return lisp::nil();
  // The pattern becomes "comp*", compared in lower case: type :COMP2 matches and :CONN1 does not.
  // A child without a type is compared as "nil" and is passed over.
  LAOBJ* pattern = lower_case(format("~A*", {kw("COMP")}));
  std::vector<lisp::Ref> comps;
  for (LAOBJ* l = host_call("HOST-INQ-OBJ-CHILDREN", {cable}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* type = comp_type_attr(lisp::car(l), kw("KRO-COMP-TYPE"));
    LAOBJ* name = lower_case(format("~A", {type}));
    if (truthy(host_call("HOST-STRING-MATCH-PATTERN-P", {name, pattern}))) comps.emplace_back(lisp::car(l));
  }
  return lisp::list(comps);
}

// ---------------------------------------------------------------- connector and component members

// A member name not yet used under the cable assembly.
LAOBJ* unique_member_name(LAOBJ* cable, LAOBJ* name) {
  if (lisp::is_nil(name)) name = lisp::string("");
  LAOBJ* item = frame::call(elan("SEL_ITEM-ITEM"), {cable});
  if (!truthy(frame::call(elan("DUPLICATE_NAME"), {item, name, kw("PARENT-MODE")}))) return name;
  // When J1 is taken, the host generates a name from the prefix "J1.".
  return host_call("HOST-GEN-OBJ-BASENAME", {kw("PART"), kw("PARENT"), cable, kw("PREFIX"), format("~A.", {name})});
}

// The answer tells the case apart. Without a file, an existing member is deleted and the answer is
// NIL, or T when there was none. With a file, the answer is the part to fill: a new one, or the
// existing member emptied and renamed. A cable that is itself a part is answered unchanged.
LAOBJ* setup_addl_part(LAOBJ* cable, LAOBJ* part_type, bool file_exists, LAOBJ* obj_name) {
  if (is_part(cable)) return cable;
  LAOBJ* name = unique_member_name(cable, obj_name);
  LAOBJ* member = find_cable_obj(cable, part_type);
  if (!file_exists && !lisp::is_nil(member)) {
    action_result([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {member}); });
    return lisp::nil();
  }
  if (file_exists && lisp::is_nil(member)) {
    action_result([&](host::ActionBody& body) { body.set_result(create_cable_comp(cable, part_type, name)); });
    return current_part();
  }
  if (!file_exists) return lisp::t();
  reset_cable_comp_obj(cable, part_type);
  action_result([&](host::ActionBody& body) {
    body.call(oli("CHANGE_NAME_PA"), {kw("PART_ASMB"), member, kw("NAME"), name});
  });
  return member;
}

// Puts an already loaded part in the place of the member of type part_type. A NIL loaded only
// removes the old member. Without a cable, or with one that is a single part, loaded is answered
// untouched.
LAOBJ* addl_setup_part(LAOBJ* cable, LAOBJ* part_type, LAOBJ* loaded, LAOBJ* obj_name) {
  if (lisp::is_nil(cable) || is_part(cable)) return loaded;
  LAOBJ* kept_instance_sysid = lisp::nil();
  LAOBJ* kept_contents_sysid = lisp::nil();
  LAOBJ* old = find_cable_obj(cable, part_type);
  if (!lisp::is_nil(old)) {
    // The stored name is preferred to the object's present name, so a member renamed in the model
    // is still recognized by the name it was set up with.
    LAOBJ* old_name = comp_type_attr(old, kw("KRO-COMP-NAME"));
    if (lisp::is_nil(old_name)) old_name = host_call("HOST-INQ-OBJ-BASENAME", {old});
    // A replacement that keeps the member's name keeps its identity too.
    if (truthy(host_call("HOST-STRING=", {obj_name, old_name}))) {
      // Both ids must be read before the deletion below, after which the old member can no longer
      // be asked.
      kept_contents_sysid = host_call("HOST-INQ-OBJ-CONTENTS-SYSID", {old});
      kept_instance_sysid = host_call("HOST-INQ-OBJ-SYSID", {old});
    }
    // Deleting before unique_member_name runs frees the old name, so a replacement called J1 can
    // be J1 again and gets no suffix.
    action_result([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {old}); });
  }
  if (lisp::is_nil(loaded)) return lisp::nil();
  LAOBJ* name = unique_member_name(cable, obj_name);
  add_comp_type_attr(loaded, part_type, name);
  // The part is renamed before it moves under the cable, so it arrives with a name already checked
  // against the members there.
  host_call("CHANGE_NAME_PA", {kw("PART_ASMB"), loaded, kw("NAME"), name});
  host_call("CHANGE_PA_OWNER", {kw("NEW_OWNER"), cable, kw("PARTS_ASSEMBLIES"), loaded});
  // The part is looked up again at its new place: cable /A/W1 and name J1 give /A/W1/J1.
  LAOBJ* placed =
      host_call("HOST-PATHNAME-TO-OBJ", {format("~A/~A", {host_call("HOST-INQ-OBJ-PATHNAME", {cable}), name})});
  // System ids can only be set through the tools plug-in; without it the
  // member keeps the fresh ids the host gave it.
  if (LAOBJ* set_obj_sysid = tools_set_obj_sysid()) {
    // The kept ids are NIL unless the names matched, so a replacement with another name does not
    // take over the old identity.
    if (!lisp::is_nil(kept_instance_sysid))
      frame::call(set_obj_sysid, {placed, kw("ATTACHMENT"), kw("INSTANCE"), kw("SYSID"), kept_instance_sysid});
    if (!lisp::is_nil(kept_contents_sysid))
      frame::call(set_obj_sysid, {placed, kw("ATTACHMENT"), kw("CONTENTS"), kw("SYSID"), kept_contents_sysid});
  }
  return placed;
}

LAOBJ* log_usage(LAOBJ* comment) {
  bool found = false;
  // Logging is optional: with no such symbol in the package, or one without a function, the call
  // does nothing.
  LAOBJ* hook = lisp::find_symbol("LOG-SRC-USAGE", kPackage, &found);
  if (!found) return lisp::nil();
  return frame::call_if_defined(hook, {kw("VERSION"), lisp::string(logged_revision()), kw("COMMENT"), comment});
}

}  // namespace

// ---------------------------------------------------------------- seams

bool has_path_step(std::string_view pathname) {
  // Compares whole names between slashes: "a/../b" is true at its second name, while "a..b/c" is
  // false. When no further slash is found, min turns the failed search into the end of the text,
  // so the last name is checked too.
  for (std::size_t from = 0; from <= pathname.size();) {
    std::size_t to = std::min(pathname.find('/', from), pathname.size());
    std::string_view name = pathname.substr(from, to - from);
    if (name == "." || name == "..") return true;
    from = to + 1;
  }
  return false;
}

LAOBJ* find_cable_obj(LAOBJ* cable, LAOBJ* comp) {
  if (lisp::is_nil(cable)) return lisp::nil();
  // A single part stands for whichever type is asked, so a request for :CONN1 answers the cable
  // itself. Callers that would delete or replace a connector must rule out a part first.
  if (is_part(cable)) return cable;
  for (LAOBJ* l = host_call("HOST-INQ-OBJ-CHILDREN", {cable}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::eq(comp_type_attr(lisp::car(l), kw("KRO-COMP-TYPE")), comp)) return lisp::car(l);
  return lisp::nil();
}

LAOBJ* comp_type_attr(LAOBJ* obj, LAOBJ* key) {
  LAOBJ* name = lisp::string(attr_name());
  LAOBJ* values = host_call("HOST-INQ-ITEM-ATTRIBUTE", {obj, name, kw("VALUES"), kw("ATTACHMENT"), kw("INSTANCE")});
  // The contents are asked only when the instance has no values at all. A key missing from the
  // instance's values is not looked up there.
  if (lisp::is_nil(values))
    values = host_call("HOST-INQ-ITEM-ATTRIBUTE", {obj, name, kw("VALUES"), kw("ATTACHMENT"), kw("CONTENTS")});
  return lisp::plist_get(values, key);
}

// cable_name is the full path name, not just the last name: it is split into owner and name when a
// cable has to be created.
LAOBJ* reset_current_cable(LAOBJ* cable, LAOBJ* cable_name, LAOBJ* build_method) {
  if (is_sel_item(cable)) return reset_cable_obj(cable, cable_name, build_method);
  return create_cable_obj(cable_name, build_method);
}

void register_cable_object_functions() {
  LAOBJ* name = kvalue("*KRO-CABLE-ATTR-NAME*");
  // A global that is not a string leaves the default attribute name in force.
  if (lisp::is_string(name)) attr_name() = lisp::to_utf8(name);
  LAOBJ* revision = kvalue("*LUMOCABLEREV*");
  logged_revision() = lisp::is_string(revision) ? lisp::to_utf8(revision) : std::string();

  def("KRO-RESET-CURRENT-CABLE", "(cable cable-name build-method)",
      [](const Args& a) { return reset_current_cable(a["cable"], a["cable-name"], a["build-method"]); });
  def("KRO-CREATE-CABLE-OBJ", "(cable-path type)",
      [](const Args& a) { return create_cable_obj(a["cable-path"], a["type"]); });
  def("KRO-CREATE-CABLE-ASSY", "(cable-path name path)",
      [](const Args& a) { return create_cable_assy(a["cable-path"], a["name"], a["path"]); });
  def("KRO-CREATE-CABLE-COMP", "(owner comp name)",
      [](const Args& a) { return create_cable_comp(a["owner"], a["comp"], a["name"]); });
  // The default applies only when :val is left out; a NIL passed explicitly is looked up as the
  // key.
  def("KRO-INQ-COMP-TYPE-ATTR", "(obj &key (val :kro-comp-type))",
      [](const Args& a) { return comp_type_attr(a["obj"], a.supplied("val") ? a["val"] : kw("KRO-COMP-TYPE")); });
  def("KRO-ADD-COMP-TYPE-ATTR", "(obj comp-type comp-name)",
      [](const Args& a) { return add_comp_type_attr(a["obj"], a["comp-type"], a["comp-name"]); });
  def("KRO-RESET-CABLE-OBJ", "(cable cable-path build-method)",
      [](const Args& a) { return reset_cable_obj(a["cable"], a["cable-path"], a["build-method"]); });
  def("KRO-DELETE-CABLE", "(cable)", [](const Args& a) { return delete_cable(a["cable"]); });
  def("KRO-RESET-CABLE-COMP-OBJ", "(cable comp)",
      [](const Args& a) { return reset_cable_comp_obj(a["cable"], a["comp"]); });
  def("KRO-GET-CABLE-COMPONENTS", "(cable)", [](const Args& a) { return get_cable_components(a["cable"]); });
  def("KRO-FIND-CABLE-OBJ", "(cable &key comp)", [](const Args& a) { return find_cable_obj(a["cable"], a["comp"]); });
  def("KRO-FIND-CABLE-ADDL-COMPS", "(cable)", [](const Args& a) { return find_cable_addl_comps(a["cable"]); });
  def("KRO-SETUP-ADDL-PART", "(cable part-type file-exists obj-name)", [](const Args& a) {
    return setup_addl_part(a["cable"], a["part-type"], truthy(a["file-exists"]), a["obj-name"]);
  });
  def("KRO-ADDL-SETUP-PART", "(cable part-type loaded-obj obj-name)",
      [](const Args& a) { return addl_setup_part(a["cable"], a["part-type"], a["loaded-obj"], a["obj-name"]); });
  def("KRO-LOG-USAGE", "(comment)", [](const Args& a) { return log_usage(a["comment"]); });
}

}  // namespace cables
