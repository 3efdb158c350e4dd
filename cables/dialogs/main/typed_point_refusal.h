// The words that refuse a point typed where a cable dialog picks an item
// (a part, an edge, a path vertex, the 3D Copilot): the point was not added,
// why, and how to go on adding points. The host's words for it would name
// only an invalid selection.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "host/plugin/dialog_decl.h"

namespace cables {

// "The point 200,200,0 was not added: WHY; HOW", with the point as it was
// typed; HOW says how to go on adding points.
std::string point_not_added(const std::string& typed, const std::string& why, const std::string& how);

// The refusal of the main dialog at a field that takes `wanted` ("a part,
// picked or named in quotes"): point input is entered by :points, and
// before that by naming the cable's part (in this field: part_field).
std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_main_dialog(
    std::string wanted, bool part_field = false);

// The refusal of a sub-dialog of the main cable dialog at a field that takes
// `wanted` ("a pick of its 3D Copilot or of an element"): ended by its cancel
// option, and by its OK option where ok_ends (an editor, whose changes were
// checked as they were made), the main dialog's point input goes on.
std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_subdialog(
    std::string wanted, bool ok_ends = true);

// Every other typed text a prompt of the main dialog does not take (a
// point at a field that takes none, a number, a name, an option it has not,
// a word): what was not taken, what the prompt asks for and the way on
// typed there (:points, or :cable_part and the name typed).
host::dialogs::TypedRefusalWords typed_refused_in_main_dialog();

// The same for a sub-dialog of the main dialog, ended as
// point_refused_in_subdialog ends it before the way on; then: what the main
// dialog needs typed before a point once the sub-dialog has ended (":points"
// where it goes on at another field), or empty; offered: the way to an
// option the sub-dialog does not offer now (an input and what it does), or
// none where ending it is the way.
using OfferedWay = std::function<std::pair<std::string, std::string>(host::dialogs::DialogRun&, const std::string&)>;
host::dialogs::TypedRefusalWords typed_refused_in_subdialog(bool ok_ends = true, std::string then = {},
                                                            OfferedWay offered = {});

}  // namespace cables
