// The module template's command groups, activation and user-interface
// integration: what a module puts into the host's ribbon, toolbox, settings
// sub-menu and help menu when it is switched on, and takes out when it is
// switched off.
#pragma once

namespace frame {

// REGISTER-COMMAND-GROUP and GET-AVAILABLE-COMMANDS over the module's command
// registry (the template function file).
void define_command_registry();
// ADD-MODULE-FLUENTUI ... UNREGISTER-MODULE-USER-INTERFACE (the template
// function file).
void define_user_interface_functions();
// The activation file after its customization: the command-group definitions,
// REGISTER-ALL-COMMAND-GROUPS, MODULE-ACTIVE-P, ACTIVATE-MODULE,
// DEACTIVATE-MODULE and the module-controller toggle button.
void define_activation();

}  // namespace frame
