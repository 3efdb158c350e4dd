// The cable's length in its two length modes: the electrical length counts
// up to each connector's reference plane, the physical length to each
// connector's tip. The nominal length is the path's own length; the mode
// length is what the user sees and enters (cable variable :tot_length).
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_cable_length_functions();

}  // namespace cables
