// Boots the host once per test process. Under ctest every test has a process
// of its own; a whole test program run at once shares one, so after each test
// what it left behind for the next is cleared: dialogs still running, typed
// input not yet read, an error waiting to be shown, the messages, and the
// session as kept after the start and the modules' first load
// (tests/support/session.h).
#include <gtest/gtest.h>

#include "host/app/host.h"
#include "host/dialogs/action_runtime.h"
#include "host/runtime/action_call.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/support/session.h"

namespace {

class TidyAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!host::dialogs::runtime().running().empty()) host::dialogs::runtime().reset();
    host::input_buffer().clear();
    host::clear_pending_error();
    test::restore_session();
    host::message_log().clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::start();
  test::keep_session();
  ::testing::UnitTest::GetInstance()->listeners().Append(new TidyAfterEachTest);
  return RUN_ALL_TESTS();
}
