// The shape selection panel "KRO-SHAPE", the main dialog's input tool for its
// size field: the registered shapes in a range, the current shape's image,
// and its sizes in a selection table made whenever the shape changes. Also
// the catalog windows of a shape (connectors, components, bend radii), each
// filtered to the current size and sorted by preference, which the main
// dialog and the component dialog open as input tools.
//
// Units at this boundary. The display tables (the size selection table and
// every catalog window) show, filter and hand on values in the user's units;
// the cable state keeps millimetres (and radians). So:
//  - the size text a picked size puts into the input buffer is written in
//    user units, as a person would type it; a text key column is written as
//    it stands;
//  - the shape parameters of a picked size (:current-shape-params) are kept
//    as the logical table holds them, in millimetres;
//  - a catalog filter's value is taken from those millimetres and converted
//    to the user's units of the catalog column it filters, because the host
//    compares a filter with what the window shows;
//  - the current size is found in the size selection table by its
//    millimetres, never by comparing millimetres with shown values.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_shape_selection_panel_functions();

// The panel's shell, its two grid areas and the shape range; the load makes
// them once (the host replaces a panel made again under its name).
void create_shape_selection_panel();

// A filter value for a catalog column: value (in millimetres or radians, as
// the cable state keeps it) in the user's units when the column holds a
// length, an angle or a mass; any other value as it is.
LAOBJ* catalog_filter_value(LAOBJ* table, LAOBJ* column, LAOBJ* value);

}  // namespace cables
