// Boots the host once per test process. Under ctest every test has a process
// of its own: --each_in_a_child runs each selected test in a child forked
// from the started process (tests/support/forked_tests.h). A whole test
// program run at once shares one process, so after each test what it left
// behind for the next is cleared: dialogs still running, typed input not yet
// read, an error waiting to be shown, the messages, and the session as kept
// after the start and the modules' first load (tests/support/session.h).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "host/app/host.h"
#include "host/dialogs/action_runtime.h"
#include "host/runtime/action_call.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/support/forked_tests.h"
#include "tests/support/session.h"

namespace {

// The environment the settings folder is found from, as the process started
// with it: a test that points it elsewhere does not move the next test's.
const char* const kSettingsVariables[] = {"MODELER_HOME", "XDG_CONFIG_HOME", "HOME"};
std::optional<std::string> kept_settings_environment[std::size(kSettingsVariables)];

void keep_settings_environment() {
  for (std::size_t i = 0; i < std::size(kSettingsVariables); ++i)
    if (const char* value = ::getenv(kSettingsVariables[i])) kept_settings_environment[i] = value;
}

void restore_settings_environment() {
  for (std::size_t i = 0; i < std::size(kSettingsVariables); ++i) {
    if (kept_settings_environment[i])
      ::setenv(kSettingsVariables[i], kept_settings_environment[i]->c_str(), 1);
    else
      ::unsetenv(kSettingsVariables[i]);
  }
}

class TidyAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!host::dialogs::runtime().running().empty()) host::dialogs::runtime().reset();
    host::input_buffer().clear();
    host::clear_pending_error();
    restore_settings_environment();
    test::restore_session();
    host::message_log().clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does to register each one) starts nothing.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  bool each_in_a_child = false;
  for (int i = 1; i < argc; ++i) each_in_a_child = each_in_a_child || std::strcmp(argv[i], "--each_in_a_child") == 0;
  // A death test the framework runs again in a program of its own runs as
  // itself.
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) each_in_a_child = false;
  if (each_in_a_child && !GTEST_FLAG_GET(output).empty()) {
    std::fprintf(stderr, "--each_in_a_child writes no --gtest_output report: run without one of the two\n");
    return 2;
  }
  // The settings a person saved on this machine must not reach the tests: a
  // test process that names no settings folder of its own (a test program may,
  // before the start) gets one, empty.
  std::string home;
  if (::getenv("MODELER_HOME") == nullptr) {
    home = (std::filesystem::temp_directory_path() / "modeler-test-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 2;
    ::setenv("MODELER_HOME", home.c_str(), 1);
  }
  keep_settings_environment();
  host::start();
  test::keep_session();
  std::error_code ignored;
  if (each_in_a_child) {
    // The settings folder is emptied after each child, as a process of its
    // own would have found it: what one test stored is not the next one's.
    const int status = test::run_each_in_a_child([&] {
      if (home.empty()) return;
      for (const auto& entry : std::filesystem::directory_iterator(home, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    });
    if (!home.empty()) std::filesystem::remove_all(home, ignored);
    return status;
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new TidyAfterEachTest);
  int status = RUN_ALL_TESTS();
  if (!home.empty()) std::filesystem::remove_all(home, ignored);
  return status;
}
