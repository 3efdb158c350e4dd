// Cables swept through the Lisp commands as the build makes them, checked
// against an oracle (volume = section area x centreline length); sweeps
// refused before the model changes; features, colours and attributes of
// faces through unite_3d; offsets and lifts of faces; part resolution.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <set>

#include "host/geometry/kernel_guard.h"
#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

double volume_of(const char* pathname) {
  auto solid = host::solid_of(host::model().contents_of(*host::model().find(pathname)));
  if (!solid) return -1;
  EXPECT_TRUE(BRepCheck_Analyzer(solid->shape()).IsValid());
  GProp_GProps props;
  BRepGProp::VolumeProperties(solid->shape(), props);
  return props.Mass();
}

// A wire part "/path" placed at (5 10 20), its first edge running along +x
// from there: a line, a bend of radius 20, a line (or a spline).
void make_path(bool spline) {
  test::define_helpers();
  run_step(R"((create_part :name "path")
         (position_pa "/path" :match_three_pts (p 0 0 0) (p 5 10 20) (p 1 0 0) (p 6 10 20) (p 0 1 0) (p 5 11 20))
         (defparameter *w* (host-pathname-to-obj "/path")))");
  test::define_wire_helpers();
  std::string built = spline ? run(R"((let ((s1 (add-edge (straight-edge (p 5 10 20) (p 45 10 20))))
                                            (s2 (spline-edge (list (p 45 10 20) (p 55 30 20) (p 75 35 20) (p 95 20 20)))))
                                        (mark s1 1) (mark s2 2)
                                        (fillet s1 s2 (p 45 10 20) (p 41 10 20) (p 46 12 20) 6)))")
                             : run(R"((let ((s1 (add-edge (straight-edge (p 5 10 20) (p 105 10 20))))
                                            (s2 (add-edge (straight-edge (p 105 10 20) (p 105 90 20)))))
                                        (mark s1 1) (mark s2 2)
                                        (fillet s1 s2 (p 105 10 20) (p 95 10 20) (p 105 20 20) 20)))");
  ASSERT_NE(built, "NIL");
  ASSERT_EQ(built.rfind("error", 0), std::string::npos) << built;
  run_step(R"((defun path-length () (reduce #'+ (mapcar #'elan::prim-edge-length (edges))))
         (defun sweep-cable (name)
           (create_part :name name)
           (general_sweep_dia :add_material :blank_part (host-pathname-to-obj (format nil "/~A" name))
                              :wp (host-pathname-to-obj "/rigid_cable_wp") :spine (edges))))");
}

TEST(Solids, SweptCableVolumeIsSectionAreaTimesCentrelineLength) {
  const struct {
    const char* name;
    const char* drawing;
    double area;
    bool spline;
    double tolerance;
  } cases[] = {
      {"circle, line and bend", "(host-2d-circle (make-gpnt2d :x 0 :y 0) 3)", M_PI * 9, false, 1e-6},
      {"rectangle, line and bend", "(host-2d-rectangle '(0 0) 6 4)", 24, false, 1e-6},
      {"turned rectangle, line and bend",
       "(host-2d-rectangle '(0 0) 6 4) (rotate_2d :select :all_2d :center_point '(0 0) :angle 0.3)", 24, false, 1e-6},
      {"circle, line, bend and spline", "(host-2d-circle '(0 0) 1)", M_PI, true, 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::model().clear();
    make_path(c.spline);
    ASSERT_EQ(run(std::string(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir
                                                   :origin (p 5 10 20) :normal (p 1 0 0)))") +
                  c.drawing + R"( (multiple-value-list (sweep-cable "cable")))")
                  .rfind("(#S(SEL_ITEM", 0),
              0u);
    double length = std::stod(run("(path-length)"));
    EXPECT_NEAR(volume_of("/cable") / (c.area * length), 1.0, c.tolerance);
    // The answered end faces: planar, the begin face facing back along the path.
    EXPECT_EQ(run(R"((let ((ends (cdr (multiple-value-list
                                        (progn (delete_3d "/cable") (sweep-cable "cable"))))))
                      (list (length ends)
                            (xyz (k2::host-plane-normal (host-inq-geo-props (first ends) :dest-space :global))))))"),
              "(2 (-1.0 0.0 0.0))");
  }
}

TEST(Solids, FailedSweepsLeaveTheModelAsItWas) {
  make_path(false);
  const struct {
    const char* setup;
    const char* text;
  } cases[] = {
      {"(host-2d-circle '(0 0) 25)", "does not fit the bend"},
      {"(host-2d-polyline '((0 0) (3 0) (3 3)))", "not one closed loop"},
      {"(position_wp :workplane \"/rigid_cable_wp\" :pt_dir :origin (p 50 10 20) :normal (p 1 0 0)) "
       "(host-2d-circle '(0 0) 1)",
       "no path edge ends at"},
      {"(host-2d-circle '(0 0) 1) (elan-ui::3dcv-update-part (sel_item-item *w*) (list (straight-edge (p 105 90 20) "
       "(p 105 90 60))))",
       "sharp corner of 90 degrees"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    run_step(
        R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir :origin (p 5 10 20) :normal (p 1 0 0)))");
    run_step(c.setup);
    run_step("(create_part :name \"cable\")");
    std::string before = run("(host-model-digest)");
    // As the build calls it: in an action call whose failure it shows itself.
    EXPECT_EQ(run(R"((frame2:with-action-call (:silent t)
                       (general_sweep_dia :add_material :blank_part "/cable" :wp "/rigid_cable_wp" :spine (edges))))"),
              "NIL");
    std::string message = run("(host-inq-error-obj :message)");
    // The reason as a person reads it: no command's name.
    EXPECT_EQ(message.find("GENERAL_SWEEP_DIA"), std::string::npos) << message;
    EXPECT_NE(message.find(c.text), std::string::npos) << message;
    EXPECT_EQ(run("(host-model-digest)"), before);
    run_step("(delete_3d \"/cable\") (delete_3d \"/rigid_cable_wp\")");
  }
}

// A fault inside the kernel while a modeling command builds or measures (the
// sweep's section, its check of the solid and its volume; the side a spun
// face's solid lies on; a point's projection on a face; a spline's
// interpolation) is that command refused in words naming what the kernel
// was doing (the interpolation answers no curve, as its callers take a
// spline it cannot make), the model as it was; the same command then works.
TEST(Solids, AFaultInsideTheKernelIsTheCommandRefusedAndTheModelAsItWas) {
  make_path(false);
  run_step(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir :origin (p 5 10 20) :normal (p 1 0 0))
         (host-2d-circle '(0 0) 3))");
  struct Step {
    const char* in;     // the call the fault is planted in
    const char* doing;  // as the refusal names it
    const char* setup;
    const char* form;
    const char* done;  // what the form answers once it works
  };
  const char* sweep = R"((not (null (frame2:with-action-call (:silent t)
                           (general_sweep_dia :add_material :blank_part "/c" :wp "/rigid_cable_wp" :spine (edges))))))";
  const Step steps[] = {
      {"host_section", "making the section", R"((create_part :name "c"))", sweep, "T"},
      {"host_solid_check", "checking the solid", R"((delete_3d "/c") (create_part :name "c"))", sweep, "T"},
      {"host_volume", "measuring a solid's volume", R"((delete_3d "/c") (create_part :name "c"))", sweep, "T"},
      {"host_distance", "measuring the distance between two shapes", "t",
       R"((host-face-relax-pnt-dist (host-proj-pnt-on-face *begin* (p 0 10 20) :source-space :global)))", "5.0"},
      {"host_classify", "finding which side of the solid a tool lies", "t",
       R"((frame2:with-action-call (:silent t)
            (apply #'elan::connected-spin (append (face-axis (p 5 14 20) (p 0 0 -1)) (list (/ pi 2) t t t)))))",
       "T"},
      {"host_interpolate", "interpolating a spline through the points", "t",
       R"((not (null (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0) (p 3 4 0) (p 6 8 0))))))", "T"},
  };
  ASSERT_EQ(run(R"((multiple-value-bind (cable begin) (sweep-cable "cable")
                    (defvar *cable* cable)
                    (defvar *begin* begin)
                    (defun face-axis (pt dir)
                      (list (list (sel_item-item *begin*))
                            (host-dir-xform dir :source-space :global :dest-space *begin*)
                            (host-vec-xform pt :source-space :global :dest-space *begin*)))
                    t))"),
            "T");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.in);
    run_step(step.setup);
    const std::string before = run("(host-model-digest)");
    host::plant_kernel_fault(host::KernelFault::memory, step.in);
    const std::string refused = run(step.form);
    // An inquiry signals; a command shows its message and answers NIL.
    const std::string said = refused + " " + run("(host-inq-error-obj :message)");
    EXPECT_NE(said.find(std::string("the geometry kernel failed while ") + step.doing +
                        ": it stopped on an invalid memory access"),
              std::string::npos)
        << said;
    EXPECT_EQ(run("(host-model-digest)"), before);
    EXPECT_EQ(run(step.form), step.done);
  }
}

// A connector: a box part whose faces are blue and form the feature "Conn1",
// standing over the cable's start.
void add_connector() {
  host::Model& m = host::model();
  host::Path conn = m.create_part(m.root_path(), "conn");
  m.contents(m.contents_of(conn).id)->geometry =
      std::make_shared<host::SolidBody>(BRepPrimAPI_MakeBox(gp_Pnt(-10, -6, -6), 12, 12, 12).Shape());
  m.set_placement(conn, host::Placement{{5, 10, 20}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ASSERT_EQ(run(R"((set_face_color :in_part "/conn" #x0000FF)
                  (define_feature :selection :face_3d :selected_part "/conn" :all_3d :name "Conn1"))"),
            R"("Conn1")");
}

TEST(Solids, FeaturesColoursAndAttributesFollowTheirFacesThroughUnite) {
  make_path(false);
  run_step(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir :origin (p 5 10 20) :normal (p 1 0 0))
         (host-2d-circle '(0 0) 3))");
  ASSERT_EQ(run(R"((multiple-value-bind (cable begin end) (sweep-cable "cable")
                    (defvar *cable* cable)
                    (defvar *end* end)
                    (current_part cable)
                    (define_feature :selection :current_part :face_3d :all_3d :name "SR_Cable")
                    (set_face_color :current_part :face_3d :all_3d #x00FF00)
                    (set_face_color (list end) #xFF0000)
                    (host-attach-item-attribute end "kro-end-face" :attachment :contents :on-split :detach)
                    (host-attach-item-attribute begin "kro-begin-face" :attachment :contents :on-split :detach)
                    (length (host-inq-feature-components :feature "SR_Cable" :part cable))))"),
            "5");
  add_connector();
  double cable_volume = volume_of("/cable");
  EXPECT_EQ(run(R"((unite_3d :blank *cable* :tools (host-pathname-to-obj "/conn") :keep_tools :yes)
                  (list (length (host-inq-feature-components :feature "SR_Cable" :part *cable*))
                        (length (host-inq-feature-components :feature "Conn1" :part *cable*))
                        (host-inq-part-p "/conn")
                        (host-inq-item-attribute *end* "kro-end-face" :all :attachment :contents)
                        (length (get_selection :select :selected_part *cable* :plane :all_3d
                                               :check_function (lambda (f) (if (host-inq-item-attribute
                                                                                 f "kro-begin-face" :all
                                                                                 :attachment :contents)
                                                                                :ok :filter))))))"),
            // The begin face went inside the box, and its marker with it.
            "(4 6 T (:NAME \"kro-end-face\" :ATTACHMENT :CONTENTS :ON-COPY NIL :ON-MERGE NIL :ON-SPLIT :DETACH "
            ":ON-XFORM NIL :FILING NIL :VALUES NIL) 0)");
  // Colours by face: the cable's faces green, its end red, the box's blue.
  host::Model& m = host::model();
  const host::Contents& cable = m.contents_of(*m.find("/cable"));
  auto colours_of = [&](const char* feature) {
    std::set<int> out;
    for (host::EntityId id : cable.features.at(feature)) out.insert(m.face_color({cable.id, id}).value_or(-1));
    return out;
  };
  EXPECT_EQ(colours_of("SR_Cable"), (std::set<int>{0x00FF00, 0xFF0000}));
  EXPECT_EQ(colours_of("Conn1"), (std::set<int>{0x0000FF}));
  EXPECT_GT(volume_of("/cable"), cable_volume);
  // Without :keep_tools the tool part goes.
  run_step(R"((delete_3d "/conn"))");
  add_connector();
  EXPECT_EQ(run(R"((unite_3d :blank *cable* :tools (host-pathname-to-obj "/conn")) (host-pathname-to-obj "/conn"))"),
            "NIL");
}

TEST(Solids, OffsetLiftAndResolution) {
  make_path(false);
  run_step(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir :origin (p 5 10 20) :normal (p 1 0 0))
         (host-2d-circle '(0 0) 3)
         (multiple-value-bind (cable begin end) (sweep-cable "cable")
           (defvar *cable* cable) (defvar *begin* begin) (defvar *end* end)))");
  double before = volume_of("/cable");
  // The connector's tip distance shortens the cable at its end point.
  EXPECT_EQ(run(R"((set_face_color (list *begin*) #xFF0000)
                  (offset :faces :selected_part *cable* :face_3d (p 5 10 20) :distance -2)
                  (list (xyz (k2::host-plane-pos (host-inq-geo-props *begin* :dest-space :global)))
                        (let ((box (host-inq-face-geo *begin* :dest-space :global)))
                          (list (xyz (host-face-ll-pnt box)) (xyz (host-face-ur-pnt box))))
                        (host-face-relax-pnt-dist (host-proj-pnt-on-face *begin* (p 0 10 20) :source-space :global))))"),
            "((7.0 10.0 20.0) ((7.0 7.0 17.0) (7.0 13.0 23.0)) 7.0)");
  EXPECT_NEAR(volume_of("/cable"), before - M_PI * 9 * 2, 1e-6 * before);
  EXPECT_EQ(host::model().face_color({host::model().contents_of(*host::model().find("/cable")).id,
                                      *host::resolve_item(lisp::symbol_value(lisp::symbol("*BEGIN*", "MODELING-TEST")),
                                                          "test", host::Missing::error)
                                           ->target.entity}),
            0xFF0000);
  // The face lift: a sweep along the face normal, a spin about an axis given
  // in model coordinates and turned into the face's own, as the lift does.
  EXPECT_EQ(run(R"((defun face-axis (pt dir)
                    (list (list (sel_item-item *begin*))
                          (host-dir-xform dir :source-space :global :dest-space *begin*)
                          (host-vec-xform pt :source-space :global :dest-space *begin*)))
                  (let ((normal (k2::host-plane-normal (host-inq-geo-props *begin*))))
                    (list (elan::connected-sweep (list (sel_item-item *begin*)) normal 2 t t t)
                          (apply #'elan::check-bounding-loops (append (face-axis (p 5 10 20) (p 0 0 1)) '(nil)))
                          (apply #'elan::check-bounding-loops (append (face-axis (p 5 14 20) (p 0 0 1)) '(nil)))
                          (apply #'elan::connected-spin (append (face-axis (p 5 14 20) (p 0 0 -1))
                                                                (list (/ pi 2) t t t))))))"),
            "(T NIL T T)");
  // A quarter turn of a circle of radius 3 whose centre is 4 from the axis (Pappus).
  EXPECT_NEAR(volume_of("/cable"), before + M_PI * 9 * (M_PI / 2 * 4), 1e-6 * before);
  // Resolution of parts.
  EXPECT_EQ(run(R"((list (host-inq-part-geo-resolution *cable*) (host-inq-default-geo-resolution)
                        (progn (set_part_resolution :mypart *cable* :resol_number 1e-3)
                               (host-inq-part-geo-resolution *cable*))
                        (host-inq-part-geo-resolution "/rigid_cable_wp")
                        (handler-case (set_part_resolution :mypart *cable* :resol_number 0)
                          (error (e) (princ-to-string e)))))"),
            R"((1.e-6 1.e-6 0.001 NIL "SET_PART_RESOLUTION: the resolution 0 lies outside 1e-6 .. 0.1 mm"))");
}

}  // namespace
