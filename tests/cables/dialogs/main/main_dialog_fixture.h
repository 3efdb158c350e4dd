// The main cable dialog run by typed input, with the sample catalogs: what
// the tests of its questions start from. The run is reset after each test;
// its Lisp helpers answer the rows of the points table and the number of
// rows stored with a cable.
#pragma once

#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace test {

// (rows) the points table's points, each as (x y z); (stored-rows name) how
// many rows the cable NAME's record stores.
inline constexpr const char* kMainDialogHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun rows () (mapcar #'xyz (kro-get-points-list nil)))
(defun stored-rows (name) (length (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
)LISP";

class MainDialog : public SampleCatalogs {
 protected:
  // Loads the main dialog's helpers, then the test's own.
  void load_helpers(const char* own) { load((std::string(kMainDialogHelpers) + own).c_str()); }
  void TearDown() override { host::dialogs::runtime().reset(); }
  static bool running() { return !host::dialogs::runtime().running().empty(); }
  // The last prompt shown, or "".
  static std::string prompt() {
    std::vector<std::string> p = host::message_log().texts(host::MessageKind::prompt);
    return p.empty() ? "" : p.back();
  }
};

}  // namespace test
