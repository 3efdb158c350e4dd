// A wire body changed in place by a host call that knows which entities it
// touched (a standing path moved a few points): the call tells the kept path
// walk (host/plugin/wire_walk.h), which then follows the change on its next
// read, walking again only where the change reaches and keeping the rest of
// the path as it was, instead of walking the whole path again.
//
// The kept walk follows only a change of the body it was worked out from, as
// it was then (the same stamp, the part's contents at the same version), and
// only while nothing else has changed the part's contents, its placement or
// the body since: anything else makes the next read walk the whole path.
#pragma once

#include <cstdint>
#include <vector>

#include "host/geometry/wire_body.h"
#include "host/model/model.h"
#include "host/plugin/wire_walk.h"

namespace host::wire {

struct WireChange {
  ItemId contents = 0;               // the part's contents, which holds the body
  std::uint64_t stamp_before = 0;    // the body's stamp before the change
  std::uint64_t version_before = 0;  // the contents' version before the change (before anything touched it)
  // Every vertex where an edge was added, removed, re-ended or re-marked (its
  // ends before and after the change), and every edge removed, re-ended,
  // re-trimmed or re-marked: a walk that meets none of them takes the same
  // steps as before.
  std::vector<EntityId> vertices;
  std::vector<EntityId> edges;
};

// The facts of an edge of a part placed by t (the part's global placement),
// each worked out as the inquiry calls work it out (the same
// transformations, the same arithmetic), so the numbers are those the calls
// answer.
EdgeFacts edge_facts(const Edge& e, const gp_Trsf& t);

// Called once the change is made, with the body as it is now.
void note_wire_change(const WireBody& body, WireChange change);

// How the last walk_marked_edge_facts answer was made: walked along the whole
// path, kept from the walk before, followed from it through the changes, or
// taken from a build that handed its path over (keep_built_walk).
enum class WalkAnswer { walked, kept, followed, handed };
WalkAnswer last_walk_answer();

}  // namespace host::wire
