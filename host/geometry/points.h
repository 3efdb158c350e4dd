// The host's 3D point (also used for RGB triples): a Lisp structure
// FRAME2::GPNT3D with slots x y z, made by (frame2:make-gpnt3d :x :y :z) and
// reachable bare through OLI. 2D points are FRAME2::GPNT2D (x y).
#pragma once

#include <array>
#include <optional>

#include "host/lisp/bridge.h"

namespace host {

using Point3 = std::array<double, 3>;
using Point2 = std::array<double, 2>;

LAOBJ* make_point(const Point3& p);
// A 3D point of three coordinate values as they are (integers stay integers).
LAOBJ* make_point(LAOBJ* x, LAOBJ* y, LAOBJ* z);
LAOBJ* make_point2(const Point2& p);
bool is_point(LAOBJ* x);
bool is_point2(LAOBJ* x);
// The coordinates of a 3D point; a type error (naming the caller) otherwise.
Point3 point_of(LAOBJ* x, const char* caller);
Point2 point2_of(LAOBJ* x, const char* caller);
// The coordinates of a 3D point whose coordinates are all reals; nothing for
// anything else (no error).
std::optional<Point3> real_point(LAOBJ* x);
// Whether x is a 3D point whose coordinates are double-floats equal to p's:
// what make_point(p) would make.
bool is_made_point(LAOBJ* x, const Point3& p);
// The coordinates of a 3D point whose coordinates are all double-floats (a
// point make_point could have made); nothing for anything else.
std::optional<Point3> made_point(LAOBJ* x);
// A 3D point, or a list/vector of three reals; nothing for other values.
std::optional<Point3> as_point(LAOBJ* x);

}  // namespace host
