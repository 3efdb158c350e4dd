/*
 * Holds the single in-memory model of commands, ribbon and buttons, and turns a press into a run
 * of Lisp. A ribbon press searches the tree for a command name, run_command checks that the
 * command is defined and its application enabled, and run_action then feeds the input buffer or
 * evaluates a form through run_form, which reports failures. The records lie by value in vectors,
 * so a pointer from a find function holds only until its vector changes. The press functions
 * therefore copy the command name or form out before running it.
 */
#include "host/ui/user_interface.h"

#include <algorithm>

#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"

namespace host {

UiControl* UiControl::child(const std::string& child_name) {
  for (UiControl& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

const UiControl* UiControl::child(const std::string& child_name) const {
  for (const UiControl& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

UserInterface& user_interface() {
  static UserInterface* ui = new UserInterface();  // lives for the process
  return *ui;
}

void UserInterface::define_command(AvailableCommand command) {
  for (AvailableCommand& c : commands_)
    if (c.name == command.name) {
      c = std::move(command);
      return;
    }
  commands_.push_back(std::move(command));
}

const AvailableCommand* UserInterface::find_command(const CommandName& name) const {
  for (const AvailableCommand& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

// The name is added only when absent, so it is listed at most once and a single erase is enough to
// disable it. The application need not have commands yet.
void UserInterface::set_application_enabled(const std::string& application, bool enabled) {
  auto it = std::find(enabled_applications_.begin(), enabled_applications_.end(), application);
  if (enabled && it == enabled_applications_.end()) enabled_applications_.push_back(application);
  if (!enabled && it != enabled_applications_.end()) enabled_applications_.erase(it);
}

bool UserInterface::enabled(const CommandName& name) const {
  return find_command(name) && std::find(enabled_applications_.begin(), enabled_applications_.end(),
                                         name.application) != enabled_applications_.end();
}

// An empty path answers the ribbon root, which is how a control without a parent lands at the top.
UiControl* UserInterface::find_control(const std::vector<std::string>& path) {
  UiControl* at = &ribbon_;
  for (const std::string& name : path) {
    at = at->child(name);
    if (!at) return nullptr;
  }
  return at;
}

// On an empty ribbon the path A, B, C makes tab A, menu B inside it and menu C inside B. A step
// that exists is followed whatever its kind.
UiControl& UserInterface::ensure_path(const std::vector<std::string>& path) {
  UiControl* at = &ribbon_;
  for (const std::string& name : path) {
    UiControl* next = at->child(name);
    if (!next) {
      UiControl made;
      made.kind = at == &ribbon_ ? UiControl::Kind::tab : UiControl::Kind::menu;
      made.name = name;
      at->children.push_back(std::move(made));
      // Taken after the push, since growing the vector may move its elements; at itself stays put
      // because only its own child list grew.
      next = &at->children.back();
    }
    at = next;
  }
  return *at;
}

ToggleButton* UserInterface::find_toggle(const std::string& id) {
  for (ControllerPage& page : controller_pages)
    for (ToggleButton& b : page.buttons)
      if (b.id == id) return &b;
  return nullptr;
}

// The object keeps its address, so references from user_interface() stay good, while pointers to
// controls, commands or buttons do not.
void UserInterface::clear() { *this = UserInterface(); }

LAOBJ* run_form(LAOBJ* form) {
  lisp::Result r = lisp::eval(form);
  if (!r.ok) {
    message_log().add(MessageKind::error, r.error);
    return lisp::nil();
  }
  return r.value();
}

LAOBJ* run_command(const CommandName& name) {
  const AvailableCommand* command = user_interface().find_command(name);
  if (!command)
    lisp::error("No available command ~A of ~A, ~A",
                {lisp::string(name.id), lisp::string(name.application), lisp::string(name.group)});
  if (!user_interface().enabled(name)) return lisp::nil();
  return run_action(command->action);
}

LAOBJ* run_action(LAOBJ* action) {
  if (lisp::is_string(action)) {
    input_buffer().put_front(lisp::to_utf8(action));
    input_buffer().read_now();
    // T says that the string was handed over; what reading it led to is not passed back.
    return lisp::t();
  }
  return run_form(action);
}

LAOBJ* press_toggle(const std::string& id) {
  ToggleButton* button = user_interface().find_toggle(id);
  if (!button) lisp::error("No module-controller button ~A", {lisp::string(id)});
  // Switched before the form runs, so the form sees the new state, and a form that fails leaves
  // the button switched.
  button->set = !button->set;
  // The form is copied out: running it may change the page.
  lisp::Ref form = button->set ? button->activation : button->deactivation;
  return run_form(form);
}

namespace {

// Depth-first search for the control whose command id or name is `name`;
// answers the command to run.
bool find_pressable(const UiControl& at, const std::string& name, CommandName* out) {
  // A control is tried before its children and earlier siblings come first, so the first match
  // wins. A split button answers to the ids of its contents, not to its own name. Groups are
  // passed over because their command belongs to the launch button.
  for (const UiControl& c : at.children) {
    if (c.kind == UiControl::Kind::split_button) {
      for (const CommandName& item : c.contents)
        if (item.id == name) {
          *out = item;
          return true;
        }
    } else if (c.has_command && c.kind != UiControl::Kind::group && (c.command.id == name || c.name == name)) {
      *out = c.command;
      return true;
    }
    if (find_pressable(c, name, out)) return true;
  }
  return false;
}

const UiControl* find_group(const UiControl& at, const std::string& id) {
  for (const UiControl& c : at.children) {
    if (c.kind == UiControl::Kind::group && c.name == id) return &c;
    if (const UiControl* g = find_group(c, id)) return g;
  }
  return nullptr;
}

}  // namespace

LAOBJ* press_ribbon_control(const std::string& name) {
  CommandName command;
  if (!find_pressable(user_interface().ribbon(), name, &command))
    lisp::error("No ribbon control ~A", {lisp::string(name)});
  return run_command(command);
}

LAOBJ* press_launch_button(const std::string& group) {
  const UiControl* g = find_group(user_interface().ribbon(), group);
  if (!g) lisp::error("No ribbon group ~A", {lisp::string(group)});
  if (!g->has_command) lisp::error("The ribbon group ~A has no launch button", {lisp::string(group)});
  // Copied because the command may rebuild the ribbon and take the group with it.
  CommandName command = g->command;
  return run_command(command);
}

}  // namespace host
