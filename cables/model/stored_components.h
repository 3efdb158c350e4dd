// The component entries of a stored cable record as the cable takes them:
// the part of the record's reading (stored_record.h) that mends its
// :comp-list entry by entry.
#pragma once

#include "cables/model/stored_record.h"

namespace cables::stored_record {

// The stored component entries as the cable takes them: an entry whose
// place is of a kind no place is, or that no build can place and none was
// given (the record changed after its build), is left out; a wrong colour is
// replaced by the colour its faces in the solid of part show (else a new
// component's), a wrong angle by a new component's. An entry a build was
// given and skipped (a place out of range or beyond the path, a component
// the catalog does not hold) keeps its place in the list. A list the
// record's check refuses takes the components the build's stamp of record
// lists, each in the colour its faces show.
void mend_components(Mended& m, LAOBJ* record, LAOBJ* part);

}  // namespace cables::stored_record
