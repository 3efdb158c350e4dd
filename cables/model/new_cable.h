// Starting a new cable: the points and components tables emptied and every
// key of the cable state set to the defaults of a new cable, from the
// configuration, the settings and the default shape of the catalogs.
#pragma once

namespace cables {

void register_new_cable_functions();

}  // namespace cables
