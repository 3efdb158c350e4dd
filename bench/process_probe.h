// What a benchmark reads of its own process besides the clock: resident and
// peak memory, page faults and system time, the thread's instructions where
// the machine counts them, and a run of the benchmark's
// own program in a fresh process (for what only a fresh process shows: the
// first builds after start, a peak of memory no earlier benchmark raised).
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

// The instructions the calling thread has run in user space, from a hardware
// counter; a machine (or a virtual one) without it counts nothing.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr a{};
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    if (fd_ >= 0 && read() < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  bool counting() const { return fd_ >= 0; }
  // The count so far (0 when not counting).
  long long read() const {
    long long n = 0;
    if (fd_ < 0) return 0;
    return ::read(fd_, &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? n : -1;
  }

 private:
  int fd_ = -1;
};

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
