// Curves as the path builders call them: lines, arcs through three points,
// interpolated splines, and the failures they answer NIL for.
#include <gtest/gtest.h>

#include "host/geometry/kernel_guard.h"
#include "tests/support/lisp_eval.h"

namespace {

const char* kHelpers = R"(
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
(defun near (a b &optional (tol 1d-9))
  (if (numberp a) (< (abs (- a b)) tol)
      (and (< (abs (- (frame2:gpnt3d-x a) (frame2:gpnt3d-x b))) tol)
           (< (abs (- (frame2:gpnt3d-y a) (frame2:gpnt3d-y b))) tol)
           (< (abs (- (frame2:gpnt3d-z a) (frame2:gpnt3d-z b))) tol))))
)";

class Curves : public ::testing::Test {
 protected:
  void SetUp() override { test::eval(kHelpers); }
};

TEST_F(Curves, ArcThroughThreePointsStartsAtParameterZero) {
  // The arc builder's steps: circle through start, middle, end; start axis
  // from the centre to the start; the end's parameter; the middle of the range.
  EXPECT_EQ(test::eval(R"(
    (let* ((s (p 0 0 0)) (e (p 20 0 0)) (m (p 10 10 0))
           (acr (geo::get-circle-center-radius :start-pos s :end-pos e :pos m))
           (c (geo::circle :center (second acr) :axis (first acr) :radius (third acr)
                           :start-axis (p -10 0 0)))
           (s1 (geo::cv-relax-param :curve c :pos e))
           (edge (k2::edge-from-cv3-and-param c 0d0 s1))
           (geo (oli:host-inq-edge-geo edge)))
      (list (near (second acr) (p 10 0 0)) (near (third acr) 10) (near s1 pi)
            (near (k2:host-edge-start-pnt geo) s) (near (k2:host-edge-end-pnt geo) e)
            (near (getf (oli:host-inq-edge-pnt edge :s (/ s1 2) :coordinates t) :coordinates) m)
            (near (elan:prim-edge-length edge) (* 10 pi))))
  )"),
            "(T T T T T T T)");
}

TEST_F(Curves, DegenerateCirclesAnswerNil) {
  EXPECT_EQ(test::eval("(list (geo::get-circle-center-radius :start-pos (p 0 0 0) :end-pos (p 20 0 0) :pos (p 10 0 0))"
                       "      (geo::get-circle-center-radius :start-pos (p 0 0 0) :end-pos (p 0 0 0) :pos (p 1 1 0)))"),
            "(NIL NIL)");
  EXPECT_NE(test::eval_error("(geo::circle :center (p 0 0 0) :axis (p 0 0 1) :radius 0 :start-axis (p 1 0 0))")
                .find("radius of a circle must be positive"),
            std::string::npos);
}

TEST_F(Curves, StraightEdgeBetweenTwoVertices) {
  // The straight builder: :dir need not be a unit vector; the edge's tangent is.
  EXPECT_EQ(test::eval(R"(
    (let* ((a (p 1 2 3)) (b (p 1 2 13))
           (e (k2::edge-3d (geo::straight :pos a :dir (p 0 0 10)) (k2::vertex-3d a) (k2::vertex-3d b))))
      (list (near (elan::prim-edge-length e) 10)
            (near (getf (oli:host-inq-edge-pnt e :s 10 :tangent t) :tangent) (p 0 0 1))
            (typep (oli:host-inq-geo-props e) 'k2::host-line)))
  )"),
            "(T T T)");
  // A vertex off the line is refused, naming the call.
  std::string err = test::eval_error(
      "(k2::edge-3d (geo::straight :pos (p 0 0 0) :dir (p 1 0 0))"
      " (k2::vertex-3d (p 0 0 0)) (k2::vertex-3d (p 5 1 0)))");
  EXPECT_NE(err.find("k2::edge-3d"), std::string::npos) << err;
  EXPECT_NE(err.find("does not lie on the curve"), std::string::npos) << err;
}

TEST_F(Curves, SplineThroughPointsWithEndTangents) {
  // The spline builder's call: order 4, curvature NILs, tangents only at the ends.
  EXPECT_EQ(test::eval(R"(
    (let* ((pts (list (p 0 0 0) (p 10 5 0) (p 20 0 3) (p 30 0 0)))
           (c (geo::bspline-cv-by-interpolation :order 4 :pos pts :curvature (list nil nil nil nil)
                :closed nil :periodic nil :sisl-interpolation nil :dir (list (p 1 0 0) nil nil (p 0 -2 0))))
           (body (k2::make-body-from-cvs (list c)))
           (e (first (k2::get-entities body :edges)))
           (geo (oli:host-inq-edge-geo e)))
      (list (typep geo 'k2::host-bspline-edge)
            (typep (oli:host-inq-geo-props e) 'k2::host-bspline-cv)
            (k2::host-bspline-cv-order (oli:host-inq-geo-props e))
            (every #'near (getf (oli:host-inq-bspline-edge-interpolation-data e :coordinates t) :coordinates) pts)
            (every (lambda (q) (near (k2:host-edge-relax-pnt-dist (oli:host-proj-pnt-on-edge e q)) 0 1d-7)) pts)
            (near (getf (oli:host-inq-edge-pnt e :s (k2:host-edge-s-start geo) :tangent t) :tangent) (p 1 0 0) 1d-9)
            (near (getf (oli:host-inq-edge-pnt e :s (k2:host-edge-s-end geo) :tangent t) :tangent) (p 0 -1 0) 1d-9)))
  )"),
            "(T T 4 T T T T)");
}

// A spline that runs out along a line and back along it stops and turns
// back at its tip: asked for the normal there, or a hair either side, it
// answers one (a zero vector where none is defined), never a kernel error;
// the same spline with its far point off the line has the normal of its
// bend, pointing back into the tip.
TEST_F(Curves, ASplineThatTurnsBackHasANormalEverywhere) {
  EXPECT_EQ(test::eval(R"(
    (flet ((normals (far)
             (let* ((c (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0) far (p 0 10 0))
                         :curvature (list nil nil nil) :closed nil :periodic nil :sisl-interpolation nil :dir nil))
                    (e (first (k2::get-entities (k2::make-body-from-cvs (list c)) :edges))))
               (loop for s in '(97.5d0 97.49999999d0 97.50000001d0 50d0)
                     collect (getf (oli:host-inq-edge-pnt e :s s :normal t) :normal)))))
      (list (every (lambda (n) (near n (p 0 0 0))) (normals (p 0 100 0)))
            (every (lambda (n) (< (frame2:gpnt3d-y n) -0.99)) (butlast (normals (p 1d-3 100 0))))))
  )"),
            "(T T)");
}

TEST_F(Curves, SplineFailuresAnswerNilAndBadArgumentsAreErrors) {
  EXPECT_EQ(test::eval("(list (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0) (p 0 0 0) (p 1 0 0)))"
                       "      (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0))))"),
            "(NIL NIL)");
  EXPECT_NE(test::eval_error("(geo::bspline-cv-by-interpolation :order 3 :pos (list (p 0 0 0) (p 1 0 0)))")
                .find("only order 4"),
            std::string::npos);
  EXPECT_NE(test::eval_error("(geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) 7))").find("is not a 3D point"),
            std::string::npos);
  // The tools' form: points and a resolution only.
  EXPECT_EQ(test::eval("(not (null (geo::bspline-cv-by-interpolation :pos (list (p 0 0 0) (p 1 1 0) (p 2 0 0))"
                       " :resolution 1d-6)))"),
            "T");
  // A fault inside the kernel says nothing of the points: it is an error in
  // words, never NIL, and the same spline is made after it.
  const std::string through = "(geo::bspline-cv-by-interpolation :order 4 :pos (list (p 0 0 0) (p 3 4 0) (p 6 8 0)))";
  host::plant_kernel_fault(host::KernelFault::memory, "host_interpolate");
  EXPECT_NE(test::eval_error(through).find("the geometry kernel failed while interpolating a spline through the "
                                           "points: it stopped on an invalid memory access"),
            std::string::npos);
  EXPECT_EQ(test::eval("(not (null " + through + "))"), "T");
}

TEST_F(Curves, BareSpellingsReachTheHomeSymbols) {
  EXPECT_EQ(test::eval("(list (eq 'oli::vertex-3d 'k2::vertex-3d) (eq 'oli::straight 'geo::straight)"
                       " (eq 'oli::prim-edge-length 'elan::prim-edge-length)"
                       " (eq 'oli::host-edge-relax-pnt-s 'k2::host-edge-relax-pnt-s))"),
            "(T T T T)");
}

}  // namespace
