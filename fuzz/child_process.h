// Processes forked from the fuzzing driver as it stands, each reporting to
// the driver over a pipe: every report is a kind (one letter) and a text.
// A child's memory is its own, so nothing it does reaches the driver or the
// next child; a crash or a hang of a child ends the child only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

struct Child {
  pid_t pid = -1;   // -1: none
  int to = -1;      // the child's input
  int from = -1;    // its reports
  std::string got;  // reports not yet read
};

// Forks a child that runs body with its input's descriptor, then ends.
Child spawn(const std::function<void(int input)>& body);

// In a child: one report to the driver (nothing elsewhere).
void report(char kind, const std::string& text);

// In a child: reads size bytes of its input; false at its end.
bool read_input(int input, void* data, std::size_t size);

// The child's next report; kind 'T' when the child used cpu_seconds of
// processor time (user and system) waiting for it, or gave none for
// kWallHangSeconds while not running (the child is killed; the text says
// which), 'X' when the child ended. The processor time, not the clock, is
// the limit: a child that shares a busy machine is not a hang.
struct Report {
  char kind;
  std::string text;
};
constexpr int kWallHangSeconds = 600;
Report next_report(Child& c, int cpu_seconds);

// The processor time (user and system) a process has used so far, in
// seconds; negative when it cannot be read (the process is gone).
double processor_seconds(pid_t pid);

// Waits for the child to end (its input closed first); answers how it
// ended when that was not of its own accord: a signal other than the
// driver's kill, or an exit status other than 0.
std::string reap(Child& c);

}  // namespace fuzz
