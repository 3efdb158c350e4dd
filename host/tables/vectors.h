// 3D vector arithmetic on the host's point structure (gpnt3d: a vector is a
// point), and the transformation of points and directions between the model's
// (global) coordinates and a space of the model (a part, a face).
//
// Lisp (OLI): host-vec-add, host-vec-subtract, host-vec-scale, host-vec-length,
// host-vec-normalize, host-vec-cross-product, host-vec-angle-between,
// host-vec-rotate, host-vec-equal-p, host-vec-null-p, host-vec-xform,
// host-dir-xform; (FRAME2) vec-ortho. Vectors are taken as gpnt3d or as a list
// of three reals and answered as gpnt3d.
#pragma once

#include <functional>
#include <optional>

#include "host/geometry/points.h"
#include "host/tables/numbers.h"

namespace host {

using Vec3 = Point3;

Vec3 vec_add(const Vec3& a, const Vec3& b);
Vec3 vec_subtract(const Vec3& a, const Vec3& b);
Vec3 vec_scale(const Vec3& v, double factor);
double vec_dot(const Vec3& a, const Vec3& b);
Vec3 vec_cross(const Vec3& a, const Vec3& b);
double vec_length(const Vec3& v);
// The unit vector; nothing for a null vector.
std::optional<Vec3> vec_normalize(const Vec3& v, double tolerance = kDefaultTolerance);
// The angle between two non-null vectors, 0..pi.
double vec_angle_between(const Vec3& a, const Vec3& b);
// p turned by angle (radians, right hand) about the axis through `point` along `direction` (not null).
Vec3 vec_rotate(const Vec3& p, double angle, const Vec3& point, const Vec3& direction);
// Equal within tolerance: the distance between the two is at most tolerance.
bool vec_equal(const Vec3& a, const Vec3& b, double tolerance = kDefaultTolerance);
bool vec_null(const Vec3& v, double tolerance = kDefaultTolerance);
// A unit vector perpendicular to v (not null).
Vec3 vec_ortho(const Vec3& v);

// A space's own coordinate system in model coordinates: origin and the unit
// axes x, y, z. local -> global is origin + x*lx + y*ly + z*lz.
struct Placement {
  Vec3 origin{0, 0, 0};
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The model area answers the placement of a space that host-vec-xform and
// host-dir-xform are given (a part, a face; :global needs no answer), or
// nothing when the value is no space it knows. Until one is installed only
// :global is known.
using SpaceResolver = std::function<std::optional<Placement>(LAOBJ* space)>;
void set_space_resolver(SpaceResolver resolver);

Vec3 to_global(const Placement& s, const Vec3& local, bool direction);
Vec3 to_local(const Placement& s, const Vec3& global, bool direction);
// The placement of a space given in outer's space, in outer's own frame of reference.
Placement compose(const Placement& outer, const Placement& inner);
bool is_identity(const Placement& s);

}  // namespace host
