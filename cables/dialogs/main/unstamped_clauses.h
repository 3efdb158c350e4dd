// What the opening says of a record without a build stamp that its solid
// does not bear out: the size, the build method and the profile angle, each
// weighed against the solid itself, not by its volume alone.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables::main_dialog {

// The size clause: "its stored size S is not the size its solid was built
// at" where another size of the shape swept along the stored path (known:
// path_known) is the solid, else "its solid is not its stored size S swept
// along its stored points"; empty where the volume agrees or cannot tell.
std::string measured_clause(LAOBJ* part, bool path_known);
// The build method clause: a stored method other than the solid's (an
// assembly where a part stands, or the reverse); empty where they agree.
std::string method_clause(LAOBJ* part);
// The profile angle clause: a quarter turn other than the stored angle makes
// the face the solid ends in at the path's start; empty where the stored
// angle does, or the measure cannot tell.
std::string angle_clause(LAOBJ* part);

}  // namespace cables::main_dialog
