// Weighing a cable's solid by measuring it: what tells a record without a
// stamp of its build (an earlier release's) from its solid. The body of a
// cable is its section swept along its path, so its volume is the section's
// area times the path's length (the section centred on the path); a stored
// size other than the one built gives another volume.
#pragma once

#include "host/plugin/lisp.h"

namespace cables::solid_measure {

enum class Answer {
  agrees,   // the solid is the cable state's section swept along its path
  differs,  // it is not: another size (or path) was built
  unknown,  // the measure cannot tell (no solid, connectors or components
            // united into it, a section off its path, no section drawn)
};

// The relative difference of the solid's volume from the one the cable
// state's shape and size give along the drawn path beyond which the solid is
// another size's: five times what the sweep lets a solid differ by (its
// curves are approximated), far less than a size step.
inline constexpr double kTolerance = 5e-3;

// Whether the cable body of part is the section of the cable state's shape
// and size swept along a path of the cable state's length (:tot_length, in
// its length mode, made for the path drawn). A body whose end faces were
// set back by the connectors' tip distances agrees too.
Answer weigh(LAOBJ* part);

// Whether the cable body of part is the section of a size of a registered
// shape's catalog swept along the cable state's path, as weigh() measures
// it: a body that differs so was built along the path at another size. One
// that no size makes was built along another path (a record copied onto
// another cable's solid), at a size no catalog holds, or both.
bool another_size_swept(LAOBJ* part);

// The size of the catalog of shape uid whose section swept along the cable
// state's path (its length, as weigh() measures it) is the cable body of
// part: the size its solid was built at, where the record no longer tells
// it. NIL where no size of that catalog is, where more than one is (the
// measure cannot tell them apart), or where the measure cannot tell.
lisp::Ref catalog_size_swept(LAOBJ* part, LAOBJ* uid);

}  // namespace cables::solid_measure
