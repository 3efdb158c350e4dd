// Numbers and values a person reads, written one way by the host and both
// plug-ins: as a person types them, to be entered again. The frame forwards
// to these (frame/number_text.h); the cables add lengths, angles, points and
// colours in the user's units (cables/model/point_text.h).
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace host {

// A number as a person writes it with an exponent, to six significant digits:
// "1e-6", "1e300", "2.5e15" (not the C library's "1e-06" or "1e+300"). For a
// measure read, not a value to be entered again.
std::string number_with_exponent(double v);

// A number with an exponent at its own precision: the fewest digits that
// read back as v, up to the 15 a double holds ("1e300", "1.5e-7",
// "1.18059162071741e21").
std::string exact_with_exponent(double v);

// The one writer of numbers for a person, at most `places` decimal places and
// 15 significant digits (a double holds no more: 78740.2 inches stored in mm
// reads 78740.2 again), trailing zeros dropped; with an exponent from 1e15
// on, where fixed-point text runs to hundreds of digits ("1e300"); one that is
// not finite as infinity or NaN. The writers below all come to it.
std::string number_to_places(double v, int places);

// The one way a number is written for a person: as typed, to be entered
// again. Fixed-point to at most 15 significant digits and 10 places, trailing
// zeros dropped ("387.12", "2000000", "-1", "0.0005", "10"), with an exponent
// at the value's own precision where fixed-point text would show nothing of
// it or run to hundreds of digits ("1e-300", "1e300", "1.18059162071741e21");
// one that is not finite as infinity or NaN. No unit is converted: v is shown
// as it is.
std::string number_as_typed(double v);

// A number handed on as input (a table row applied as typed tokens): the
// fewest digits that read back as v exactly, so that 30 mm shown in inches
// comes back as 30 mm ("1.1811023622047245"); with an exponent where
// fixed-point text would run long ("1e300", "1e-300").
std::string number_to_enter(double v);

// A number as a person reads a measure: to `places` places (three unless
// told), or to its first three significant digits where those places would
// not show its first digit (0.000123), with an exponent below 1e-10 and from
// 1e15 on ("1e300", "1e-300"): a value that is not 0 never reads 0.
std::string number_as_read(double v, int places = 3);

// A number in a column or on a scale of fixed places, trailing zeros kept
// ("1.000", "4.00"); where those places would show a value that is not 0 as
// 0, or run to hundreds of digits, as number_as_read() writes it ("1e-300").
std::string number_to_fixed_places(double v, int places);

// A Lisp number as a person types it, as number_as_typed() writes it: an
// integer or ratio too large for a double keeps its exponent ("1e400"), never
// its hundreds of digits, never "inf". Empty for a value that is no number.
std::string real_as_typed(LAOBJ* v);

// Any value as a person reads it in a message: a number as real_as_typed()
// writes it, a text in quotes (cut short), a keyword with its colon, NIL as
// "nothing"; anything else by its kind ("a list"), never printed whole.
std::string value_as_typed(LAOBJ* v);

// A colour (an RGB integer) as a person types it: "204,204,204".
std::string colour_as_typed(long long rgb);

// A value where a colour belongs: a colour integer (0 to #xFFFFFF) as
// colour_as_typed() writes it; a number that is no integer with its point
// ("255.0", which is no colour, never reads as the colour 255); anything else
// as value_as_typed().
std::string colour_value_text(LAOBJ* v);

}  // namespace host
