// Numbers, lengths and points in messages and fields, written one way: as a
// person types them, or reads a measure; points as "x,y,z" in the user's
// length unit (the way the point decoder reads them back), never as a Lisp
// list.
#pragma once

#include <string>

#include "frame/number_text.h"
#include "host/plugin/laobj.h"

namespace cables {

// The writers both plug-ins share.
using frame::colour_as_typed;
using frame::colour_value_text;
using frame::number_as_read;
using frame::number_as_typed;
using frame::number_to_places;
using frame::number_with_exponent;
using frame::real_as_typed;
using frame::value_as_typed;

// A length in mm as a person types it: in the user's length unit, written by
// number_as_typed() ("2.000000001", "78740.157480315", "1e300", "1e-300").
std::string length_as_typed(double mm);

// A length in mm as a person types it, with the user's unit: "30 mm", or
// "1.1811023622 in" in inches.
std::string length_with_unit(double mm);

// The same for a length (mm) in the user's length unit, with the unit
// ("30 mm", "1e400 mm"); for an angle (radians) in the user's angle unit.
std::string real_length_with_unit(LAOBJ* mm);
std::string real_angle_as_typed(LAOBJ* rad);

// An angle (radians) as the angle fields show it, with the user's angle unit:
// "90 deg", or "1.5707963268 rad" where angles are typed in radians.
std::string real_angle_with_unit(LAOBJ* rad);

// A limit: a length in mm rounded up, or down, so that the length shown is
// at least, or at most, the length given, at the last place the number
// writer writes a length as typed (length_as_typed: "37.1234567891" in mm,
// never "37.124"; "1.1811023623" for 30 mm in inches, never "1.182"). *shown
// (when given) takes the length shown, in mm.
std::string length_at_least(double mm, double* shown = nullptr);
std::string length_at_most(double mm, double* shown = nullptr);

// A length a little above mm, as a person would type it: the least value of
// two significant digits in the user's length unit that is more than mm
// ("3.1" for 3 mm, "16" for 15, "0.12" in inches for 3 mm). *shown (when
// given) takes it in mm; "" for a length not above 0.
std::string length_just_above(double mm, double* shown = nullptr);

// length_at_least() with the user's unit: a lower limit a person is told
// ("0.001 mm", "3.93700787401575e-5 in").
std::string length_at_least_with_unit(double mm);

// The modeler's working extent as a refusal names it, in the user's length
// unit: "the modeler works within 1000000 mm of the origin" (39370 in).
std::string working_extent_text();

// A measured length (mm) in the user's length unit: in mm written by
// number_as_read() ("4.142"), in inches as length_as_typed() writes it
// ("0.1630761574"), never a thousandth of an inch off.
std::string length_as_read(double mm);

// x, y and z in mm, written in the user's length unit with the host's number
// writer to at most 15 significant digits: 2000000,0,0 (or 78740.157480315,0,0
// in inches). A coordinate too large for fixed-point text is written with an
// exponent, one that is not finite as infinity or NaN.
std::string point_as_typed(double x, double y, double z);

// The same for a host point or a list of three real numbers (mm); any other
// value as the Lisp printer shows it, bounded.
std::string point_as_typed(LAOBJ* point);

// A vector (mm, a host point or a list of three real numbers) as typed
// input in the user's length unit, each coordinate written by
// length_as_typed() at its own precision: an offset of 1e-300 reads
// "1e-300,0,0", never "0,0,0". Any other value as point_as_typed() shows it.
std::string vector_as_typed(double x, double y, double z);
std::string vector_as_typed(LAOBJ* vector);

}  // namespace cables
