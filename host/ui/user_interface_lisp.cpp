// The Lisp names of the recorded user interface: the calls modules make
// (commands, module controller, ribbon, settings sub-menu, help menu, toolbox,
// application data, web browser), and the host's own calls with which tests
// and modeler scripts list the interface and press its buttons
// (OLI::HOST-UI-LIST, OLI::HOST-UI-PRESS-...).
#include <filesystem>

#include "host/lisp/bridge.h"
#include "host/runtime/startup.h"
#include "host/ui/user_interface.h"

namespace host {
namespace {

// wrap and unwrap must be given the same tag, or a button handle cannot be turned back into its
// id.
constexpr const char* kButtonTag = "module-controller-button";

// The lenient reader, for titles and optional texts: NIL becomes the empty string, a symbol gives
// its text, and other values are printed, so 42 reads as "42".
std::string text_of(LAOBJ* x) {
  if (lisp::is_nil(x)) return {};
  if (lisp::is_string(x) || lisp::is_symbol(x)) return lisp::to_utf8(x);
  return lisp::princ(x);
}

// The strict reader, for the ids and names that records are looked up by: a symbol or NIL raises a
// type error instead of being turned into text that matches nothing.
std::string string_arg(LAOBJ* x) {
  if (!lisp::is_string(x)) lisp::type_error(x, "STRING");
  return lisp::to_utf8(x);
}

// A command triplet: (application group command), three strings.
CommandName command_of(LAOBJ* triplet) {
  // The length is checked first and the elements next, so the three reads at the end cannot miss.
  // ("LUMO" "CABLES" "route") gives application LUMO, group CABLES, id route. NIL has length 0 and
  // is refused, which makes a left-out command an error for callers that do not test for it.
  if (!lisp::is_list(triplet) || lisp::length(triplet) != 3)
    lisp::type_error(triplet, "(CONS STRING (CONS STRING (CONS STRING NULL)))");
  for (LAOBJ* l = triplet; lisp::is_cons(l); l = lisp::cdr(l))
    if (!lisp::is_string(lisp::car(l))) lisp::type_error(triplet, "(CONS STRING (CONS STRING (CONS STRING NULL)))");
  return {lisp::to_utf8(lisp::nth(triplet, 0)), lisp::to_utf8(lisp::nth(triplet, 1)),
          lisp::to_utf8(lisp::nth(triplet, 2))};
}

// A parent given as one name or as a list of names from the top.
std::vector<std::string> path_of(LAOBJ* parent) {
  // NIL becomes the empty path, which find_control resolves to the ribbon itself. "MAIN" is one
  // step down, ("MAIN" "TOOLS") two.
  if (lisp::is_nil(parent)) return {};
  if (lisp::is_string(parent)) return {lisp::to_utf8(parent)};
  std::vector<std::string> path;
  for (const lisp::Ref& r : lisp::to_vector(parent)) {
    if (!lisp::is_string(r)) lisp::type_error(parent, "(OR STRING LIST)");
    path.push_back(lisp::to_utf8(r));
  }
  return path;
}

LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

// Shared by registering and unregistering, so both look in the same place. When ensure_path has to
// make it, the first MAIN is a tab and the second a menu inside that tab.
const std::vector<std::string>& settings_location() {
  static const std::vector<std::string> path = {"MAIN", "MAIN", "REGISTERED-SETTINGS"};
  return path;
}

// For calls that cannot go on without a parent; the existence and removal calls use find_control
// directly and answer NIL instead. The pointer leads into the ribbon's vectors, so use it before
// another change to the tree above it.
UiControl* parent_control(LAOBJ* parent, const char* caller) {
  std::vector<std::string> path = path_of(parent);
  UiControl* at = user_interface().find_control(path);
  if (!at) lisp::error("~A: no ribbon control ~S", {lisp::string(caller), parent});
  return at;
}

// Removes the first child of that name and returns at once, as the erase invalidates the iterator.
// Of several split buttons sharing a label, one call takes away one.
bool remove_child(UiControl& parent, const std::string& name) {
  for (auto it = parent.children.begin(); it != parent.children.end(); ++it)
    if (it->name == name) {
      parent.children.erase(it);
      return true;
    }
  return false;
}

// The whole control is exchanged, children included: adding a group again under the same id keeps
// its place among its siblings but empties it of its buttons.
void add_or_replace(UiControl& parent, UiControl control) {
  if (UiControl* existing = parent.child(control.name)) {
    *existing = std::move(control);
    return;
  }
  parent.children.push_back(std::move(control));
}

// The handle owns a copy of the id, not a pointer to the button, because buttons lie in vectors
// that move them when they grow. The deleter given to wrap frees that copy.
LAOBJ* button_handle(const std::string& id) {
  return lisp::wrap(new std::string(id), kButtonTag, [](void* p) { delete static_cast<std::string*>(p); });
}

// The id is looked up afresh on each use, so a handle that outlives its button, for instance after
// clear(), raises an error rather than reaching freed memory. The reference is good until the
// button lists change.
ToggleButton& toggle_of(LAOBJ* handle) {
  const auto* id = static_cast<const std::string*>(lisp::unwrap(handle, kButtonTag));
  ToggleButton* b = user_interface().find_toggle(*id);
  if (!b) lisp::error("The module-controller button ~A no longer exists", {lisp::string(*id)});
  return *b;
}

LAOBJ* switch_toggle(const lisp::Args& a, bool on) {
  ToggleButton& b = toggle_of(a["button"]);
  // Leaving :callaction out means yes; an explicit NIL is what switches the button silently.
  bool call_action = !a.supplied("callaction") || !lisp::is_nil(a["callaction"]);
  // A button already in the wanted state answers T and its form is not run again, so repeated set
  // calls activate a module once.
  if (b.set == on) return lisp::t();
  b.set = on;
  if (!call_action) return lisp::t();
  // Held in its own reference because the form may insert buttons and so move b. The state is
  // already switched here and stays so if the form fails.
  lisp::Ref form = on ? b.activation : b.deactivation;
  return run_form(form);
}

// ------------------------------------------------------------ listing

const char* kind_keyword(const UiControl& c) {
  switch (c.kind) {
    case UiControl::Kind::tab:
      return "TAB";
    case UiControl::Kind::group:
      return "GROUP";
    case UiControl::Kind::button:
      return c.large_image ? "LARGE-BUTTON" : "BUTTON";
    case UiControl::Kind::split_button:
      return c.large_image ? "LARGE-SPLIT-BUTTON" : "SPLIT-BUTTON";
    case UiControl::Kind::menu:
      return "MENU";
    case UiControl::Kind::menu_item:
      return "ITEM";
    case UiControl::Kind::root:
      return "RIBBON";
  }
  return "CONTROL";
}

// (:GROUP "LUMO_CABLES" "Title" :LAUNCH "cmd" children...), (:LARGE-BUTTON "cmd"),
// (:SPLIT-BUTTON "Label" "cmd" "cmd"), (:ITEM "name" "cmd").
LAOBJ* describe_control(const UiControl& c) {
  // Own fields come first and children last, so a reader can tell them apart: strings and keywords
  // belong to the control, lists are its children. A menu reads (:MENU "CAB" "Cables" (:ITEM
  // "Colors" "cab_colors")).
  std::vector<lisp::Ref> items;
  items.emplace_back(lisp::keyword(kind_keyword(c)));
  switch (c.kind) {
    case UiControl::Kind::button:
      items.emplace_back(lisp::string(c.has_command ? c.command.id : c.name));
      break;
    case UiControl::Kind::split_button:
      items.emplace_back(lisp::string(c.title));
      for (const CommandName& item : c.contents) items.emplace_back(lisp::string(item.id));
      break;
    case UiControl::Kind::menu_item:
      items.emplace_back(lisp::string(c.name));
      items.emplace_back(lisp::string(c.command.id));
      break;
    default:
      items.emplace_back(lisp::string(c.name));
      items.emplace_back(lisp::string(c.title));
      // In a group has_command means a launch button, so :LAUNCH and its id appear only then and
      // the list is two items shorter without one.
      if (c.kind == UiControl::Kind::group && c.has_command) {
        items.emplace_back(lisp::keyword("LAUNCH"));
        items.emplace_back(lisp::string(c.command.id));
      }
      break;
  }
  for (const UiControl& child : c.children) items.emplace_back(describe_control(child));
  return lisp::list(items);
}

LAOBJ* describe(LAOBJ* what, LAOBJ* path_list) {
  UserInterface& ui = user_interface();
  // A value that is not a keyword leaves the area empty and so ends in the error branch, which
  // prints it. The path matters to :RIBBON alone.
  std::string area = lisp::is_keyword(what) ? lisp::symbol_name(what) : "";
  std::vector<lisp::Ref> out;
  if (area == "COMMANDS") {
    for (const AvailableCommand& c : ui.commands())
      out.emplace_back(
          lisp::list({lisp::string(c.name.id), lisp::keyword("TITLE"), lisp::string(c.title), lisp::keyword("ENABLED"),
                      boolean(ui.enabled(c.name)), lisp::keyword("ACTION"), c.action.get()}));
  } else if (area == "RIBBON") {
    // The &rest arguments arrive as one list, so :RIBBON "MAIN" "TOOLS" walks two names down.
    // Names given as a nested list raise a type error in path_of.
    std::vector<std::string> path = path_of(path_list);
    const UiControl* at = ui.find_control(path);
    if (!at) return lisp::nil();
    // With a path the answer is that one control's description. Without one it is a list of
    // descriptions of the top-level controls, and the root itself does not appear.
    if (!path.empty()) return describe_control(*at);
    for (const UiControl& c : at->children) out.emplace_back(describe_control(c));
  } else if (area == "HELP-MENU") {
    for (const CommandName& c : ui.help_menu) out.emplace_back(lisp::string(c.id));
  } else if (area == "TOOLBOX") {
    for (const ToolboxButton& b : ui.toolbox) out.emplace_back(lisp::list({lisp::string(b.title), b.action.get()}));
  } else if (area == "MODULE-CONTROLLER") {
    for (const ControllerPage& page : ui.controller_pages) {
      std::vector<lisp::Ref> items = {lisp::string(page.name), lisp::string(page.title)};
      for (const ToggleButton& b : page.buttons)
        items.emplace_back(
            lisp::list({lisp::string(b.id), lisp::string(b.module_title), lisp::keyword(b.set ? "ON" : "OFF")}));
      out.emplace_back(lisp::list(items));
    }
  } else if (area == "APPLICATION-DATA") {
    for (const ApplicationData& d : ui.application_data)
      out.emplace_back(
          lisp::list({lisp::string(d.id), lisp::string(d.name), lisp::string(d.prefix), lisp::string(d.title)}));
  } else if (area == "URLS") {
    for (const DisplayedUrl& u : ui.displayed_urls)
      out.emplace_back(lisp::list({lisp::string(u.url), lisp::keyword(u.found ? "FOUND" : "NOT-FOUND")}));
  } else {
    lisp::error(
        "HOST-UI-LIST: ~S is none of :COMMANDS, :RIBBON, :HELP-MENU, :TOOLBOX, :MODULE-CONTROLLER, "
        ":APPLICATION-DATA, :URLS",
        {what});
  }
  return lisp::list(out);
}

// The local file a file:/// URL names, without its anchor.
std::string file_of_url(const std::string& url) {
  std::string rest = url;
  if (rest.rfind("file://", 0) == 0)
    rest = rest.substr(7);
  else
    return {};
  std::size_t hash = rest.find('#');
  if (hash != std::string::npos) rest.resize(hash);
  return rest;
}

void register_commands() {
  lisp::defun("OLI", "HOST-DEFINE-AVAILABLE-COMMAND",
              "(application group id &key commandtitle grouptitle description image action ui-behavior "
              "update-unknown-commands)",
              [](const lisp::Args& a) -> lisp::Values {
                AvailableCommand c;
                // These three strings together are the key: defining the same triplet again
                // replaces the whole record, including texts the new call leaves out.
                c.name = {string_arg(a["application"]), string_arg(a["group"]), string_arg(a["id"])};
                c.title = text_of(a["commandtitle"]);
                c.group_title = text_of(a["grouptitle"]);
                c.description = text_of(a["description"]);
                c.image = text_of(a["image"]);
                c.action = a["action"];
                // An argument left out becomes :DEFAULT, while an explicit NIL is kept as NIL.
                c.ui_behavior = a.supplied("ui-behavior") ? a["ui-behavior"] : lisp::keyword("DEFAULT");
                c.update_unknown_commands = !lisp::is_nil(a["update-unknown-commands"]);
                user_interface().define_command(std::move(c));
                return lisp::t();
              });
  // Only the application's name is recorded, so this may come before or after its commands are
  // defined. Until it is called, pressing one of those commands answers NIL and runs nothing.
  lisp::defun("OLI", "HOST-ENABLE-APPLICATION-COMMANDS", "(application)", [](const lisp::Args& a) -> lisp::Values {
    user_interface().set_application_enabled(string_arg(a["application"]), true);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-DISABLE-APPLICATION-COMMANDS", "(application)", [](const lisp::Args& a) -> lisp::Values {
    user_interface().set_application_enabled(string_arg(a["application"]), false);
    return lisp::t();
  });
  lisp::defun(
      "OLI", "HOST-INQ-AVAILABLE-COMMAND-DATA", "(application group id)", [](const lisp::Args& a) -> lisp::Values {
        CommandName name{string_arg(a["application"]), string_arg(a["group"]), string_arg(a["id"])};
        const AvailableCommand* c = user_interface().find_command(name);
        if (!c) return lisp::nil();
        // A property list, so callers pick values by keyword. An unknown command has already
        // answered NIL, which keeps it distinct from a command that is merely disabled.
        return lisp::list({lisp::keyword("TITLE"), lisp::string(c->title), lisp::keyword("ACTION"), c->action.get(),
                           lisp::keyword("DESCRIPTION"), lisp::string(c->description), lisp::keyword("IMAGE"),
                           lisp::string(c->image), lisp::keyword("GROUPTITLE"), lisp::string(c->group_title),
                           lisp::keyword("ENABLED"), boolean(user_interface().enabled(name))});
      });
}

void register_module_controller() {
  lisp::defun("OLI", "HOST-GET-MODULE-CONTROLLER-BUTTON", "(id)", [](const lisp::Args& a) -> lisp::Values {
    std::string id = string_arg(a["id"]);
    return user_interface().find_toggle(id) ? button_handle(id) : lisp::nil();
  });
  lisp::defun("OLI", "HOST-INSERT-MODULE-CONTROLLER-BUTTON",
              "(id page &key moduletitle pagetitle activationfunction deactivationfunction)",
              [](const lisp::Args& a) -> lisp::Values {
                std::string id = string_arg(a["id"]);
                std::string page_name = string_arg(a["page"]);
                UserInterface& ui = user_interface();
                // Ids are unique across all pages: a second insert answers a handle to the
                // existing button, leaves its titles, forms and state as they were, and makes no
                // page.
                if (ui.find_toggle(id)) return button_handle(id);
                ControllerPage* page = nullptr;
                for (ControllerPage& p : ui.controller_pages)
                  if (p.name == page_name) page = &p;
                if (!page) {
                  // The page title counts only when the first button creates the page; later
                  // inserts with another title do not change it.
                  ui.controller_pages.push_back(ControllerPage{page_name, text_of(a["pagetitle"]), {}});
                  page = &ui.controller_pages.back();
                }
                // The button starts switched off and neither form runs on insertion; page was set
                // after the push above because growing the list may move the pages.
                page->buttons.push_back(ToggleButton{id, text_of(a["moduletitle"]), a["activationfunction"],
                                                     a["deactivationfunction"], false});
                return button_handle(id);
              });
  lisp::defun("OLI", "HOST-SET-TOGGLEBUTTON", "(button &key callaction)",
              [](const lisp::Args& a) -> lisp::Values { return switch_toggle(a, true); });
  lisp::defun("OLI", "HOST-RESET-TOGGLEBUTTON", "(button &key callaction)",
              [](const lisp::Args& a) -> lisp::Values { return switch_toggle(a, false); });
  lisp::defun("OLI", "HOST-TOGGLEBUTTON-SET-P", "(button)",
              [](const lisp::Args& a) -> lisp::Values { return boolean(toggle_of(a["button"]).set); });
}

void register_ribbon() {
  lisp::defun("OLI", "HOST-FLUENTUI-RIBBON-TAB-EXIST-P", "(tab)", [](const lisp::Args& a) -> lisp::Values {
    const UiControl* tab = user_interface().ribbon().child(string_arg(a["tab"]));
    // The kind is tested too, because a group added without a parent sits at the same level as the
    // tabs.
    return boolean(tab && tab->kind == UiControl::Kind::tab);
  });
  lisp::defun("OLI", "HOST-FLUENTUI-ADD-RIBBON-TAB", "(tab &key application title position appendutilitiesgroup)",
              [](const lisp::Args& a) -> lisp::Values {
                std::string name = string_arg(a["tab"]);
                UiControl& ribbon = user_interface().ribbon();
                // A name already in use is left untouched and answered with NIL, so a module that
                // adds its tab again does not lose the groups already in it.
                if (ribbon.child(name)) return lisp::nil();
                UiControl tab;
                tab.kind = UiControl::Kind::tab;
                tab.name = name;
                tab.title = text_of(a["title"]);
                tab.application = text_of(a["application"]);
                ribbon.children.push_back(std::move(tab));
                return lisp::t();
              });
  lisp::defun("UI", "FLUENTUI-RIBBON-GROUP-EXIST-P", "(id &key parent)", [](const lisp::Args& a) -> lisp::Values {
    // A parent that does not exist means the group does not either, so this answers NIL where
    // adding would raise an error.
    UiControl* parent = user_interface().find_control(path_of(a["parent"]));
    const UiControl* group = parent ? parent->child(string_arg(a["id"])) : nullptr;
    return boolean(group && group->kind == UiControl::Kind::group);
  });
  lisp::defun("OLI", "HOST-FLUENTUI-ADD-RIBBON-GROUP", "(id &key title parent launchbuttonavailcmd)",
              [](const lisp::Args& a) -> lisp::Values {
                UiControl* parent = parent_control(a["parent"], "HOST-FLUENTUI-ADD-RIBBON-GROUP");
                UiControl group;
                group.kind = UiControl::Kind::group;
                group.name = string_arg(a["id"]);
                group.title = text_of(a["title"]);
                if (!lisp::is_nil(a["launchbuttonavailcmd"])) {
                  group.has_command = true;
                  // Read before the group is stored, so a malformed triplet raises an error and
                  // leaves the ribbon as it was.
                  group.command = command_of(a["launchbuttonavailcmd"]);
                }
                add_or_replace(*parent, std::move(group));
                return lisp::t();
              });
  lisp::defun(
      "OLI", "HOST-FLUENTUI-ADD-RIBBON-BUTTON", "(&key parent name label availcmd largeimage splitbutton contents)",
      [](const lisp::Args& a) -> lisp::Values {
        UiControl* parent = parent_control(a["parent"], "HOST-FLUENTUI-ADD-RIBBON-BUTTON");
        UiControl button;
        button.title = text_of(a["label"]);
        button.large_image = !lisp::is_nil(a["largeimage"]);
        if (!lisp::is_nil(a["splitbutton"])) {
          button.kind = UiControl::Kind::split_button;
          // Every entry is a property list such as (:AVAILCMD ("LUMO" "CABLES" "route")); one
          // without a valid triplet raises before the button is added.
          for (const lisp::Ref& item : lisp::to_vector(a["contents"]))
            button.contents.push_back(command_of(lisp::plist_get(item, lisp::keyword("AVAILCMD"))));
        } else {
          // The same call serves menus: under a menu the control becomes an item, which listings
          // show with both its name and its command id.
          button.kind = parent->kind == UiControl::Kind::menu ? UiControl::Kind::menu_item : UiControl::Kind::button;
          button.has_command = true;
          button.command = command_of(a["availcmd"]);
        }
        // The first that applies wins: :name, the command id, the label. With label "Route" and
        // command ("LUMO" "CABLES" "route_cable") the name is route_cable, so adding that command
        // again under the same parent replaces the button.
        button.name = !lisp::is_nil(a["name"]) ? string_arg(a["name"])
                      : button.has_command     ? button.command.id
                                               : button.title;
        // A split button is named by its label, which several may share.
        if (lisp::is_nil(a["name"]) && !button.has_command)
          parent->children.push_back(std::move(button));
        else
          add_or_replace(*parent, std::move(button));
        return lisp::t();
      });
  // Nothing is drawn, so there is no layout to compute; the call exists to let modules make it and
  // get T.
  lisp::defun("OLI", "HOST-FLUENTUI-RECALC-RIBBON-LAYOUT", "()",
              [](const lisp::Args&) -> lisp::Values { return lisp::t(); });
  lisp::defun("UI", "FLUENTUI-DESTROY-RIBBON-GROUP", "(id &key parent)", [](const lisp::Args& a) -> lisp::Values {
    UiControl* parent = user_interface().find_control(path_of(a["parent"]));
    // The parent holds its children by value, so everything inside the removed control goes with
    // it. A missing parent or name answers NIL.
    return boolean(parent && remove_child(*parent, string_arg(a["id"])));
  });
  lisp::defun("UI", "FLUENTUI-RIBBON-CONTROL-EXIST-P", "(name &key parent)", [](const lisp::Args& a) -> lisp::Values {
    UiControl* parent = user_interface().find_control(path_of(a["parent"]));
    return boolean(parent && parent->child(string_arg(a["name"])));
  });
}

void register_menus() {
  lisp::defun("OLI", "HOST-REGISTER-SETTINGS", "(id &key submenutitle settings)",
              [](const lisp::Args& a) -> lisp::Values {
                UiControl& location = user_interface().ensure_path(settings_location());
                std::string id = string_arg(a["id"]);
                UiControl* menu = location.child(id);
                // Several calls may fill one sub-menu: an existing one is kept with its first
                // title and just gains entries.
                if (!menu) {
                  UiControl made;
                  made.kind = UiControl::Kind::menu;
                  made.name = id;
                  made.title = text_of(a["submenutitle"]);
                  location.children.push_back(std::move(made));
                  // Taken from the vector after the push, as made has been moved from and the
                  // items must go into the stored menu.
                  menu = &location.children.back();
                }
                // An entry such as (:ITEMNAME "Colors" :APPLICATION "LUMO" :GROUP "CABLES" :CMD
                // "colors") becomes the item Colors that runs LUMO, CABLES, colors. Missing parts
                // read as empty strings.
                for (const lisp::Ref& entry : lisp::to_vector(a["settings"])) {
                  UiControl item;
                  item.kind = UiControl::Kind::menu_item;
                  item.name = text_of(lisp::plist_get(entry, lisp::keyword("ITEMNAME")));
                  item.has_command = true;
                  item.command = {text_of(lisp::plist_get(entry, lisp::keyword("APPLICATION"))),
                                  text_of(lisp::plist_get(entry, lisp::keyword("GROUP"))),
                                  text_of(lisp::plist_get(entry, lisp::keyword("CMD")))};
                  // The first registration of an item name stays; unlike ribbon buttons, a later
                  // one does not replace it.
                  if (!menu->child(item.name)) menu->children.push_back(std::move(item));
                }
                return lisp::t();
              });
  lisp::defun("OLI", "HOST-UNREGISTER-SETTINGS", "(id &key itemname)", [](const lisp::Args& a) -> lisp::Values {
    // A copy, since the shared location is constant and the sub-menu's id is appended here.
    std::vector<std::string> path = settings_location();
    path.push_back(string_arg(a["id"]));
    UiControl* menu = user_interface().find_control(path);
    // One item goes and the sub-menu stays, even when that leaves it empty.
    return boolean(menu && remove_child(*menu, text_of(a["itemname"])));
  });
  lisp::defun("OLI", "HOST-FLUENTUI-ADD-HELP-BUTTON", "(&key availcmd)", [](const lisp::Args& a) -> lisp::Values {
    CommandName c = command_of(a["availcmd"]);
    auto& menu = user_interface().help_menu;
    // Entries are equal when application, group and id all match, so the same id from two
    // applications may stand twice. A repeat answers NIL and changes nothing.
    for (const CommandName& e : menu)
      if (e == c) return lisp::nil();
    menu.push_back(c);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-FLUENTUI-REMOVE-HELP-BUTTON", "(&key availcmd)", [](const lisp::Args& a) -> lisp::Values {
    // Tested first because command_of raises a type error on NIL, and removing nothing is meant to
    // answer NIL here.
    if (lisp::is_nil(a["availcmd"])) return lisp::nil();
    CommandName c = command_of(a["availcmd"]);
    auto& menu = user_interface().help_menu;
    for (auto it = menu.begin(); it != menu.end(); ++it)
      if (*it == c) {
        menu.erase(it);
        return lisp::t();
      }
    return lisp::nil();
  });
  lisp::defun("UI", "ADD-MFC-TOOLBOX-BUTTON", "(title action)", [](const lisp::Args& a) -> lisp::Values {
    std::string title = text_of(a["title"]);
    // The title is the key: a known title gets the new action and keeps its place, so there is at
    // most one button per title.
    for (ToolboxButton& b : user_interface().toolbox)
      if (b.title == title) {
        b.action = a["action"];
        return lisp::t();
      }
    user_interface().toolbox.push_back(ToolboxButton{title, a["action"]});
    return lisp::t();
  });
  lisp::defun("UI", "REMOVE-MFC-TOOLBOX-BUTTON", "(title)", [](const lisp::Args& a) -> lisp::Values {
    std::string title = text_of(a["title"]);
    auto& toolbox = user_interface().toolbox;
    for (auto it = toolbox.begin(); it != toolbox.end(); ++it)
      if (it->title == title) {
        // Returning straight after the erase is required, as the iterator is no longer valid;
        // titles are unique, so nothing further could match.
        toolbox.erase(it);
        return lisp::t();
      }
    return lisp::nil();
  });
}

void register_application_and_browser() {
  lisp::defun("OLI", "HOST-ADD-APPLICATION-DATA", "(id name prefix title)", [](const lisp::Args& a) -> lisp::Values {
    ApplicationData d{string_arg(a["id"]), text_of(a["name"]), text_of(a["prefix"]), text_of(a["title"])};
    // The id decides: a known application has its name, prefix and title all overwritten in place,
    // a new one is appended.
    for (ApplicationData& e : user_interface().application_data)
      if (e.id == d.id) {
        e = d;
        return lisp::t();
      }
    user_interface().application_data.push_back(d);
    return lisp::t();
  });
  // The browser is not here: the URL is kept, and the page it names must exist.
  lisp::defun("OLI", "HOST-DISPLAY-URL", "(url)", [](const lisp::Args& a) -> lisp::Values {
    DisplayedUrl shown;
    shown.url = string_arg(a["url"]);
    shown.file = file_of_url(shown.url);
    std::error_code ec;
    // The empty name is ruled out before the disk is asked. With the error code passed in, a path
    // that cannot be examined counts as not found instead of throwing.
    shown.found = !shown.file.empty() && std::filesystem::is_regular_file(shown.file, ec);
    bool found = shown.found;
    // Each call is recorded, repeated and not-found URLs too, so the list shows the calls in
    // order.
    user_interface().displayed_urls.push_back(std::move(shown));
    return boolean(found);
  });
}

void register_inspection() {
  lisp::defun("OLI", "HOST-UI-LIST", "(what &rest path)",
              [](const lisp::Args& a) -> lisp::Values { return describe(a["what"], a.rest()); });
  lisp::defun("OLI", "HOST-UI-PRESS-RIBBON-BUTTON", "(name)",
              [](const lisp::Args& a) -> lisp::Values { return press_ribbon_control(string_arg(a["name"])); });
  lisp::defun("OLI", "HOST-UI-PRESS-LAUNCH-BUTTON", "(group)",
              [](const lisp::Args& a) -> lisp::Values { return press_launch_button(string_arg(a["group"])); });
  lisp::defun("OLI", "HOST-UI-PRESS-TOGGLEBUTTON", "(id)",
              [](const lisp::Args& a) -> lisp::Values { return press_toggle(string_arg(a["id"])); });
  lisp::defun("OLI", "HOST-UI-PRESS-HELP-MENU-ENTRY", "(id)", [](const lisp::Args& a) -> lisp::Values {
    std::string id = string_arg(a["id"]);
    for (const CommandName& c : user_interface().help_menu)
      if (c.id == id) {
        // Copied because the command may change the help menu while it runs. When several entries
        // share the id, the first one is run.
        CommandName name = c;
        return run_command(name);
      }
    lisp::error("No help-menu entry ~A", {a["id"]});
  });
  lisp::defun("OLI", "HOST-UI-PRESS-TOOLBOX-BUTTON", "(title)", [](const lisp::Args& a) -> lisp::Values {
    std::string title = text_of(a["title"]);
    for (const ToolboxButton& b : user_interface().toolbox)
      if (b.title == title) {
        // The reference keeps the action alive even if running it replaces or removes this button.
        lisp::Ref action = b.action;
        return run_action(action);
      }
    lisp::error("No toolbox button ~A", {a["title"]});
  });
}

// The six calls define Lisp names and do not depend on each other, so their order is free. The
// model itself is first touched when one of those names is called.
StartupStep step("user-interface", 30, [] {
  register_commands();
  register_module_controller();
  register_ribbon();
  register_menus();
  register_application_and_browser();
  register_inspection();
});

}  // namespace
}  // namespace host
