// Evaluating Lisp text in geometry tests, as a customization file would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"

namespace test {

// The printed value of the last form; fails the test on a Lisp error.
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

}  // namespace test
