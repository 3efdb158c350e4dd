// The one rule of a bend radius, and the radius a row without one takes:
// what every writer and reader of a radius (the bend radius field, the
// points table, the stored record, a bend-data file) judges by.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// What is wrong with radius (mm) as a bend radius: not a number (NaN
// included), below 0 (0 keeps the corner sharp), above 0 but tighter than
// the narrowest section a cable is drawn with, or beyond the working extent.
// The one rule of a bend radius: the bend radius field, the points table's
// radius cells and rows, and the stored record (the cable's radius and each
// row's) judge a radius by it, each in its own words.
enum class RadiusFault { none, not_a_number, negative, too_tight, beyond_extent };
RadiusFault bend_radius_fault(LAOBJ* radius);

// Why radius (mm) cannot be a bend radius, for a person: bend_radius_fault()
// in words. Empty when it can. The bend radius field and the points table's
// radius cell refuse alike.
std::string bend_radius_problem(LAOBJ* radius);
// The same cause as a clause that follows the radius ("is below 0", "is
// tighter than the narrowest section a cable is drawn with", "reaches beyond
// the modeler's working extent", "is not a number"); empty when it can be one.
std::string bend_radius_clause(LAOBJ* radius);
// The clause for a fault found by a reader of its own (a file's number).
std::string bend_radius_clause(RadiusFault fault);

// The radius a row without one takes: the cable's bend radius, as every new
// point does; none when the cable has none (a shape without bend radii),
// and then a row is entered, stored and read back without one. A row's
// radius cell may be left empty only then: a single cell write refuses an
// empty radius while the cable has one, a row insert and a whole-table write
// complete it, and a stored row is completed and named.
LAOBJ* radius_for_empty_row(LAOBJ* cable_radius);

}  // namespace cables
