// The session a test program starts each test from. Under ctest every test has
// a process of its own; a whole program run in one process shares one, so
// what a test leaves behind is put back before the next: the model, the
// viewports with their counters, the interface, the logical tables, the
// units, the events' subscribers, the values dialogs keep from run to run,
// and the Lisp image's globals and function definitions as they stood after
// the host's start and the plug-ins' first load.
#pragma once

namespace test {

// Keeps the session as it stands now; called after the host starts and after
// each module's first load (test::load_module). Globals and functions kept
// before stay as they were kept.
void keep_session();

// Called before a module's first load: the globals and functions the load
// changes are kept anew at the keep that follows it, where those kept before
// stay as they were kept.
void note_module_load();

// Puts the kept session back: changed globals get their kept values again
// (lists and tables as they were, not as a test altered them in place),
// redefined functions their kept definitions, variables a test made in
// CL-USER go, and the host's areas are as kept.
void restore_session();

}  // namespace test
