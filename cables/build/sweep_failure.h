// The words of a sweep the host refused: where on the cable's path, and what
// to change.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// Why the sweep failed, in the cable's terms, from the host's text and the
// wire swept (its edges name the rows they were made for). The path is the
// points table's.
std::string sweep_failure_text(const std::string& host_text, LAOBJ* wire);

}  // namespace cables
