// Sessions that start from a stored cable whose record (the cable data
// attribute: :prop_list, the cable state, and :points, the path's rows) is
// changed one key at a time: a value of a wrong kind, a key missing, a value
// out of range; for a built cable, for an empty part (no geometry) that
// carries a record, and for either as the current part; opened from the part
// field, from the start and from the "Modify Cable" entry.
//
// The keys are those the reader of stored cables uses now (the cable state
// it loads whole, the size it checks, the rows of the points table), in one
// table, record_keys(): a description of the record of the cable's own can
// take its place there.
#pragma once

#include <string>
#include <vector>

#include "fuzz/session_typist.h"

namespace fuzz::session {

// One key of the stored cable state: its keyword (without the colon), and
// Lisp texts for values of a wrong kind and out of its range (each is
// evaluated where it is stored).
struct RecordKey {
  const char* key;
  std::vector<std::string> wrong_kind;
  std::vector<std::string> out_of_range;
};
const std::vector<RecordKey>& record_keys();

// Once, at the driver's setup: the Lisp helpers the lines below call.
void load_stored_records();

// The first lines of such a session: a cable built, its record changed, and
// the dialog opened on it; the typist goes on from there.
std::vector<std::string> stored_record_start(Typist& typist);

}  // namespace fuzz::session
