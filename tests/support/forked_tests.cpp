#include "tests/support/forked_tests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test {

namespace {

// A glob of * and ? against the whole text.
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_pattern_matches(std::string_view patterns, std::string_view name) {
  while (true) {
    const std::size_t end = patterns.find(':');
    if (glob_matches(patterns.substr(0, end), name)) return true;
    if (end == std::string_view::npos) return false;
    patterns.remove_prefix(end + 1);
  }
}

bool disabled(std::string_view name) { return name.substr(0, 9) == "DISABLED_"; }

std::string what_ended(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal: ") + ::strsignal(WTERMSIG(status));
  return "ended";
}

}  // namespace

bool filter_selects(std::string_view filter, std::string_view full_name) {
  const std::size_t dash = filter.find('-');
  std::string_view positive = filter.substr(0, dash);
  if (positive.empty()) positive = "*";
  if (!any_pattern_matches(positive, full_name)) return false;
  return dash == std::string_view::npos || !any_pattern_matches(filter.substr(dash + 1), full_name);
}

std::vector<std::string> selected_tests() {
  const std::string filter = GTEST_FLAG_GET(filter);
  const bool with_disabled = GTEST_FLAG_GET(also_run_disabled_tests);
  std::vector<std::string> names;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int i = 0; i < suite.total_test_count(); ++i) {
      const testing::TestInfo& info = *suite.GetTestInfo(i);
      if (!with_disabled && (disabled(suite.name()) || disabled(info.name()))) continue;
      std::string name = std::string(suite.name()) + "." + info.name();
      if (filter_selects(filter, name)) names.push_back(std::move(name));
    }
  }
  return names;
}

int run_each_in_a_child(const std::function<void()>& after_child) {
  const std::vector<std::string> names = selected_tests();
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      GTEST_FLAG_SET(filter, name);
      std::exit(RUN_ALL_TESTS());
    }
    if (pid < 0) {
      failed.push_back(name + " (no child process: " + std::strerror(errno) + ")");
      continue;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    after_child();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("[  FAILED  ] %s (%s)\n", name.c_str(), what_ended(status).c_str());
      failed.push_back(name + " (" + what_ended(status) + ")");
    }
  }
  std::printf("[==========] %zu tests, each in a child process of its own: %zu failed\n", names.size(), failed.size());
  for (const std::string& f : failed) std::printf("[  FAILED  ] %s\n", f.c_str());
  std::fflush(nullptr);
  return failed.empty() ? 0 : 1;
}

}  // namespace test
