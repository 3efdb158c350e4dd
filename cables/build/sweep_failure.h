// The words of a sweep the host refused: where on the cable's path, and what
// to change.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// Why the sweep failed, in the cable's terms, from the host's text and the
// wire swept (its edges name the rows they were made for). The path is the
// points table's. With callers_wire (a build outside the dialog, whose
// path a caller's wire gave), a row's own radius is named as the wire's
// bend there, not as one the point editor sets.
std::string sweep_failure_text(const std::string& host_text, LAOBJ* wire, bool callers_wire = false);

}  // namespace cables
