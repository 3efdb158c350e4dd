// What one typed step of a way on may change in the cable, and what it did
// change: the points table's rows (each row's place, bend radius, kind of
// segment and sub-points, and how many there are), the cable state's
// settings (bend radius, shape, size, angles, colours, connectors,
// components, method, material ...), the design-rules switch and the
// cable's part.
//
// A step names what it may change from the step itself, where it is typed:
// - an option typed with a value names its own field's settings (":bend_rad
//   30" the bend radius, and the rows' radii that follow the cable's, which
//   a radius typed sets anew; ":check_rules :off" the rules switch);
// - a point typed, or an option that adds, inserts, deletes or edits rows
//   (:points, :insert_point, the points table's commands), names the rows;
// - an option that opens a sub-dialog or goes to point input names nothing;
// - a sub-dialog's options and its endings (complete, cancel, its accept and
//   abort) name what that sub-dialog edits: the point editors and the
//   curve dialogs the rows, the component dialog the components; the
//   others (export, the settings dialogs) nothing in the cable;
// - :cable_part names the whole cable (it takes or starts another), and an
//   ending of the cable dialog ends what can be compared: the steps after
//   either are not weighed;
// - a click on a row names nothing (it selects the row), and an answer to a
//   question names what the step that asked it names.
#pragma once

#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace fuzz::session {

// Once, with the tester's Lisp helpers.
void load_way_changes();

// One step typed where the dialogs stand now: the first refusal it was
// answered with (the first error, unless the step ended its dialog or was a
// value its field kept at its prompt while the dialog went on), what it changed that it does not name, and whether the
// steps after it can still be weighed.
struct StepTyped {
  std::string refused;  // empty: taken
  std::string unnamed;  // empty: it changed only what it names
  bool weighed = true;  // false: it ended the cable dialog or took another cable
};
StepTyped type_step(const std::string& step);

// The cable's state now, and which row but those named and those deleted
// (1-based) is not as it was in the state before: empty where none
// (fuzz/way_steps.h tells a way's rows).
lisp::Ref cable_state();
std::string rows_changed_but(const lisp::Ref& before, const std::vector<int>& named, const std::vector<int>& deleted);

}  // namespace fuzz::session
