// What the tools plug-in's tests share: the plug-in loaded, Lisp forms run
// as customization code runs them, and interpolation-data read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/geometry/points.h"
#include "host/lisp/bridge.h"
#include "host/plugin/kernel_curves.h"
#include "tests/support/modules.h"

namespace test {

// The value of the last form, read in a package that uses LISP and OLI;
// fails the test on a Lisp error.
inline lisp::Ref tools_value(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("TOOLS-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  EXPECT_TRUE(r.ok) << forms << "\n" << r.error;
  return lisp::Ref(r.ok ? r.value() : lisp::nil());
}

// The printed value, or "error: <text>".
inline std::string tools_printed(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("TOOLS-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  return r.ok ? lisp::prin1(r.value()) : "error: " + r.error;
}

// interpolation-data as C++ reads it.
struct Interpolation {
  std::string type;  // the keyword's name
  std::vector<POSITION3> points;
  std::size_t keys = 0;  // entries of the property list
};

inline Interpolation interpolation(const std::string& form) {
  lisp::Ref data = tools_value(form);
  Interpolation out;
  out.keys = lisp::length(data);
  out.type = lisp::symbol_name(lisp::plist_get(data, lisp::keyword("TYPE")));
  for (const lisp::Ref& p : lisp::to_vector(lisp::plist_get(data, lisp::keyword("POINTS")))) {
    host::Point3 q = host::point_of(p, "test");
    out.points.emplace_back(q[0], q[1], q[2]);
  }
  return out;
}

inline std::string text(const POSITION3& p) {
  return "(" + std::to_string(p.x()) + " " + std::to_string(p.y()) + " " + std::to_string(p.z()) + ")";
}

inline void expect_points(const std::vector<POSITION3>& got, const std::vector<POSITION3>& want, double tol = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(got[i].distance(want[i]), tol) << "point " << i << ": got " << text(got[i]) << ", want " << text(want[i]);
}

// Loads the tools plug-in and defines (p x y z), a 3D point.
inline void load_tools() {
  ASSERT_EQ(load_module("mirt_tools"), 1);
  tools_value("(defun p (x y z) (make-gpnt3d :x x :y y :z z))");
}

}  // namespace test
