// The points table "Rigid-Cable-Points": the path of the cable being edited,
// one row per path point in model coordinates (mm, rad), its writers and the
// rules they keep. Every dialog and service reads and writes the path through
// these (its rows read as points, and converted to the cable part's own
// coordinates, in cable_points.h).
#pragma once

#include <string>

#include "cables/model/bend_radius_rule.h"
#include "host/plugin/laobj.h"

namespace cables {

void register_points_table_functions();

// The units of a whole-row write, one per column.
LAOBJ* points_row_units();

// The number of rows of the points table, from kro-num-table-rows called by
// name (0 when it answers no number).
long long table_rows();

// kro-write-to-ltab: one cell of the points table written. A value that
// cell_refusal() refuses is shown in its words and answers NIL, the table
// unchanged. The other writers of the points table refuse alike: a point
// (kro-write-coord-to-ltab) or sub-point (kro-write-subpoints-to-ltab)
// beyond the working extent in path_point_problem()'s words; a row insert or
// a whole-table write signals for a radius bend_radius_problem() refuses.
LAOBJ* write_to_ltab(LAOBJ* row, LAOBJ* column, LAOBJ* value);

// Why the points table refuses value for the cell at row (0-based) and
// column, for a person: a coordinate as coordinate_cell_problem() words it,
// a radius (:rad) as bend_radius_problem() does, sub-points (:sub_points) as
// sub_points_problem() does, a segment type (:seg_type), or sub-points
// that leave the row's segment undrawable, as segment_problem() does.
// Empty when it takes the value, and for a number
// that is not finite or sub-points that are no list of finite points (the
// writer signals for those).
std::string cell_refusal(LAOBJ* row, LAOBJ* column, LAOBJ* value);

// Why a row (point number point_number, 1-based) whose segment is of type
// seg_type with sub_points between cannot be drawn, as a clause ("point 2
// ends a spline without its points"): a type that is none of :line,
// :circular-arc and :spline-arc, an arc without exactly its middle and end
// point, a spline without its points. The first row ends no segment: only
// its type's kind is looked at, and it may hold none. Empty when the row
// can be drawn. The stored record's check (on a row completed as the reader
// completes it: no type is a spline's with points, else a line's) and the
// table's writers judge a row by this rule.
std::string segment_problem(LAOBJ* seg_type, LAOBJ* sub_points, long long point_number);

// Why sub_points (a list of points, mm) cannot be a row's sub-points, for a
// person: the first point that path_point_problem() refuses, in its words.
// Empty when every point can, or when the value is no list of finite points.
std::string sub_points_problem(LAOBJ* sub_points);

// Why value (mm) cannot be the X, Y or Z cell (column :x_coor, :y_coor or
// :z_coor) of row (0-based), for a person: empty, not a number, or a point that
// would not be finite or would leave the working extent, named by its
// 1-based point number. Empty when it can, for any other column, and for a
// row the table does not have.
std::string coordinate_cell_problem(LAOBJ* row, LAOBJ* column, LAOBJ* value);

// Why the first row (which starts the path and ends no segment) cannot
// hold a segment of kind seg_type, as a clause; empty for none or a line's.
// Every writer of the points table refuses such a first row; a stored
// first row of another kind is named and taken as a straight start.
std::string first_segment_problem(LAOBJ* seg_type);

// Why radius (mm) cannot be the radius cell of row (0-based): a cell left
// empty is named by its 1-based point number; else as bend_radius_problem().
std::string radius_cell_problem(LAOBJ* row, LAOBJ* radius);

// Why point (a host point) cannot be a path point, for a person: a
// coordinate that is not finite, or outside the modeler's working extent.
// Empty when it can.
std::string path_point_problem(LAOBJ* point);

// The cells of a row measured along the path, by index in column order:
// the point's number, its marker, its straight and bend lengths, its bend
// angle and its bend plane. Every preview and build writes them anew from
// the path; none of them is the path.
inline constexpr int kMeasureColumns[] = {0, 5, 6, 7, 8, 9};
bool is_measure_column(int column);

// Why value cannot be the measure cell at column (an index of
// kMeasureColumns), as a clause that follows the value ("is not a number");
// empty when it can: none (NIL), a finite number for the number, the lengths
// and the angle, a finite vector for the plane, anything but a number that
// is not finite for the marker. The one rule of a measure cell: every
// writer of the points table refuses such a value, and the reader of stored
// rows names it and drops it alone (stored_record::mended_rows()): the cell
// then holds what a new row holds before its first preview
// (new_row_measure()).
std::string measure_cell_clause(int column, LAOBJ* value);

// What the measure cell at column holds in a row just entered, before the
// preview measures it: 0 for the number, the lengths and the angle, none
// for the marker and the plane.
LAOBJ* new_row_measure(int column);

// Why the points table refuses contents (a list of rows of values in column
// order) as a whole-table write, for a person; empty when it takes them.
// Stored rows (stored) are judged without the first row's kind, which their
// reader names and takes as a straight start, without their radii, which
// their reader completes or replaces, and without their measure cells,
// which their reader drops where measure_cell_clause() refuses them.
std::string points_contents_problem(LAOBJ* contents, bool stored = false);

// kro-vec-normalize: the unit vector of v, or v itself when it is the zero vector.
LAOBJ* vec_normalize(LAOBJ* v);

}  // namespace cables
