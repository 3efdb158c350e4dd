// Values a cable's record stores, weighed as values: a number by its value
// (30 and 30.0), whatever form a writer gave it, so that a value typed back
// to the one stored is no change and a record is rewritten only where its
// meaning changed, in the form it was stored in.
#pragma once

#include "host/plugin/laobj.h"

namespace cables::stored_values {

// Whether two numbers are one value as the cable keeps it: within a part in
// 1e9 (30 and 30.0; a length typed back in inches as the shared writer
// wrote it); a value that is no number counts as 0.
bool same_number(LAOBJ* a, LAOBJ* b);

// Whether two stored values mean the same: numbers as same_number, lists
// element by element, texts as written (case counts), anything else (a
// point) as EQUALP.
bool same_meaning(LAOBJ* x, LAOBJ* y);

// Whether two values of a key of the record (a keyword) mean the same: as
// same_meaning, and where the record describes the key as a material, no
// material written as the empty text (a new cable's) or as NIL (one chosen
// in the dialog) is one value.
bool same_value_of(LAOBJ* key, LAOBJ* x, LAOBJ* y);

// Whether two property lists hold the same keys with values of the same
// meaning (same_value_of), in whatever order; a list that is no property
// list is none.
bool same_plist(LAOBJ* a, LAOBJ* b);

// The property list now, each value that was (a property list as stored)
// holds with the same meaning (same_value_of) kept in the form it was
// stored in; with
// taken_only (was is a record's :prop_list), only a stored value the
// record's check takes.
LAOBJ* in_stored_forms(LAOBJ* now, LAOBJ* was, bool taken_only = false);

}  // namespace cables::stored_values
