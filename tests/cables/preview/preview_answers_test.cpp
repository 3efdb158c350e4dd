// A path's preview shows the same the first time and every time: the same
// bends, straights, length and messages whether it is the first thing a
// process does, comes again, follows another size drawn and taken back, or
// follows the build of another cable. Trials that measure a size (how far its
// section reaches, which smaller size would fit) run on a scratch copy of the
// model, never by returning the model to a checkpoint: a preview, a build or
// an import that is not refused returns to none.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
;; Rows as (:line (x y z)), (:spline-arc (x y z)... end) or (:circular-arc through end).
(defun lay-rows (rows rad)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list
   (mapcar (lambda (r)
             (if (eq (first r) :line)
                 (list (apply #'pt (second r)) rad :line)
                 (list (mapcar (lambda (p) (apply #'pt p)) (rest r)) rad (first r))))
           rows))
  t)
(defun size (row)
  (set-cable-var :current-shape-params (host-read-logical-table-row "Round" :row row :units :internal))
  t)
(defun num (v) (if (realp v) (/ (round (* v 1000)) 1000.0) v))
;; What the preview shows: its answer, per row the straight, the bend and its
;; angle, and the cable's length.
(defun shown ()
  (let ((drawn (kro-update-cable-feedback)))
    (format nil "~A ~S ~S" drawn
            (loop for r below (kro-num-table-rows)
                  collect (mapcar (lambda (c) (num (kro-read-from-ltab r c))) '(:str_seg :bnd_seg :bnd_ang)))
            (num (get-cable-var :tot_length)))))
(defvar *returns* 0)
;; Another cable built along an L of its own, of the size of row 1.
(defun build-other (name)
  (lay-rows '((:line (0 0 500)) (:line (100 0 500)) (:line (100 100 500))) 30)
  (kro-update-cable-feedback)
  (kro-build-rigid-cable name :build-method :part
                         :shape-params (list :uid "Round" :bend-rad 30
                                             :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
)LISP";

class PreviewAnswers : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers);
    step("(init-cable-vars)");
    step("(size 1)");
  }

  // The rows laid out (a Lisp form) and previewed from no preview, with every
  // message the preview gave (a preview switched off tells all again).
  static std::string preview(const std::string& lay) {
    step("(turn-cable-wire-feedback-off)");
    step(lay);
    host::message_log().clear();
    std::string shown = run("(shown)");
    for (const std::string& e : errors()) shown += "\nerror: " + e;
    for (const std::string& w : warnings()) shown += "\nwarning: " + w;
    host::message_log().clear();
    return shown;
  }
};

// The issue's path: a round cable of 6 mm at bend radius 45 with a spline row
// in the middle. The first preview is the one every later one gives: after
// another size is drawn and this one taken back, and after another cable is
// built.
const char* kCurvePath =
    "'((:line (0 0 0)) (:line (250 0 0)) (:line (300 300 0)) (:spline-arc (450 400 50) (600 300 0))"
    " (:line (600 600 0)) (:line (900 600 0)) (:line (900 950 0)) (:line (1300 900 0)))";

TEST_F(PreviewAnswers, APathWithACurveShowsTheSameFirstAndAfterOtherWork) {
  const std::string lay = std::string("(lay-rows ") + kCurvePath + " 45)";
  const std::string first = preview(lay);
  // Bends at the corners beside the straights (rows 2, 5, 6 and 7): a first
  // preview that lost its edges to a trial rounds only the first and blames
  // the radius at points the curve does not touch.
  EXPECT_NE(first.find("((0.0 0.0 0.0) (211.879 63.254 1.406)"), std::string::npos) << first;
  EXPECT_NE(first.find("2218.926"), std::string::npos) << first;
  EXPECT_EQ(first.find("try a smaller bend radius"), std::string::npos) << first;
  EXPECT_EQ(preview(lay), first);

  step("(size 2)");
  preview(lay);
  step("(size 1)");
  EXPECT_EQ(preview(lay), first);

  ASSERT_NE(run("(build-other \"/other\")"), "NIL") << (errors().empty() ? "" : errors().front());
  step("(init-cable-vars)");
  step("(size 1)");
  EXPECT_EQ(preview(lay), first);
}

// Random paths of lines, splines and arcs at radii from narrow to wide, each
// previewed in turn: the first answer, the one again, the one after another
// size drawn and taken back, and the one after the path is laid anew are one.
TEST_F(PreviewAnswers, RandomCurvedPathsShowTheSameEveryTime) {
  std::mt19937 random(20261216);
  auto coordinate = [&] { return std::uniform_int_distribution<int>(0, 60)(random) * 10; };
  auto point = [&] {
    std::ostringstream p;
    p << "(" << coordinate() << " " << coordinate() << " " << coordinate() / 4 << ")";
    return p.str();
  };
  const int radii[] = {3, 20, 45, 120};
  for (int n = 0; n < 30; ++n) {
    std::ostringstream rows;
    rows << "'((:line " << point() << ")";
    const int count = std::uniform_int_distribution<int>(2, 5)(random);
    for (int r = 0; r < count; ++r) {
      switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
          rows << " (:spline-arc " << point() << " " << point() << ")";
          break;
        case 1:
          rows << " (:circular-arc " << point() << " " << point() << ")";
          break;
        default:
          rows << " (:line " << point() << ")";
      }
    }
    rows << ")";
    const int radius = radii[std::uniform_int_distribution<int>(0, 3)(random)];
    SCOPED_TRACE(rows.str() + " at " + std::to_string(radius));
    step("(init-cable-vars)");
    step("(size 1)");
    const std::string lay = "(lay-rows " + rows.str() + " " + std::to_string(radius) + ")";
    const std::string first = preview(lay);
    EXPECT_EQ(preview(lay), first);
    step("(size 0)");
    preview(lay);
    step("(size 1)");
    EXPECT_EQ(preview(lay), first);
  }
}

// A refused bend beside a curve names its limit from trials of the whole path
// laid and swept at one radius, and a trial asked again is answered as it
// was: what each preview says is what it says with the trials laid whole (a
// definition of its own in effect for a function the lay calls, so that no
// answer kept matches). Random radii, sizes and paths (one that comes back
// beside its first segment, which a wide section cannot pass), each asked
// after the trials of another size or radius were kept: a key missing what
// decides a trial names a limit for one size that the other does not build at.
TEST_F(PreviewAnswers, ALimitFromKeptTrialsIsTheOneTheWholeTrialsName) {
  load(R"LISP(
(in-package "LUMO-CABLES")
(defun lay-beside (rad dia back)
  (set-cable-var :current-shape-params (list :diameter dia :min_str_dist 30))
  (lay-rows (append '((:line (0 0 0)) (:line (100 0 0))
                      (:spline-arc (113.61932 1.540227 0) (124.669359 9.535878 0) (134.105607 19.100057 0))
                      (:line (189.080791 158.662693 0)))
                    (and back '((:line (40 158.662693 0)) (:line (40 8 0)))))
            rad))
(defvar *own-delete* #'delete-wire-obj)
(defun laid-whole (on)
  (setf (fdefinition 'delete-wire-obj)
        (if on (let ((own *own-delete*)) (lambda (wire) (funcall own wire))) *own-delete*))
  t)
)LISP");
  test::Restore keep;
  keep.function("LUMO-CABLES", "DELETE-WIRE-OBJ");
  step("(kro-set-check-design-rules nil :user t)");
  std::mt19937 random(20261218);
  const int sizes[] = {4, 6, 20};
  const double radii[] = {500, 59.0190293731, 150 + std::uniform_real_distribution<double>(0, 300)(random)};
  for (int n = 0; n < 8; ++n) {
    std::ostringstream lay;
    lay.precision(17);
    const double radius = n < 2 ? radii[0] : radii[std::uniform_int_distribution<int>(0, 2)(random)];
    const int size = n < 2 ? sizes[n + 1] : sizes[std::uniform_int_distribution<int>(0, 2)(random)];
    lay << "(lay-beside " << radius << " " << size << " " << (n < 2 || random() % 3 != 0 ? "t" : "nil") << ")";
    SCOPED_TRACE(lay.str());
    const std::string kept = preview(lay.str());
    step("(laid-whole t)");
    EXPECT_EQ(kept, preview(lay.str()));
    step("(laid-whole nil)");
  }
}

// Previews, builds and a size tried for a message return the model to no
// checkpoint: only a person's undo (a dialog's cancel, another cable part
// chosen) or a refused command does.
TEST_F(PreviewAnswers, NoPreviewOrBuildReturnsTheModelToACheckpoint) {
  test::Restore keep;
  keep.function("OLI", "HOST-RETURN-TO-MODEL-CHECKPOINT");
  keep.value("LUMO-CABLES", "*RETURNS*");
  step(
      "(let ((real #'oli::host-return-to-model-checkpoint))"
      "  (setf (fdefinition 'oli::host-return-to-model-checkpoint)"
      "        (lambda (c) (incf *returns*) (funcall real c))))");
  // A preview whose bends are refused and worded (the reach measured, a
  // smaller size tried), another size and back, a build that is not refused.
  preview(std::string("(lay-rows ") + kCurvePath + " 45)");
  const std::string tight = "(lay-rows '((:line (0 0 0)) (:line (100 0 0)) (:line (100 5 0))) 45)";
  preview(tight);
  step("(size 2)");
  preview(tight);
  step("(size 1)");
  preview(tight);
  ASSERT_NE(run("(build-other \"/built\")"), "NIL") << (errors().empty() ? "" : errors().front());
  EXPECT_EQ(run("*returns*"), "0");
}

}  // namespace
