// The design-rule check of a point typed, inserted or moved on a standing
// path preview answers near the change, without building the candidate path;
// it must answer exactly what the check of the whole candidate answers. This
// compares the two on random paths and candidates: paths whose bends fit
// their legs, do not fit them, or fit only once a neighbour moves; points
// appended, inserted and moved, near the path and far from it.
//
// Between candidates a reader the preview takes the table's rows through (the
// radius reader, the points-rad list, the row count) is now and then
// redefined around a preview update, and given its own definition back
// before the check or after it; and the preview is now and then brought up
// to date through the plug-in's own readers again.
//
// For every candidate both checks answer alike (connector room, minimum
// straight distance, maximum bend angle, with random limits), and where the
// check answered near the change, it is asked again with the minimum
// straight distance between each two of the whole candidate's segment
// lengths: it must name the segment the rule names on the whole candidate's
// wire, so a segment whose length differs at all shows.
//
// Used by the test of the check (a short run) and by the fuzzing driver's
// target near_rules (a long one).
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

struct NearRulesRun {
  long candidates = 0;     // candidates checked
  long near = 0;           // of them, checked near the change (no wire built)
  std::string difference;  // the first difference found, as a person reads it; empty when none
};

// Once per process, with the cable plug-in loaded: the shape and connector
// tables the runs use, and their Lisp helpers.
void near_rules_setup();

// One random path from seed with candidates candidates checked on it.
NearRulesRun near_rules_run(std::uint64_t seed, int candidates);

}  // namespace fuzz
