// The rows of a stored cable's record (its :points) as the reader takes
// them.
#pragma once

#include "cables/model/stored_record.h"

namespace cables::stored_record {

// The stored rows (the record's :points, as the reader places them) as a
// build writes them, with one message per value replaced: a row without a
// bend radius takes bend_radius (the cable's), as every new point does; a
// row whose radius the bend radius field would refuse (negative, too tight,
// beyond the working extent, no number) is named and takes it too, the rest
// of the row as stored; a measure the path makes anew (the point's number,
// its lengths, bend angle and plane) that measure_cell_clause() refuses is
// named and dropped (new_row_measure()), the rest of the row as stored; and the first
// row, which ends no segment, is a line's. rows is not changed:
// the answer is a copy, its changed flag set when a value was replaced.
Mended mended_rows(LAOBJ* rows, LAOBJ* bend_radius);

}  // namespace cables::stored_record
