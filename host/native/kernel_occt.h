// Inside libhost only: the kernel (OpenCASCADE) objects behind the native
// curve classes, and the conversions between the two. Plug-ins never include
// this header.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "host/plugin/kernel_curves.h"

// One of the two is set: a 3D curve, or a 2D curve of a workplane's space.
// Never changed once made; every reader copies before it modifies.
struct curve::geom {
  Handle(Geom_Curve) c3;
  Handle(Geom2d_Curve) c2;
};

namespace host {

// The native curve of the kernel's type (a trimmed curve is taken as its basis).
curve_ptr kernel_curve(const Handle(Geom_Curve) & g);
curve_ptr kernel_curve(const Handle(Geom2d_Curve) & g);

inline gp_Pnt to_gp(const POSITION3& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
inline POSITION3 to_position(const gp_Pnt& p) { return POSITION3(p.X(), p.Y(), p.Z()); }
inline VECTOR3 to_vector(const gp_Vec& v) { return VECTOR3(v.X(), v.Y(), v.Z()); }
gp_Trsf to_gp(const TRANSFORM3& t);
TRANSFORM3 to_transform(const gp_Trsf& t);

}  // namespace host
