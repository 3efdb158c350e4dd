// The checks of what a line leaves behind that the dialogs' own words and
// the model must agree with:
// - the points table holds only what its guard takes (finite coordinates
//   and sub-points inside the working extent, a bend radius from 0 to the
//   extent), whoever wrote it;
// - a message saying a value was not taken means that value is unchanged
//   (and a line that was only that value changed nothing in the table);
// - after OK, the stored record of the cable equals what was last built:
//   its points, its size, and its length within 1e-9 relative of the path
//   the solid was swept along;
// - a line that builds (OK, Build, an answer to the build's question) stores
//   every component entry entered, whatever the question was answered;
// - after OK, the stamp of the build that made the cable names the places
//   its component members stand at: each member of an assembly stands at
//   the point of the path its stamped placement names (as the build wrote
//   the stamp, along the path it was built along), and no member stands
//   that the stamp does not place;
// - after OK and after every model save, a stored record is its solid's:
//   the solid's volume is the section of the stored size times the stored
//   length (within 1e-4 relative), wherever the solid is the cable alone;
//   the section's area is the sites' own (tests/support/cable_sites.h).
// What was built is seen where the build sweeps and stores its record and
// its stamp, by watching the three calls (they run as before).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"

namespace fuzz::session {

// Once, at the driver's setup: the tester's Lisp helpers and the watch on builds.
void load_record_checks();
// At the start of every session: no build is known.
void forget_builds();

// What a line may change, kept before it runs.
struct Kept {
  struct Fields {
    const host::dialogs::Action* dialog;
    std::vector<std::pair<std::string, lisp::Ref>> values;
  };
  std::vector<Fields> dialogs;
  lisp::Ref table;
};
Kept keep_before();

void check_not_taken(const Kept& kept, std::size_t first_message, const std::string& line);
void check_table(const std::string& line);
// After OK ended the main dialog on the cable named (its pathname); the
// finding says whether the session had changed a stored record by hand.
void check_record_after_ok(const std::string& cable, bool record_changed);
// How many builds have stored a record so far in this session.
std::size_t builds_so_far();
// After a line that built the cable named and changed no component entry
// (OK, Build, an answer to the build's question): its record lists every
// entry entered (the cable state's list before the line), however the
// build's questions were answered.
void check_entries_kept(const std::string& cable, LAOBJ* entered);
// The stored record of the cable named against its solid: the solid's
// volume is the stored size's section times the stored length. WHEN starts
// the finding ("OK stored").
void check_record_vs_solid(const std::string& cable, const std::string& when);
// Every cable of the model against its solid, after a model save.
void check_saved_records();

}  // namespace fuzz::session
