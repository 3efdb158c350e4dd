// The least distance between two shapes, measured by the kernel under its
// net (kernel_guard.h): a fault inside the measuring is a KernelFaultError.
#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <optional>

namespace host {

struct ShapeDistance {
  double value = 0;
  gp_Pnt on_first, on_second;  // a closest pair of points
};

// Nothing when the kernel finds no closest pair.
std::optional<ShapeDistance> measure_distance(const TopoDS_Shape& first, const TopoDS_Shape& second);

}  // namespace host
