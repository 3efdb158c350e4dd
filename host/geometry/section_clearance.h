// Where a section that is not round, swept along a path, would pass through
// itself beside the tube check (path_clearance.h). Round a bend the section
// fits only the thin way, the tube the check holds the path to is no wider
// than that bend: a flat cable bent about its thin side is held as a tube of
// the bend's radius, which sees two stretches laid side by side across the
// cable's width only where they come within that radius. Here the section
// itself is swept along each line and arc of the path, turned as the sweep
// carries it (bend_reach.h), and the solids of stretches that do not join
// are measured by the kernel: they meet only where the cable truly passes
// through itself.
#pragma once

#include <TopoDS_Edge.hxx>
#include <gp_Ax3.hxx>

#include <optional>
#include <vector>

#include "host/geometry/path_clearance.h"

namespace host {

class Profile;

// What sweeping the section along the path tells: where it meets itself
// (the meeting whose centrelines come closest), how far apart the
// centrelines must lie there for the two sections to keep clear (the reach
// of each toward the other: the thickness where a flat cable's legs lie
// thickness to thickness), and whether every stretch was measured.
struct SectionClearance {
  std::optional<SelfClash> clash;
  double across = 0;
  bool whole = true;
};

// Where the profile (standing in plane at the path's start) swept along the
// path (kernel edges in path order, each oriented along it) meets itself
// between two edges that do not join; no clash where it keeps clear. Along
// a curve other than a line or an arc, and after one, the profile stands as
// the frame stepped along the curve's tangents carries it (bend_reach.h);
// from where the frame is lost (a path that turns straight back) on, or
// where the kernel cannot sweep or measure, the path is not measured whole
// and the tube check stands alone.
SectionClearance find_section_clash(const std::vector<TopoDS_Edge>& path, const Profile& profile, const gp_Ax3& plane);

}  // namespace host
