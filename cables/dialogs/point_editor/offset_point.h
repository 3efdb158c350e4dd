// The offset-point dialog rigid_cable_offset_point: an
// interrupt action that sets the pick offset the main dialog adds to every
// picked point, and the reading of an offset typed into a panel's text
// field.
#pragma once

#include <optional>
#include <string>

#include "host/plugin/laobj.h"

namespace cables {

void register_offset_point_dialog();

// The text of an offset field read as one vector "x,y,z" (three finite
// numbers, blanks around them allowed); anything else is no offset. The
// answer is the vector written back as typed input ("10,0,0").
std::optional<std::string> offset_field_vector(const std::string& text);

// An offset as an offset field shows it: a vector (mm) as typed input in the
// user's length unit ("x,y,z"); anything else as it is.
LAOBJ* offset_display_text(LAOBJ* offset);

}  // namespace cables
