// The solid operations, entries of the solids library (see solid_ops.h).
#include "host/geometry/solid_ops.h"

#include "host/geometry/exchange.h"

namespace host::solids {
namespace {

constexpr const char* kLibrary = "libhost_solids.so";

// The entry, found once; the library stays open for the process.
template <typename Fn>
Fn entry(Fn& cached, const char* name) {
  if (!cached) cached = reinterpret_cast<Fn>(library_entry(kLibrary, "the solid modeling library", name));
  return cached;
}

}  // namespace

Operation fuse_or_cut(const TopoDS_Shape& object, const TopoDS_Shape& tool, bool add) {
  static void (*fn)(const TopoDS_Shape*, const TopoDS_Shape*, bool, Operation*) = nullptr;
  Operation out;
  entry(fn, "host_solids_fuse_or_cut")(&object, &tool, add, &out);
  return out;
}

Operation fuse_all(const TopoDS_Shape& object, const TopTools_ListOfShape& tools) {
  static void (*fn)(const TopoDS_Shape*, const TopTools_ListOfShape*, Operation*) = nullptr;
  Operation out;
  entry(fn, "host_solids_fuse_all")(&object, &tools, &out);
  return out;
}

TopoDS_Shape prism(const TopoDS_Shape& face, const gp_Vec& v) {
  static void (*fn)(const TopoDS_Shape*, const gp_Vec*, TopoDS_Shape*) = nullptr;
  TopoDS_Shape out;
  entry(fn, "host_solids_prism")(&face, &v, &out);
  return out;
}

TopoDS_Shape revolution(const TopoDS_Shape& face, const gp_Ax1& axis, double angle) {
  static void (*fn)(const TopoDS_Shape*, const gp_Ax1*, double, TopoDS_Shape*) = nullptr;
  TopoDS_Shape out;
  entry(fn, "host_solids_revolution")(&face, &axis, angle, &out);
  return out;
}

TopoDS_Shape pipe_solid(const TopoDS_Wire& spine, const TopoDS_Wire& profile, double tolerance) {
  static void (*fn)(const TopoDS_Wire*, const TopoDS_Wire*, double, TopoDS_Shape*) = nullptr;
  TopoDS_Shape out;
  entry(fn, "host_solids_pipe_solid")(&spine, &profile, tolerance, &out);
  return out;
}

}  // namespace host::solids
