#include "cables/dialogs/main/main_run.h"

#include "host/plugin/lisp.h"

namespace cables {
namespace {

// A C++ object, not a Lisp value: the run keeps its Lisp values itself.
host::dialogs::DialogRun* g_run = nullptr;

}  // namespace

void set_main_dialog_run(host::dialogs::DialogRun* run) { g_run = run; }

host::dialogs::DialogRun& main_dialog_run() {
  if (!g_run) lisp::error("The dialog rigid_cable is not running");
  return *g_run;
}

bool main_dialog_running() { return g_run != nullptr; }

}  // namespace cables
