// Numbers and values a person reads, written one way by the host and both
// plug-ins: the host's writer (host/plugin/number_text.h), under the frame's
// names. The cables add lengths, angles, points and colours in the user's
// units (cables/model/point_text.h).
#pragma once

#include "host/plugin/number_text.h"

namespace frame {

using host::colour_as_typed;
using host::colour_value_text;
using host::exact_with_exponent;
using host::number_as_read;
using host::number_as_typed;
using host::number_to_enter;
using host::number_to_fixed_places;
using host::number_to_places;
using host::number_with_exponent;
using host::real_as_typed;
using host::value_as_typed;

}  // namespace frame
