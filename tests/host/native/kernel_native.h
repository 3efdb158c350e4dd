// What the native kernel tests share: Lisp values made as customization code
// makes them, and points compared within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "host/plugin/kernel_curves.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace test {

// The value of the last form (in the package test::run uses); fails
// the test on a Lisp error.
inline lisp::Ref value_of(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODELING-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  EXPECT_TRUE(r.ok) << forms << "\n" << r.error;
  return lisp::Ref(r.ok ? r.value() : lisp::nil());
}

inline void expect_near(const POSITION3& got, const POSITION3& want, double tol = 1e-9) {
  EXPECT_LE(got.distance(want), tol) << "got (" << got.x() << " " << got.y() << " " << got.z() << "), want ("
                                     << want.x() << " " << want.y() << " " << want.z() << ")";
}

}  // namespace test
