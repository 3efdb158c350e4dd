// The solids library's entries (see solid_ops.h): the only code that links
// the kernel's sweep, boolean and offset toolkits. libhost finds them by name
// and runs each under the kernel's net, so none keeps a destructible object
// of its own (solid_calls.h).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>

#include "host/geometry/solid_calls.h"
#include "host/geometry/solid_ops.h"

using namespace host::solids;

namespace {

// The boolean's answer: done when the kernel did it without an error.
void answer(BooleanCall& call, BRepAlgoAPI_BooleanOperation& op) {
  call.done = op.IsDone() && !op.HasErrors();
  if (call.done) call.shape = op.Shape();
}

}  // namespace

extern "C" void host_solids_boolean(void* job) {
  auto& call = *static_cast<BooleanCall*>(job);
  BRepAlgoAPI_BooleanOperation* op = nullptr;
  if (call.add)
    op = new BRepAlgoAPI_Fuse();
  else
    op = new BRepAlgoAPI_Cut();
  call.made = op;
  op->SetArguments(*call.objects);
  op->SetTools(*call.tools);
  // In this thread: the net watches no other (kernel_guard.h).
  op->SetRunParallel(Standard_False);
  op->Build();
  answer(call, *op);
}

extern "C" void host_solids_prism(void* job) {
  auto& call = *static_cast<PrismCall*>(job);
  auto* prism = new BRepPrimAPI_MakePrism(*call.face, call.v);
  call.made = prism;
  call.done = prism->IsDone();
  if (call.done) call.shape = prism->Shape();
}

extern "C" void host_solids_revolution(void* job) {
  auto& call = *static_cast<RevolutionCall*>(job);
  auto* revol = new BRepPrimAPI_MakeRevol(*call.face, call.axis, call.angle);
  call.made = revol;
  call.done = revol->IsDone();
  if (call.done) call.shape = revol->Shape();
}

extern "C" void host_solids_pipe_solid(void* job) {
  auto& call = *static_cast<PipeCall*>(job);
  auto* pipe = new BRepOffsetAPI_MakePipeShell(*call.spine);
  call.made = pipe;
  // Corrected Frenet: no twist of the profile along lines and arcs.
  if (call.law == FrameLaw::discrete)
    pipe->SetDiscreteMode();
  else
    pipe->SetMode(call.law == FrameLaw::frenet ? Standard_True : Standard_False);
  if (call.tolerance < kPipeTolerance) pipe->SetTolerance(call.tolerance, call.tolerance);
  pipe->Add(*call.profile, Standard_False, Standard_False);
  pipe->Build();
  call.done = pipe->IsDone() && pipe->MakeSolid();
  if (call.done) call.shape = pipe->Shape();
}
