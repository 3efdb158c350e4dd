/*
 * Defines the 3D and 2D point structures in Lisp at startup and converts between them and C++
 * arrays of doubles. The startup step must run before any other function here, since they all work
 * on the structure types it defines. Makers fill the slots in order, while readers test the
 * structure type first and then fetch slots by index. A wrong value raises a Lisp error in the
 * readers that take a caller's name and gives an empty optional in the others.
 */
#include "host/geometry/points.h"

#include "host/runtime/startup.h"

namespace host {
namespace {

// The keyword constructors are the structures' standard ones, so a point
// written as #S(...) in a saved model reads back (with *read-eval* off).
constexpr const char* kPointLisp = R"LISP(
(in-package "FRAME2")
(defstruct (gpnt3d (:constructor make-gpnt3d)
                   (:constructor %gpnt3d (x y z)))
  (x 0d0) (y 0d0) (z 0d0))
(defstruct (gpnt2d (:constructor make-gpnt2d)
                   (:constructor %gpnt2d (x y)))
  (x 0d0) (y 0d0))
;; A point printed for a person (~A) reads back as typed input: x,y,z.
(defun coordinate-text (v)
  (if (and (realp v) (< (abs v) 1d15) (= v (round v)))
      (princ-to-string (round v))
      (let ((*read-default-float-format* 'double-float)) (princ-to-string v))))
(defmethod print-object ((p gpnt3d) stream)
  (if *print-escape*
      (call-next-method)
      (format stream "~A,~A,~A" (coordinate-text (gpnt3d-x p)) (coordinate-text (gpnt3d-y p))
              (coordinate-text (gpnt3d-z p)))))
(in-package "CL-USER")
)LISP";

LAOBJ* frame2(const char* name) { return lisp::kept_symbol(name, "FRAME2"); }

// The definitions are evaluated before the loop, so the names passed on to OLI already stand for
// the finished types and functions. The positional constructors and coordinate-text are not in the
// list.
StartupStep step("points", 5, [] {
  lisp::checked(lisp::eval_definitions(kPointLisp), "points");
  for (const char* name : {"GPNT3D", "MAKE-GPNT3D", "GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z", "GPNT3D-P", "GPNT2D",
                           "MAKE-GPNT2D", "GPNT2D-X", "GPNT2D-Y", "GPNT2D-P"})
    lisp::reexport(frame2(name), "OLI");
});

// Points are made and read natively: every geometry call takes or answers
// some, and a call into Lisp per coordinate would cost more than the call.
LAOBJ* gpnt3d() {
  // The symbol is looked up on the first call only; later calls reuse the held reference.
  static const lisp::Ref* type = new lisp::Ref(frame2("GPNT3D"));  // lives for the process
  return *type;
}
LAOBJ* gpnt2d() {
  static const lisp::Ref* type = new lisp::Ref(frame2("GPNT2D"));  // lives for the process
  return *type;
}

// Slots count in defstruct order: 0 is x, 1 is y, 2 is z. Reordering the Lisp slots would silently
// swap coordinates here.
double coordinate(LAOBJ* point, LAOBJ* type, int slot) {
  return lisp::to_double(lisp::structure_slot(point, type, slot));
}

}  // namespace

LAOBJ* make_point(const Point3& p) {
  return lisp::make_structure(gpnt3d(), {lisp::real(p[0]), lisp::real(p[1]), lisp::real(p[2])});
}

// The values are stored untested, so is_point alone says nothing about what the coordinates are.
LAOBJ* make_point(LAOBJ* x, LAOBJ* y, LAOBJ* z) { return lisp::make_structure(gpnt3d(), {x, y, z}); }

LAOBJ* make_point2(const Point2& p) { return lisp::make_structure(gpnt2d(), {lisp::real(p[0]), lisp::real(p[1])}); }

bool is_point(LAOBJ* x) { return lisp::is_structure(x, gpnt3d()); }
bool is_made_point(LAOBJ* x, const Point3& p) {
  if (!is_point(x)) return false;
  for (int i = 0; i < 3; ++i) {
    LAOBJ* c = lisp::structure_slot(x, gpnt3d(), i);
    // The comparison is exact, with no tolerance, and the type counts too: an integer 1 does not
    // match 1.0.
    if (!lisp::is_double_float(c) || lisp::to_double(c) != p[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}
bool is_point2(LAOBJ* x) { return lisp::is_structure(x, gpnt2d()); }

Point3 point_of(LAOBJ* x, const char* caller) {
  if (!is_point(x)) lisp::error("~A: ~S is not a 3D point", {lisp::string(caller), x});
  return {coordinate(x, gpnt3d(), 0), coordinate(x, gpnt3d(), 1), coordinate(x, gpnt3d(), 2)};
}

Point2 point2_of(LAOBJ* x, const char* caller) {
  // With ~S a 3D point passed here by mistake shows in its #S form, not as bare x,y,z.
  if (!is_point2(x)) lisp::error("~A: ~S is not a 2D point", {lisp::string(caller), x});
  return {coordinate(x, gpnt2d(), 0), coordinate(x, gpnt2d(), 1)};
}

namespace {

// The point's coordinates where each one passes the test.
std::optional<Point3> coordinates_if(LAOBJ* x, bool (*accepted)(LAOBJ*)) {
  if (!is_point(x)) return std::nullopt;
  Point3 p{};
  for (int i = 0; i < 3; ++i) {
    LAOBJ* c = lisp::structure_slot(x, gpnt3d(), i);
    // Tested before conversion, so one refused coordinate drops the whole point.
    if (!accepted(c)) return std::nullopt;
    p[static_cast<std::size_t>(i)] = lisp::to_double(c);
  }
  return p;
}

}  // namespace

std::optional<Point3> real_point(LAOBJ* x) { return coordinates_if(x, lisp::is_real); }

// Stricter than real_point: a point holding the integers 1, 2, 3 is read there but gives nothing
// here.
std::optional<Point3> made_point(LAOBJ* x) { return coordinates_if(x, lisp::is_double_float); }

std::optional<Point3> as_point(LAOBJ* x) {
  if (is_point(x)) return point_of(x, "point");
  // The list (1 2 3) gives {1, 2, 3}; (1 2) and (1 2 nil) give nothing, without an error.
  if (lisp::is_list(x) && lisp::length(x) == 3) {
    Point3 p{};
    for (int i = 0; i < 3; ++i) {
      LAOBJ* c = lisp::nth(x, static_cast<std::size_t>(i));
      if (!lisp::is_real(c)) return std::nullopt;
      p[static_cast<std::size_t>(i)] = lisp::to_double(c);
    }
    return p;
  }
  return std::nullopt;
}

}  // namespace host
