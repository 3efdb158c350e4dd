// Values a dialog sends to its panel (ui::send-to-gui): indicator states,
// titles, the mini toolbar's mode table, visibility lists. The panel keeps
// the last value sent under each variable symbol; the mini toolbar and other
// readers outside the dialog get it back with ui::receive-from-dialog.
#pragma once

#include <map>
#include <string>

#include "host/lisp/bridge.h"

namespace host {

class GuiValues {
 public:
  void send(LAOBJ* symbol, LAOBJ* value);
  // The last value sent under symbol, or NIL; found tells whether one was.
  LAOBJ* last(LAOBJ* symbol, bool* found = nullptr) const;
  // Every variable sent, as "PACKAGE::NAME" -> value.
  const std::map<std::string, lisp::Ref>& all() const { return values_; }
  void clear() { values_.clear(); }

  static std::string key(LAOBJ* symbol);

 private:
  std::map<std::string, lisp::Ref> values_;
};

GuiValues& gui_values();

}  // namespace host
