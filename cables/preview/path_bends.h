// The rounded corners of the path preview: tangency, the fillet at a corner and its corner vertex with extension edges
// (see the .cpp). The preview wire calls the bend natively; everything else calls these by their Lisp names.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/plugin/laobj.h"
#include "host/plugin/wire_build.h"

namespace cables {

void register_path_bends_functions();

// The angle (radians) within which two edges meet without a corner: the
// resolution of the cable part being edited, or the host's default.
LAOBJ* path_tangency_tolerance();

// The native build's options for a preview with_bends (NIL: none; :for-export;
// otherwise rounded corners).
host::wire::PathBuildOptions path_build_options(LAOBJ* with_bends);
// What the native build tells a person, in the words the step-by-step build
// uses: a bend the kernel refused once, with the room it needs.
void show_build_notes(LAOBJ* part, const std::vector<host::wire::PathRow>& rows,
                      const std::vector<host::wire::BuildNote>& notes);

// calc-wire-feedback-bend: rounds the corner between two segment edges; the fillet, or NIL.
LAOBJ* path_wire_feedback_bend(LAOBJ* part, LAOBJ* prev_edge, LAOBJ* edge, LAOBJ* vertex, LAOBJ* corner, LAOBJ* next,
                               LAOBJ* radius, LAOBJ* row, LAOBJ* with_bends);

// A bend of radius that does not fit at the corner point (1-based) between
// before and after: one message with the room the bend needs. And a corner
// that got no blend for another reason. Neither shows while QuietBends lives.
void path_bend_refused(long long point, const std::array<double, 3>& before, const std::array<double, 3>& corner,
                       const std::array<double, 3>& after, double radius);
void path_no_blend(long long point);
// A bend at the corner point (1-based) between a curve that leaves the plane
// of the corner and its other segment: no circular bend touches both.
void path_bend_out_of_plane(long long point, double radius);
// The text of the first: "Segment too small or radius is too large at point
// N", then, where the corner turns, the room the bend needs of each segment
// and what to change.
std::string bend_room_text(long long point, const std::array<double, 3>& before, const std::array<double, 3>& corner,
                           const std::array<double, 3>& after, double radius);

// While one lives, bends that fail are not shown (a trial preview: the
// preview of the table shows them).
struct QuietBends {
  QuietBends();
  ~QuietBends();
  QuietBends(const QuietBends&) = delete;
  QuietBends& operator=(const QuietBends&) = delete;
};

}  // namespace cables
