// A radius as written for a person to type, by the number writer: moved by
// places of its last, written a place lower where the writer's rounding
// would name more than was found to fit, and one last place above.
#pragma once

#include <string>

namespace cables {

// The radius written as text (shown: its value, mm) moved by step places of
// the writer's last (the tenth after the point, or the fifteenth
// significant digit where that comes first), written as the writer writes
// it; shown becomes the value of the text answered.
std::string place_off(const std::string& text, double* shown, int step);

// The radius found to fit (fits) as written for a person to type: the
// writer keeps a hair's noise from moving a whole place; the radius found
// is no noise: one its last place above it is written a place lower, so
// that the radius named is one that was found to fit (found: the radius
// the corner's fillet answered; fits may be kept lower by the rules).
std::string radius_written(double fits, double found, double* shown);

// One last written place above a radius written as text (shown: its value).
double place_above(const std::string& text, double shown);

}  // namespace cables
