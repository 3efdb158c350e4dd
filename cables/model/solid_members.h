// What of a cable's record shows in its solid: the members of a cable built
// as an assembly (its cable solid, connectors and components, each a part
// under the cable's assembly) and the faces a stored colour or angle lies
// on. A value shown on faces that are not there (a connector member
// deleted, a connector not built) is not in the solid, so a write during a
// dialog run does not store it and the record stays the solid's.
#pragma once

#include <string>

#include "host/plugin/lisp.h"

namespace cables::solid_members {

// Whether part is a cable built as an assembly of member parts.
bool is_assembly(LAOBJ* part);

// The build method of the solid part holds, as the record names it: :ASSY
// for a cable built as an assembly, :PART for a part that holds a solid;
// NIL for an empty part or none.
LAOBJ* method_built(LAOBJ* part);

// The kinds of the members the assembly part holds now (:CABLE, :CONN1,
// :COMP1 ...), as a list; NIL for a cable built as one part.
LAOBJ* kinds(LAOBJ* part);

// :CONN1 -> "connector 1", :COMP3 -> "component 3", :CABLE -> "cable
// solid": a member as a person names it.
std::string kind_words(LAOBJ* kind);

// The member kind whose faces show the record's value of key (a colour or
// an angle of a connector, the cable colour): NIL for a key shown on no
// faces.
LAOBJ* kind_of_key(LAOBJ* key);

// Whether the value of key shows in the solid of part: true for a key shown
// on no faces, else whether what it lies on is there (the feature of the
// cable or connector in the cable part; in an assembly the member a
// connector's angle turns, or the faces of its colour).
bool shown_in_solid(LAOBJ* part, LAOBJ* key);

// The colour the faces of an item of the cable of part show (kind :CABLE,
// :CONN1, :CONN2, :COMP1 ...: the feature of that name in the cable part,
// else in the item's own member of an assembly): the colour most of its
// faces show, the first of them where two are shown as often. The cable's
// own faces are weighed without its end faces and the faces across their
// edges, which its connectors' colours may colour, where other faces
// remain. NIL where the item shows no faces (not built, deleted).
LAOBJ* shown_colour(LAOBJ* part, LAOBJ* kind);

}  // namespace cables::solid_members
