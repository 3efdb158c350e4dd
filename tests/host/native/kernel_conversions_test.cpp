// Lisp values into native kernel objects and back, as a native plug-in
// function reads its arguments: transformations (NIL the identity, a part's
// placement, a product), numbers, the edges of wire parts, solids and bare
// edge handles as segments, interpolated B-splines, new points and floats,
// and the host's type errors for values of a wrong kind.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>

#include "host/geometry/solid_body.h"
#include "host/model/model.h"
#include "host/native/kernel_occt.h"
#include "host/plugin/kernel_conversions.h"
#include "host/plugin/native.h"
#include "tests/host/native/kernel_native.h"

namespace {

using test::expect_near;
using test::run;
using test::value_of;

// A part "/w" turned by 90 degrees about z and moved to (10 20 30).
host::Path placed_part() {
  host::Model& m = host::model();
  host::Path w = m.create_part(m.root_path(), "w");
  m.set_placement(w, host::Placement{{10, 20, 30}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
  return w;
}

TEST(KernelConversions, TransformationsFromLisp) {
  test::define_helpers();
  placed_part();
  POSITION3 p(1, 2, 3);
  expect_near(p * object_to_transf(lisp::nil()), p, 0);
  expect_near(p * TRANSFORM3::identity, p, 0);

  // The part's placement maps part into model coordinates, as host-vec-xform does.
  TRANSFORM3 to_global = object_to_transf(value_of(R"((gi-get-xform (host-pathname-to-obj "/w") :global))"));
  expect_near(p * to_global, {8, 21, 33});
  EXPECT_EQ(run(R"((xyz (host-vec-xform (p 1 2 3) :source-space "/w" :dest-space :global)))"), "(8.0 21.0 33.0)");

  // A product moves by its first factor, then by its second, in Lisp and natively.
  value_of(R"((defvar *a* (gi-get-xform (host-pathname-to-obj "/w") :global))
              (defvar *b* (k2::mult-transformation-3d *a* *a*)))");
  TRANSFORM3 a = object_to_transf(value_of("*a*"));
  expect_near(p * object_to_transf(value_of("*b*")), (p * a) * a, 1e-12);
  expect_near(p * (a * a), (p * a) * a, 1e-12);
  expect_near(p * host::to_transform(host::to_gp(a)), p * a, 1e-12);
}

TEST(KernelConversions, NumbersPointsAndSplines) {
  test::define_helpers();
  EXPECT_EQ(object_to_double(value_of("3")), 3.0);
  EXPECT_EQ(object_to_double(value_of("1/4")), 0.25);
  EXPECT_EQ(object_to_double(value_of("2.5d0")), 2.5);
  lisp::Ref pt(make_gpnt3d({1.5, -2, 0}));
  lisp::Ref f(make_longfloat(0.001));
  EXPECT_EQ(lisp::prin1(lisp::call(lisp::symbol("GPNT3D-P", "FRAME2"), {pt}).value()), "T");
  EXPECT_EQ(lisp::prin1(pt), "#S(GPNT3D :X 1.5 :Y -2.0 :Z 0.0)");
  EXPECT_EQ(lisp::prin1(lisp::call(lisp::symbol("TYPEP", "CL"), {f, lisp::symbol("DOUBLE-FLOAT", "CL")}).value()), "T");

  // The host's interpolation answers a kernel B-spline through the points;
  // points closer than its :resolution are one, and there is no spline.
  std::shared_ptr<const bspline_cv> s = object_to_bspline_cv(value_of(
      R"((geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) (p 1 1 0) (p 2 0 0) (p 3 1 0)) :resolution 1d-3))"));
  EXPECT_EQ(s->order(), 4);
  EXPECT_LT(s->closest_point({1, 1, 0}), 1e-9);
  EXPECT_EQ(run(R"((geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) (p 0.005 0 0) (p 2 0 0))
                                                     :resolution 0.01d0))"),
            "NIL");
  EXPECT_NE(run(R"((geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) (p 0.005 0 0) (p 2 0 0))
                                                     :resolution 0.004d0))"),
            "NIL");
  EXPECT_EQ(run(R"((geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) (p 2 0 0)) :resolution -1))"),
            "error: geo::bspline-cv-by-interpolation: :resolution -1 must be positive");
}

TEST(KernelConversions, EdgesOfPartsAndBareHandles) {
  test::define_helpers();
  placed_part();
  test::define_wire_helpers();
  // A wire edge as its selection item's item, and as the model's entity
  // handle that get_selection answers: in the part's own coordinates.
  value_of(R"((defvar *w* (host-pathname-to-obj "/w"))
              (defvar *s* (add-edge (straight-edge (p 10 20 30) (p 10 25 30)))))");
  arc_on_cv own = object_to_arc_on_cv(value_of("(sel_item-item *s*)"));
  arc_on_cv selected = object_to_arc_on_cv(
      value_of("(sel_item-item (first (get_selection :select :selected_part *w* :edge_3d :all_3d)))"));
  for (const arc_on_cv* a : {&own, &selected}) {
    EXPECT_TRUE(a->cv()->is_type(ENTITY_TYPE::straight));
    expect_near(a->start().pos3(), {0, 0, 0}, 1e-9);
    expect_near(a->end().pos3(), {5, 0, 0}, 1e-9);
  }

  // Edges of a solid run between its corners, in the edge's own sense.
  host::Model& m = host::model();
  host::Path box = m.create_part(m.root_path(), "box");
  auto solid = std::make_shared<host::SolidBody>(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
  m.contents(m.contents_of(box).id)->geometry = solid;
  lisp::Ref edges = value_of(R"((get_selection :select :selected_part "/box" :edge_3d :all_3d))");
  ASSERT_EQ(lisp::length(edges), 12u);
  for (const lisp::Ref& item : lisp::to_vector(edges)) {
    arc_on_cv a = object_to_arc_on_cv(lisp::call(lisp::symbol("SEL_ITEM-ITEM", "ELAN"), {item}).value());
    EXPECT_TRUE(a.cv()->is_type(ENTITY_TYPE::straight));
    double length = a.start().pos3().distance(a.end().pos3());
    EXPECT_TRUE(std::fabs(length - 10) < 1e-9 || std::fabs(length - 20) < 1e-9 || std::fabs(length - 30) < 1e-9);
    EXPECT_NEAR(std::fabs(a.end().param() - a.start().param()), length, 1e-9);
    for (const POSITION3& q : {a.start().pos3(), a.end().pos3()})
      for (double c : {q.x(), q.y(), q.z()})
        EXPECT_TRUE(std::fabs(c) < 1e-9 || std::fabs(c - 10) < 1e-9 || std::fabs(c - 20) < 1e-9 ||
                    std::fabs(c - 30) < 1e-9);
  }
}

// How a native function sees its wrong arguments: the host's type error.
LAOBJ* arc_kind_fnc(int narg, LAOBJ** args) {
  if (narg != 1) host_error_wrong_argument_count("ARC-KIND");
  return make_longfloat(object_to_arc_on_cv(args[0]).start().param());
}

TEST(KernelConversions, WrongKindsAreTypeErrors) {
  test::define_helpers();
  placed_part();
  value_of(R"((defvar *vertex* (k2::vertex-3d (p 0 0 0)))
              (defvar *line* (geo::straight :pos (p 0 0 0) :dir (p 1 0 0)))
              (defvar *box-face* nil))");
  host::Model& m = host::model();
  host::Path box = m.create_part(m.root_path(), "box");
  m.contents(m.contents_of(box).id)->geometry = std::make_shared<host::SolidBody>(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  value_of(
      R"((setq *box-face* (sel_item-item (first (get_selection :select :selected_part "/box" :face_3d :all_3d)))))");

  struct Case {
    const char* form;
    std::function<void(LAOBJ*)> convert;
    const char* expected;
  } cases[] = {
      {"42", [](LAOBJ* x) { object_to_transf(x); }, "TRANSFORM3"},
      {"(p 1 2 3)", [](LAOBJ* x) { object_to_transf(x); }, "TRANSFORM3"},
      {"nil", [](LAOBJ* x) { object_to_double(x); }, "REAL"},
      {"\"1.0\"", [](LAOBJ* x) { object_to_double(x); }, "REAL"},
      {"*vertex*", [](LAOBJ* x) { object_to_arc_on_cv(x); }, "ARC_ON_CV"},
      {"*line*", [](LAOBJ* x) { object_to_arc_on_cv(x); }, "ARC_ON_CV"},
      {"*box-face*", [](LAOBJ* x) { object_to_arc_on_cv(x); }, "ARC_ON_CV"},
      {"(host-pathname-to-obj \"/w\")", [](LAOBJ* x) { object_to_arc_on_cv(x); }, "ARC_ON_CV"},
      {"(k2::edge-3d nil *vertex* *vertex*)", [](LAOBJ* x) { object_to_arc_on_cv(x); }, "ARC_ON_CV"},
      {"*line*", [](LAOBJ* x) { object_to_bspline_cv(x); }, "BSPLINE_CV"},
      {"nil", [](LAOBJ* x) { object_to_bspline_cv(x); }, "BSPLINE_CV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    lisp::Ref x = value_of(c.form);
    try {
      c.convert(x);
      ADD_FAILURE() << "no error";
    } catch (const lisp::Error& e) {
      EXPECT_EQ(e.kind(), lisp::Error::Kind::type);
      EXPECT_TRUE(lisp::eq(e.datum(), x));
      EXPECT_EQ(lisp::prin1(e.expected_type()), c.expected);
    }
  }

  // A face handle of a part that is gone names nothing: also a type error.
  m.remove(box);
  EXPECT_THROW(object_to_arc_on_cv(value_of("*box-face*")), lisp::Error);

  // Through a registered native function, Lisp sees a type-error.
  make_package_function("ARC-KIND", arc_kind_fnc, find_package("MODELING-TEST"), 2);
  EXPECT_EQ(run(R"((handler-case (arc-kind 42)
                     (type-error (e) (list (type-error-datum e) (type-error-expected-type e)))))"),
            "(42 ARC_ON_CV)");
  EXPECT_EQ(run(R"((arc-kind (k2::edge-from-cv3-and-param *line* 2 5)))"), "2.0");
}

}  // namespace
