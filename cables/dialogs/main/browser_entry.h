// Two public pieces beside the main cable dialog: kro-set-ui-visibility,
// which chooses the dialog's optional fields, and the structure browser's
// "Modify Cable" entry, which opens the dialog on a cable part.
#pragma once

namespace cables {

// Registers kro-set-ui-visibility, is-kro-cable-p and browser-cable-action.
void register_browser_entry_functions();
// The load's last steps: the fields' default visibility, the usage log's
// "load", and once per host run the browser entry.
void finish_main_dialog_load();

}  // namespace cables
