#include "host/geometry/shape_bounds.h"

#include <BRepBndLib.hxx>

#include "host/geometry/kernel_guard.h"

namespace host {

Bnd_Box shape_bounds(const TopoDS_Shape& shape, BoundsWay way) {
  return guarded("host_bounds", "measuring the box about a shape", [&](KernelKeep&) {
    Bnd_Box box;  // plain values only: nothing of it is left to destroy
    if (way.optimal)
      BRepBndLib::AddOptimal(shape, box, way.use_triangulation, Standard_False);
    else
      BRepBndLib::Add(shape, box, way.use_triangulation);
    return box;
  });
}

}  // namespace host
