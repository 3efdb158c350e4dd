// The points table "Rigid-Cable-Points": the path of the cable being edited,
// one row per path point in model coordinates (mm, rad), its writers and the
// rules they keep. Every dialog and service reads and writes the path through
// these (its rows read as points, and converted to the cable part's own
// coordinates, in cable_points.h).
#pragma once

#include <string>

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

// Why the points table refuses contents (a list of rows of values in column
// order) as a whole-table write, for a person; empty when it takes them.
// Stored rows (stored) are judged without the first row's kind, which their
// reader names and takes as a straight start, and without their radii,
// which their reader completes or replaces.
std::string points_contents_problem(LAOBJ* contents, bool stored = false);

// kro-vec-normalize: the unit vector of v, or v itself when it is the zero vector.
LAOBJ* vec_normalize(LAOBJ* v);

}  // namespace cables
