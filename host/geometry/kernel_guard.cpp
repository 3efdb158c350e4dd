// The net under the kernel's operations (see kernel_guard.h).
#include "host/geometry/kernel_guard.h"

#include <errno.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE};

// The handlers beneath the net: what it hands a fault it does not take to.
// Two copies, one read by the handler while the other is written (under
// g_install), so that a fault never reads one half changed.
struct Beneath {
  struct sigaction action[std::size(kSignals)];
};
Beneath g_beneath[2];
std::atomic<int> g_reading{0};
std::atomic<bool> g_installed{false};
std::mutex g_install;

// The alternate signal stack the net lends a thread that has none (the
// sanitizer gives every thread its own, and that one is used).
constexpr std::size_t kAltStackSize = 256 * 1024;
// A fault taken with less of the alternate stack left than this is a fault
// inside the handling of one: it is passed on.
constexpr std::uintptr_t kAltStackRoom = 32 * 1024;
// A call whose faults the kernel keeps catching and repeating is ended by
// the next one after this many.
constexpr int kMostConversions = 64;

// The thread's state, read by the handler: plain values only, in one place
// the thread reaches without a call (the library is loaded with the
// program, so its thread values sit in the static block).
struct ThreadState {
  bool ready = false;  // the thread has its stack and its failure
  int depth = 0;       // guarded calls running in this thread
  KernelFault fault = KernelFault::none;
  int conversions = 0;
  KernelFault planted = KernelFault::none;
  Standard_Failure* failure = nullptr;  // raised for every fault
  std::uintptr_t stack_low = 0;         // the thread's stack's lowest address
};
[[gnu::tls_model("initial-exec")]] thread_local ThreadState t;

// The index of a signal the net watches, -1 for any other.
int index_of(int sig) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == sig) return static_cast<int>(i);
  return -1;
}

KernelFault kind_of(int sig, const siginfo_t* info) {
  if (sig == SIGFPE) return KernelFault::arithmetic;
  if (sig == SIGBUS) return KernelFault::bus;
  // A stack overflow touches the guard below the thread's stack.
  auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (t.stack_low && at + (1u << 20) >= t.stack_low && at < t.stack_low + (64u << 10)) return KernelFault::stack;
  return KernelFault::memory;
}

// Whether the handler has room on the alternate stack it runs on.
bool room_to_handle() {
  stack_t s;
  if (::sigaltstack(nullptr, &s) != 0 || !(s.ss_flags & SS_ONSTACK)) return true;
  char here;
  return reinterpret_cast<std::uintptr_t>(&here) - reinterpret_cast<std::uintptr_t>(s.ss_sp) > kAltStackRoom;
}

// The fault as it would have been without the net.
void pass_on(int sig, siginfo_t* info, void* context) {
  const int i = index_of(sig);
  if (i < 0) return;
  const struct sigaction before = g_beneath[g_reading.load(std::memory_order_acquire)].action[i];
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(sig, info, context);
    return;
  }
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
    return;
  }
  // A signal sent from outside that was ignored stays ignored.
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN && info->si_code <= 0) return;
  // The default action: the faulting instruction runs again under it (a
  // signal sent from outside is sent again, to arrive on return).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  if (info->si_code <= 0) ::raise(sig);
}

void on_fault(int sig, siginfo_t* info, void* context) {
  // Only what the processor raised in a guarded call of this thread.
  if (t.depth > 0 && t.failure && info->si_code > 0 && t.conversions < kMostConversions && room_to_handle()) {
    if (t.fault == KernelFault::none) t.fault = kind_of(sig, info);
    ++t.conversions;
    // The jump leaves the handler for good: the signal is taken again.
    sigset_t taken;
    sigemptyset(&taken);
    sigaddset(&taken, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    t.failure->Jump();
  }
  pass_on(sig, info, context);
}

// The alternate stack lent to a thread, kept while the thread lives; taken
// back (no longer its alternate stack) before its memory is freed.
struct LentStack {
  std::unique_ptr<char[]> memory;
  ~LentStack() {
    if (!memory) return;
    stack_t now{};
    if (::sigaltstack(nullptr, &now) != 0 || now.ss_sp != memory.get()) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (::sigaltstack(&off, nullptr) != 0) memory.release();  // still the thread's: never freed
  }
};

// Once for each thread, at its first guarded call: the net stands, the
// thread has an alternate signal stack (its own or one lent for good), the
// failure its faults are raised as and its stack's bounds.
void ready_thread() {
  install_kernel_net();
  static thread_local Handle(Standard_Failure) failure = new Standard_Failure("a fault inside the geometry kernel");
  t.failure = failure.get();
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_attr_getstack(&attr, &low, &size) == 0) t.stack_low = reinterpret_cast<std::uintptr_t>(low);
    ::pthread_attr_destroy(&attr);
  }
  static thread_local LentStack lent;
  stack_t now{};
  if (::sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE)) {
    lent.memory = std::make_unique<char[]>(kAltStackSize);
    stack_t s{};
    s.ss_sp = lent.memory.get();
    s.ss_size = kAltStackSize;
    if (::sigaltstack(&s, nullptr) != 0) lent.memory.reset();
  }
  t.ready = true;
}

// Entering and leaving a guarded call touch only the thread's own values.
void enter() {
  if (!t.ready) [[unlikely]]
    ready_thread();
  ++t.depth;
}

void leave() { --t.depth; }

// ------------------------------------------------------------ planted faults

void* g_untouchable = nullptr;  // a page that cannot be touched
void* g_past_end = nullptr;     // a page of a file mapped past its end

volatile int g_dividend = 7, g_zero = 0, g_quotient = 0;
volatile int g_never = -1;  // a depth the recursion never reaches

// The sanitizer would report the division before the processor faults.
#if defined(__clang__)
__attribute__((no_sanitize("integer-divide-by-zero")))
#endif
__attribute__((noinline)) void
divide() {
  g_quotient = g_dividend / g_zero;
}

[[gnu::noinline]] int recurse(int depth) {
  if (depth == g_never) return 0;
  volatile char frame[1024];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[(depth + 1) % sizeof frame];
}

void fault_now(KernelFault kind) {
  switch (kind) {
    case KernelFault::memory:
      *static_cast<volatile char*>(g_untouchable) = 1;
      break;
    case KernelFault::bus:
      *static_cast<volatile char*>(g_past_end) = 1;
      break;
    case KernelFault::arithmetic:
      divide();
      break;
    case KernelFault::stack:
      recurse(0);
      break;
    case KernelFault::none:
      break;
  }
}

// The part of the name of the guarded call the planted fault is for.
std::string& planted_in() {
  static thread_local std::string in;
  return in;
}

// The fault planted for the call named, taken from where it was planted.
KernelFault planted_for(const char* name) {
  if (t.planted == KernelFault::none || !name || !std::strstr(name, planted_in().c_str())) return KernelFault::none;
  return std::exchange(t.planted, KernelFault::none);
}

// The frame the kernel's error handler sits in, which a fault jumps back to
// (the handler is made before the jump's mark, so the jump skips nothing of
// this frame). It keeps no other destructible object.
[[gnu::noinline]] void land(void (*body)(void*), void* job, KernelFault planted, std::exception_ptr& raised) noexcept {
  try {
    // What the kernel's OCC_CATCH_SIGNALS expands to where its signal
    // conversion is compiled in (its build); spelled out, so that every
    // build of ours has it.
    Standard_ErrorHandler handler;
    if (setjmp(handler.Label())) {
      handler.Catches(STANDARD_TYPE(Standard_Failure));
      handler.Error()->Reraise();
    }
    fault_now(planted);
    body(job);
  } catch (...) {
    raised = std::current_exception();
  }
}

}  // namespace

namespace keep_detail {

constinit thread_local Room t_room;

namespace {

// The thread's block, freed when the thread ends; none made after that.
struct RoomOwner {
  std::byte* block = nullptr;
  bool ended = false;
  ~RoomOwner() {
    ended = true;
    if (t_room.block == block) t_room = Room{};
    delete[] block;
  }
};
thread_local RoomOwner t_room_owner;

// The blocks left behind after faults, reachable while the process lives.
std::mutex g_left_lock;
std::vector<std::byte*>* g_left = nullptr;

}  // namespace

std::byte* new_room() noexcept {
  RoomOwner& owner = t_room_owner;
  if (owner.ended) return nullptr;
  if (!owner.block) owner.block = new (std::nothrow) std::byte[kRoomSize];
  t_room = Room{owner.block, 0};
  return owner.block;
}

void leave_room_behind() noexcept {
  RoomOwner& owner = t_room_owner;
  if (t_room.block == owner.block) {
    std::lock_guard<std::mutex> lock(g_left_lock);
    try {
      if (!g_left) g_left = new std::vector<std::byte*>;
      g_left->push_back(owner.block);
    } catch (const std::bad_alloc&) {
      // Unrecorded, the block is still never freed nor used again.
    }
    owner.block = nullptr;
  }
  t_room = Room{};
}

}  // namespace keep_detail

const char* kernel_fault_words(KernelFault fault) {
  switch (fault) {
    case KernelFault::memory:
      return "an invalid memory access";
    case KernelFault::bus:
      return "memory it could not reach";
    case KernelFault::arithmetic:
      return "a division by zero";
    case KernelFault::stack:
      return "running out of stack";
    case KernelFault::none:
      break;
  }
  return "no fault";
}

KernelFaultError::KernelFaultError(const std::string& doing, KernelFault why)
    : GeometryError("the geometry kernel failed while " + doing + ": it stopped on " + kernel_fault_words(why) +
                    ", and the operation was abandoned"),
      fault(why) {}

KernelFault run_guarded(const char* name, void (*body)(void*), void* job, std::exception_ptr& raised) noexcept {
  const KernelFault outer_fault = t.fault;
  const int outer_conversions = t.conversions;
  t.fault = KernelFault::none;
  t.conversions = 0;
  enter();
  land(body, job, planted_for(name), raised);
  leave();
  const KernelFault fault = t.fault;
  t.fault = outer_fault;
  t.conversions = outer_conversions;
  if (fault != KernelFault::none) raised = nullptr;  // the kernel's exception made of the fault
  return fault;
}

void install_kernel_net() noexcept {
  if (g_installed.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_install);
  if (g_installed.load(std::memory_order_relaxed)) return;
  // What stands now is what the net hands on to, read before the net stands.
  Beneath& beneath = g_beneath[g_reading.load(std::memory_order_relaxed)];
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], nullptr, &beneath.action[i]);
  struct sigaction net {};
  net.sa_sigaction = on_fault;
  net.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&net.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &net, nullptr);
  g_installed.store(true, std::memory_order_release);
}

int set_signal_action(int sig, const struct sigaction* action, struct sigaction* before) noexcept {
  const int i = index_of(sig);
  if (i < 0) return ::sigaction(sig, action, before);
  // The net's own handler beneath itself would hand every fault on to itself.
  if (action && (action->sa_flags & SA_SIGINFO) && action->sa_sigaction == on_fault) {
    errno = EINVAL;
    return -1;
  }
  install_kernel_net();
  std::lock_guard<std::mutex> lock(g_install);
  const int reading = g_reading.load(std::memory_order_relaxed);
  if (before) *before = g_beneath[reading].action[i];
  if (action) {
    Beneath& next = g_beneath[1 - reading];
    next = g_beneath[reading];
    next.action[i] = *action;
    g_reading.store(1 - reading, std::memory_order_release);
  }
  return 0;
}

int set_signal_handler(int sig, void (*handler)(int)) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return set_signal_action(sig, &action, nullptr);
}

bool kernel_net_stands() {
  for (int sig : kSignals) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0 || !(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != on_fault)
      return false;
  }
  return true;
}

void plant_kernel_fault(KernelFault kind, const std::string& operation) {
  const long page = ::sysconf(_SC_PAGESIZE);
  auto mapped = [](void* p) { return p == MAP_FAILED ? nullptr : p; };
  if (kind == KernelFault::memory && !g_untouchable)
    g_untouchable = mapped(::mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (kind == KernelFault::bus && !g_past_end) {
    int fd = ::memfd_create("past-end", MFD_CLOEXEC);  // empty: every page lies past its end
    if (fd >= 0) {
      g_past_end = mapped(::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      ::close(fd);
    }
  }
  t.planted = kind;
  planted_in() = operation;
}

}  // namespace host
