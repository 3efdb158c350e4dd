// Workplanes and the 2D commands of shape functions: a profile drawn on the
// workplane at a path's start, read back as the profile a sweep takes;
// rotation, deletion, construction geometry, checkpoints and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "host/model/model.h"
#include "host/modeling/workplanes.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

const host::Sketch& sketch(const char* pathname) {
  return *host::sketch_of(host::model().contents_of(*host::model().find(pathname)));
}

TEST(Workplanes, CreatedCurrentAtTheGivenPlane) {
  test::define_helpers();
  EXPECT_EQ(
      run(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir :origin (p 10 0 0) :normal (p 2 0 0))
                  (let ((wp (host-inq-curr-wp)))
                    (list (host-inq-obj-pathname wp)
                          (host-inq-workplane-p wp)
                          (prim-show-sel-wp-border (sel_item-item wp) 0)
                          (xyz (host-vec-xform (p 0 0 0) :source-space wp :dest-space :global))
                          (xyz (host-dir-xform (p 0 0 1) :source-space wp :dest-space :global)))))"),
      R"(("/rigid_cable_wp" T T (10.0 0.0 0.0) (1.0 0.0 0.0)))");
  EXPECT_EQ(run(R"((create_workplane :new :name "other" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1))
                  (list (host-inq-obj-pathname (host-inq-curr-wp))
                        (progn (position_wp :workplane "/rigid_cable_wp" :pt_dir :origin (p 0 5 0) :normal (p 0 1 0))
                               (current_wp (host-pathname-to-obj "/rigid_cable_wp"))
                               (host-inq-obj-pathname (host-inq-curr-wp)))
                        (xyz (host-dir-xform (p 0 0 1) :source-space "/rigid_cable_wp" :dest-space :global))
                        (progn (delete_3d "/rigid_cable_wp") (host-inq-curr-wp))))"),
            R"(("/other" "/rigid_cable_wp" (0.0 1.0 0.0) NIL))");
}

TEST(Workplanes, ShapeFunctionDrawingsAreProfiles) {
  test::define_helpers();
  // A circle: the profile is that circle.
  EXPECT_EQ(run(R"((create_workplane :new :name "wp" :owner "/" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1))
                  (list (host-2d-circle (make-gpnt2d :x 0 :y 0) 2.5)))"),
            "(T)");
  EXPECT_NEAR(host::profile_of(sketch("/wp")).area(), M_PI * 2.5 * 2.5, 1e-9);
  // A rectangle turned by a right angle about its centre: the same area,
  // its corners turned.
  EXPECT_EQ(run(R"((delete_2d :all_2d)
                  (list (host-2d-rectangle '(0 0) 8 2)
                        (rotate_2d :select :all_2d :center_point (make-gpnt2d :x 0 :y 0) :angle (/ pi 2))))"),
            "(T T)");
  host::Profile rect = host::profile_of(sketch("/wp"));
  EXPECT_NEAR(rect.area(), 16, 1e-9);
  EXPECT_NEAR(rect.extent(), std::hypot(4, 1), 1e-9);
  EXPECT_NEAR(sketch("/wp").elements()[0].a.Y(), -4, 1e-12);
  // A loop of lines and an arc (a D shape), drawn in any order and sense.
  EXPECT_EQ(run(R"((delete_2d :all_2d)
                  (list (host-2d-arc '(0 0) 3 (- (/ pi 2)) (/ pi 2))
                        (host-2d-polyline '((0 3) (-2 3) (-2 -3) (0 -3)))))"),
            "(T T)");
  EXPECT_NEAR(host::profile_of(sketch("/wp")).area(), M_PI * 9 / 2 + 12, 1e-6);
  // Construction geometry is no part of the profile.
  run_step(R"((geometry_mode :construction) (host-2d-line '(-5 -5) '(5 5)) (geometry_mode :real))");
  EXPECT_NEAR(host::profile_of(sketch("/wp")).area(), M_PI * 9 / 2 + 12, 1e-6);
  EXPECT_EQ(run("(host-inq-geometry-mode)"), ":REAL");
}

TEST(Workplanes, ProfilesThatAreNoClosedLoopAreRefused) {
  test::define_helpers();
  run_step(R"((create_workplane :new :name "wp" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1)))");
  const struct {
    const char* drawing;
    const char* text;
  } cases[] = {
      {"(host-2d-polyline '((0 0) (4 0) (4 3)))", "not one closed loop"},
      {"(host-2d-circle '(0 0) 1) (host-2d-line '(0 0) '(1 1))", "must stand alone"},
      {"(host-2d-polyline '((0 0) (4 0) (0 3) (4 3)) :closed t)", "crosses itself"},
      {"", "holds no 2D geometry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawing);
    run_step(std::string("(delete_2d :all_2d) ") + c.drawing);
    try {
      host::profile_of(sketch("/wp"));
      ADD_FAILURE() << "no refusal";
    } catch (const host::GeometryError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

TEST(Workplanes, BadInputNamesTheCallAndDrawsNothing) {
  test::define_helpers();
  EXPECT_EQ(run("(handler-case (host-2d-circle '(0 0) 1) (error (e) (princ-to-string e)))"),
            R"x("HOST-2D-CIRCLE: there is no current workplane (create_workplane makes one)")x");
  run_step(R"((create_workplane :new :name "wp" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1)))");
  EXPECT_EQ(
      run(R"((mapcar (lambda (form) (handler-case (eval form) (error (e) (princ-to-string e))))
                          '((host-2d-circle '(0 0) -1)
                            (host-2d-circle "centre" 1)
                            (host-2d-line '(1 1) '(1 1))
                            (host-2d-arc '(0 0) 2 1.0 1.0)
                            (host-2d-polyline '((0 0) (1 0) (1 0) (0 1)))
                            (host-2d-rectangle '(0 0) 0 1)
                            (rotate_2d :select :all_2d :center_point '(0 0))
                            (create_workplane :new :name "w2" :pt_dir :origin (p 0 0 0) :normal (p 0 0 0))
                            (geometry_mode :draft))))"),
      R"x(("HOST-2D-CIRCLE: the radius -1 is not a positive length" "HOST-2D-CIRCLE: the centre \"centre\" is not a 2D point (a gpnt2d or a list (x y))" "HOST-2D-LINE: the two points of the line coincide" "HOST-2D-ARC: the start and end angles give no arc (draw a full circle as a circle)" "HOST-2D-POLYLINE: the two points of the line coincide" "HOST-2D-RECTANGLE: the width 0 is not a positive length" "ROTATE_2D: no :angle given" "CREATE_WORKPLANE: the normal is a null vector" "GEOMETRY_MODE: :DRAFT is neither :real nor :construction"))x");
  EXPECT_TRUE(sketch("/wp").elements().empty());
  EXPECT_FALSE(host::model().find("/w2"));
}

TEST(Workplanes, CheckpointBringsBackTheDrawingAndTheCurrentWorkplane) {
  test::define_helpers();
  EXPECT_EQ(run(R"((create_workplane :new :name "wp" :pt_dir :origin (p 0 0 0) :normal (p 0 0 1))
                  (host-2d-circle '(0 0) 2)
                  (let ((cp (host-set-model-checkpoint)) (d (host-model-digest)))
                    (delete_2d :all_2d)
                    (create_workplane :new :name "wp2" :pt_dir :origin (p 0 0 0) :normal (p 1 0 0))
                    (host-return-to-model-checkpoint cp)
                    (list (string= d (host-model-digest)) (host-inq-obj-pathname (host-inq-curr-wp)))))"),
            R"((T "/wp"))");
  EXPECT_EQ(sketch("/wp").elements().size(), 1u);
}

// A profile's reach toward each bend of a path of straight legs: two
// points at one place (or a hair apart) make no leg, as they make no edge of
// the wire built along them. The bend is told where the next leg leaves,
// the row before it takes none, and each bend reaches as far as along the
// path without the repeated points; nothing is refused.
TEST(Workplanes, ProfileCornerReachSkipsLegsOfNoLength) {
  test::define_helpers();
  run_step(R"((create_workplane :new :name "wp" :owner "/" :pt_dir :origin (p 0 0 0) :normal (p 1 0 0))
              (host-2d-rectangle '(0 0) 8 2)
              (defun reach (points)
                (mapcar (lambda (r) (and r (/ (round (* r 1d6)) 1d6)))
                        (host-inq-profile-corner-reach (host-pathname-to-obj "/wp") points))))");
  const std::string plain = run("(reach '((0 0 0) (100 0 0) (100 100 0) (100 100 100) (200 100 100)))");
  ASSERT_EQ(plain.find("NIL"), std::string::npos) << plain;
  ASSERT_EQ(plain.find("error"), std::string::npos) << plain;
  const std::string r = plain.substr(1, plain.size() - 2);
  const std::string r1 = r.substr(0, r.find(' ')), rest = r.substr(r.find(' ') + 1);
  const std::string r2 = rest.substr(0, rest.find(' ')), r3 = rest.substr(rest.find(' ') + 1);
  EXPECT_NE(r1, r2);  // the rectangle reaches unlike ways toward the two bends
  struct Case {
    const char* points;
    std::string reaches;
  } cases[] = {
      {"'((0 0 0) (100 0 0) (100 0 0) (100 100 0) (100 100 1d-300) (100 100 100) (200 100 100))",
       "(NIL " + r1 + " NIL " + r2 + " " + r3 + ")"},
      {"'((0 0 0) (0 0 0) (100 0 0) (100 100 0) (100 100 100) (200 100 100))",
       "(NIL " + r1 + " " + r2 + " " + r3 + ")"},
      {"'((0 0 0) (100 0 0) (100 100 0) (100 100 100) (200 100 100) (200 100 100))",
       "(" + r1 + " " + r2 + " " + r3 + " NIL)"},
      {"'((0 0 0) (0 0 0) (0 0 0))", "(NIL)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(std::string("(reach ") + c.points + ")"), c.reaches) << c.points;
}

}  // namespace
