// One typed line of a session with the checks every line meets, and what
// runs now (the dialogs, a question) as the tester reads it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"

namespace fuzz::session {

// Bend-data files the sessions write and read. A session's text names the
// folder kDirToken: each run puts its own folder in its place, emptied at
// the start of every session.
extern std::filesystem::path g_dir;
constexpr const char* kDirToken = "$BND";
std::string with_dir(std::string line);

host::dialogs::DialogAction* innermost_dialog();
bool running(const host::dialogs::Action* action);
const host::dialogs::Action* main_dialog();
bool question_waits();
std::string last_prompt();

struct Session {
  std::string text;                  // every line so far, as replayed
  std::string digest;                // the model before the session
  bool built = false;                // a build, an export or another model change was asked for
  bool build_done = false;           // a build answered a cable
  bool cancelled = false;            // the main dialog ended by cancel
  bool record_changed = false;       // a stored record was changed by hand (stored_records.h)
  std::string ok_cable;              // the cable the line before ended by OK, with a record and a solid
  bool reopened = false;             // the line before opened that cable again, right after its OK
  std::string saved;                 // the model's digest at its last save in this session; empty: none
  std::string kept_cable;            // the cable the main dialog holds after its last Build in this run
  double kept_volume = 0;            // its volume then (> 0: a solid cancel must keep)
  std::string found_cable;           // the stored cable the main dialog took in this run
  std::string found_state;           // its record and solid then (fuzz-cable-state)
  std::size_t typed_since_kept = 0;  // lines typed to the dialogs since the cable was taken or built
};

// What the survey counts: a cable a Build made, then the main dialog ended
// without OK (its check: the cable stands as built).
constexpr const char* kKeptAfterBuild = "a cable a Build made, the dialog then ended without OK";

// Runs one line with its checks.
void run_line(Session& s, const std::string& typed);

}  // namespace fuzz::session
