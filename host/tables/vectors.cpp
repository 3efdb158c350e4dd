/*
 * Does the arithmetic of 3D points and directions, and moves them between coordinate spaces
 * described by a Placement, an origin with three axes. The Lisp functions check their arguments
 * and then call the plain C++ functions, several of which divide by a length and rely on the
 * caller to keep null vectors out. Conversion between two spaces goes through global coordinates.
 * Named spaces are looked up by a shared resolver, which has to be set with set_space_resolver
 * before such names can be used.
 */
#include "host/tables/vectors.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/startup.h"
#include "host/tables/arguments.h"

namespace host {

Vec3 vec_add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 vec_subtract(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 vec_scale(const Vec3& v, double f) { return {v[0] * f, v[1] * f, v[2] * f}; }
double vec_dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Follows the right-hand rule: x cross y is z, and swapping the arguments turns the sign. Parallel
// vectors give the null vector.
Vec3 vec_cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double vec_length(const Vec3& v) { return std::sqrt(vec_dot(v, v)); }

// Gives nothing when the length is at or below the tolerance, where the direction would be mostly
// noise. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
std::optional<Vec3> vec_normalize(const Vec3& v, double tolerance) {
  double l = vec_length(v);
  if (l <= tolerance) return std::nullopt;
  return vec_scale(v, 1.0 / l);
}

// The cross product's length and the dot product both carry the factor |a||b|, so neither vector
// needs normalizing. The first is never negative, so the angle lies between 0 and pi and has no
// sign: (1,0,0) and (0,2,0) give atan2(2, 0), pi/2.
double vec_angle_between(const Vec3& a, const Vec3& b) {
  // atan2 keeps full precision near 0 and pi, where acos of the cosine does not.
  return std::atan2(vec_length(vec_cross(a, b)), vec_dot(a, b));
}

// Rodrigues' formula, with the angle in radians and counterclockwise when the direction points at
// the viewer. The direction may have any length but zero, which would divide by zero.
Vec3 vec_rotate(const Vec3& p, double angle, const Vec3& point, const Vec3& direction) {
  Vec3 k = vec_scale(direction, 1.0 / vec_length(direction));
  // The formula turns about an axis through the origin, so p is taken relative to the axis point,
  // which is added back at the end.
  Vec3 v = vec_subtract(p, point);
  double c = std::cos(angle), s = std::sin(angle);
  // Turning (1,0,0) by pi/2 about z: the first term vanishes with the cosine, the cross term gives
  // (0,1,0), and the last is 0 because v has no part along the axis.
  Vec3 turned = vec_add(vec_add(vec_scale(v, c), vec_scale(vec_cross(k, v), s)), vec_scale(k, vec_dot(k, v) * (1 - c)));
  return vec_add(point, turned);
}

bool vec_equal(const Vec3& a, const Vec3& b, double tolerance) {
  // A coordinate apart by clearly more than the tolerance (and by far more
  // than a square could lose to underflow) puts the points apart: the
  // length is at least that far.
  if (tolerance >= 0) {
    // The floor matters for a tolerance of 0: coordinates 1e-200 apart have a square that
    // underflows to 0, so the length below calls them equal, and this shortcut must not say
    // otherwise.
    const double clear = std::max(2 * tolerance, 1e-100);
    for (std::size_t i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) > clear) return false;
  }
  // Decides what the shortcut leaves open, such as three coordinates each within the tolerance
  // whose distance is not. A negative tolerance makes nothing equal.
  return vec_length(vec_subtract(a, b)) <= tolerance;
}
bool vec_null(const Vec3& v, double tolerance) { return vec_length(v) <= tolerance; }

// Gives a unit vector at right angles to v, which must not be null. For (0,0,5) the x axis is
// chosen, the cross product is (0,5,0) and the result (0,1,0).
Vec3 vec_ortho(const Vec3& v) {
  // Cross with the axis v is least along: never near-parallel to v.
  std::size_t least = 0;
  // The strict comparison keeps the first axis on a tie, so the same v gives the same answer each
  // time.
  for (std::size_t i = 1; i < 3; ++i)
    if (std::fabs(v[i]) < std::fabs(v[least])) least = i;
  Vec3 axis{0, 0, 0};
  axis[least] = 1;
  Vec3 c = vec_cross(v, axis);
  return vec_scale(c, 1.0 / vec_length(c));
}

// The local coordinates weight the axes. A direction leaves out the origin, because moving a space
// does not turn it. With origin (10,0,0) and x axis (0,1,0), the local point (1,0,0) becomes
// (10,1,0), the direction (0,1,0).
Vec3 to_global(const Placement& s, const Vec3& l, bool direction) {
  Vec3 g = vec_add(vec_add(vec_scale(s.x, l[0]), vec_scale(s.y, l[1])), vec_scale(s.z, l[2]));
  return direction ? g : vec_add(s.origin, g);
}

// Undoes to_global only while the axes are unit vectors at right angles to each other; the dot
// products then are the local coordinates.
Vec3 to_local(const Placement& s, const Vec3& g, bool direction) {
  Vec3 d = direction ? g : vec_subtract(g, s.origin);
  return {vec_dot(d, s.x), vec_dot(d, s.y), vec_dot(d, s.z)};
}

// Converting with the result equals converting with inner first and then with outer. The axes go
// through as directions, or outer's origin would be added to them.
Placement compose(const Placement& outer, const Placement& inner) {
  return {to_global(outer, inner.origin, false), to_global(outer, inner.x, true), to_global(outer, inner.y, true),
          to_global(outer, inner.z, true)};
}

// Compares exactly, without a tolerance: a composed placement that is off by a rounding error does
// not count.
bool is_identity(const Placement& s) {
  Placement id;
  return s.origin == id.origin && s.x == id.x && s.y == id.y && s.z == id.z;
}

namespace {

SpaceResolver& resolver() {
  static SpaceResolver* r = new SpaceResolver();
  return *r;
}

LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

double tolerance_arg(LAOBJ* x, const char* call) {
  // nil, which an omitted optional argument gives, means the host's default; 0 is allowed and asks
  // for the strictest comparison.
  if (lisp::is_nil(x)) return kDefaultTolerance;
  double t = args::real(x, call);
  if (t < 0) args::fail(call, "the tolerance ~S is negative", {x});
  return t;
}

// A direction: finite and not null.
Vec3 non_null(LAOBJ* x, const char* call) {
  Vec3 v = args::finite_vector(x, call);
  // Null here includes vectors too short for vec_null's own tolerance, not only exact zeros.
  if (vec_null(v)) args::fail(call, "~S is a null vector", {x});
  return v;
}

// The placement of a space; nothing for the model's own (:global or nil).
std::optional<Placement> space(LAOBJ* x, const char* call) {
  if (lisp::is_nil(x) || lisp::eq(x, lisp::keyword("GLOBAL"))) return std::nullopt;
  // With no resolver set, every named space ends in the error below.
  std::optional<Placement> p = resolver() ? resolver()(x) : std::nullopt;
  if (!p) args::fail(call, "unknown coordinate space ~S", {x});
  return p;
}

LAOBJ* xform(const lisp::Args& a, const char* call, bool direction) {
  // Both spaces are looked up before the vector is converted, and either may be left out to mean
  // global. With neither, the point comes back unchanged.
  Vec3 v = args::vector(a["point"], call);
  std::optional<Placement> from = space(a["source-space"], call);
  std::optional<Placement> to = space(a["dest-space"], call);
  if (from) v = to_global(*from, v, direction);
  if (to) v = to_local(*to, v, direction);
  return make_point(v);
}

StartupStep step("vectors", 10, [] {
  auto define = [](const char* package, const char* name, const char* lambda_list, lisp::Body body) {
    lisp::export_symbol(lisp::defun(package, name, lambda_list, std::move(body)));
  };
  define("OLI", "HOST-VEC-ADD", "(a b)", [](const lisp::Args& a) {
    const char* call = "host-vec-add";
    return lisp::Values(make_point(vec_add(args::vector(a["a"], call), args::vector(a["b"], call))));
  });
  define("OLI", "HOST-VEC-SUBTRACT", "(a b)", [](const lisp::Args& a) {
    const char* call = "host-vec-subtract";
    return lisp::Values(make_point(vec_subtract(args::vector(a["a"], call), args::vector(a["b"], call))));
  });
  define("OLI", "HOST-VEC-SCALE", "(vector factor)", [](const lisp::Args& a) {
    const char* call = "host-vec-scale";
    return lisp::Values(make_point(vec_scale(args::vector(a["vector"], call), args::real(a["factor"], call))));
  });
  define("OLI", "HOST-VEC-LENGTH", "(vector)", [](const lisp::Args& a) {
    return lisp::Values(lisp::real(vec_length(args::vector(a["vector"], "host-vec-length"))));
  });
  define("OLI", "HOST-VEC-NORMALIZE", "(vector)", [](const lisp::Args& a) {
    const char* call = "host-vec-normalize";
    // Dereferenced without a check because non_null has refused null vectors; this holds as long
    // as vec_null and vec_normalize have the same default tolerance.
    return lisp::Values(make_point(*vec_normalize(non_null(a["vector"], call))));
  });
  define("OLI", "HOST-VEC-CROSS-PRODUCT", "(a b)", [](const lisp::Args& a) {
    const char* call = "host-vec-cross-product";
    return lisp::Values(make_point(vec_cross(args::vector(a["a"], call), args::vector(a["b"], call))));
  });
  define("OLI", "HOST-VEC-ANGLE-BETWEEN", "(a b)", [](const lisp::Args& a) {
    const char* call = "host-vec-angle-between";
    return lisp::Values(lisp::real(vec_angle_between(non_null(a["a"], call), non_null(a["b"], call))));
  });
  define("OLI", "HOST-VEC-ROTATE", "(pt angle &key point direction)", [](const lisp::Args& a) {
    const char* call = "host-vec-rotate";
    Vec3 p = args::vector(a["pt"], call);
    double angle = args::real(a["angle"], call);
    Vec3 centre = lisp::is_nil(a["point"]) ? Vec3{0, 0, 0} : args::vector(a["point"], call);
    // The axis has no default, unlike the point it passes through, which is the origin when not
    // given.
    if (!a.supplied("direction")) args::fail(call, "no :direction given for the axis");
    return lisp::Values(make_point(vec_rotate(p, angle, centre, non_null(a["direction"], call))));
  });
  define("OLI", "HOST-VEC-EQUAL-P", "(a b &optional tolerance)", [](const lisp::Args& a) {
    const char* call = "host-vec-equal-p";
    return lisp::Values(boolean(
        vec_equal(args::vector(a["a"], call), args::vector(a["b"], call), tolerance_arg(a["tolerance"], call))));
  });
  define("OLI", "HOST-VEC-NULL-P", "(vector &optional tolerance)", [](const lisp::Args& a) {
    const char* call = "host-vec-null-p";
    return lisp::Values(boolean(vec_null(args::vector(a["vector"], call), tolerance_arg(a["tolerance"], call))));
  });
  define("FRAME2", "VEC-ORTHO", "(vector)", [](const lisp::Args& a) {
    return lisp::Values(make_point(vec_ortho(non_null(a["vector"], "frame2::vec-ortho"))));
  });
  define("OLI", "HOST-VEC-XFORM", "(point &key source-space dest-space)",
         [](const lisp::Args& a) { return lisp::Values(xform(a, "host-vec-xform", false)); });
  define("OLI", "HOST-DIR-XFORM", "(point &key source-space dest-space)",
         [](const lisp::Args& a) { return lisp::Values(xform(a, "host-dir-xform", true)); });
});

}  // namespace

// Replaces any resolver set before; later lookups use the new one.
void set_space_resolver(SpaceResolver r) { resolver() = std::move(r); }

}  // namespace host
