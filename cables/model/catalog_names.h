// The names under which a shape's catalogs are found: the catalogs build on
// the cable model (catalogs/ includes model/, never the other way), so the
// model reads a shape's connector and component catalogs by these names
// without reaching up into the catalog registry.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

// The shape that stands in where a cable names none: "Rigid-Cable-Diameters".
LAOBJ* default_shape_uid();

// The logical table of a shape's connector catalog ("uid-connectors") or
// component catalog ("uid-components"); a NIL uid names the default shape.
LAOBJ* generate_table_name(LAOBJ* uid, bool connector);

// The bend radius a cable of the shape uid and the size params starts with:
// the first radius of the shape's bend-radius catalog that its filter offers
// for that size; NIL for a shape that registers no bend radii, or none for
// that size. A new cable, the bend radius field and the stored record's
// check take it alike.
LAOBJ* first_bend_radius(LAOBJ* uid, LAOBJ* params);

}  // namespace cables
