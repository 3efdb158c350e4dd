#include "fuzz/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fuzz/fuzz_driver.h"
#include "host/geometry/kernel_guard.h"

namespace fuzz {
namespace {

int g_report = -1;  // in a child, where its reports go

}  // namespace

Child spawn(const std::function<void(int input)>& body) {
  std::fflush(nullptr);
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) broken("no pipe for a child process");
  pid_t pid = ::fork();
  if (pid < 0) broken("no child process");
  if (pid == 0) {
    ::close(in[1]);
    ::close(out[0]);
    // The child ends with the driver, and a crash ends it as the signal
    // would: the driver sees the signal.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM, SIGPIPE}) host::set_signal_handler(sig, SIG_DFL);
    g_report = out[1];
    body(in[0]);
    ::_exit(0);
  }
  ::close(in[0]);
  ::close(out[1]);
  return {pid, in[1], out[0], {}};
}

void report(char kind, const std::string& text) {
  if (g_report < 0) return;
  std::uint32_t size = static_cast<std::uint32_t>(text.size());
  std::string frame(1, kind);
  frame.append(reinterpret_cast<const char*>(&size), sizeof size);
  frame += text;
  for (std::size_t done = 0; done < frame.size();) {
    ssize_t n = ::write(g_report, frame.data() + done, frame.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(3);  // the driver is gone
    done += static_cast<std::size_t>(n);
  }
}

bool read_input(int input, void* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::read(input, static_cast<char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

double processor_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's name (which may hold spaces), from the
  // state on: utime and stime are the 12th and 13th of them.
  std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string skipped;
  for (int i = 0; i < 11; ++i) fields >> skipped;
  unsigned long long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

Report next_report(Child& c, int cpu_seconds) {
  const double cpu_before = std::max(0.0, processor_seconds(c.pid));
  const auto wall_before = std::chrono::steady_clock::now();
  for (;;) {
    std::uint32_t size;
    if (c.got.size() >= 1 + sizeof size) {
      std::memcpy(&size, c.got.data() + 1, sizeof size);
      if (c.got.size() >= 1 + sizeof size + size) {
        Report r{c.got[0], c.got.substr(1 + sizeof size, size)};
        c.got.erase(0, 1 + sizeof size + size);
        return r;
      }
    }
    // Looked at once a second: the child's processor time since the wait
    // began, and (for a child that waits on something that never comes)
    // the clock, far above any honest time.
    pollfd p{c.from, POLLIN, 0};
    int ready = ::poll(&p, 1, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      const double used = processor_seconds(c.pid) - cpu_before;
      const bool stuck = std::chrono::steady_clock::now() - wall_before > std::chrono::seconds(kWallHangSeconds);
      if (used < cpu_seconds && !stuck) continue;
      ::kill(c.pid, SIGKILL);
      return {'T', stuck ? "no answer in " + std::to_string(kWallHangSeconds / 60) + " minutes"
                         : "more than " + std::to_string(cpu_seconds) + " s of processor time"};
    }
    char chunk[4096];
    ssize_t n = ::read(c.from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {'X', {}};
    c.got.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string reap(Child& c) {
  if (c.pid < 0) return {};
  ::close(c.to);
  ::close(c.from);
  int status = 0;
  while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  c = Child();
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return std::string("a crash: the process ended by ") + ::strsignal(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the process ended with status " + std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace fuzz
