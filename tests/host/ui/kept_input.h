// For tests of what a control, menu entry or chosen file types: the text
// stays in the input buffer to be read by the test, instead of being read at
// once by the dialog runtime (whose reading the dialog tests cover). The
// runtime's reader is put back however the test ends.
#pragma once

#include <functional>

#include "host/runtime/input_buffer.h"

namespace test {

class KeptInput {
 public:
  KeptInput() : reader_(host::input_buffer().reader()) { host::input_buffer().set_reader({}); }
  ~KeptInput() { host::input_buffer().set_reader(reader_); }
  KeptInput(const KeptInput&) = delete;
  KeptInput& operator=(const KeptInput&) = delete;

 private:
  std::function<void()> reader_;
};

}  // namespace test
