// A session at the sample catalogs in which a refusal's advice is followed
// as a person types it: the modules loaded, the laid-row and curve-part
// helpers defined, and what a built cable is checked against.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/curve_parts.h"
#include "tests/support/laid_rows.h"

namespace test {

class AdviceSession : public SampleCatalogs {
 protected:
  void SetUp() override {
    // The curve import reads edges through the tools module: both load
    // before the test changes anything.
    load_module("lumo_cables");
    load_module("mirt_tools");
    load((std::string(kLaidRowHelpers) + more_lisp() + kCurveParts).c_str());
  }
  // Lisp helpers of a test of its own, loaded with the shared ones.
  virtual const char* more_lisp() const { return ""; }

  // Checks that the dialog built the cable of that name with the section's
  // area times its centreline, and ends the session.
  void expect_built(const std::string& name, double area) {
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (area * number("(centreline)")), 1.0, 1e-6);
    host::dialogs::runtime().feed("complete");
    host::dialogs::runtime().reset();
  }
};

// The advice of a refusal: the text after its last "; ".
inline std::string advice_of(const std::string& refusal) {
  std::size_t at = refusal.rfind("; ");
  return at == std::string::npos ? std::string() : refusal.substr(at + 2);
}

// A radius an advice bounds, as a person types it: the bound itself after
// "at most", a hair above it after "larger than".
inline std::string typed_radius(const std::string& bound, double value) {
  char typed[64];
  std::snprintf(typed, sizeof typed, "%.17g", bound == "at most" ? value : value + 0.001);
  return typed;
}

}  // namespace test
