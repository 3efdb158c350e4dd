// The solid operations, entries of the solids library (see solid_ops.h),
// each run under the kernel's net (kernel_guard.h).
#include "host/geometry/solid_ops.h"

#include <Standard_Failure.hxx>

#include <string>

#include "host/geometry/exchange.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/solid_calls.h"

namespace host::solids {
namespace {

constexpr const char* kLibrary = "libhost_solids.so";

// Runs the library's entry name on call under the net. A fault is refused,
// naming what the kernel was doing, and leaves the call's builder behind;
// otherwise the builder is the caller's (in made) and what the entry raised
// is raised again.
// Each entry is found once; the library stays open for the process.
using Entry = void (*)(void*);
void run(Call& call, Entry& entry, const char* name, const std::string& doing,
         std::unique_ptr<BRepBuilderAPI_MakeShape>& made) {
  if (!entry) entry = reinterpret_cast<Entry>(library_entry(kLibrary, "the solid modeling library", name));
  std::exception_ptr raised;
  if (KernelFault fault = run_guarded(name, entry, &call, raised); fault != KernelFault::none)
    throw KernelFaultError(doing, fault);
  made.reset(call.made);
  if (raised) std::rethrow_exception(raised);
}

Operation boolean(BooleanCall& call, const std::string& doing) {
  static Entry entry = nullptr;
  Operation made;
  run(call, entry, "host_solids_boolean", doing, made);
  if (!call.done) made.reset();
  return made;
}

TopoDS_Shape shape_of(Call& call, Entry& entry, const char* name, const std::string& doing) {
  std::unique_ptr<BRepBuilderAPI_MakeShape> made;
  run(call, entry, name, doing, made);
  return call.done ? call.shape : TopoDS_Shape();
}

}  // namespace

Operation fuse_or_cut(const TopoDS_Shape& object, const TopoDS_Shape& tool, bool add) {
  TopTools_ListOfShape objects, tools;
  objects.Append(object);
  tools.Append(tool);
  BooleanCall call;
  call.objects = &objects;
  call.tools = &tools;
  call.add = add;
  return boolean(call, add ? "uniting two solids" : "cutting one solid from another");
}

Operation fuse_all(const TopoDS_Shape& object, const TopTools_ListOfShape& tools) {
  TopTools_ListOfShape objects;
  objects.Append(object);
  BooleanCall call;
  call.objects = &objects;
  call.tools = &tools;
  return boolean(call, "uniting the solids");
}

TopoDS_Shape prism(const TopoDS_Shape& face, const gp_Vec& v) {
  PrismCall call;
  call.face = &face;
  call.v = v;
  static Entry entry = nullptr;
  return shape_of(call, entry, "host_solids_prism", "sweeping a face along a line");
}

TopoDS_Shape revolution(const TopoDS_Shape& face, const gp_Ax1& axis, double angle) {
  RevolutionCall call;
  call.face = &face;
  call.axis = axis;
  call.angle = angle;
  static Entry entry = nullptr;
  return shape_of(call, entry, "host_solids_revolution", "turning a face about an axis");
}

// A sweep the kernel fails on by raising (it has raised while recording the
// history of a spine cut into pieces) is a sweep not done.
TopoDS_Shape pipe_solid(const TopoDS_Wire& spine, const TopoDS_Wire& profile, double tolerance, FrameLaw law) {
  PipeCall call;
  call.law = law;
  call.spine = &spine;
  call.profile = &profile;
  call.tolerance = tolerance;
  static Entry entry = nullptr;
  try {
    return shape_of(call, entry, "host_solids_pipe_solid", "sweeping the profile along the path");
  } catch (const Standard_Failure&) {
    return TopoDS_Shape();
  }
}

}  // namespace host::solids
