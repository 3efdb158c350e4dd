// A swept tube's clearance from itself, found from its centreline alone:
// two stretches of the path that lie far apart along it but closer together
// in space than the section's size make a tube that passes through itself.
// The kernel would sweep such a path into a solid that counts the crossing
// twice, so the sweep asks this first.
//
// The centreline is cut into short pieces (lines into pieces no longer than
// the section's radius, arcs and curves into chords that stray from them by
// a hundredth of it), held in a bounding-volume tree; each piece is compared
// only with the pieces whose boxes come within reach of its own.
#pragma once

#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <optional>
#include <vector>

namespace host {

struct SelfClash {
  gp_Pnt first, second;  // the two places, the first earlier along the path
  double distance = 0;   // between the centreline at them
  double apart = 0;      // the path's length between them
};

// Where the tube of radius `radius` about the path (kernel edges in path
// order, each oriented along it) comes closest to passing through itself;
// nothing when it keeps clear. Two places count only when the path between
// them is longer than half a turn of a bend of that radius (closer, a bend
// no tighter than the section brings them near on its own).
std::optional<SelfClash> find_self_clash(const std::vector<TopoDS_Edge>& path, double radius);

}  // namespace host
