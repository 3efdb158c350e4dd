// The path preview's refusals of a path, each shown with its message (see the
// .cpp); each answers true for a refused path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin/laobj.h"
#include "host/plugin/wire_build.h"

namespace cables {

// Shows a refusal of a path being drawn, and counts it: a caller that has a
// path drawn for a check of its own tells the person only what the drawing
// did not (path_refusals_told() is the count so far).
void tell_path_refusal(LAOBJ* text);
std::uint64_t path_refusals_told();
// On: until it is switched off, a refusal told once is not told again (one
// check of a path that walks or draws it several times); off ends that.
void tell_each_path_refusal_once(bool on);

// Whether an error's text is the host's words on a fault inside the
// geometry kernel (the operation abandoned, the model as it was).
bool kernel_failed(std::string_view error);

bool refuse_point_not_finite(long long index);
bool refuse_closed_path();
// The preview's words for a path whose last point is its first.
inline constexpr const char* kClosedPathText =
    "The path's last point is its first: a cable path must be one open chain of edges";
bool refuse_point_outside_extent(long long index);
// The refusal of a point p of row index (0-based), if it has one.
bool refused_point(LAOBJ* p, long long index);
// The refusals of rows read natively: a point not finite, outside the working
// extent, a path whose last point is its first.
bool refused_rows(const std::vector<host::wire::PathRow>& rows);

// A segment as a person reads it: "the spline from point 2 to point 3" for
// the segment of this type ending at row (0-based); "the arc ...", else
// "the segment ...".
std::string segment_text(LAOBJ* type, long long row);

// Why the segment ending at row (0-based) with this type could not be made
// when its builder answered no edge: an arc whose middle point makes no
// circle with its ends, a spline that cannot be interpolated. Empty for any
// other type (a type no builder draws is refused with its row before).
// A spline whose curve the geometry failed to compute (spline_failed, which
// this takes back) is told so, not guessed at. The way out named is
// segment_made_a_line's, radius the row's.
// With rows (the points-rad list drawn) the way is tried first.
std::string unmade_segment_problem(LAOBJ* type, long long row, LAOBJ* end_point, bool last, LAOBJ* radius,
                                   LAOBJ* rows = nullptr);

// The way out of a segment no cable is built along that makes that segment
// a line and changes nothing else: its end point (row, 0-based, at
// end_point) deleted, its curve with it, and typed again where it was,
// above the point that followed it, or at the path's end for the last row.
// A point typed takes the cable's bend radius: where each point has its own
// and this one's (radius) is another, giving it back is part of the way.
// With rows (the points-rad list of the path) the way is named only where
// the path with that segment a line builds: "" where it does not.
std::string segment_made_a_line(long long row, LAOBJ* end_point, bool last, LAOBJ* radius, LAOBJ* rows = nullptr);
// Whether computing the last spline segment's curve failed inside the
// geometry (a fault the host refused), so that it has no edge.
bool& spline_failed();
// The last such problem of a wire filled segment by segment, worded as
// path_row_problem words its clauses (empty if none).
std::string& unmade_segment();
// Why the last preview of the points table was refused for a row it could
// not draw (a row without all its coordinates, a segment not made), in the
// same words; empty when it was drawn or refused for another cause.
std::string& table_refusal();

// Lives while a path is checked for its refusal alone (the words are the
// checker's to tell): the preview's refusals are not told.
class UntoldRefusals {
 public:
  UntoldRefusals();
  ~UntoldRefusals();
  UntoldRefusals(const UntoldRefusals&) = delete;
  UntoldRefusals& operator=(const UntoldRefusals&) = delete;
};

}  // namespace cables
