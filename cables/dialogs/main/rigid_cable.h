// The main cable dialog `rigid_cable`: the declaration of its 39 variables
// with their panel entries, prompts, checks and handlers, its start, OK,
// cancel and clean-up. The ribbon's command types "RIGID_CABLE" to start it;
// "rigid_cable :cable_part \"/path\"" opens a cable for editing.
#pragma once

namespace cables {

// Declares the dialog with the host's dialog engine (once per load).
void declare_rigid_cable();

}  // namespace cables
