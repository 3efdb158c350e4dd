// The box about a shape, measured by the kernel under its net
// (kernel_guard.h): a fault inside the measuring is a KernelFaultError.
#pragma once

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

namespace host {

// How the box is measured: from the shape's triangulation where it has one
// (the kernel's default) or its exact geometry alone, and enlarged by the
// shapes' tolerances or fitted to their geometry (optimal).
struct BoundsWay {
  bool use_triangulation = true;
  bool optimal = false;
};

// The box about the shape (void for an empty shape).
Bnd_Box shape_bounds(const TopoDS_Shape& shape, BoundsWay way = {});

}  // namespace host
