// A curve's row of the points table (an arc or a spline) ends where the last
// of its points between ends its segment: the row's point and that last
// point are one point, so the table shows where the segment ends. Whichever
// of the two a write changes, the other follows.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

// After the cell (row, column) of the points table was written with value:
// a coordinate written moves the row's last point between to the row's
// point, and points between written move the row's point to the last of
// them. Other columns, and rows without points between, are left as they are.
void keep_curve_end(LAOBJ* table, LAOBJ* row, LAOBJ* column, LAOBJ* value);

// A coordinate (0: x, 1: y, 2: z) of a point between: a host point or a list
// of three numbers.
LAOBJ* sub_point_coordinate(LAOBJ* point, int axis);

// The last of the points between (NIL for none).
LAOBJ* last_sub_point(LAOBJ* sub_points);

}  // namespace cables
