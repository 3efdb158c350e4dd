// A fault inside the geometry kernel while a cable is built (planted in its
// sweep, or in the union of a connector with it) is the build refused in
// words a person reads: the model as it was, the dialog going on, and the
// next build whole (volume = section area x length).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/geometry/kernel_guard.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::KernelFault;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun volume (name) (host-inq-part-volume name))
(defun centreline () (reduce #'+ (mapcar #'elan::prim-edge-length (get-cable-path))))
(defun build-round (name method &rest keys)
  (apply #'kro-build-rigid-cable name :build-method method
         :shape-params (list :uid "Round" :bend-rad 30
                             :params (host-read-logical-table-row "Round" :row 1 :units :internal))
         keys))
;; What a caller keeps of the cable it works on: the points table and the cable state.
(defun callers-cable ()
  (list (loop for i below (kro-num-table-rows)
              collect (host-read-logical-table-row *kro-points-table* :row i :units :internal))
        (get-cable-var :prop_list)))
)LISP";

const double kRound6 = M_PI * 9;  // the section of the round cable of 6 mm

class KernelFaultRefusals : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
};

// A sentence of the cable's, naming no function, signal or part of the kernel.
void expect_words(const std::string& text) {
  EXPECT_EQ(text.rfind("The cable ", 0), 0u) << text;
  for (const char* inner : {"host_", "::", "Standard_", "BRep", "SIG", "signal", "NIL", "kernel"})
    EXPECT_EQ(text.find(inner), std::string::npos) << text;
}

// Build Cable with a fault of each kind planted in the sweep: refused, the
// model as it was and the dialog open; Build Cable again builds the cable
// whole, and OK ends the dialog.
TEST_F(KernelFaultRefusals, BuildCableRefusesAFaultInTheSweepAndBuildsNext) {
  const KernelFault kinds[] = {KernelFault::memory, KernelFault::bus, KernelFault::arithmetic, KernelFault::stack};
  int n = 0;
  for (KernelFault kind : kinds) {
    SCOPED_TRACE(host::kernel_fault_words(kind));
    const std::string name = "\"/k" + std::to_string(++n) + "\"";
    root_current();
    runtime().feed("rigid_cable " + name + " :check_rules :off 0,0,0 100,0,0 100,100,0");
    ASSERT_TRUE(errors().empty()) << errors().front();
    const std::string before = run("(host-model-digest)");
    host::plant_kernel_fault(kind, "pipe_solid");
    runtime().feed(":build_cbl");
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    expect_words(errors().front());
    EXPECT_NE(errors().front().find("could not be swept"), std::string::npos) << errors().front();
    EXPECT_EQ(run("(host-model-digest)"), before);
    ASSERT_TRUE(running());
    host::message_log().clear();
    runtime().feed(":build_cbl");
    ASSERT_TRUE(errors().empty()) << errors().front();
    EXPECT_NEAR(number("(volume " + name + ")") / (kRound6 * number("(get-cable-length)")), 1.0, 1e-6);
    runtime().feed("complete");
    EXPECT_FALSE(running());
  }
}

// OK on a cable opened again and changed (its bend radius, its connector),
// with a fault planted in its sweep or in the union of its connector:
// refused once in words, the dialog going on, the built solid and the stored
// record as they were; OK again builds the change whole and reports it.
TEST_F(KernelFaultRefusals, OkOnAChangedCableRefusesAFaultAndKeepsTheCableAsBuilt) {
  const struct {
    const char* typed;
    const char* in;
    const char* words;
  } cases[] = {
      {":bend_rad 40", "pipe_solid", "could not be swept"},
      {":conn1 \"plug\"", "boolean", "could not be joined"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string name = "\"/ok" + std::to_string(++n) + "\"";
    build_typed(name.substr(1, name.size() - 2), "0,0,0 100,0,0 100,100,0");
    const std::string record = run("(get-kro-cable-attr (host-pathname-to-obj " + name + ") :xform nil)");
    const std::string model = run("(host-model-digest)");
    runtime().feed("rigid_cable :cable_part " + name);
    runtime().feed(c.typed);
    ASSERT_TRUE(running());
    host::message_log().clear();
    host::plant_kernel_fault(KernelFault::memory, c.in);
    runtime().feed("complete");
    ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
    expect_words(errors().front());
    EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
    ASSERT_TRUE(running());
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
    EXPECT_EQ(run("(get-kro-cable-attr (host-pathname-to-obj " + name + ") :xform nil)"), record);
    runtime().feed("cancel");
    root_current();
    EXPECT_EQ(run("(host-model-digest)"), model);
    // The fault has passed: the change typed again is built and reported.
    runtime().feed("rigid_cable :cable_part " + name);
    runtime().feed(c.typed);
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(statuses().front(), "Modified: /ok" + std::to_string(n));
    EXPECT_GT(number("(volume " + name + ")"), 0);
  }
}

// A caller's build, as a part and as an assembly, with a fault planted in
// its sweep or in the union of its connector with the cable: refused, with
// the model, the points table and the cable state as they were; the same
// build then goes through, and a cable without connectors is whole.
TEST_F(KernelFaultRefusals, ACallersBuildRefusesAFaultAndLeavesTheModelAsItWas) {
  struct Case {
    const char* what;
    const char* method;
    const char* in;     // the operation the fault is planted in
    const char* words;  // what the refusal says
  };
  const Case cases[] = {
      {"sweep of a part", ":part", "pipe_solid", "could not be swept"},
      {"sweep of an assembly", ":assy", "pipe_solid", "could not be swept"},
      {"union of a connector", ":part", "boolean", "could not be joined"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string build =
        "(build-round \"/c" + std::to_string(++n) + "\" " + c.method + " :conn1-data '(:name \"plug\"))";
    step("(lay-out '((0 0 0) (100 0 0) (100 100 0)))");
    host::message_log().clear();
    const std::string before = run("(host-model-digest)"), callers = run("(callers-cable)");
    host::plant_kernel_fault(KernelFault::memory, c.in);
    EXPECT_EQ(run(build), "NIL");
    EXPECT_EQ(run("(host-model-digest)"), before);
    EXPECT_EQ(run("(callers-cable)"), callers);
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    expect_words(errors().front());
    EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
    host::message_log().clear();
    EXPECT_NE(run(build), "NIL") << (errors().empty() ? "" : errors().front());
  }
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)))");
  ASSERT_NE(run("(build-round \"/whole\" :part)"), "NIL");
  EXPECT_NEAR(number("(volume \"/whole\")") / (kRound6 * number("(centreline)")), 1.0, 1e-6);
}

// A spline row whose curve the kernel faults on while interpolating it is
// named as such by the preview, not guessed at (points that coincide); the
// next preview draws it and Build Cable makes the cable whole.
TEST_F(KernelFaultRefusals, ASplineTheKernelFaultsOnIsNamedAndDrawnNext) {
  root_current();
  runtime().feed("rigid_cable \"/s\" :check_rules :off 0,0,0 100,0,0 100,200,0");
  ASSERT_TRUE(errors().empty()) << errors().front();
  step("(kro-write-subpoints-to-ltab 2 (list (pt 150 100 0) (pt 100 200 0)) :s-type :spline-arc)");
  const std::string told =
      "the spline from point 2 to point 3 cannot be drawn: computing its curve through its interpolation points "
      "failed; make that segment a line: delete point 3, then type 100,200,0";
  host::message_log().clear();
  host::plant_kernel_fault(KernelFault::memory, "host_interpolate");
  EXPECT_EQ(run("(kro-update-cable-feedback)"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"The path cannot be drawn: " + told});
  host::message_log().clear();
  EXPECT_EQ(run("(kro-update-cable-feedback)"), "T");
  ASSERT_TRUE(errors().empty()) << errors().front();

  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_NEAR(number("(volume \"/s\")") / (kRound6 * number("(get-cable-length)")), 1.0, 1e-5);
  runtime().feed("cancel");
}

// In the main dialog, a path with a spline typed (rows merged into one
// curve, then a corner) whose drawing the kernel faults on once. A Build that
// must draw the path (a row written behind the dialog's back) and faults is
// refused once, in its own words, and builds nothing; the next Build draws
// the path anew and builds it whole, never repeating the refusal of the
// earlier drawing. A fault in the drawing that follows a successful build
// (in the spline or in the bend beside it), where the next drawing stands,
// tells nothing and leaves the dialog going on.
TEST_F(KernelFaultRefusals, ADrawingTheKernelFaultedOnIsToldOnceAndBuildsWhenItDraws) {
  const std::string spline =
      "the spline from point 1 to point 2 cannot be drawn: computing its curve through its interpolation points "
      "failed; make that segment a line: delete point 2, then insert 110,100,0 above the point that followed it, and "
      "accept the point editor if it opens on it";
  auto built_whole = [&] {
    ASSERT_TRUE(errors().empty()) << errors().front();
    ASSERT_TRUE(running());
    EXPECT_EQ(run("(not (null (get-kro-var-wire-feedback)))"), "T");
    EXPECT_NEAR(number("(volume \"/d\")") / (kRound6 * number("(get-cable-length)")), 1.0, 1e-5);
  };
  root_current();
  runtime().feed("rigid_cable \"/d\" :check_rules :off 0,0,0 100,0,0 100,100,0 :call_merge_points :accept 200,100,0");
  ASSERT_TRUE(errors().empty()) << errors().front();
  ASSERT_EQ(run("(mapcar (lambda (r) (kro-read-from-ltab r :seg_type)) '(1 2))"), "(:SPLINE-ARC :LINE)");
  step("(kro-write-coord-to-ltab 1 110 100 0)");
  host::message_log().clear();
  host::plant_kernel_fault(KernelFault::memory, "host_interpolate");
  runtime().feed(":build_cbl");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: " + spline});
  EXPECT_EQ(run("(host-pathname-to-obj \"/d\")"), "NIL");
  ASSERT_TRUE(running());
  // The fault has passed: Build draws the path as typed and builds it.
  host::message_log().clear();
  runtime().feed(":build_cbl");
  built_whole();
  int radius = 30;
  for (const char* in : {"host_interpolate", "host_project"}) {
    SCOPED_TRACE(in);
    runtime().feed(":bend_rad " + std::to_string(radius += 5));
    host::message_log().clear();
    host::plant_kernel_fault(KernelFault::memory, in);
    runtime().feed(":build_cbl");
    built_whole();
  }
  // A typed change whose check faults inside the kernel is refused in words,
  // once; the dialog goes on with the radius it had.
  host::message_log().clear();
  host::plant_kernel_fault(KernelFault::memory, "host_project");
  runtime().feed(":bend_rad 50");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The path cannot be drawn: the geometry kernel failed while finding the point of a curve "
                          "nearest a point: it stopped on an invalid memory access, and the operation was abandoned; "
                          "change the points of the path near it, or draw it again"});
  ASSERT_TRUE(running());
  EXPECT_EQ(run("(= (get-cable-var :bend_rad) " + std::to_string(radius) + ")"), "T");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
