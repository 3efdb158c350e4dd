// Boots the host once per test process.
#include <gtest/gtest.h>

#include "host/app/host.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::start();
  return RUN_ALL_TESTS();
}
