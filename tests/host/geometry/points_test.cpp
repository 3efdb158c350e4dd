/*
 * Checks points built from Lisp and from C++, then which other Lisp values can be read as one.
 */
#include "host/geometry/points.h"

#include <gtest/gtest.h>

TEST(Points, MadeAndReadFromLispAndCpp) {
  lisp::Result r = lisp::eval_string(
      "(let ((p (frame2:make-gpnt3d :x 1 :y 2.5d0 :z -3))) (list (oli::gpnt3d-p p) (oli:gpnt3d-y p)))", false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::prin1(r.value()), "(T 2.5)");
  host::Point3 p = host::point_of(host::make_point({1, 2, 3}), "test");
  EXPECT_EQ(p, (host::Point3{1, 2, 3}));
  // A value of the wrong kind makes point_of throw, while as_point reports failure through an
  // empty result, as with the one-number list below.
  EXPECT_THROW(host::point_of(lisp::integer(1), "test"), lisp::Error);
  EXPECT_TRUE(host::as_point(lisp::list({lisp::integer(1), lisp::real(2), lisp::integer(3)})).has_value());
  EXPECT_FALSE(host::as_point(lisp::list({lisp::integer(1)})).has_value());
}
