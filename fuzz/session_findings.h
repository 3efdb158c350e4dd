// What the session tester finds, and where it goes: a broken property ends
// the session (a Finding), unless it is known and open (listed in
// fuzz/session_known.txt) or a replay that surveys shows every finding.
// Each session's process tells the driver what it ran and found.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <string>

#include "host/lisp/bridge.h"

namespace fuzz::session {

struct Finding {
  std::string what;
};

extern const char* g_survey;  // FUZZ_SURVEY: the folder a long run keeps its findings in
extern std::ostream* g_echo;  // a replay's transcript
extern std::size_t g_plant;   // FUZZ_SESSION_PLANT: the session that finds "a planted finding"
extern std::size_t g_begun;   // sessions this process began
extern std::size_t g_known_seen;
extern bool g_go_on;  // a finding is told ('K') and the session goes on (a kept run)

// Reads fuzz/session_known.txt (none with FUZZ_SESSION_STRICT=1).
void read_known();
// In a session's process, what it tells the driver: each line before it
// runs ('L'), each known finding ('K'), the end of a session ('E') and the
// finding that ended it ('F').
void tell(char what, const std::string& text);
// A broken property.
void finding(const std::string& what);
// Whether a finding the driver saw itself (a hang, a crash of a worker) is
// known and open; counted as such. Never in a survey.
bool known_to_driver(const std::string& what);
// Numbers, quoted texts and names of parts stripped: the kind of a finding.
std::string kind_of(const std::string& what);

// A function of the cable package (the tester's own helpers included); a
// failure of it is a finding about the tester.
lisp::Ref cables_call(const char* name, std::initializer_list<LAOBJ*> args);
// Runs the tester's own Lisp text; a failure ends the driver.
void load_lisp(const char* text);

}  // namespace fuzz::session
