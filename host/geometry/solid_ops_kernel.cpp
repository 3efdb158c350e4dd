// The solids library's entries (see solid_ops.h): the only code that links
// the kernel's sweep, boolean and offset toolkits. libhost finds them by name.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Standard_Failure.hxx>

#include "host/geometry/solid_ops.h"

using host::solids::Operation;

namespace {

// The boolean when the kernel did it without an error, else nullptr.
Operation done(std::unique_ptr<BRepAlgoAPI_BooleanOperation> op) {
  if (!op->IsDone() || op->HasErrors()) return nullptr;
  return op;
}

}  // namespace

extern "C" void host_solids_fuse_or_cut(const TopoDS_Shape* object, const TopoDS_Shape* tool, bool add,
                                        Operation* out) {
  if (add)
    *out = done(std::make_unique<BRepAlgoAPI_Fuse>(*object, *tool));
  else
    *out = done(std::make_unique<BRepAlgoAPI_Cut>(*object, *tool));
}

extern "C" void host_solids_fuse_all(const TopoDS_Shape* object, const TopTools_ListOfShape* tools, Operation* out) {
  auto fuse = std::make_unique<BRepAlgoAPI_Fuse>();
  TopTools_ListOfShape args;
  args.Append(*object);
  fuse->SetArguments(args);
  fuse->SetTools(*tools);
  fuse->Build();
  *out = done(std::move(fuse));
}

extern "C" void host_solids_prism(const TopoDS_Shape* face, const gp_Vec* v, TopoDS_Shape* out) {
  BRepPrimAPI_MakePrism prism(*face, *v);
  if (prism.IsDone()) *out = prism.Shape();
}

extern "C" void host_solids_revolution(const TopoDS_Shape* face, const gp_Ax1* axis, double angle, TopoDS_Shape* out) {
  BRepPrimAPI_MakeRevol revol(*face, *axis, angle);
  if (revol.IsDone()) *out = revol.Shape();
}

// A sweep the kernel fails on by raising (it has raised while recording the
// history of a spine cut into pieces) is a sweep not done.
extern "C" void host_solids_pipe_solid(const TopoDS_Wire* spine, const TopoDS_Wire* profile, double tolerance,
                                       TopoDS_Shape* out) {
  try {
    BRepOffsetAPI_MakePipeShell pipe(*spine);
    pipe.SetMode(Standard_False);  // corrected Frenet: no twist of the profile along lines and arcs
    if (tolerance < host::solids::kPipeTolerance) pipe.SetTolerance(tolerance, tolerance);
    pipe.Add(*profile, Standard_False, Standard_False);
    pipe.Build();
    if (pipe.IsDone() && pipe.MakeSolid()) *out = pipe.Shape();
  } catch (const Standard_Failure&) {
    *out = TopoDS_Shape();
  }
}
