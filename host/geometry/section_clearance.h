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

// Where the profile (standing in plane at the path's start) swept along the
// path (kernel edges in path order, each oriented along it) meets itself
// between two edges that do not join; nothing where it keeps clear. Along a
// curve other than a line or an arc, and after one, the profile stands as
// the frame stepped along the curve's tangents carries it (bend_reach.h);
// from where the frame is lost (a path that turns straight back) on, the
// tube check stands alone. Of several meetings, the one whose centrelines
// come closest is answered.
std::optional<SelfClash> find_section_clash(const std::vector<TopoDS_Edge>& path, const Profile& profile,
                                            const gp_Ax3& plane);

}  // namespace host
