// What a cable's solid was built from, kept in its stored record: the build
// writes a stamp under the record's own key :built (beside :prop_list and
// :points) holding the shape, the size and the profile's angle it drew, a
// digest of the rows it stored, and what placed the connectors and
// components in the solid: their names, the components' distances, ends and
// angles, the build method, and the volume and centre of mass of the cable's
// solid it made (a record copied onto another cable's solid is told by them). Values a dialog run makes in the solid at
// once (a colour, a connector turned) are not in it. Nothing else writes the stamp, so a record
// changed after the build (by a caller, a write in a dialog run, a model
// saved mid-run) is told from its solid when the cable is opened, and the
// cable is then due for a build. A record of an earlier release carries no
// stamp and is weighed as before, by its stored length and row measures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/plugin/lisp.h"

namespace cables::built_stamp {

// The digest of stored rows (the record's :points as stored, in the part's
// own coordinates): equal rows give equal digests, whatever process prints
// them; a number counts by its value.
std::string rows_digest(LAOBJ* rows);

// What a build drew and placed: the shape uid, the size parameters and the
// profile angle, the part numbers of the connectors it placed (NIL or
// "0000-0000" for none), its build method (:PART or :ASSY) and the cable's
// bend radius (NIL for none), which a refused stored radius is replaced by
// where the rows do not tell it (stored_record::built_bend_radius()).
struct Built {
  LAOBJ* uid;
  LAOBJ* params;
  LAOBJ* angle;
  LAOBJ* conn1;
  LAOBJ* conn2;
  LAOBJ* method;
  LAOBJ* bend_radius;
  // A build whose component question was answered no built fewer
  // components than the record lists: standing holds the entries that stand
  // in its solid (NIL for none), and the stamp keeps every entry it was
  // given apart (built_with() takes them).
  bool taken_back = false;
  LAOBJ* standing = nullptr;
};

// Writes the stamp of the build just made into the record of part: what
// built names, the digest of the rows the record now stores, the placements
// of the components that stand after the build (those the record lists, or
// built.standing after a question answered no), the kinds
// of the members a cable built as an assembly holds (:CABLE, :CONN1,
// :COMP1 ...) and the volume and centre of mass of the cable's solid (the
// part's, or its cable member's). Does nothing for a part without a record.
void attach(LAOBJ* part, const Built& built);

// What of the record of part (as stored, unplaced) is not what its solid
// was built from. Each clause names a stored value and the solid's in the cable's
// words ("its stored size 8 is not the size 6 its solid was built at");
// path is set when the stored rows are not the rows built, ends when a
// stored connector is not the one built (the stored length then counts
// another connector's length), bends when the stored bend radius is not the
// one built (the stored length then counts other bends), components when the stored components are
// not placed as the built ones (kComponentsClause names them where the
// cable, as read, still holds others than the built ones: an entry the
// reading mended to the built one it names itself). Empty for a record
// without a stamp, and for a stored value that the record's check refuses
// (the reading names it). other_solid is set when the cable's solid is not
// the one the build made (its volume or its centre of mass is another: the
// record copied onto another cable, even one of the same volume, the solid
// replaced). A stamp written before it held the connectors, components,
// build method, volume or centre is weighed without them.
struct Weighed {
  std::vector<std::string> clauses;  // size, shape, profile angle, bend radius, connectors, build method
  bool path = false;
  bool ends = false;
  bool bends = false;
  bool components = false;
  bool other_solid = false;
  bool stamped = false;
  bool differs() const { return path || components || other_solid || !clauses.empty(); }
};
Weighed weigh(LAOBJ* part);

// The members of a cable built as an assembly that are not there, each as
// a person names it ("the connector 1 part plug"): of the kinds its stamp
// lists, or, for a record stamped without them (an earlier release), the
// members its record names: the cable solid, the connectors other than no
// connector and the components whose part files are found (a record
// without rows was never built: it names none). Empty for a cable built as
// one part and for a record that cannot be read.
std::vector<std::string> missing_members(LAOBJ* part);

// Whether part holds the very solid its stamp describes, and its record
// what that solid was built from: a stamped record weighed without a
// difference, no member of its assembly missing, and a solid there.
bool holds_built_solid(LAOBJ* part);

// The solid of part as it stands, to be weighed against itself later: the
// volume and centre of mass of its cable solid and the kinds of the members
// of its assembly (NIL for no part).
LAOBJ* solid_now(LAOBJ* part);
// Whether two answers of solid_now are one solid's: a solid built again as
// it was is the same solid.
bool same_solid(LAOBJ* a, LAOBJ* b);

// Whether the cable state holds a shape, size, profile angle, connector,
// component placement or build method other than the ones the solid of part
// was built with (its stamp says): what OK would store then was not built.
// False for a part without a stamp.
bool state_not_built(LAOBJ* part);

// Whether a component entry of the cable of part, off the path today, is
// one its build skipped for that reason: rows (the table's rows as the record
// stores them) are the path the solid was built along, and the stamp lists
// the entry's placement (a record of an earlier release, without a stamp:
// rows are its stored rows and it lists the entry). Its number may have
// changed since (an earlier entry deleted): on that path the build would
// skip it again, so it keeps its place in the list, unlabelled and unsaid.
bool skipped_at_build(LAOBJ* part, LAOBJ* rows, LAOBJ* entry);

// Whether the stamp of record (a cable data attribute's whole value list)
// lists the placement of entry: a build was given it and placed it, or
// skipped it (its place out of range, missing or beyond the path), or left
// it out as its question was answered no.
bool built_with(LAOBJ* record, LAOBJ* entry);

// The numbers (from 1) of the entries of comps (the component list of the
// cable of record, as read) that its solid was built without as its
// build's question was answered no (the stamp lists each among the entries
// given), where each component the stamp lists is an entry of comps, placed
// alike: they were entered and not built. Empty otherwise (no stamp,
// nothing left out, an entry built that comps no longer holds as built, or
// one added since: the components differ otherwise).
std::vector<long long> entries_not_built(LAOBJ* comps, LAOBJ* record);

// Whether the member numbered n (:COMP<n>, the item feature "Comp<n>") of
// the cable of part is component entry: its build's stamp lists that
// entry's placement at number n. A record whose stamp lists no components
// (an earlier release's) numbers its members by its own list: true.
bool entry_is_member(LAOBJ* part, long long n, LAOBJ* entry);

// Whether two lists of component entries place the same components at the
// same places (name, kind of distance, distance, end, angle; numbers by
// value, a colour places nothing).
bool same_components(LAOBJ* a, LAOBJ* b);

// The clause for stored components that are not the ones built.
inline constexpr const char* kComponentsClause =
    "its stored components are not the components its solid was built with";

// The clause for a stamped record on a part that holds no solid.
inline constexpr const char* kNoSolidClause = "its part holds no solid";

// The clause for a stamped record on a part whose solid is not the one its
// build made.
inline constexpr const char* kOtherSolidClause = "its part holds a solid other than the one it was built as";

// Runs change, a change a dialog run makes in the solid at once (a
// connector united into it turned), and keeps the stamp the solid's: where
// the solid was the one built before the change, the stamp takes the
// volume and centre of mass it has after it. change answers whether the
// solid took it: a refused change leaves the stamp as it was.
void change_in_solid(LAOBJ* part, const std::function<bool()>& change);

// The clause for stored rows that are not the rows built.
inline constexpr const char* kPathClause = "its stored points are not the path its solid was built along";

}  // namespace cables::built_stamp
