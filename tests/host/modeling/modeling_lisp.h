// Running Lisp forms in modeling tests as a plug-in's code does: in a package
// that uses LISP and OLI, so host calls are reached bare.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"

namespace test {

// The printed value of the last form, or "error: <text>".
inline std::string run(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODELING-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  return r.ok ? lisp::prin1(r.value()) : "error: " + r.error;
}

// Defines helpers the tests share: (p x y z) makes a 3D point.
inline void define_helpers() {
  run(R"((defun p (x y z) (make-gpnt3d :x x :y y :z z))
         (defun xyz (pt) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0))
                                 (list (gpnt3d-x pt) (gpnt3d-y pt) (gpnt3d-z pt)))))");
}

}  // namespace test
