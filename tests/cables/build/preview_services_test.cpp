// The profile preview as the designer's points, shape and size change (the
// event "point-or-shape-changed" draws it), the cable part taken off the
// viewports while its path is edited, and the copilot's default directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun profile-at ()
  (list (xyz (host-vec-xform (pt 0 0 0) :source-space (kro-profile) :dest-space :global))
        (xyz (host-dir-xform (pt 0 0 1) :source-space (kro-profile) :dest-space :global))))
(defun inside (&rest xys)
  (loop for (x y) on xys by #'cddr collect (host-inq-profile-contains-p (kro-profile) x y)))
;; The flat cable's shape function, counted.
(defvar *drawn* 0)
(defun draw-counted (params) (incf *drawn*) (draw-flat-cable params))
(kro-register-cable "Counted" :function 'draw-counted :columns '(:width :height) :displaycolumns '(:width :height)
                    :types '(:length :length) :units '(:mm :mm) :contents '((20 2) (30 4)))
(defun size (row) (host-read-logical-table-row "Counted" :row row :units :internal))
(defun choose (row &key (angle 0))
  (set-cable-var :shape-uid "Counted")
  (set-cable-var :current-shape-params (size row))
  (set-cable-var :shape_rot angle))
(defun viewports () (modeler:viewport :viewports))
)LISP";

class PreviewServices : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers, "(init-cable-vars)"); }
};

// Point changes move the profile to the path's first point, looking along the
// path, drawn once (the first drawing also measures the shape's two catalog
// sizes, once for the catalog); a new size redraws it turned by the whole
// shape angle; a fresh copy of the same size draws nothing. The designer's workplane, off the
// viewport's drawlist, and construction mode are as they were.
TEST_F(PreviewServices, TheProfileFollowsPointsShapeAndSize) {
  step(
      "(create_workplane :new :name \"mine\" :owner \"/\" :pt_dir :origin (pt 0 0 50) :normal (pt 0 0 1))"
      "(remove_from_vp_drawlist (host-inq-current-vp) (host-pathname-to-obj \"/mine\"))"
      "(geometry_mode :construction)");
  step("(choose 0 :angle (/ pi 2))");
  step("(lay-out '((10 0 0) (10 200 0)))");
  EXPECT_EQ(run("(list (profile-at) *drawn*)"), "(((10.0 0.0 0.0) (0.0 1.0 0.0)) 3)");
  // 20 x 2 turned a quarter: tall in the workplane's y.
  EXPECT_EQ(run("(inside 0 9 9 0)"), "(T NIL)");
  step("(lay-out '((0 0 0) (0 0 100) (100 0 100)))");
  EXPECT_EQ(run("(list (profile-at) *drawn*)"), "(((0.0 0.0 0.0) (0.0 0.0 1.0)) 3)");
  const char* designer =
      "(list (kro-inq-curr-wp) (host-inq-geometry-mode) "
      "(host-inq-vp-drawlist-member-p (host-inq-current-vp) (host-pathname-to-obj \"/mine\")))";
  EXPECT_EQ(run(designer), "(\"/mine\" :CONSTRUCTION NIL)");

  step("(choose 1 :angle (/ pi 2))");
  EXPECT_EQ(run("(list (kro-preview-shape) *drawn* (inside 0 14 14 0))"), "(T 4 (T NIL))");
  EXPECT_EQ(run("(list (kro-preview-shape :shape-params (copy-list (size 1))) *drawn*)"), "(T 4)");
  EXPECT_EQ(run(designer), "(\"/mine\" :CONSTRUCTION NIL)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A turn is relative: twice an eighth is a quarter. A path of one point shows
// nothing, unless a place and a direction are given; the preview deleted
// twice answers T, then NIL, and the next one draws anew (the first drew the
// catalog's two sizes too).
TEST_F(PreviewServices, TurningPlacingAndDeletingTheProfile) {
  step("(choose 0)");
  step("(lay-out '((0 0 0) (100 0 0)))");
  EXPECT_EQ(run("(inside 9 0 0 9)"), "(T NIL)");
  step("(kro-rotate-shape (/ pi 4)) (kro-rotate-shape (/ pi 4))");
  EXPECT_EQ(run("(inside 9 0 0 9)"), "(NIL T)");
  EXPECT_EQ(run("(list (kro-delete-preview-shape) (kro-delete-preview-shape) (kro-rotate-shape 1) (kro-profile))"),
            "(T NIL NIL NIL)");

  step("(lay-out '((0 0 0)))");
  EXPECT_EQ(run("(list (kro-preview-shape) (kro-profile))"), "(NIL NIL)");
  EXPECT_EQ(run("(list (kro-preview-shape :origin (pt 5 5 5) :dir (pt 0 0 -1)) (profile-at) *drawn*)"),
            "(T ((5.0 5.0 5.0) (0.0 0.0 -1.0)) 4)");
  EXPECT_EQ(run("(mapcar #'xyz (list (kro-vec-normalize (pt 3 0 4)) (kro-vec-normalize (pt 0 0 0))))"),
            "((0.6 0.0 0.8) (0.0 0.0 0.0))");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A shape without a registered function has nothing to draw: no workplane
// appears and nothing is shown at every point change.
TEST_F(PreviewServices, AShapeWithoutAFunctionShowsNothing) {
  step("(set-cable-var :shape-uid \"Unregistered\")");
  std::string digest = run("(host-model-digest)");
  EXPECT_EQ(run("(kro-preview-shape :origin (pt 0 0 0) :dir (pt 1 0 0))"), "NIL");
  EXPECT_EQ(run("(list (kro-profile) (host-model-digest))"), "(NIL " + digest + ")");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// While its path is edited the cable part leaves every viewport and
// front-first picking is off; both come back afterwards. A second removal
// before the put-back keeps the mode saved by the first, so picking comes
// back on; a put-back with nothing saved leaves picking as it is.
TEST_F(PreviewServices, TheCablePartLeavesTheViewportsWhileItsPathIsEdited) {
  step("(lay-out '((0 0 0) (100 0 0)))");
  step(
      "(defvar *cable* (kro-build-rigid-cable \"/c1\" :shape-params (list :uid \"Round\" :params "
      "(host-read-logical-table-row \"Round\" :row 1 :units :internal) :bend-rad 30)))");
  step("(modeler:open-viewport \"VP2\")");
  step("(create_part :name \"other\")");
  EXPECT_EQ(run("(viewports)"), "(\"Viewport VP1 (current)\" \"Viewport VP2\" \"Front-first picking: on\")");

  step("(kro-remove-part-from-drawlist *cable*)");
  EXPECT_EQ(run("(viewports)"),
            "(\"Viewport VP1 (current): off the drawlist /c1\" \"Viewport VP2: off the drawlist /c1\" "
            "\"Front-first picking: :CATCH off\")");
  step("(kro-remove-part-from-drawlist *cable*)");
  step("(kro-remove-part-from-drawlist (host-pathname-to-obj \"/other\"))");
  step("(kro-add-part-to-drawlist *cable*)");
  EXPECT_EQ(run("(viewports)"), "(\"Viewport VP1 (current)\" \"Viewport VP2\" \"Front-first picking: :CATCH on\")");

  // A part that is no cable only switches picking; so does a cable while the
  // setting shows the whole cable.
  step("(kro-remove-part-from-drawlist (host-pathname-to-obj \"/other\"))");
  step("(kro-remove-part-from-drawlist (host-pathname-to-obj \"/other\"))");
  EXPECT_EQ(run("(viewports)"), "(\"Viewport VP1 (current)\" \"Viewport VP2\" \"Front-first picking: :CATCH off\")");
  step("(kro-add-part-to-drawlist (host-pathname-to-obj \"/other\"))");
  step("(setq *kro-display-cable-path-only* nil) (kro-remove-part-from-drawlist *cable*)");
  EXPECT_EQ(run("(viewports)"), "(\"Viewport VP1 (current)\" \"Viewport VP2\" \"Front-first picking: :CATCH off\")");
  step("(kro-add-part-to-drawlist *cable*)");

  step("(set-picking-front-first :catch :edge)");
  EXPECT_EQ(run("(list (kro-add-part-to-drawlist *cable*) (kro-remove-part-from-drawlist nil) "
                "(inq-picking-front-first :catch))"),
            "(NIL NIL :EDGE)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The copilot's directions: a vector of some length or NIL is taken, the
// null vector and anything else leave the key as it was; a keyword not given
// leaves its key alone.
TEST_F(PreviewServices, CopilotDirections) {
  step("(setq *kro-global-copilot-dir* nil)");
  const char* dirs = "(let ((d *kro-global-copilot-dir*)) (list (xyz (getf d :first-dir)) (xyz (getf d :second-dir))))";
  step("(kro-define-copilot-dirs :first-dir (pt 1 0 0) :second-dir (pt 0 1 0))");
  EXPECT_EQ(run(dirs), "((1.0 0.0 0.0) (0.0 1.0 0.0))");
  step("(kro-define-copilot-dirs :first-dir (pt 0 0 0) :second-dir 7)");
  EXPECT_EQ(run(dirs), "((1.0 0.0 0.0) (0.0 1.0 0.0))");
  step("(kro-define-copilot-dirs :second-dir nil)");
  EXPECT_EQ(run(dirs), "((1.0 0.0 0.0) NIL)");
  EXPECT_EQ(run("(length (kro-define-copilot-dirs :first-dir nil))"), "4");
  EXPECT_EQ(run(dirs), "(NIL NIL)");
}

}  // namespace
