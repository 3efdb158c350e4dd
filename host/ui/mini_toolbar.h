// The mini toolbar a running command shows: the command's own option buttons
// (set once per command) followed by the additional post-options of the
// current command. A button is a list that starts with its kind
// (:pushbutton, :radiobutton, :togglebutton) followed by :title :pushaction
// :releaseaction :description :image :enable :isvisible :isset. A value that
// is a form (a list headed by a symbol) is evaluated each time the toolbar is
// refreshed; a string action is typed into the input buffer, a form action is
// evaluated.
#pragma once

#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

// One button as a refresh shows it.
struct MtbarButton {
  std::string kind;  // PUSHBUTTON, RADIOBUTTON, TOGGLEBUTTON
  std::string title, description, image;
  bool enabled = true, visible = true, set = false;
  lisp::Ref push_action, release_action;
  std::string error;  // a rule form that failed (the button then shows its defaults)
};

class MiniToolbar {
 public:
  void set_command_entries(const std::string& command, LAOBJ* entries);
  void set_additional_entries(LAOBJ* entries);
  bool has_command(const std::string& command) const;
  // Refreshes the toolbar of command: every button with its rules evaluated.
  std::vector<MtbarButton> refresh(const std::string& command) const;
  void clear();

 private:
  std::vector<std::pair<std::string, lisp::Ref>> commands_;  // upper-cased command, entries
  lisp::Ref additional_;
};

MiniToolbar& mini_toolbar();

// Presses the visible, enabled button of that title (or 1-based position
// among the visible ones): a set radio or toggle button is released, any
// other pressed. Raises lisp::Error when there is no such button.
lisp::Result press_mtbar(const std::string& command, LAOBJ* title_or_position);

}  // namespace host
