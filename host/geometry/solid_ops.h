// The kernel's solid operations: booleans, prisms, revolutions and the pipe
// sweep. Their toolkits (sweeps, booleans, offsets, and the fillet and shape
// healing toolkits these bring along) are the largest part of the kernel a
// start would otherwise load and relocate, so they live in a library of their
// own, libhost_solids, opened on first use (see exchange.h); a session that
// never makes a solid never loads them. Each operation does what the kernel
// class named beside it does, its exceptions included, under the kernel's
// net (kernel_guard.h): a fault inside the kernel is a KernelFaultError
// naming what it was doing.
#pragma once

#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <memory>

namespace host::solids {

// The operation of a boolean, whose history (Modified, IsDeleted) carry_ids
// reads; nullptr when the kernel did not do it or reported an error.
using Operation = std::unique_ptr<BRepBuilderAPI_MakeShape>;

// object fused with tool (add) or tool cut from object (BRepAlgoAPI_Fuse, _Cut).
Operation fuse_or_cut(const TopoDS_Shape& object, const TopoDS_Shape& tool, bool add);
// object fused with all the tools in one operation.
Operation fuse_all(const TopoDS_Shape& object, const TopTools_ListOfShape& tools);
// The face swept along v (BRepPrimAPI_MakePrism); a null shape when not done.
TopoDS_Shape prism(const TopoDS_Shape& face, const gp_Vec& v);
// The face turned by angle about axis (BRepPrimAPI_MakeRevol); null when not done.
TopoDS_Shape revolution(const TopoDS_Shape& face, const gp_Ax1& axis, double angle);
// The sweep's own tolerance, the kernel's default (its 3D and boundary
// tolerances, BRepOffsetAPI_MakePipeShell::SetTolerance).
inline constexpr double kPipeTolerance = 1.0e-4;

// How the sweep carries the profile along its spine: the kernel's corrected
// Frenet law (no twist along lines and arcs), the curve's own Frenet frame,
// or the discrete law, which takes the frame at a set of places along the
// spine and interpolates between them (it follows a long spline of many
// turns that the other two laws approximate wrongly).
enum class FrameLaw { corrected_frenet, frenet, discrete };

// The profile swept along the spine by the frame law to the tolerance (a
// finer one is set; at the default the kernel's own settings stand
// untouched) and closed into a solid (BRepOffsetAPI_MakePipeShell); a null
// shape when the kernel could not sweep it or close it. The kernel loses a
// spine edge not longer than about twice the tolerance (it throws, or makes
// an invalid solid).
TopoDS_Shape pipe_solid(const TopoDS_Wire& spine, const TopoDS_Wire& profile, double tolerance = kPipeTolerance,
                        FrameLaw law = FrameLaw::corrected_frenet);

}  // namespace host::solids
