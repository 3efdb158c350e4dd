// The module's settings dialog, one shape for every module: a field per
// entry of the module's settings table (colour buttons, then number scales,
// then switches, each kind in table order) and a Reset button that reloads
// the module's customization files. The dialog edits copies: an input
// changes a dialog variable and the pending record only; OK stores the
// persisted entry (keys it does not know kept as they are) and only then sets
// the setting variables; Cancel puts back the settings and the model as they
// were when the dialog started, also after a Reset.
#pragma once

#include <string>

namespace frame {

struct SettingsDialog {
  std::string name;   // "kro_settings": the dialog and its command ("KRO_SETTINGS")
  std::string title;  // "Edit Trelvix Settings"
};

// Declares the dialog over the module's settings table (filled before by
// define_settings_functions). The dialog's name, upper case, is the second key
// of the persisted entry and names its help page "<package>/<NAME>.dia.html";
// the caller makes it the value of +MODULE-SETTINGS-DIALOG+ first.
void declare_settings_dialog(const SettingsDialog& dialog);

}  // namespace frame
