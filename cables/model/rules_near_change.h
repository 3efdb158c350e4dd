// The edges the design rules read of a candidate path that differs from the
// standing preview by one typed, inserted or moved point: the preview's own
// edges where the candidate is the same, and the few near the point worked
// out anew, so that a check costs the same at the path's 400th point as at
// its 20th. The rules then read them exactly as they read the walk of a
// check wire built of the whole candidate path.
#pragma once

#include <deque>
#include <vector>

#include "cables/preview/path_topology.h"
#include "host/plugin/laobj.h"

namespace cables {

struct CandidateEdges {
  std::vector<const PathEdgeFacts*> path;  // the candidate's path edges, in the walk's order
  long long rows = 0;                      // the candidate's number of rows
  host::wire::WalkedPath standing;         // the preview's walk the path points into
  std::deque<PathEdgeFacts> made;          // the edges worked out anew (and renumbered ones)
};

// The candidate of the design-rule check (kro-check-for-violation's point,
// index, insert mode and bend radius) near the standing preview: a point
// typed at the path's end (no index), inserted before row index, or row
// index moved to point. False when the candidate is not such a change of a
// standing straight preview of the points table, or the rows near the point
// might build differently as part of the whole path: the whole candidate
// path is then built and checked.
bool candidate_edges_near_change(LAOBJ* point, LAOBJ* index, bool insert_mode, LAOBJ* bend_rad, CandidateEdges& out);

}  // namespace cables
