// Evaluating Lisp text in tests, as a customization file or a person at the
// modeler would, and reading what was put into the input buffer.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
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

// A step of a test (its setup, or an act between checks) that signals: the
// test fails and stops where the step was taken (gtest reports the
// exception's text), so nothing checked afterwards can pass on a model the
// step never made.
class StepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The printed value of an evaluation taken as a step; throws
// StepFailed, naming the forms and the condition, when it failed.
inline std::string step_value(const lisp::Result& r, const std::string& source) {
  if (!r.ok) throw StepFailed("a step of the test failed: " + source + "\n  " + r.error);
  return lisp::prin1(r.value());
}

// Runs forms as a step (read in the current package, as printed does):
// the printed value of the last form; the test stops failed if they signal.
inline std::string step(const std::string& source) { return step_value(lisp::eval_string(source, false), source); }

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
