/*
 * Loads both shapes into the kernel's extrema tool inside the guarded call, and turns its first
 * solution into a plain value that outlives the tool.
 */
#include "host/geometry/shape_distance.h"

#include <BRepExtrema_DistShapeShape.hxx>

#include "host/geometry/kernel_guard.h"

namespace host {

std::optional<ShapeDistance> measure_distance(const TopoDS_Shape& first, const TopoDS_Shape& second) {
  return guarded("host_distance", "measuring the distance between two shapes",
                 [&](KernelKeep& keep) -> std::optional<ShapeDistance> {
                   // In the caller's thread: the net watches no other.
                   auto& measured = keep.make<BRepExtrema_DistShapeShape>();
                   measured.SetMultiThread(Standard_False);
                   measured.LoadS1(first);
                   measured.LoadS2(second);
                   if (!measured.Perform() || measured.NbSolution() == 0) return std::nullopt;
                   // Solutions are counted from 1. Where several pairs are equally close, as
                   // between parallel faces, the points are just one of them.
                   return ShapeDistance{measured.Value(), measured.PointOnShape1(1), measured.PointOnShape2(1)};
                 });
}

}  // namespace host
