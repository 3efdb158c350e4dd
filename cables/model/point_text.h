// Points in messages: as a person types them, "x,y,z" in the user's length
// unit (the way the point decoder reads them back), never as a Lisp list.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// A number as a person writes it with an exponent, to six significant digits:
// "1e-6", "1e300", "2.5e15" (not the C library's "1e-06" or "1e+300").
std::string number_with_exponent(double v);

// A length in mm as a person types it: in the user's length unit with the
// host's number writer to at most 15 significant digits ("2.000000001",
// "78740.157480315"), with an exponent where fixed-point text cannot show it
// ("1e300", "1e-300").
std::string length_as_typed(double mm);

// A length (mm) in the user's length unit, as a person reads it: to three
// places, or to three significant digits where three places would show
// nothing of it (0.000123).
std::string length_as_read(double mm);

// x, y and z in mm, written in the user's length unit with the host's number
// writer to at most 15 significant digits: 2000000,0,0 (or 78740.157480315,0,0
// in inches). A coordinate too large for fixed-point text is written with an
// exponent, one that is not finite as infinity or NaN.
std::string point_as_typed(double x, double y, double z);

// The same for a host point or a list of three real numbers (mm); any other
// value as the Lisp printer shows it, bounded.
std::string point_as_typed(LAOBJ* point);

}  // namespace cables
