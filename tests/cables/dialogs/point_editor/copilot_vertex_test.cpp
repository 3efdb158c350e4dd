// The copilot vertex helpers: parallel directions, a frame's components,
// the copilot's frame at a row of an L-shaped path, and the wire part of
// free vertices made, kept, moved, or not made at all.
#include "tests/cables/cable_model_fixture.h"

namespace {

using CopilotVertex = test::CableModel;

TEST_F(CopilotVertex, DirectionsComponentsAndTheFrameAtARow) {
  const std::vector<std::pair<const char*, const char*>> parallel = {
      {"(kro::vec-parallel (pt 1 0 0) (pt -2 0 0))", "T"},
      {"(kro::vec-parallel (pt 1 0 0) (pt 0 1 0))", "NIL"},
      {"(kro::vec-parallel (pt 0 0 0) (pt 0 0 0))", "T"},
      {"(kro::vec-parallel (pt 0 0 0) (pt 1 0 0))", "NIL"},
      {"(kro::vec-parallel-to-any (pt 0 3 0) (list (pt 1 0 0) (pt 0 -1 0)))", "T"},
  };
  for (const auto& [form, expected] : parallel) EXPECT_EQ(test::eval(form), expected) << form;
  EXPECT_EQ(test::eval("(mapcar (lambda (c) (list (getf c :type) (getf c :dir))) (kro::get-polestar-components '(:o "
                       "(:a :b) (:c))))"),
            "((:DISC :C) (:LINE :B) (:LINE :A))");
  test::eval("(path '((0 0 0) (100 0 0) (100 100 0))) (kro::kro-update-cable-feedback)");
  // Per row: how many translation axes and rings; the corner has one ring
  // about the normal of its two path directions.
  EXPECT_EQ(test::eval("(loop for r below 3 collect (let ((f (kro::define-polestar-cable-vertex-data r)))"
                       " (list (length (second f)) (length (third f)))))"),
            "((3 2) (3 1) (3 2))");
  EXPECT_EQ(test::eval("(let ((c (first (third (kro::define-polestar-cable-vertex-data 1))))) (abs (gpnt3d-z c)))"),
            "1.0");
}

TEST_F(CopilotVertex, TheWirePartIsMadeKeptAndMoved) {
  test::eval(
      "(defvar *v* (kro::kro-create-update-3d-copilot-wire-part (list (pt 1 2 3) (pt 4 5 6)) nil))"
      "(defun at (vs) (mapcar (lambda (v) (let ((p (host-inq-vertex-geo v :dest-space :global)))"
      " (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))) vs))");
  EXPECT_EQ(test::eval("(at *v*)"), "((1.0 2.0 3.0) (4.0 5.0 6.0))");
  EXPECT_EQ(
      test::eval(
          "(host-inq-obj-pathname (kro::kro-find-sel-item (host-pathname-to-obj \"/\") \"cable-3d-copilot-fdbk1\"))"),
      "\"/cable-3d-copilot-fdbk1\"");
  std::string digest = test::eval("(host-model-digest)");
  EXPECT_EQ(test::eval("(eq *v* (kro::kro-create-update-3d-copilot-wire-part (list (pt 1 2 3) (pt 4 5 6)) *v*))"), "T");
  EXPECT_EQ(test::eval("(host-model-digest)"), digest);
  // More points than vertices: as many vertices move as there are.
  test::eval("(kro::kro-create-update-3d-copilot-wire-part (list (pt 7 2 3) (pt 8 5 6) (pt 9 9 9)) *v*)");
  EXPECT_EQ(test::eval("(at *v*)"), "((7.0 2.0 3.0) (8.0 5.0 6.0))");
  digest = test::eval("(host-model-digest)");
  EXPECT_EQ(test::eval("(kro::kro-create-update-3d-copilot-wire-part (list (pt 1 1 1)) :none)"), ":NONE");
  EXPECT_EQ(test::eval("(host-model-digest)"), digest);
}

}  // namespace
