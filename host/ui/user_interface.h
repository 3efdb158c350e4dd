// The host's recorded user interface: the commands modules make available,
// the ribbon (tabs, groups, buttons, the settings sub-menu), the help menu,
// the toolbox, the module-controller page with its toggle buttons, the
// application data and the pages shown in the web browser. Nothing is drawn:
// each is a record that tests and the modeler inspect, and pressing a button
// runs its action as a person's click would.
//
// The Lisp names (OLI::HOST-FLUENTUI-ADD-RIBBON-GROUP, UI::ADD-MFC-TOOLBOX-BUTTON
// ...) are registered in user_interface_lisp.cpp; they all work on this model.
#pragma once

#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

// A command named the way the user-interface calls name it: application id,
// command group id, command id.
struct CommandName {
  std::string application, group, id;
  bool operator==(const CommandName&) const = default;
};

struct AvailableCommand {
  CommandName name;
  std::string title, group_title, description, image;
  lisp::Ref action;  // a string names a dialog or action; a list is a form
  lisp::Ref ui_behavior;
  bool update_unknown_commands = false;
};

// One node of the ribbon: the tab, a group, a button, a split button, a menu
// (the settings sub-menu) or a menu item. Children are addressed by name.
struct UiControl {
  enum class Kind { root, tab, group, button, split_button, menu, menu_item };
  Kind kind = Kind::root;
  std::string name;
  std::string title;  // tab, group and menu title; button label
  std::string application;
  bool has_command = false;
  CommandName command;                // a button's or menu item's command; a group's launch button
  std::vector<CommandName> contents;  // a split button's commands, in order
  bool large_image = false;
  std::vector<UiControl> children;

  UiControl* child(const std::string& child_name);
  const UiControl* child(const std::string& child_name) const;
};

struct ToolboxButton {
  std::string title;
  lisp::Ref action;
};

struct ToggleButton {
  std::string id, module_title;
  lisp::Ref activation, deactivation;  // forms, run when the button is switched
  bool set = false;
};

struct ControllerPage {
  std::string name, title;
  std::vector<ToggleButton> buttons;
};

struct ApplicationData {
  std::string id, name, prefix, title;
};

struct DisplayedUrl {
  std::string url;
  std::string file;  // the local file the URL names (without its anchor)
  bool found = false;
};

class UserInterface {
 public:
  // ----- available commands
  // Defines (or redefines, keeping its place) a command.
  void define_command(AvailableCommand command);
  const AvailableCommand* find_command(const CommandName& name) const;
  const std::vector<AvailableCommand>& commands() const { return commands_; }
  void set_application_enabled(const std::string& application, bool enabled);
  bool enabled(const CommandName& name) const;

  // ----- ribbon and menus
  UiControl& ribbon() { return ribbon_; }
  const UiControl& ribbon() const { return ribbon_; }
  // The control at path (names from the top), or null.
  UiControl* find_control(const std::vector<std::string>& path);
  // The control at path, made as a menu (or tab) where a step is missing.
  UiControl& ensure_path(const std::vector<std::string>& path);

  std::vector<CommandName> help_menu;
  std::vector<ToolboxButton> toolbox;
  std::vector<ControllerPage> controller_pages;
  std::vector<ApplicationData> application_data;
  std::vector<DisplayedUrl> displayed_urls;

  ToggleButton* find_toggle(const std::string& id);

  // Forgets everything (tests).
  void clear();

 private:
  std::vector<AvailableCommand> commands_;
  std::vector<std::string> enabled_applications_;
  UiControl ribbon_;
};

UserInterface& user_interface();

// Runs a command's action as clicking it would: a string action is put into
// the input buffer (it names a dialog or action, which the runtime starts), a
// form is evaluated. A disabled command does nothing and answers NIL. A form
// that fails shows its error in the error box and answers NIL. Throws
// lisp::Error when no such command is defined.
LAOBJ* run_command(const CommandName& name);

// Runs an action as a control does: a string is put into the input buffer, a
// form is evaluated (a failure shows in the error box and answers NIL).
LAOBJ* run_action(LAOBJ* action);

// Runs a toggle button's activation or deactivation form (a failure shows in
// the error box); answers its value.
LAOBJ* run_form(LAOBJ* form);

// Switches a module-controller toggle as a click would: off -> on running its
// activation function, on -> off running its deactivation function.
LAOBJ* press_toggle(const std::string& id);

// Presses the ribbon control (button, split-button item, menu item) whose
// command id or name is `name`, anywhere in the ribbon. Throws lisp::Error when
// there is none.
LAOBJ* press_ribbon_control(const std::string& name);
// Presses the launch button of a ribbon group.
LAOBJ* press_launch_button(const std::string& group);

}  // namespace host
