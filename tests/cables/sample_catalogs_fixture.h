// The cable plug-in switched on with the sample catalogs of
// examples/customize.lsp, and a test's own Lisp helpers loaded into the cable
// package: what the build, save and component tests start from.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace test {

// Helpers every such test may use (a test's own helpers may redefine them):
// (pt x y z); (lay-out '((x y z) ...) :rad r) lays out straight rows, previews
// them and answers the preview wire; (xyz p) a point's coordinates rounded to
// a thousandth; (wire "w" '((x y z) ...)) a wire part of straight edges to
// import, (line a b) one such edge.
inline constexpr const char* kPathHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun pt (x y z) (make-gpnt3d :x x :y y :z z))
(defun lay-out (rows &key (rad 30))
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (list (apply #'pt r) rad :line)) rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun xyz (p) (and p (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))))
(defun line (a b)
  (let ((from (apply #'pt a)) (d (host-vec-subtract (apply #'pt b) (apply #'pt a))))
    (k2::edge-from-cv3-and-param (geo::straight :pos from :dir (host-vec-normalize d)) 0 (host-vec-length d))))
(defun wire (name points)
  (create_part :name name)
  (elan-ui::3dcv-update-part (sel_item-item (host-pathname-to-obj (concatenate 'string "/" name)))
                             (loop for (a b) on points while b collect (line a b)))
  t)
)LISP";

// The clip a connector of the round shape too, beside the plug: another
// connector a cable may be given (loaded by the tests that need it).
inline constexpr const char* kClipConnectorToo = R"LISP(
(in-package "LUMO-CABLES")
(kro-register-connectors "Round"
                         :dir "parts"
                         :title "Round cable connectors"
                         :columns '(:con_num :part_num :part_desc :cable_dia :pref
                                    :strip_len :tip_dist :min_str :ref_plane_offset)
                         :columnnames '("No." "Part #" "Description" "Cable dia." "Pref."
                                        "Strip length" "Tip dist." "Min. straight" "Ref. plane")
                         :displaycolumns '(:part_num :part_desc :cable_dia :pref)
                         :applycolumns '(:part_num)
                         :types '(:number :string :string :length :string
                                  :length :length :length :length)
                         :units '(nil nil nil :mm nil :mm :mm :mm :mm)
                         :contents '((1 "plug" "Plug, straight" 6 "A" 8 3 12 5)
                                     (2 "clip" "Clip" 6 "A" 8 2 12 5))
                         :filter '((:equal :cable_dia :diameter)))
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
  // The main dialog's length field as it shows ("  Cable Length: ..." or
  // "  Delta Length: ..."); the message log is emptied.
  static std::string length_field() {
    host::message_log().clear();
    step("(pers::describe-dialog-ui 'rigid_cable)");
    for (const std::string& line : host::message_log().texts(host::MessageKind::output))
      if (line.find("Length:") != std::string::npos) return line;
    return std::string();
  }
  // The root part current again, as a person leaves a part's dialog.
  static void root_current() { step("(elan::current_part (host-pathname-to-obj \"/\"))"); }
  // The L most stored-record tests build along, as typed.
  static constexpr const char* kTypedL = "0,0,0 200,0,0 200,200,0";
  // A cable built by typed input from the root part: "rigid_cable NAME path
  // more complete", of the default shape and size unless more says
  // otherwise. The dialog has ended without a word; the root part is current
  // again and the message log empty.
  static void build_typed(const std::string& name, const std::string& path = kTypedL, const std::string& more = "") {
    root_current();
    host::dialogs::runtime().feed("rigid_cable \"" + name + "\" " + path + " " + more + " complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back())
                            << (warnings().empty() ? "" : warnings().back());
    ASSERT_TRUE(errors().empty()) << errors().front();
    root_current();
    host::message_log().clear();
  }
  // The cable opened again from the part field, the root part current: the
  // dialog runs, says nothing and has nothing due for a build.
  static void open_quietly(const std::string& name) {
    root_current();
    host::message_log().clear();
    host::dialogs::runtime().feed("rigid_cable :cable_part \"" + name + "\"");
    ASSERT_TRUE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
  }
  // The cable opened again from the part field, the root part current, with
  // one message that names words and ends by telling that Build or OK builds
  // it; the cable is due for a build.
  static void open_due_for_build(const std::string& name, const std::string& words) {
    root_current();
    host::message_log().clear();
    host::dialogs::runtime().feed("rigid_cable :cable_part \"" + name + "\"");
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find(words), std::string::npos) << shown.front();
    EXPECT_NE(shown.front().find("Build or OK builds it"), std::string::npos) << shown.front();
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  }
  // The model saved to a file and opened from it again.
  static void model_saved_and_opened() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("saved_model_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string saved = (dir / "saved.mdl").string();
    EXPECT_EQ(run("(oli::host-save-model \"" + saved + "\")"), "T");
    EXPECT_EQ(run("(oli::host-open-model \"" + saved + "\")"), "T");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The round trip of a cable just OKed: opened and OKed, then the model
  // saved and opened and the cable opened and OKed again: nothing said,
  // nothing marked modified, the record and the model as they were.
  static void round_trip(const std::string& name) {
    auto silent = [&](const char* when) {
      SCOPED_TRACE(when);
      const std::string record = run("(get-kro-cable-attr (host-pathname-to-obj \"" + name + "\") :xform nil)");
      const std::string digest = host::model().digest();
      open_quietly(name);
      host::dialogs::runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      for (const std::string& said : statuses()) EXPECT_EQ(said.rfind("Modified", 0), std::string::npos) << said;
      EXPECT_EQ(run("(get-kro-cable-attr (host-pathname-to-obj \"" + name + "\") :xform nil)"), record);
      EXPECT_EQ(host::model().digest(), digest);
    };
    silent("after its OK");
    model_saved_and_opened();
    silent("after the model was saved and opened");
  }
  // Opened again quietly; then OK says nothing, marks nothing modified and
  // leaves what held (a Lisp expression: the record, the members) as it was.
  static void opens_and_oks_quietly(const std::string& name, const std::string& held) {
    open_quietly(name);
    std::string before = run(held);
    host::dialogs::runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
    EXPECT_EQ(run(held), before);
  }
};

}  // namespace test
