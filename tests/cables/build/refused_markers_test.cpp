// The point markers after a refused step: a build from Lisp refused after
// it took the path from the preview, or refused at its arguments, and a
// stored cable that cannot be read, each leave the preview standing as it
// was, and the markers with it: every marker the registry names is on
// screen, where it stood before the step, and none the step made is left.
#include <string>

#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(defun marks ()
  (sort (mapcar (lambda (m) (subseq m (position #\# m))) (modeler:viewport :markers)) #'string<))
(defun registry ()
  (list :registry (length (get-kro-var :i-pts)) :viewport (length (modeler:viewport :markers))))
(defun preview-name () (let ((w (get-kro-var-wire-feedback))) (and w (host-inq-obj-pathname w))))
(defun round-6 (rad) (list :uid "Round" :params (get-cable-var :current-shape-params) :bend-rad rad))
(defun spline-path ()
  (lay-out '((0 0 0) (100 0 0) (200 100 0) (300 100 0)) :rad 60)
  (kro-write-subpoints-to-ltab 2 (list (pt 150 0.5 0) (pt 150.5 1 0) (pt 200 100 0)))
  (kro-update-cable-feedback))
)LISP";

class RefusedMarkers : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(kHelpers) + test::kStoredRecordHelpers).c_str()); }
};

TEST_F(RefusedMarkers, MarkersStandWhereThePreviewStandsAfterARefusedStep) {
  // A cable stored whole, then damaged: reading it is refused.
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 10)");
  step("(kro-build-rigid-cable \"/stored\" :wire-feedback (get-kro-var-wire-feedback) :shape-params (round-6 10))");
  step("(set-cell \"/stored\" 1 1 \"x\")");
  struct Case {
    const char* refused;  // a Lisp form whose step is refused
    const char* answer;
  };
  const Case cases[] = {
      // A bend too large for the spline next to it, after the path was
      // taken from the wire.
      {"(kro-build-rigid-cable \"/b1\" :wire-feedback (get-kro-var-wire-feedback) :shape-params (round-6 200))", "NIL"},
      // Refused at its arguments, before anything is taken.
      {"(kro-build-rigid-cable \"/b2\" :wire-feedback (get-kro-var-wire-feedback) :build-method :bad)", "NIL"},
      {"(handler-case (kro-read-cable-data (host-pathname-to-obj \"/stored\")) (error () :refused))", ":REFUSED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    step("(spline-path)");
    ASSERT_EQ(run("(registry)"), "(:REGISTRY 2 :VIEWPORT 2)");
    const std::string marks = run("(marks)");
    const std::string preview = run("(preview-name)");
    // A caller's write the preview does not show yet.
    step("(kro-write-subpoints-to-ltab 2 (list (pt 140 30 0) (pt 200 100 0)))");
    host::message_log().clear();
    EXPECT_EQ(run(c.refused), c.answer);
    EXPECT_FALSE(errors().empty() && std::string(c.answer) == "NIL");
    EXPECT_EQ(run("(registry)"), "(:REGISTRY 2 :VIEWPORT 2)");
    EXPECT_EQ(run("(marks)"), marks);
    EXPECT_EQ(run("(preview-name)"), preview);
    EXPECT_EQ(run("(host-pathname-to-obj \"/b1\")"), "NIL");
    // The next preview replaces them all: the markers of the path it draws.
    step("(kro-update-cable-feedback)");
    EXPECT_EQ(run("(registry)"), "(:REGISTRY 1 :VIEWPORT 1)");
    step("(kro-delete-feedback :feedback-type :i-pts)");
    EXPECT_EQ(run("(registry)"), "(:REGISTRY 0 :VIEWPORT 0)");
  }
}

}  // namespace
