// The component entries of a stored cable record as the cable takes them:
// the part of the record's reading (stored_record.h) that mends its
// :comp-list entry by entry.
#pragma once

#include <vector>

#include "cables/model/stored_record.h"

namespace cables::stored_record {

// The stored component entries as the cable takes them: an entry whose
// place is of a kind no place is, or that no build can place and none was
// given (the record changed after its build), is left out; a wrong colour is
// replaced by the colour its faces in the solid of part show (else a new
// component's), a wrong angle by a new component's. An entry a build was
// given and skipped (a place out of range or beyond the path, a component
// the catalog does not hold) keeps its place in the list. A list that is
// no list takes the components the build's stamp of record lists, each in
// the colour its faces show. An entry that cannot be read (no property
// list, no name) damages only itself: the built one it is, where
// entries_as_built() tells it, is taken in its place (whole, or its name),
// else it is left out, named; no other entry is dropped.
void mend_components(Mended& m, LAOBJ* record, LAOBJ* part);

// Which of the entries built (the components the build's stamp lists, as
// built_components() gives them) each entry of comps (a record's component
// list) is, by index into built; -1 for an entry its build was not given.
// Entries that place the same component at the same place are the same
// entry, wherever each list holds them (an entry a caller removed or added
// moves no other); between two such, the others are taken in their order,
// an entry whose component is named otherwise than a built one passing
// that one by. So a damaged entry is told by its neighbours, not by the
// count of its list; one its neighbours do not tell (the list reordered)
// is the first built one no other entry is.
std::vector<long long> entries_as_built(LAOBJ* comps, LAOBJ* built, LAOBJ* prop_list);

// The numbers (from 1, the members' numbers) of the components the build's
// stamp of record lists that no entry of the record's component list is
// (entries_as_built()): entries removed from the list since the build. An
// entry that cannot be read and is told as a built one is that one (the
// reading mends it, or names it left out). Empty for a record without a
// stamp that lists components, and for a list that is no list (the reading
// takes the built ones).
std::vector<long long> entries_removed(LAOBJ* record);

// The component entries of the members the last build of the cable of part
// (its record: the attribute's whole value list) placed, or skipped, each at
// its number: the entries its build's stamp lists, placed where the build
// placed them, each in the colour its record entry holds, else the one its
// faces show; the record's own list where no stamp lists them (a record of
// an earlier release), without an entry that cannot be read, which the
// reader leaves out.
LAOBJ* entries_standing(LAOBJ* record, LAOBJ* part);

}  // namespace cables::stored_record
