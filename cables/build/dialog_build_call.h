// kro-build-rigid-cable called while the main cable dialog runs (typed Lisp,
// a customization): the dialog answers it. Such a build builds the cable the
// dialog holds, as Build does, so that the record it writes is what was
// swept and the dialog shows what was built; an argument given that is not
// what the dialog holds is refused in words naming the value, the dialog's
// and the one given, and nothing is built. The dialog's values change
// through its fields alone, as every other write during its run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cables/build/build_cable.h"

namespace cables {

// The running dialog's answer to a caller's build: the built cable or NIL
// (it has said why), or nullopt when no dialog runs and the call builds
// from its arguments as usual.
using DialogBuildAnswer = std::function<std::optional<lisp::Ref>(const BuildRequest&)>;
void set_dialog_build_answer(DialogBuildAnswer answer);
std::optional<lisp::Ref> dialog_build_answer(const BuildRequest& given);

// What of the arguments given is not what the dialog's own request builds
// (held, its radius read from the cable state and points table), as clauses
// in the cable's words joined by "; " ("the bend radius is 30 mm, not 50
// mm"); empty when each argument given is the dialog's. An argument or a
// key of one not given is the dialog's; a value given is compared as the
// build takes it (numbers by value, keys left out completed as it completes
// them), so an equivalent form is the dialog's.
std::string request_difference(const BuildRequest& given, const BuildRequest& held);

}  // namespace cables
