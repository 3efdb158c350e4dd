/*
 * Keeps a module's command groups in a registry and shows them in the host's ribbon, toolbox,
 * settings sub-menu and help menu while the module is active. define_activation builds the group
 * definitions and leaves them pending; activation registers them, which declares the commands to
 * the host and records a triplet (module id, extension group, command id) for each. The interface
 * functions then refer to commands by these triplets, so registration has to come before them.
 * State lives in Lisp globals, and the larger steps call one another by Lisp name through
 * call_module, so the registry and interface functions must be defined before activation runs.
 */
#include "frame/template_commands.h"

#include <string>
#include <vector>

#include "frame/host_calls.h"
#include "frame/module_values.h"

namespace frame {

namespace {

// The module's command registry (entries (group-id label-text triplet ...),
// newest first), its pending group definitions and its activation flag are
// globals of its package: they belong to the Lisp session, as the module's
// other values do.
constexpr const char* kRegistry = "*COMMAND-REGISTRY*";
// Holds definitions in the form REGISTER-COMMAND-GROUP takes. A NIL element is allowed and is
// skipped when the list is registered.
constexpr const char* kPending = "*PENDING-COMMAND-GROUPS*";
constexpr const char* kActive = "*MODULE-ACTIVE*";

// These globals get a fresh value at each load, unlike +HOME+ or +MODULE-SETTINGS-DIALOG+, which
// keep a value they already have.
void define(const char* name, LAOBJ* value) {
  lisp::define_special(module_symbol(name), value, lisp::Definition::every_load);
}
void set(const char* name, LAOBJ* value) { lisp::set_symbol_value(module_symbol(name), value); }
bool active() { return truthy(module_value(kActive)); }

// core_config_file defines both this constant and the extension group id, so it has to run before
// anything here that builds a triplet or a ribbon path.
LAOBJ* module_id() { return module_value("+MODULE-ID+"); }
LAOBJ* extension_group() { return module_value("+EXTENSION-CMD-GROUP-ID+"); }
LAOBJ* str(const char* text) { return lisp::string(text); }
bool is(LAOBJ* level, const char* keyword) { return lisp::eq(level, kw(keyword)); }

// The registry entry of a group, or NIL.
LAOBJ* entry(const char* group) { return call_module("GET-AVAILABLE-COMMANDS", {kw(group)}); }
// Two steps of cdr skip the group id and the label: (:HELP "Help" t1 t2) gives t1 and t2. A NIL
// entry gives an empty vector, because the cdr of NIL is NIL.
std::vector<lisp::Ref> triplets(LAOBJ* group_entry) { return lisp::to_vector(lisp::cdr(lisp::cdr(group_entry))); }
// NIL when the group is not registered or has no commands; the settings functions test for this.
LAOBJ* first_triplet(const char* group) { return lisp::car(lisp::cdr(lisp::cdr(entry(group)))); }

LAOBJ* settings_dialog() { return module_value("+MODULE-SETTINGS-DIALOG+"); }
// Read afresh at each use, so a level set by the customization files replaces the default from
// core_config_file.
LAOBJ* level() { return module_value("*USER-INTERFACE-INTEGRATION*"); }

// The ribbon group's place: ("HOSTEXTENSION" module-id).
LAOBJ* group_parent() { return lisp::list({extension_group(), module_id()}); }
LAOBJ* settings_location() { return lisp::list({str("MAIN"), str("MAIN"), str("REGISTERED-SETTINGS")}); }
// One level below settings_location: the extension's own sub-menu, in which the settings items of
// single modules sit.
LAOBJ* settings_submenu() {
  return lisp::list({str("MAIN"), str("MAIN"), str("REGISTERED-SETTINGS"), extension_group()});
}

// ---------------------------------------------------------------- command registry

lisp::Values register_command_group(const lisp::Args& a) {
  // The form is (group-id label-key command-plist ...). Titles, descriptions, images and the label
  // are given as resource keys and are translated here, so the resource file must be loaded by
  // now.
  LAOBJ* definition = a["group-def"];
  // A definition of exactly two elements passes: it registers a group with a label and no
  // triplets.
  if (!lisp::is_list(definition) || lisp::length(definition) < 2)
    lisp::error("REGISTER-COMMAND-GROUP: the group definition ~S needs a group id and a label key", {definition});
  LAOBJ* group_id = lisp::car(definition);
  LAOBJ* label_key = lisp::nth(definition, 1);
  std::vector<lisp::Ref> commands = lisp::to_vector(lisp::cdr(lisp::cdr(definition)));
  // The module id in front keeps equal command ids of different modules apart: CMD-ID
  // "MODULE-DOCS" in a module with id "ABC" becomes "ABC-MODULE-DOCS".
  std::string id_prefix = lisp::to_utf8(module_id()) + "-";
  LAOBJ* group_title = resource("MIRT-CMD-GROUP-TITLE");
  // The second element is a placeholder for the label, filled in after the loop; the triplets are
  // appended behind it.
  std::vector<lisp::Ref> entry_items = {group_id, lisp::nil()};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    LAOBJ* command = commands[i];
    LAOBJ* cmd_id = lisp::plist_get(command, kw("CMD-ID"));
    // A command without CMD-ID yields NIL here and ends in the type error, before the registry is
    // touched.
    if (!lisp::is_string(cmd_id)) lisp::type_error(cmd_id, "STRING");
    LAOBJ* command_id = lisp::string(id_prefix + lisp::to_utf8(cmd_id));
    LAOBJ* title = resource(lisp::plist_get(command, kw("COMMANDTITLE")));
    LAOBJ* description = resource(lisp::plist_get(command, kw("DESCRIPTION")));
    // An image is optional. Its key names a resource that holds the file name, which is then
    // placed in the module's images folder.
    LAOBJ* image_key = lisp::plist_get(command, kw("IMAGE"));
    LAOBJ* image = lisp::nil();
    if (!lisp::is_nil(image_key))
      image = lisp::string(namestring(make_pathname(module_value("+MODULE-IMAGES-DIR+"), resource(image_key))));
    LAOBJ* ui_behavior = lisp::plist_get(command, kw("UI-BEHAVIOR"), kw("DEFAULT"));
    // The host is asked to update unknown commands once per group, with the last command, when the
    // whole group has been declared. For three commands the flags are NIL, NIL, T.
    bool last = i + 1 == commands.size();
    lisp::checked(
        lisp::apply(lisp::symbol("HOST-DEFINE-AVAILABLE-COMMAND", "OLI"),
                    lisp::list({module_id(), extension_group(), command_id, kw("COMMANDTITLE"), title, kw("GROUPTITLE"),
                                group_title, kw("DESCRIPTION"), description, kw("IMAGE"), image, kw("ACTION"),
                                lisp::plist_get(command, kw("ACTION")), kw("UI-BEHAVIOR"), ui_behavior,
                                kw("UPDATE-UNKNOWN-COMMANDS"), last ? lisp::t() : lisp::nil()})));
    // Must hold the same three values as the declaration above, since the host looks the command
    // up by them.
    entry_items.emplace_back(lisp::list({module_id(), extension_group(), command_id}));
  }
  // The finished entry goes to the front of the registry, so a group id registered again hides its
  // older entry in lookups by id, while a walk over the whole registry still meets both.
  entry_items[1] = resource(label_key);
  set(kRegistry, lisp::cons(lisp::list(entry_items), module_value(kRegistry)));
  return module_value(kRegistry);
}

// Without a group id, or with NIL, the answer is the whole registry; otherwise it is the newest
// entry with that id, or NIL. Ids are compared by identity, which suits keywords.
lisp::Values get_available_commands(const lisp::Args& a) {
  LAOBJ* group_id = a["group-id"];
  LAOBJ* registry = module_value(kRegistry);
  if (lisp::is_nil(group_id)) return registry;
  for (LAOBJ* l = registry; lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::eq(lisp::car(lisp::car(l)), group_id)) return lisp::car(l);
  return lisp::nil();
}

// ---------------------------------------------------------------- user-interface integration

LAOBJ* application_of(const lisp::Args& a) { return a.supplied("application") ? a["application"] : str("Modeler"); }

// Builds from the outside in: the tab, the module's group in it, then the buttons, because each
// level names the one above as its parent.
lisp::Values add_module_fluentui(const lisp::Args& a) {
  // The tab is named by the extension group id and not by the module id, so it may exist already
  // from another module; it is then reused.
  if (lisp::is_nil(call_host("OLI", "HOST-FLUENTUI-RIBBON-TAB-EXIST-P", {extension_group()}))) {
    LAOBJ* title = resource("MIRT-CMD-GROUP-TITLE");
    if (kModule.ui_takes_application)
      call_host("OLI", "HOST-FLUENTUI-ADD-RIBBON-TAB",
                {extension_group(), kw("APPLICATION"), application_of(a), kw("TITLE"), title, kw("POSITION"), kw("END"),
                 kw("APPENDUTILITIESGROUP"), lisp::t()});
    else
      call_host(
          "OLI", "HOST-FLUENTUI-ADD-RIBBON-TAB",
          {extension_group(), kw("TITLE"), title, kw("POSITION"), kw("END"), kw("APPENDUTILITIESGROUP"), lisp::t()});
  }
  // An existing group means the buttons were added before. Stopping here keeps a second call from
  // adding them twice.
  if (!lisp::is_nil(call_host("UI", "FLUENTUI-RIBBON-GROUP-EXIST-P", {module_id(), kw("PARENT"), extension_group()})))
    return lisp::nil();
  // The group's launch button opens the settings command; for a module without a settings group
  // NIL is passed.
  call_host("OLI", "HOST-FLUENTUI-ADD-RIBBON-GROUP",
            {module_id(), kw("TITLE"), resource("MODULE-TITLE"), kw("PARENT"), extension_group(),
             kw("LAUNCHBUTTONAVAILCMD"), first_triplet("SETTINGS")});
  LAOBJ* add_button = lisp::symbol("HOST-FLUENTUI-ADD-RIBBON-BUTTON", "OLI");
  auto split_contents = [](const std::vector<lisp::Ref>& commands) {
    std::vector<lisp::Ref> contents;
    for (const lisp::Ref& t : commands) contents.emplace_back(lisp::list({kw("AVAILCMD"), t}));
    return lisp::list(contents);
  };
  // The registry is newest first, so buttons are added in reverse order of registration: own
  // groups A and B, registered in that order, are added as B, then A. Help and settings are left
  // out here because they have places of their own.
  for (const lisp::Ref& group : lisp::to_vector(call_module("GET-AVAILABLE-COMMANDS", {}))) {
    LAOBJ* id = lisp::car(group);
    if (lisp::eq(id, kw("HELP")) || lisp::eq(id, kw("SETTINGS"))) continue;
    std::vector<lisp::Ref> commands = triplets(group);
    // The number of commands picks the shape: four or more share one large split button, a single
    // one gets a large button, two or three get a plain button each, and an empty group adds
    // nothing.
    if (commands.size() >= 4) {
      call(add_button, {kw("PARENT"), group_parent(), kw("SPLITBUTTON"), lisp::t(), kw("LARGEIMAGE"), lisp::t(),
                        kw("LABEL"), lisp::nth(group, 1), kw("CONTENTS"), split_contents(commands)});
    } else if (commands.size() == 1) {
      call(add_button, {kw("PARENT"), group_parent(), kw("LARGEIMAGE"), lisp::t(), kw("AVAILCMD"), commands[0]});
    } else {
      for (const lisp::Ref& t : commands) call(add_button, {kw("PARENT"), group_parent(), kw("AVAILCMD"), t});
    }
  }
  // Help comes after the module's own groups and is a split button whatever its number of
  // commands.
  LAOBJ* help = entry("HELP");
  if (!lisp::is_nil(help))
    call(add_button, {kw("PARENT"), group_parent(), kw("SPLITBUTTON"), lisp::t(), kw("LABEL"), lisp::nth(help, 1),
                      kw("CONTENTS"), split_contents(triplets(help))});
  // The layout is recalculated once, after the last button, rather than per button.
  return call_host("OLI", "HOST-FLUENTUI-RECALC-RIBBON-LAYOUT", {});
}

// Removes the module's group with its buttons but leaves the shared tab, which other modules may
// still use.
lisp::Values destroy_module_fluentui(const lisp::Args&) {
  call_host("UI", "FLUENTUI-DESTROY-RIBBON-GROUP", {module_id(), kw("PARENT"), extension_group()});
  return call_host("OLI", "HOST-FLUENTUI-RECALC-RIBBON-LAYOUT", {});
}

// A module without a settings group (none named, or its commands not yet
// registered) has no settings entry to add or remove: both answer NIL.
lisp::Values register_module_settings_dialog(const lisp::Args&) {
  LAOBJ* triplet = first_triplet("SETTINGS");
  if (lisp::is_nil(triplet)) return lisp::nil();
  LAOBJ* application = lisp::nth(triplet, 0);
  LAOBJ* group = lisp::nth(triplet, 1);
  LAOBJ* command = lisp::nth(triplet, 2);
  // Three cases follow. If the extension's sub-menu does not exist yet, registering the settings
  // creates it with this module's item; if it exists without this command, a button is added to
  // it; if the command is there too, nothing is done and the answer is NIL.
  if (lisp::is_nil(
          call_host("UI", "FLUENTUI-RIBBON-CONTROL-EXIST-P", {extension_group(), kw("PARENT"), settings_location()}))) {
    // The command id serves as the item's name as well, and unregistering finds the item by that
    // name.
    LAOBJ* item =
        lisp::list({kw("ITEMNAME"), command, kw("APPLICATION"), application, kw("GROUP"), group, kw("CMD"), command});
    return call_host(
        "OLI", "HOST-REGISTER-SETTINGS",
        {extension_group(), kw("SUBMENUTITLE"), resource("MIRT-CMD-GROUP-TITLE"), kw("SETTINGS"), lisp::list({item})});
  }
  if (lisp::is_nil(call_host("UI", "FLUENTUI-RIBBON-CONTROL-EXIST-P", {command, kw("PARENT"), settings_submenu()})))
    return call_host("OLI", "HOST-FLUENTUI-ADD-RIBBON-BUTTON",
                     {kw("NAME"), command, kw("PARENT"), settings_submenu(), kw("AVAILCMD"), triplet});
  return lisp::nil();
}

// Works after activation has ended the pending list's life, since the registry keeps its entries
// when the module is switched off.
lisp::Values unregister_module_settings_dialog(const lisp::Args&) {
  LAOBJ* triplet = first_triplet("SETTINGS");
  if (lisp::is_nil(triplet)) return lisp::nil();
  return call_host("OLI", "HOST-UNREGISTER-SETTINGS", {extension_group(), kw("ITEMNAME"), lisp::nth(triplet, 2)});
}

// The help-menu entry is the first help command, which is MODULE-DOCS as command_group_definitions
// orders them.
lisp::Values add_module_fluentui_help(const lisp::Args&) {
  return call_host("OLI", "HOST-FLUENTUI-ADD-HELP-BUTTON", {kw("AVAILCMD"), first_triplet("HELP")});
}

// Has to name the same triplet that was added, so the order of the help commands must not change
// in between.
lisp::Values remove_module_fluentui_help(const lisp::Args&) {
  return call_host("OLI", "HOST-FLUENTUI-REMOVE-HELP-BUTTON", {kw("AVAILCMD"), first_triplet("HELP")});
}

// The registry stores no titles or actions, so they are asked back from the host by triplet and
// picked out of the property list it answers.
LAOBJ* command_data(LAOBJ* triplet, const char* key) {
  LAOBJ* data = call_host("OLI", "HOST-INQ-AVAILABLE-COMMAND-DATA",
                          {lisp::nth(triplet, 0), lisp::nth(triplet, 1), lisp::nth(triplet, 2)});
  return lisp::plist_get(data, kw(key));
}

void add_toolbox_button(LAOBJ* triplet) {
  call_host("UI", "ADD-MFC-TOOLBOX-BUTTON", {command_data(triplet, "TITLE"), command_data(triplet, "ACTION")});
}

// The toolbox has no groups or split buttons here: the commands of the module's own groups become
// single buttons, with help after them.
lisp::Values add_toolbox_commands(const lisp::Args&) {
  for (const lisp::Ref& group : lisp::to_vector(call_module("GET-AVAILABLE-COMMANDS", {}))) {
    LAOBJ* id = lisp::car(group);
    if (lisp::eq(id, kw("HELP")) || lisp::eq(id, kw("SETTINGS"))) continue;
    for (const lisp::Ref& t : triplets(group)) add_toolbox_button(t);
  }
  // The first help command is the help-menu entry.
  std::vector<lisp::Ref> help = triplets(entry("HELP"));
  // Starting at 1 leaves out MODULE-DOCS and adds ABOUT-MODULE. A missing help group gives an
  // empty vector and no pass through the loop.
  for (std::size_t i = 1; i < help.size(); ++i) add_toolbox_button(help[i]);
  return lisp::nil();
}

// Buttons are found by title, the same host data add_toolbox_button used when adding them.
lisp::Values remove_toolbox_commands(const lisp::Args&) {
  for (const lisp::Ref& group : lisp::to_vector(call_module("GET-AVAILABLE-COMMANDS", {}))) {
    if (lisp::eq(lisp::car(group), kw("SETTINGS"))) continue;
    for (const lisp::Ref& t : triplets(group)) call_host("UI", "REMOVE-MFC-TOOLBOX-BUTTON", {command_data(t, "TITLE")});
  }
  return lisp::nil();
}

// Commands are registered and enabled before any button refers to them. On a second activation the
// pending list is empty, so nothing is registered again and the interface is rebuilt from the
// registry of the first.
lisp::Values register_module_user_interface(const lisp::Args& a) {
  call_module("REGISTER-ALL-COMMAND-GROUPS", {});
  call_host("OLI", "HOST-ENABLE-APPLICATION-COMMANDS", {module_id()});
  LAOBJ* ui = level();
  bool with_settings = !lisp::is_nil(settings_dialog());
  if (is(ui, "FLUENTUI")) {
    if (kModule.ui_takes_application)
      call_module("ADD-MODULE-FLUENTUI", {kw("APPLICATION"), application_of(a)});
    else
      call_module("ADD-MODULE-FLUENTUI", {});
    if (with_settings) call_module("REGISTER-MODULE-SETTINGS-DIALOG", {});
    return call_module("ADD-MODULE-FLUENTUI-HELP", {});
  }
  if (is(ui, "TOOLBOX")) {
    if (with_settings) call_module("REGISTER-MODULE-SETTINGS-DIALOG", {});
    call_module("ADD-MODULE-FLUENTUI-HELP", {});
    return call_module("ADD-TOOLBOX-COMMANDS", {});
  }
  // At this level the module gets its settings entry and help button, while its own commands are
  // enabled but get no button.
  if (is(ui, "CUSTOM")) {
    if (with_settings) call_module("REGISTER-MODULE-SETTINGS-DIALOG", {});
    return call_module("ADD-MODULE-FLUENTUI-HELP", {});
  }
  // Any other level leaves the commands registered and enabled without an interface.
  return lisp::nil();
}

// The level is read again here, so it must still be the one used at activation for the matching
// removal to be chosen. Help is removed at every level, and the commands are disabled last, when
// their interface entries have been dealt with.
lisp::Values unregister_module_user_interface(const lisp::Args&) {
  if (!lisp::is_nil(settings_dialog())) call_module("UNREGISTER-MODULE-SETTINGS-DIALOG", {});
  LAOBJ* ui = level();
  if (is(ui, "FLUENTUI"))
    call_module("DESTROY-MODULE-FLUENTUI", {});
  else if (is(ui, "TOOLBOX"))
    call_module("REMOVE-TOOLBOX-COMMANDS", {});
  call_module("REMOVE-MODULE-FLUENTUI-HELP", {});
  return call_host("OLI", "HOST-DISABLE-APPLICATION-COMMANDS", {module_id()});
}

// ---------------------------------------------------------------- activation

// The definitions the activation file builds, in this order: settings (only
// when the module names a settings dialog now), help, the module's own.
LAOBJ* command_group_definitions() {
  LAOBJ* dialog = settings_dialog();
  // Without a dialog this stays NIL and still takes the first place in the list;
  // register_all_command_groups passes over it.
  LAOBJ* settings = lisp::nil();
  if (!lisp::is_nil(dialog))
    settings = lisp::list({kw("SETTINGS"), kw("MIRT-CMD-GROUP-TITLE"),
                           lisp::list({kw("CMD-ID"), str("MODULE-SETTINGS"), kw("COMMANDTITLE"),
                                       kw("SETTINGS-CMD-TITLE"), kw("DESCRIPTION"), kw("SETTINGS-CMD-DESCRIPTION"),
                                       kw("IMAGE"), kw("SETTINGS-CMD-IMAGE"), kw("ACTION"), dialog})});
  LAOBJ* help = lisp::list(
      {kw("HELP"), kw("HELP-CMD-GROUP-TITLE"),
       lisp::list({kw("CMD-ID"), str("MODULE-DOCS"), kw("COMMANDTITLE"), kw("MODULE-TITLE"), kw("DESCRIPTION"),
                   kw("DISPLAY-DOC-CMD-DESCRIPTION"), kw("IMAGE"), kw("DISPLAY-DOC-CMD-IMAGE"), kw("ACTION"),
                   lisp::list({module_symbol("DISPLAY-MODULE-HELP")})}),
       lisp::list({kw("CMD-ID"), str("ABOUT-MODULE"), kw("COMMANDTITLE"), kw("MODULE-ABOUT-CMD-TITLE"),
                   kw("DESCRIPTION"), kw("MODULE-ABOUT-CMD-DESCRIPTION"), kw("IMAGE"), kw("MODULE-ABOUT-CMD-IMAGE"),
                   kw("ACTION"), lisp::list({module_symbol("ABOUT-MODULE")})})});
  // The module's text must read as one list of definitions; its elements follow help directly in
  // the result.
  LAOBJ* own = lisp::checked(lisp::read_from_string(kModule.command_groups)).value();
  return lisp::cons(settings, lisp::cons(help, own));
}

lisp::Values register_all_command_groups(const lisp::Args&) {
  // Emptied before registering: a failing definition is not retried.
  std::vector<lisp::Ref> pending = lisp::to_vector(module_value(kPending));
  set(kPending, lisp::nil());
  for (const lisp::Ref& definition : pending)
    if (!lisp::is_nil(definition)) call_module("REGISTER-COMMAND-GROUP", {definition});
  return lisp::nil();
}

LAOBJ* controller_button() { return call_host("OLI", "HOST-GET-MODULE-CONTROLLER-BUTTON", {module_id()}); }

// The flag makes repeated calls harmless to the interface: while it is set, nothing is registered
// or added again.
lisp::Values activate_module(const lisp::Args&) {
  bool ran = false;
  if (!active()) {
    call_module("REGISTER-MODULE-USER-INTERFACE", {});
    // The button's activation function is ACTIVATE-MODULE itself and the flag is not yet set, so
    // the toggle is set with CALLACTION NIL to keep it from starting a second activation.
    LAOBJ* button = controller_button();
    if (!lisp::is_nil(button)) call_host("OLI", "HOST-SET-TOGGLEBUTTON", {button, kw("CALLACTION"), lisp::nil()});
    set(kActive, lisp::t());
    ran = true;
  }
  // On a repeated call the two kinds of module differ: one answers the flag, hence T, the other
  // answers NIL because this call did no work.
  if (kModule.activate_answers_flag) return module_value(kActive);
  return ran ? lisp::t() : lisp::nil();
}

// Works whatever the flag: before the first activation it removes what
// exists (the help-menu entry, the toolbox buttons it finds) and answers T.
lisp::Values deactivate_module(const lisp::Args&) {
  call_module("UNREGISTER-MODULE-USER-INTERFACE", {});
  // As in activation, the toggle is reset without its action, which would call this function
  // again.
  LAOBJ* button = controller_button();
  if (!lisp::is_nil(button)) call_host("OLI", "HOST-RESET-TOGGLEBUTTON", {button, kw("CALLACTION"), lisp::nil()});
  set(kActive, lisp::nil());
  return lisp::t();
}

lisp::Values module_active_p(const lisp::Args&) { return boolean(active()); }

}  // namespace

void define_command_registry() {
  define(kRegistry, lisp::nil());
  LAOBJ* package = main_package();
  lisp::defun(package, "REGISTER-COMMAND-GROUP", "(group-def)", register_command_group);
  lisp::defun(package, "GET-AVAILABLE-COMMANDS", "(&optional group-id)", get_available_commands);
}

void define_user_interface_functions() {
  LAOBJ* package = main_package();
  // The lambda list must agree with the calls in register_module_user_interface, which pass
  // :APPLICATION under the same condition.
  const char* with_application = kModule.ui_takes_application ? "(&key application)" : "()";
  lisp::defun(package, "ADD-MODULE-FLUENTUI", with_application, add_module_fluentui);
  lisp::defun(package, "DESTROY-MODULE-FLUENTUI", "()", destroy_module_fluentui);
  lisp::defun(package, "REGISTER-MODULE-SETTINGS-DIALOG", "()", register_module_settings_dialog);
  lisp::defun(package, "UNREGISTER-MODULE-SETTINGS-DIALOG", "()", unregister_module_settings_dialog);
  lisp::defun(package, "ADD-MODULE-FLUENTUI-HELP", "()", add_module_fluentui_help);
  lisp::defun(package, "REMOVE-MODULE-FLUENTUI-HELP", "()", remove_module_fluentui_help);
  lisp::defun(package, "ADD-TOOLBOX-COMMANDS", "()", add_toolbox_commands);
  lisp::defun(package, "REMOVE-TOOLBOX-COMMANDS", "()", remove_toolbox_commands);
  lisp::defun(package, "REGISTER-MODULE-USER-INTERFACE", with_application, register_module_user_interface);
  lisp::defun(package, "UNREGISTER-MODULE-USER-INTERFACE", "()", unregister_module_user_interface);
}

void define_activation() {
  // The definitions are built now, so a settings dialog named later in the session gets no
  // settings group until this runs again.
  define(kPending, command_group_definitions());
  define(kActive, lisp::nil());
  LAOBJ* package = main_package();
  lisp::defun(package, "REGISTER-ALL-COMMAND-GROUPS", "()", register_all_command_groups);
  lisp::defun(package, "MODULE-ACTIVE-P", "()", module_active_p);
  lisp::defun(package, "ACTIVATE-MODULE", "()", activate_module);
  lisp::defun(package, "DEACTIVATE-MODULE", "()", deactivate_module);
  // A button that exists already is kept, so loading the file again adds no second one. It refers
  // to the functions by symbol and therefore calls their current definitions.
  if (kModule.controller_button && lisp::is_nil(controller_button()))
    call_host("OLI", "HOST-INSERT-MODULE-CONTROLLER-BUTTON",
              {module_id(), str("MIRT-EXTENSION-MODULES"), kw("MODULETITLE"), resource("MODULE-TITLE"), kw("PAGETITLE"),
               resource("EXTENSION-MODULES-PAGE-TITLE"), kw("ACTIVATIONFUNCTION"),
               lisp::list({module_symbol("ACTIVATE-MODULE")}), kw("DEACTIVATIONFUNCTION"),
               lisp::list({module_symbol("DEACTIVATE-MODULE")})});
}

}  // namespace frame
