// Conversions between Lisp values and the native kernel classes, as native
// plug-in functions read their arguments and build their answers. A value of
// a wrong kind raises the host's type error (lisp::type_error), which the
// native function's caller sees as a Lisp type-error.
#pragma once

#include <memory>

#include "host/plugin/kernel_curves.h"
#include "host/plugin/laobj.h"

// NIL is TRANSFORM3::identity; otherwise a host transformation value
// (gi-get-xform, parcel_path_xform, inq-body-tm ...).
TRANSFORM3 object_to_transf(LAOBJ* object);
// Any real number.
double object_to_double(LAOBJ* object);
// The kernel geometry of an edge: a wire edge handle (k2::edge-3d, the item
// of a wire edge's selection item) or a model entity handle of a wire edge,
// a solid's edge or a workplane's 2D line, arc or circle. The segment is in
// the space of the body (or workplane) that holds the edge and runs from the
// edge's start to its end.
arc_on_cv object_to_arc_on_cv(LAOBJ* object);
// A B-spline curve handle (as geo::bspline-cv-by-interpolation answers).
std::shared_ptr<const bspline_cv> object_to_bspline_cv(LAOBJ* object);

// A fresh host 3D point (frame2::gpnt3d) and a fresh double-float.
LAOBJ* make_gpnt3d(const POSITION3& position);
LAOBJ* make_longfloat(double value);
