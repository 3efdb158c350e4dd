// The cable plug-in switched on with the sample catalogs of
// examples/customize.lsp, and a test's own Lisp helpers loaded into the cable
// package: what the build, save and component tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace test {

// Helpers every such test may use (a test's own helpers may redefine them):
// (pt x y z); (lay-out '((x y z) ...) :rad r) lays out straight rows, previews
// them and answers the preview wire; (xyz p) a point's coordinates rounded to
// a thousandth.
inline constexpr const char* kPathHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun pt (x y z) (make-gpnt3d :x x :y y :z z))
(defun lay-out (rows &key (rad 30))
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (list (apply #'pt r) rad :line)) rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun xyz (p) (and p (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))))
)LISP";

class SampleCatalogs : public ::testing::Test {
 protected:
  // Loads the plug-in, the sample catalogs, the path helpers and helpers (Lisp text read in the
  // cable package), then runs the setup forms; the message log starts empty.
  void load(const char* helpers, const std::string& setup_forms = {}) {
    // Loaded and switched on once: the tests of one program may share a process.
    if (!host::loaded_module("lumo_cables")) load_module("lumo_cables");
    if (printed("(lumo-cables::module-active-p)") == "NIL") eval("(oli::host-ui-press-togglebutton \"LUMO_CABLES\")");
    eval(std::string("(load \"") + SOURCE_ROOT + "/examples/customize.lsp\" :verbose nil)");
    test::step(kPathHelpers);
    std::string loaded = printed(helpers);
    ASSERT_EQ(loaded.rfind("ERROR", 0), std::string::npos) << loaded;
    if (!setup_forms.empty()) step(setup_forms);
    host::message_log().clear();
  }
  static std::string run(const std::string& form) { return printed("(in-package \"LUMO-CABLES\") " + form); }
  // The same as a step: the test stops failed when the form signals.
  static std::string step(const std::string& form) { return test::step("(in-package \"LUMO-CABLES\") " + form); }
  // A form's answer as a number; a failure of the test (and NaN) when it is none.
  static double number(const std::string& form) {
    std::string v = run(form);
    try {
      return std::stod(v);
    } catch (...) {
      ADD_FAILURE() << form << " answered " << v;
      return NAN;
    }
  }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
  static std::vector<std::string> warnings() { return host::message_log().texts(host::MessageKind::warning); }
  static std::vector<std::string> statuses() { return host::message_log().texts(host::MessageKind::status); }
  // Whether a dialog runs; the main dialog's field value of a variable.
  static bool running() { return !host::dialogs::runtime().running().empty(); }
  static std::string field(const std::string& var) { return run("pers::ext-rigid_cable-" + var); }
  // The root part current again, as a person leaves a part's dialog.
  static void root_current() { step("(elan::current_part (host-pathname-to-obj \"/\"))"); }
};

}  // namespace test
