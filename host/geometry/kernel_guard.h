// The net under the kernel's operations that build geometry (the solids
// library's sweeps, booleans, prisms and revolutions, solid_ops.h): a fault
// inside one (an invalid memory access, a bus error, an integer division by
// zero, a stack overflow) ends that operation as a kernel exception would,
// not the process, and the caller refuses it in words.
//
// While a guarded call runs, and only then, a handler of the host's own
// stands for SIGSEGV, SIGBUS and SIGFPE, on an alternate signal stack (so a
// stack overflow has a stack to be handled on). A fault raised by the
// processor in the thread that runs the call is handed to the kernel's own
// signal conversion: it jumps to the innermost of the kernel's error
// handlers (the kernel's code is built to be caught there), which raises it
// as a kernel exception that unwinds the kernel's frames as any of its
// exceptions would, releasing the locks it registered. The guard's own
// handler is the outermost, so a fault never leaves the call. Any other
// fault (another thread's, a signal sent from outside, a second fault while
// one is handled, any fault while no guarded call runs) goes to the handler
// that stood before: the sanitizer's, the fuzz driver's or the default, so a
// crash elsewhere stays a crash a sanitizer reports.
//
// The kernel's process-wide signal setting is not used: it would replace the
// sanitizer's and the fuzz driver's handlers for good, turn every crash
// anywhere into an exception, and has no alternate stack.
#pragma once

#include <exception>
#include <string>

#include "host/geometry/curve.h"

namespace host {

enum class KernelFault { none, memory, bus, arithmetic, stack };

// The fault in a person's words ("an invalid memory access").
const char* kernel_fault_words(KernelFault fault);

// A guarded kernel operation that faulted: "the geometry kernel failed while
// <doing>: it stopped on <the fault>, and <the operation> was abandoned".
class KernelFaultError : public GeometryError {
 public:
  KernelFaultError(const std::string& doing, KernelFault why);
  KernelFault fault;
};

// Runs body(job), the guarded call name, under the net and answers the fault that ended it (none
// when it returned or raised; what it raised is left in raised). After a
// fault the body's frames are gone without their destructors: a body keeps
// no destructible object of its own there (what it makes lives on the heap,
// reached from job), and what it leaves behind is never touched again.
KernelFault run_guarded(const char* name, void (*body)(void*), void* job, std::exception_ptr& raised) noexcept;

// For tests: the next guarded call in this thread whose name holds
// operation faults inside, the way kind names, before its body runs: a real
// processor fault (a page that cannot be touched, a file mapped past its end,
// a division by zero, a recursion without end). The solids library's calls
// are named after their entries: "host_solids_boolean", "..._prism",
// "..._revolution", "..._pipe_solid".
void plant_kernel_fault(KernelFault kind, const std::string& operation = {});

}  // namespace host
