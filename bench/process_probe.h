// What a benchmark reads of its own process besides the clock: resident and
// peak memory, page faults and system time, and a run of the benchmark's
// own program in a fresh process (for what only a fresh process shows: the
// first builds after start, a peak of memory no earlier benchmark raised).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A line "Name:   1234 kB" of /proc/self/status, in KiB (0 when missing).
inline long status_kib(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string key = std::string(name) + ":";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  return 0;
}
inline double rss_mib() { return status_kib("VmRSS") / 1024.0; }
inline double peak_mib() { return status_kib("VmHWM") / 1024.0; }
// The peak from here on starts at the memory the process holds now.
inline void reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

struct Usage {
  long minor_faults = 0;
  double system_seconds = 0;
};
inline Usage usage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return Usage{u.ru_minflt, double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6};
}

// The path of the running program.
inline std::string own_program() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) throw std::runtime_error("cannot find the running program");
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Runs the running program in a fresh process with these arguments and reads
// the "name value" lines it prints. Throws when it fails.
inline std::map<std::string, double> run_fresh(const std::string& arguments) {
  std::string command = own_program();
  command.insert(0, 1, '\'');
  command.append("' ").append(arguments);
  FILE* out = popen(command.c_str(), "r");
  if (!out) throw std::runtime_error("cannot start " + command);
  std::map<std::string, double> values;
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) text += buf;
  if (pclose(out) != 0) throw std::runtime_error("failed: " + command + "\n" + text);
  std::istringstream lines(text);
  std::string name;
  double value;
  while (lines >> name >> value) values[name] = value;
  return values;
}

}  // namespace bench
