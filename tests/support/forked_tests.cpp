#include "tests/support/forked_tests.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "host/tables/strings.h"

namespace test {

namespace {

bool any_pattern_matches(std::string_view patterns, std::string_view name) {
  while (true) {
    const std::size_t end = patterns.find(':');
    if (host::string_match_pattern(name, patterns.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    patterns.remove_prefix(end + 1);
  }
}

// The framework's own rule: a suite or a test whose name, or a part of it
// after a '/', starts with DISABLED_.
bool disabled(std::string_view name) { return any_pattern_matches("DISABLED_*:*/DISABLED_*", name); }

// The shards the framework's environment asks for: every total-th test
// selected, from the index-th on; all where none or no valid one is asked.
std::pair<long, long> shard() {
  const char* total = std::getenv("GTEST_TOTAL_SHARDS");
  const char* index = std::getenv("GTEST_SHARD_INDEX");
  const long n = total ? std::atol(total) : 1, k = index ? std::atol(index) : 0;
  if (n < 1 || k < 0 || k >= n) return {1, 0};
  return {n, k};
}

// Where a failed child's output is kept: $TEST_FAILED_OUTPUT, else
// failed-output/ in the working directory (build/tests under ctest). One
// file a test, named after it.
std::filesystem::path kept_output_file(const std::string& name) {
  const char* set = std::getenv("TEST_FAILED_OUTPUT");
  std::string file;
  for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
  return std::filesystem::path(set && *set ? set : "failed-output") / (file + ".log");
}

// Writes the child's output on to this process's, and keeps it.
void pass_on(const char* chunk, std::size_t size, std::string& kept) {
  std::fwrite(chunk, 1, size, stdout);
  std::fflush(stdout);
  kept.append(chunk, size);
}

// Takes the child's output from `from` as it comes until the child has
// ended, and answers how it ended. Once the child has ended, only what is
// there is read: a process the test started may still hold the pipe open.
int take_output_until_ended(pid_t pid, int from, std::string& kept) {
  int status = 0;
  bool ended = false;
  char chunk[4096];
  for (;;) {
    pollfd p{from, POLLIN, 0};
    const int ready = ::poll(&p, 1, ended ? 0 : 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      const ssize_t n = ::read(from, chunk, sizeof chunk);
      if (n > 0) {
        pass_on(chunk, static_cast<std::size_t>(n), kept);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;  // every writer has closed it
    }
    if (ended || ready < 0) break;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) ended = true;
  }
  if (!ended)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  return status;
}

std::string what_ended(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal: ") + ::strsignal(WTERMSIG(status));
  return "ended";
}

}  // namespace

bool filter_selects(std::string_view filter, std::string_view full_name) {
  const std::size_t dash = filter.find('-');
  std::string_view positive = filter.substr(0, dash);
  if (positive.empty() && dash != std::string_view::npos) positive = "*";
  if (!any_pattern_matches(positive, full_name)) return false;
  return dash == std::string_view::npos || !any_pattern_matches(filter.substr(dash + 1), full_name);
}

std::vector<std::string> selected_tests() {
  const std::string filter = GTEST_FLAG_GET(filter);
  const bool with_disabled = GTEST_FLAG_GET(also_run_disabled_tests);
  const auto [shards, this_shard] = shard();
  long selected = 0;
  std::vector<std::string> names;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int i = 0; i < suite.total_test_count(); ++i) {
      const testing::TestInfo& info = *suite.GetTestInfo(i);
      if (!with_disabled && (disabled(suite.name()) || disabled(info.name()))) continue;
      std::string name = std::string(suite.name()) + "." + info.name();
      if (filter_selects(filter, name) && selected++ % shards == this_shard) names.push_back(std::move(name));
    }
  }
  return names;
}

int run_each_in_a_child(const std::function<void()>& after_child) {
  const std::vector<std::string> names = selected_tests();
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    // The child marks the pipe once its one test has run to the end: a test
    // that leaves the process early, or a name the filter cannot select
    // alone, is no pass. Its standard output and error go through a pipe of
    // their own, passed on here as they come and kept: a failed test's
    // output is kept in a file of its own (kept_output_file()).
    int ends[2], output[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      failed.push_back(name + " (no pipe: " + std::strerror(errno) + ")");
      continue;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      failed.push_back(name + " (no pipe: " + std::strerror(errno) + ")");
      continue;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      ::close(output[0]);
      if (::dup2(output[1], STDOUT_FILENO) < 0 || ::dup2(output[1], STDERR_FILENO) < 0) std::_Exit(1);
      ::close(output[1]);
      // Line by line, so that a child that dies by a signal loses at most
      // the line it was writing, and its output and errors stay in order.
      std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
      ::unsetenv("GTEST_TOTAL_SHARDS");
      ::unsetenv("GTEST_SHARD_INDEX");
      GTEST_FLAG_SET(filter, name);
      const int status = RUN_ALL_TESTS();
      const bool ran = testing::UnitTest::GetInstance()->test_to_run_count() == 1;
      if (ran && ::write(ends[1], "E", 1) != 1) std::exit(1);
      ::close(ends[1]);
      std::exit(ran ? status : 1);
    }
    ::close(ends[1]);
    ::close(output[1]);
    if (pid < 0) {
      ::close(ends[0]);
      ::close(output[0]);
      failed.push_back(name + " (no child process: " + std::strerror(errno) + ")");
      continue;
    }
    std::string output_kept;
    const int status = take_output_until_ended(pid, output[0], output_kept);
    ::close(output[0]);
    // Read once the child has ended, without waiting: a process the test
    // started may still hold the pipe open.
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char mark = 0;
    const bool ended = ::read(ends[0], &mark, 1) == 1 && mark == 'E';
    ::close(ends[0]);
    after_child();
    std::string what;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      what = what_ended(status);
    else if (!ended)
      what = "the test did not run to its end";
    const std::filesystem::path kept = kept_output_file(name);
    std::error_code ignored;
    if (what.empty()) {
      // A passing test leaves no output of an earlier failure behind.
      std::filesystem::remove(kept, ignored);
      continue;
    }
    const std::string line = "[  FAILED  ] " + name + " (" + what + ")";
    std::filesystem::create_directories(kept.parent_path(), ignored);
    std::ofstream file(kept, std::ios::binary | std::ios::trunc);
    file << output_kept << line << "\n";
    file.close();
    const std::string where = file ? "; its output is kept in " + std::filesystem::absolute(kept, ignored).string()
                                   : "; its output could not be kept in " + kept.string();
    std::printf("%s%s\n", line.c_str(), where.c_str());
    failed.push_back(name + " (" + what + ")" + where);
  }
  std::printf("[==========] %zu tests, each in a child process of its own: %zu failed\n", names.size(), failed.size());
  for (const std::string& f : failed) std::printf("[  FAILED  ] %s\n", f.c_str());
  std::fflush(nullptr);
  return failed.empty() ? 0 : 1;
}

}  // namespace test
