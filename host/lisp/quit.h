// A Lisp program's request to end the process: (quit [status]) or EXT:QUIT.
// QUIT unwinds to the outermost frame; the protected call stops it like any
// non-local exit, answers it as a failure and keeps the request here, and a
// registered function passes it on towards the program's outermost call,
// where the program ends with the status asked for.
#pragma once

#include <optional>

namespace lisp {

// The exit status asked for, once a program asked.
std::optional<int> quit_requested();
// Forgets the request, for a host that goes on after a script asked to end
// (a test program going on with its next test).
void forget_quit_request();

}  // namespace lisp
