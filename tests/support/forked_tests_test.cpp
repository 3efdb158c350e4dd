// Each test in a child of its own: a test's leftovers never reach the next,
// a crash fails its test alone, and the filter selects as the framework's
// own does.
#include "tests/support/forked_tests.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/message_log.h"

namespace {

TEST(ForkedTests, TheFilterSelectsAsTheFrameworksOwn) {
  struct Row {
    const char* filter;
    const char* name;
    bool selected;
  };
  const Row rows[] = {
      {"", "A.b", false},
      {"-", "A.b", true},
      {"*", "A.b", true},
      {"A.b", "A.b", true},
      {"A.b", "A.bc", false},
      {"A.*", "A.b", true},
      {"A.?", "A.b", true},
      {"A.?", "A.bc", false},
      {"*.b:B.*", "B.x", true},
      {"*.b:B.*", "C.x", false},
      {"-A.*", "A.b", false},
      {"-A.*", "B.b", true},
      {"*-A.*:B.c", "B.c", false},
      {"*-A.*:B.c", "B.d", true},
      {"Shards/S.T/*", "Shards/S.T/12", true},
      {"Shards/S.T/1", "Shards/S.T/12", false},
      {"*a*b*", "xaxxbx", true},
      {"*a*b*", "xbxxax", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(test::filter_selects(row.filter, row.name), row.selected) << row.filter << " on " << row.name;
}

// The tests the run below selects, run one after the other in children of
// one process: each leaves something behind, or crashes.
const char* const kLeftFile = "left-behind.txt";

TEST(DISABLED_ChildTests, LeavesWhatTheNextMustNotSee) {
  ::setenv("FORKED_TESTS_LEFT", "1", 1);
  host::message_log().add(host::MessageKind::message, "left behind");
  const char* home = std::getenv("MODELER_HOME");
  ASSERT_NE(home, nullptr);
  std::ofstream(std::filesystem::path(home) / kLeftFile) << "left";
}

// Killed outright: no handler (the sanitizers' included) turns it into an
// exit status, and nothing flushes what it wrote.
TEST(DISABLED_ChildTests, Crashes) {
  std::printf("written before the crash\n");
  std::fprintf(stderr, "an error before the crash\n");
  ::kill(::getpid(), SIGKILL);
}

TEST(DISABLED_ChildTests, SeesNothingLeftBehind) {
  EXPECT_EQ(std::getenv("FORKED_TESTS_LEFT"), nullptr);
  EXPECT_TRUE(host::message_log().entries().empty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::getenv("MODELER_HOME")) / kLeftFile));
}

TEST(DISABLED_ChildTests, Fails) { FAIL() << "a failure"; }

TEST(DISABLED_ChildTests, LeavesEarly) { std::exit(0); }

// A folder of a test's own, removed with everything in it when the test
// ends.
struct TemporaryFolder {
  std::filesystem::path path;
  TemporaryFolder() {
    std::string made = (std::filesystem::temp_directory_path() / "forked-tests-XXXXXX").string();
    if (::mkdtemp(made.data())) path = made;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The run of the tests above, keeping a failed test's output in `kept`: its
// output and exit status.
std::pair<std::string, int> run_children(const std::string& environment, const std::filesystem::path& kept) {
  // As under ctest: no settings folder named, so the run makes its own.
  const std::string command = "env -u MODELER_HOME TEST_FAILED_OUTPUT='" + kept.string() + "' " + environment + " '" +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --each_in_a_child --gtest_also_run_disabled_tests"
                              " --gtest_filter='DISABLED_ChildTests.*' 2>&1";
  FILE* run = ::popen(command.c_str(), "r");
  if (run == nullptr) return {"no run", -1};
  std::string out;
  std::array<char, 4096> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), run)) out += chunk.data();
  return {out, ::pclose(run)};
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed test's output, all of it (a crashed one's included), is kept in a
// file of its own that its failure names; a test that passes keeps none, and
// removes what an earlier failure of it kept.
TEST(ForkedTests, EachTestRunsInAChildOfItsOwnAndAFailedOnesOutputIsKept) {
  const TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::filesystem::path kept = folder.path / "kept";
  std::filesystem::create_directories(kept);
  std::ofstream(kept / "DISABLED_ChildTests.SeesNothingLeftBehind.log") << "an earlier failure";
  const auto [out, status] = run_children("", kept);
  EXPECT_NE(status, 0) << out;
  for (const char* line : {"[  FAILED  ] DISABLED_ChildTests.Crashes (ended by signal: Killed)",
                           "[  FAILED  ] DISABLED_ChildTests.Fails (exit status 1)",
                           "[  FAILED  ] DISABLED_ChildTests.LeavesEarly (the test did not run to its end)",
                           "5 tests, each in a child process of its own: 3 failed",
                           "[       OK ] DISABLED_ChildTests.SeesNothingLeftBehind",
                           "[       OK ] DISABLED_ChildTests.LeavesWhatTheNextMustNotSee", "written before the crash",
                           "an error before the crash"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  struct Kept {
    const char* test;
    std::vector<const char*> holds;  // none: no file
  };
  const Kept rows[] = {
      {"Crashes",
       {"[ RUN      ] DISABLED_ChildTests.Crashes", "written before the crash", "an error before the crash",
        "[  FAILED  ] DISABLED_ChildTests.Crashes (ended by signal: Killed)"}},
      {"Fails", {"a failure", "[  FAILED  ] DISABLED_ChildTests.Fails (exit status 1)"}},
      {"LeavesEarly", {"[ RUN      ] DISABLED_ChildTests.LeavesEarly", "(the test did not run to its end)"}},
      {"SeesNothingLeftBehind", {}},
      {"LeavesWhatTheNextMustNotSee", {}},
  };
  for (const Kept& row : rows) {
    SCOPED_TRACE(row.test);
    const std::filesystem::path file = kept / ("DISABLED_ChildTests." + std::string(row.test) + ".log");
    EXPECT_EQ(std::filesystem::exists(file), !row.holds.empty());
    if (row.holds.empty()) continue;
    EXPECT_NE(out.find("its output is kept in " + file.string()), std::string::npos) << out;
    const std::string text = file_text(file);
    for (const char* part : row.holds) EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    // Its own output only.
    EXPECT_EQ(text.find("[ RUN      ]"), text.rfind("[ RUN      ]")) << text;
  }
}

// The framework's shards: every second test from the second on.
TEST(ForkedTests, AShardRunsItsOwnTests) {
  const TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const auto [out, status] = run_children("GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1", folder.path);
  EXPECT_NE(out.find("2 tests, each in a child process of its own: 2 failed"), std::string::npos) << out;
  EXPECT_NE(out.find("[  FAILED  ] DISABLED_ChildTests.Crashes"), std::string::npos) << out;
  EXPECT_EQ(out.find("DISABLED_ChildTests.SeesNothingLeftBehind"), std::string::npos) << out;
}

}  // namespace
