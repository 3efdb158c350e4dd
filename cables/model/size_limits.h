// The sizes a cable's section can be drawn at: the one check that every way
// a size enters the cable asks (a typed size, a bend-data file, a stored
// cable, the default shape, the build's arguments, a size picked without the
// main dialog), so a size the modeler cannot draw is refused where it enters,
// in the cable's words, before anything takes it.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

// Why the modeler cannot make a cable of shape uid at params (the size as
// shape parameters, a property list in internal units), as a message for a
// person; NIL when it can. The size's key lengths are the section's measures:
// each must be more than 0, at least the narrowest section the modeler draws
// and below its working extent. No length of the size, key or not, is
// negative or reaches beyond the working extent. Values of other types, and
// a uid that names no size table, are other checks' business (NIL).
LAOBJ* size_refusal(LAOBJ* uid, LAOBJ* params);

}  // namespace cables
