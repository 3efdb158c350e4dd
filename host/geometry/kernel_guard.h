// The net under the kernel's operations that build or measure geometry (the
// solids library's sweeps, booleans, prisms and revolutions, solid_ops.h;
// and libhost's own calls that interpolate, project, measure distances,
// and build and check sections and swept solids, run by guarded()): a fault
// inside one (an invalid memory access, a bus error, an integer division by
// zero, a stack overflow) ends that operation as a kernel exception would,
// not the process, and the caller refuses it in words.
//
// The net is set up once: at the first guarded call (or by
// install_kernel_net()) a handler of the host's own is installed for SIGSEGV,
// SIGBUS and SIGFPE, above the handlers that stood then, and stays. Each
// thread, at its first guarded call, is given an alternate signal stack (so
// a stack overflow has a stack to be handled on): the one it has where one
// stands (the sanitizer gives every thread its own), else one the net lends
// and keeps there while the thread lives. Entering and leaving a guarded call
// then only count the thread's calls: no system call.
//
// A fault raised by the processor in a thread while a guarded call runs there
// is handed to the kernel's own signal conversion: it jumps to the innermost
// of the kernel's error handlers (the kernel's code is built to be caught
// there), which raises it as a kernel exception that unwinds the kernel's
// frames as any of its exceptions would, releasing the locks it registered.
// The guard's own handler is the outermost, so a fault never leaves the call.
// Any other fault (another thread's, a signal sent from outside, a second
// fault while one is handled, any fault while no guarded call runs) goes to
// the handler beneath the net, the one that stood before: the sanitizer's,
// the fuzz driver's or the default, so a crash elsewhere stays a crash a
// sanitizer reports.
//
// Code that changes the handling of SIGSEGV, SIGBUS or SIGFPE once the net
// may stand (a crash handler of its own, a forked child that should die by
// the default action, a test) sets the handler beneath the net with
// set_signal_action() or set_signal_handler(), never with sigaction() or
// signal() themselves: a handler put above the net would take the faults of
// guarded calls, and one put back from before would drop the net. The net
// stays on top and hands on to what was set. A handler that installs itself
// above the net, keeps its alternate stack and hands what it does not take
// on to the handler that stood (libFuzzer's, once the fuzz driver hands over)
// keeps the net working beneath it.
//
// Only the thread that runs the call is watched: a fault in a worker thread
// of the kernel would end the process. So no kernel algorithm runs in
// parallel mode here: the booleans and the distance measure turn it off
// themselves, and the others run in the caller's thread unless asked.
//
// The kernel's process-wide signal setting is not used: it would replace the
// sanitizer's and the fuzz driver's handlers for good, turn every crash
// anywhere into an exception, and has no alternate stack.
#pragma once

#include <signal.h>

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
// no destructible object of its own there (what it makes lives outside them,
// reached from job), and what it leaves behind is never touched again.
KernelFault run_guarded(const char* name, void (*body)(void*), void* job, std::exception_ptr& raised) noexcept;

// Installs the net now, above the handlers that stand, if it is not yet
// installed (the first guarded call does it otherwise). Once only: later
// calls do nothing.
void install_kernel_net() noexcept;

// sigaction() for the handling beneath the net: for SIGSEGV, SIGBUS and
// SIGFPE sets (action) and answers (before) the handler the net hands the
// faults it does not take to, installing the net first; it is called as the
// signal's handler would be (its mask and flags but SA_SIGINFO are not
// applied). Any other signal: sigaction() itself. Answers 0, or -1 with
// errno.
int set_signal_action(int sig, const struct sigaction* action, struct sigaction* before) noexcept;
// signal() likewise: handler (SIG_DFL, SIG_IGN or a function) beneath the net.
int set_signal_handler(int sig, void (*handler)(int)) noexcept;

// Whether the net's handler stands for all three signals (asks the system).
bool kernel_net_stands();

namespace keep_detail {

// The room the kernel objects of a thread's guarded calls are made in: a
// block of the thread's, taken from its start like a stack (the innermost
// call's objects last) and given back as each call ends.
struct Room {
  std::byte* block = nullptr;  // none until the thread's first kept object
  std::size_t used = 0;        // bytes the calls running hold
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local Room t_room;
constexpr std::size_t kRoomSize = 8192;

// The thread's block, made now (none where memory is short or the thread is
// ending: its objects are then made on the heap).
std::byte* new_room() noexcept;
// After a fault: the thread's block stays where it is, with whatever stands
// in it, never freed nor used again; the thread's next call has a new one.
void leave_room_behind() noexcept;

}  // namespace keep_detail

// The kernel objects a guarded() call makes: destroyed in the reverse order
// of their making once the call has returned or raised, left behind (never
// touched again, their memory never reused) after a fault, whose frames are
// gone without their destructors. They stand in the thread's room while it
// has space for them (no allocation), else on the heap.
class KernelKeep {
 public:
  KernelKeep() = default;
  KernelKeep(const KernelKeep&) = delete;
  KernelKeep& operator=(const KernelKeep&) = delete;
  ~KernelKeep() {
    for (std::size_t i = count_; i-- > 0;) {
      Made& m = i < kNear ? near_[i] : far_[i - kNear];
      m.remove(m.made);
    }
    keep_detail::Room& room = keep_detail::t_room;
    if (block_ && room.block == block_ && room.used == to_) room.used = from_;
  }
  template <class T, class... Args>
  T& make(Args&&... args) {
    // Room first, so that what is made is never lost; the first few beside
    // the keep itself, the rest in a list.
    if (count_ >= kNear && far_.size() == far_.capacity()) far_.reserve(far_.empty() ? kNear : 2 * far_.size());
    Made m;
    const std::size_t before = to_;
    if (void* at = take(sizeof(T), alignof(T))) {
      try {
        m.made = ::new (at) T(std::forward<Args>(args)...);
      } catch (...) {
        keep_detail::Room& room = keep_detail::t_room;
        if (room.block == block_ && room.used == to_) room.used = to_ = before;
        throw;
      }
      m.remove = [](void* p) { static_cast<T*>(p)->~T(); };
    } else {
      m.made = new T(std::forward<Args>(args)...);
      m.remove = [](void* p) { delete static_cast<T*>(p); };
    }
    if (count_ < kNear)
      near_[count_] = m;
    else
      far_.push_back(m);
    ++count_;
    return *static_cast<T*>(m.made);
  }
  // After a fault: what was made is left where it stands.
  void abandon() {
    count_ = 0;
    far_.clear();
    if (block_ && keep_detail::t_room.block == block_) keep_detail::leave_room_behind();
    block_ = nullptr;
  }

 private:
  struct Made {
    void* made;
    void (*remove)(void*);
  };
  // Space for an object in the thread's room, taken above what this keep
  // holds there; none when this keep is not the innermost that holds some,
  // or the room is full (what is made then lives on the heap).
  void* take(std::size_t size, std::size_t align) noexcept {
    if (align > alignof(std::max_align_t) || size > keep_detail::kRoomSize) return nullptr;
    keep_detail::Room& room = keep_detail::t_room;
    if (block_) {
      if (room.block != block_ || room.used != to_) return nullptr;
    } else {
      if (!room.block && !keep_detail::new_room()) return nullptr;
      block_ = room.block;
      from_ = to_ = room.used;
    }
    const std::size_t at = (to_ + align - 1) & ~(align - 1);
    if (at > keep_detail::kRoomSize - size) return nullptr;
    room.used = to_ = at + size;
    return block_ + at;
  }
  static constexpr std::size_t kNear = 4;
  Made near_[kNear];
  std::vector<Made> far_;
  std::size_t count_ = 0;
  std::byte* block_ = nullptr;     // the room this keep's objects stand in
  std::size_t from_ = 0, to_ = 0;  // the part of it they take
};

// Runs work(keep) under the net, as the guarded call name, and answers what
// it answers; what it raises is raised again. A fault is a KernelFaultError
// naming what the kernel was doing. Work makes the kernel's builders it
// needs in keep (keep.make<T>(...)), so that its own frame holds nothing
// whose destructor a fault would skip but the handles and values it passes
// on.
template <class Work>
auto guarded(const char* name, std::string_view doing, Work&& work) {
  using Answer = std::invoke_result_t<Work&, KernelKeep&>;
  using Kept = std::conditional_t<std::is_void_v<Answer>, bool, Answer>;
  struct Job {
    std::remove_reference_t<Work>* work;
    KernelKeep keep;
    std::optional<Kept> answer;
  } job{&work, {}, {}};
  auto body = [](void* j) {
    Job& it = *static_cast<Job*>(j);
    if constexpr (std::is_void_v<Answer>) {
      (*it.work)(it.keep);
      it.answer.emplace(true);
    } else {
      it.answer.emplace((*it.work)(it.keep));
    }
  };
  std::exception_ptr raised;
  if (KernelFault fault = run_guarded(name, body, &job, raised); fault != KernelFault::none) {
    job.keep.abandon();
    throw KernelFaultError(std::string(doing), fault);
  }
  if (raised) std::rethrow_exception(raised);
  if constexpr (!std::is_void_v<Answer>) return std::move(*job.answer);
}

// For tests: the next guarded call in this thread whose name holds
// operation faults inside, the way kind names, before its body runs: a real
// processor fault (a page that cannot be touched, a file mapped past its end,
// a division by zero, a recursion without end). The solids library's calls
// are named after their entries: "host_solids_boolean", "..._prism",
// "..._revolution", "..._pipe_solid"; libhost's own after what they do:
// "host_interpolate", "host_project", "host_distance", "host_section",
// "host_solid_check", "host_volume", "host_classify", "host_edge",
// "host_spine", "host_corner", "host_length", "host_bounds",
// "host_frame_steps", "host_frame_cut", "host_face_centre", "host_wire", "host_tangent"; the native curve classes'
// "host_native_evaluate",
// "..._project", "..._segment", "..._approximate", "..._spline".
void plant_kernel_fault(KernelFault kind, const std::string& operation = {});

}  // namespace host
