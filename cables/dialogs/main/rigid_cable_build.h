// The main cable dialog's build and its two endings: Build Cable and the
// build OK runs when the model no longer matches the cable's data, the OK
// and cancel work, and the clean-up every ending shares.
//
// A cancelled run returns the model to the run's checkpoint (taken at the
// start and again after every build of the cable the dialog holds; a build
// whose component question was answered no left some out and takes none)
// before any other clean-up step, in a guarded step of its own: no failure
// of the other steps can leave a cancelled run's changes in the model, and a
// return that fails is told and answered as a failure.
#pragma once

#include <string>

#include "cables/build/build_cable.h"
#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

// What a build needs of the dialog before it starts: a cable part or the
// name of a new one, a path of two different points or more without
// consecutive repeats that does not end where it starts, and, when a build
// is due, the preview wire it sweeps along. :ok, or :error with what is
// missing.
CheckResult check_buildable(DialogRun& run, bool build_due);
// Why the points table holds no path a cable is built along (consecutive
// points at one place, fewer than two points or two places, a path that
// ends where it starts), in the words check_buildable refuses it with;
// empty when it holds one. part: the cable's part or new name.
std::string points_refusal(LAOBJ* part);
// The way out points_refusal names for a path that ends where it starts.
inline constexpr const char* kOpenThePath = "move or delete its first or last point, then build again";

// The build's arguments as the dialog holds them: its cable part or name,
// path preview, shape, size, profile angle, material, connectors, colour,
// components, method and part number.
BuildRequest dialog_build_request(DialogRun& run);
// True while a build of the dialog's runs.
bool building_now();
// Builds the cable from the cable state now: the built cable object, or NIL
// when the build refused or failed (it has said why; the dialog keeps its
// state, Build Cable stays enabled).
LAOBJ* build_rigid_cable(DialogRun& run);
// Why the record could not take what the dialog holds (the record's check
// of each value), as a message; empty when it can. Asked by an OK that does
// not build before it stores (a build asks it before it keeps what it
// built), so that a refused value leaves the model as it was.
std::string record_refusal_now();
// Notes the cable part as the dialog found it, when it reads the part's
// record: its pathname, its record and the measures of its solid, whether
// or not that solid is the one its record was built as (holds_built_solid,
// as the reading weighed it). OK reports a change only where the record or
// the solid it leaves are not as found: a cable built again as it was
// found is no change, one built out of another solid is.
void note_cable_as_found(DialogRun& run, LAOBJ* part, bool holds_built_solid);
// Notes what the dialog holds (the cable state, the points table) where
// the run's checkpoint is taken: at the opening of a cable or the start,
// and after a build. An ending claims a change not kept only where the
// dialog holds other than that.
void note_held_as_kept(DialogRun& run);
// The push action of Build Cable.
void push_build_cable(DialogRun& run);
// OK: builds when a build is due, writes the cable's data and answers the
// cable part; a build that fails keeps the dialog open at point input.
lisp::Ref do_it(DialogRun& run);
// Cancel: the model goes back to the checkpoint; T, or NIL when it could not.
lisp::Ref cancel_it(DialogRun& run);
// The clean-up of OK, cancel and an exception, each step guarded.
void shared_cleanup(DialogRun& run);
// Notes the values of the fields OK alone stores (creator, date, part
// number, revision) as the model keeps them now: when the run takes a cable
// or a checkpoint.
void note_fields_kept(DialogRun& run);
// Ended by a new command (as read), the run is cancelled: where it holds a
// cable not built as its points and values stand, the person is told those
// were not kept (a new cable's points, or the changes to a built one), and
// each field OK alone stores that was typed and not stored is named by its
// title; so is each curve an export made since the run's checkpoint, which
// the ending takes back with the part the export made; empty when nothing
// is lost.
std::string ended_by_command(DialogRun& run, const std::string& command);
// Another cable part taken (taken, as the field now holds it), where the
// dialog held a cable not built as its points and values stand: what the
// taking drops of it, in the words of an ending that begins with ended
// (its points, or the changes to a built one, and the fields OK alone
// stores that were typed); empty where nothing is lost, and where the
// taken part carries on with what the dialog holds (an empty part while
// the data are kept for new cables; a new name, whose question is asked).
std::string lost_to_part_taken(DialogRun& run, LAOBJ* taken, const std::string& ended);
// The curves exported since the run's checkpoint, which a return to it
// takes back, in words: "the part /x3 made by an export was removed" (a
// part deleted since is not named); empty when there are none.
std::string exports_taken_back(DialogRun& run);

}  // namespace cables::main_dialog
