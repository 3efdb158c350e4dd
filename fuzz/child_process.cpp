#include "fuzz/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

Report next_report(Child& c, int seconds) {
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
    pollfd p{c.from, POLLIN, 0};
    int ready = ::poll(&p, 1, seconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      ::kill(c.pid, SIGKILL);
      return {'T', {}};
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
