// Numbers, lengths and points in messages and fields, written one way: as a
// person types them, or reads a measure; points as "x,y,z" in the user's
// length unit (the way the point decoder reads them back), never as a Lisp
// list.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// A number as a person writes it with an exponent, to six significant digits:
// "1e-6", "1e300", "2.5e15" (not the C library's "1e-06" or "1e+300").
std::string number_with_exponent(double v);

// The one writer of numbers for a person, at most `places` decimal places and
// 15 significant digits (a double holds no more: 78740.2 inches stored in mm
// reads 78740.2 again), trailing zeros dropped; with an exponent from 1e15
// on, where fixed-point text runs to hundreds of digits ("1e300"); one that is
// not finite as infinity or NaN. The writers below all come to it.
std::string number_to_places(double v, int places);

// The one way a number is written for a person: as typed, to be entered
// again. Fixed-point to at most 15 significant digits and 10 places, trailing
// zeros dropped ("387.12", "2000000", "-1", "0.0005", "10"), with an exponent
// where fixed-point text would show nothing of it or run to hundreds of
// digits ("1e-300", "1e300"); one that is not finite as infinity or NaN. No
// unit is converted: v is shown as it is.
std::string number_as_typed(double v);

// A length in mm as a person types it: in the user's length unit, written by
// number_as_typed() ("2.000000001", "78740.157480315", "1e300", "1e-300").
std::string length_as_typed(double mm);

// A length in mm as a person types it, with the user's unit: "30 mm", or
// "1.18110236220472 in" in inches.
std::string length_with_unit(double mm);

// A Lisp number as a person types it, as number_as_typed() writes it: an
// integer or ratio too large for a double keeps its exponent ("1e400"), never
// its hundreds of digits, never "inf". Empty for a value that is no number.
std::string real_as_typed(LAOBJ* v);

// The same for a length (mm) in the user's length unit, with the unit
// ("30 mm", "1e400 mm"); for an angle (radians) in the user's angle unit.
std::string real_length_with_unit(LAOBJ* mm);
std::string real_angle_as_typed(LAOBJ* rad);

// Any value as a person reads it in a message: a number as real_as_typed()
// writes it, a text in quotes (cut short), a keyword with its colon, NIL as
// "nothing"; anything else by its kind ("a list"), never printed whole.
std::string value_as_typed(LAOBJ* v);

// A colour (an RGB integer) as a person types it: "204,204,204".
std::string colour_as_typed(long long rgb);

// A number as a person reads a measure: to three places, or to its first
// three significant digits where three places would not show its first digit
// (0.000123), with an exponent below 1e-10 and from 1e15 on ("1e300").
std::string number_as_read(double v);

// A length (mm) in the user's length unit, written by number_as_read().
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
