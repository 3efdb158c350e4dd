// The path preview's points-rad list, the "cable-path" attribute of the
// preview wire's entities and the segment edge builders (see the .cpp).
// Other units call these by their Lisp names.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

void register_path_geometry_functions();

// Why element index of a points-rad list makes no point or no segment from
// its own data, worded for a person: its point or a sub-point is no 3D point,
// its segment type is none a builder draws (a line, a circular arc, a spline),
// its sub-points are no proper list, or an arc row does not hold exactly its
// middle point and its end point. A clause naming the segment's points, to
// follow "The path cannot be drawn: " or the like; empty for a sound element.
// The type of element 0 ends no segment and is not looked at.
// With rows (the points-rad list the row is of), a way on is tried first.
std::string path_row_problem(LAOBJ* element, long long index, bool last, LAOBJ* rows = nullptr);
// The first such problem of a points-rad list (rows in order); empty if none.
std::string path_rows_problem(LAOBJ* points_rad_list);
// The list read from the points table stops at a row without all its
// coordinates: that row named when the list holds fewer rows than the table
// (kro-num-table-rows) and the row after its last lacks a coordinate; empty
// otherwise.
std::string path_rows_missing(LAOBJ* points_rad_list);
// What the build and the rules refuse in the table's list: a missing row,
// then the first row that makes no segment from its own data.
std::string path_table_problem(LAOBJ* points_rad_list);

// attach-feedback-attr and inq-feedback-attr: the "cable-path" value of an
// entity, one key (or :values for all of it).
LAOBJ* path_attach_feedback_attr(LAOBJ* entity, LAOBJ* key, LAOBJ* value);
LAOBJ* path_inq_feedback_attr(LAOBJ* entity, LAOBJ* key);

}  // namespace cables
