#include "tests/support/forked_tests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // alone, is no pass.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      failed.push_back(name + " (no pipe: " + std::strerror(errno) + ")");
      continue;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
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
    if (pid < 0) {
      ::close(ends[0]);
      failed.push_back(name + " (no child process: " + std::strerror(errno) + ")");
      continue;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    if (!what.empty()) {
      std::printf("[  FAILED  ] %s (%s)\n", name.c_str(), what.c_str());
      failed.push_back(name + " (" + what + ")");
    }
  }
  std::printf("[==========] %zu tests, each in a child process of its own: %zu failed\n", names.size(), failed.size());
  for (const std::string& f : failed) std::printf("[  FAILED  ] %s\n", f.c_str());
  std::fflush(nullptr);
  return failed.empty() ? 0 : 1;
}

}  // namespace test
