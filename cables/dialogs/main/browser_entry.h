// Two small public pieces beside the main cable dialog: the customization
// call kro-set-ui-visibility, which chooses the optional fields the dialog
// shows at its next start, and the structure browser's "Modify Cable"
// entry, which opens the dialog on a cable part picked in the browser.
#pragma once

namespace cables {

// Registers kro-set-ui-visibility and the browser entry's functions, applies
// the default visibility, and adds the browser entry once per host run.
void register_browser_entry();

}  // namespace cables
