// Evaluating Lisp text in tests, as a customization file or a person at the
// modeler would, and reading what was put into the input buffer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/runtime/input_buffer.h"

namespace test {

// The printed primary value of the last form, or "ERROR: <text>".
inline std::string printed(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  return r.ok ? lisp::prin1(r.value()) : "ERROR: " + r.error;
}

// The printed value of the last form, read in CL-USER; fails the test on a
// Lisp error.
inline std::string eval(const std::string& source) {
  lisp::Result r = lisp::eval_string("(in-package \"CL-USER\") " + source, false);
  EXPECT_TRUE(r.ok) << source << "\n" << r.error;
  return r.ok ? lisp::prin1(r.value()) : "<error>";
}

// The error text of a form expected to fail.
inline std::string eval_error(const std::string& source) {
  lisp::Result r = lisp::eval_string("(in-package \"CL-USER\") " + source, false);
  EXPECT_FALSE(r.ok) << source << " answered " << (r.ok ? lisp::prin1(r.value()) : "");
  return r.error;
}

// Takes every token waiting in the host's input buffer.
inline std::vector<std::string> input_tokens() {
  std::vector<std::string> out;
  while (auto t = host::input_buffer().take()) out.push_back(*t);
  return out;
}

}  // namespace test
