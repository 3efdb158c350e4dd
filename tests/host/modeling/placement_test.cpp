// Where parts stand: position_pa by rotation and by three matched points,
// host-vec-xform and host-dir-xform between a moved part and the model,
// instances over shared contents placed apart, and checkpoints.
#include <gtest/gtest.h>

#include "host/model/model.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;

// Checks both directions of the conversion against one placement, so a transform applied the wrong
// way round can't pass.
TEST(Placement, RotatedPartTransformsPointsAndDirections) {
  test::define_helpers();
  // The axis runs along +z through x = 10, not through the origin, which tells points from
  // directions: point (1, 0, 0) lies 9 short of the axis and swings to (10, -9, 0), while
  // direction (1, 0, 0) only turns to (0, 1, 0). Mapping (10, -9, 3) back gives (1, 0, 3) by
  // either function, and equal source and destination spaces leave a point unchanged.
  EXPECT_EQ(run(R"((create_part :name "conn")
                  (position_pa (host-pathname-to-obj "/conn") :rotate :axis :two_pta (p 10 0 0) (p 10 0 5)
                               :rotation_angle (/ pi 2) :done)
                  (let ((part (host-pathname-to-obj "/conn")))
                    (list (xyz (host-vec-xform (p 1 0 0) :source-space part :dest-space :global))
                          (xyz (host-dir-xform (p 1 0 0) :source-space part :dest-space :global))
                          (xyz (host-vec-xform (p 10 -9 3) :source-space :global :dest-space part))
                          (xyz (elan-ui::3dcv-xform-pt-into-part-coordinates (p 10 -9 3) nil (sel_item-path part)))
                          (xyz (host-vec-xform (p 1 2 3) :source-space part :dest-space part)))))"),
            "((10.0 -9.0 0.0) (0.0 1.0 0.0) (1.0 0.0 3.0) (1.0 0.0 3.0) (1.0 2.0 3.0))");
}

TEST(Placement, MatchThreePointsPutsTheItemsFrameOnTheTarget) {
  // A connector's origin goes to the cable end, its -z along the cable and
  // its x axis towards the orientation point, as a loaded part is placed.
  test::define_helpers();
  // Only the first pair fixes a position; the others give directions, so their distances need not
  // agree: (0, 0, -1) is 1 from its origin, its target 10 from (100, 50, 0), and -z simply turns
  // to +y. The last call passes three points on the x axis, which leave the turn about that axis
  // open, and handler-case returns the refusal as text.
  EXPECT_EQ(
      run(R"((create_part :name "conn")
                  (let ((part (host-pathname-to-obj "/conn")))
                    (position_pa part :match_three_pts (p 0 0 0) (p 100 50 0) (p 0 0 -1) (p 100 60 0)
                                 (p 1 0 0) (p 100 50 -1))
                    (list (xyz (host-vec-xform (p 0 0 0) :source-space part :dest-space :global))
                          (xyz (host-dir-xform (p 0 0 -1) :source-space part :dest-space :global))
                          (xyz (host-dir-xform (p 1 0 0) :source-space part :dest-space :global))
                          (handler-case (position_pa part :match_three_pts (p 0 0 0) (p 0 0 0) (p 1 0 0) (p 1 0 0)
                                                     (p 2 0 0) (p 2 0 0))
                            (error (e) (princ-to-string e))))))"),
      R"x(((100.0 50.0 0.0) (0.0 1.0 0.0) (0.0 0.0 -1.0) "POSITION_PA: the three original points do not fix a position (two coincide, or all lie on a line)"))x");
}

TEST(Placement, SharedContentsKeepTheirOwnPlacementAndCheckpointsKeepBoth) {
  test::define_helpers();
  host::Model& m = host::model();
  host::Path a = m.create_part(m.root_path(), "a");
  // The second instance uses the same contents id, so a placement stored with the contents would
  // move "/b" along with "/a".
  m.add_instance(m.contents_of(a).id, m.root_path(), "b");
  // The list's forms run left to right, and the order matters: the digest is compared once after
  // the half turn (NIL) and again after the return to the checkpoint (T).
  EXPECT_EQ(run(R"((let ((cp (host-set-model-checkpoint)) (d (host-model-digest)))
                    (position_pa "/a" :rotate :axis :two_pta (p 0 0 0) (p 0 0 1) :rotation_angle pi :done)
                    (list (xyz (host-vec-xform (p 1 0 0) :source-space "/a" :dest-space :global))
                          (xyz (host-vec-xform (p 1 0 0) :source-space "/b" :dest-space :global))
                          (string= d (host-model-digest))
                          (progn (host-return-to-model-checkpoint cp)
                                 (xyz (host-vec-xform (p 1 0 0) :source-space "/a" :dest-space :global)))
                          (string= d (host-model-digest)))))"),
            "((-1.0 0.0 0.0) (1.0 0.0 0.0) NIL (1.0 0.0 0.0) T)");
}

TEST(Placement, PlacementComposesThroughAssemblies) {
  test::define_helpers();
  // The expected (5, 5, 0) shows that the part keeps the quarter turn inherited from its assembly:
  // model (0, 5, 0) is (-5, 5, 0) from the part's origin, and turning that back gives (5, 5, 0).
  // Had the match reset the part's axes to the model's, the answer would be (-5, 5, 0).
  EXPECT_EQ(
      run(R"((create_assembly :name "asm")
                  (create_part :owner "/asm" :name "p")
                  (position_pa "/asm" :rotate :axis :two_pta (p 0 0 0) (p 0 0 1) :rotation_angle (/ pi 2) :done)
                  ;; matched points are model coordinates, whatever the owner
                  (position_pa "/asm/p" :match_three_pts (p 0 0 0) (p 5 0 0) (p 1 0 0) (p 6 0 0) (p 0 1 0) (p 5 1 0))
                  (list (xyz (host-vec-xform (p 0 0 0) :source-space "/asm/p" :dest-space :global))
                        (xyz (host-vec-xform (p 0 5 0) :source-space :global :dest-space "/asm/p"))
                        (handler-case (move :nocheck :by_feature "Conn1" :transformation :rotate :axis
                                            :two_pta (p 0 0 0) (p 0 0 1) :rotation_angle 1 :done)
                          (error (e) (princ-to-string e)))))"),
      // :by_feature takes the feature's faces, not its name.
      R"(((5.0 0.0 0.0) (5.0 5.0 0.0) "MOVE: \"Conn1\" is not a model item"))");
}

}  // namespace
