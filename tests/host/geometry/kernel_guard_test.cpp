// The net under the kernel's operations: a fault inside one (planted, or the
// kernel's own on a spline it cannot sweep) is refused in words naming what
// the kernel was doing, the operation works again after it (volumes against
// their closed forms), and a fault outside a guarded call still reaches the
// handler that stood before.
#include "host/geometry/kernel_guard.h"

#include <gtest/gtest.h>

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/geometry/exchange.h"
#include "host/geometry/frame_steps.h"
#include "host/geometry/section_clearance.h"
#include "host/geometry/shape_distance.h"
#include "host/geometry/solid_body.h"
#include "host/geometry/solid_calls.h"
#include "host/geometry/solid_ops.h"
#include "host/geometry/sweep.h"
#include "host/geometry/wire_body.h"
#include "host/modeling/solid_steps.h"
#include "host/plugin/kernel_curves.h"
#include "tests/support/clustered_splines.h"
#include "tests/support/wire_paths.h"

namespace {

using host::KernelFault;
using host::KernelFaultError;
namespace solids = host::solids;

double volume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  return std::abs(p.Mass());
}

// The face of the rectangle [x0, x1] x [y0, y1] at height z.
TopoDS_Face rectangle(double x0, double y0, double x1, double y1, double z = 0) {
  return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z),
                                                            gp_Pnt(x0, y1, z), true)
                                     .Wire())
      .Face();
}

// A cube of side 10 with its lowest corner at (x, y, 0).
TopoDS_Shape cube(double x, double y) { return solids::prism(rectangle(x, y, x + 10, y + 10), gp_Vec(0, 0, 10)); }

struct Operation {
  const char* name;
  const char* doing;  // as the refusal names it
  std::function<TopoDS_Shape()> make;
  double volume;  // of what it makes, in closed form
};

// A fault planted in each operation of the solids library is its refusal,
// in words; the same operation then makes its solid whole. The operands are
// made first (the cubes are prisms, guarded calls of their own).
TEST(KernelGuard, EveryOperationRefusesAFaultInsideAndBuildsAfterIt) {
  const TopoDS_Shape a = cube(0, 0), b = cube(5, 0), c = cube(0, 5);
  TopTools_ListOfShape tools;
  tools.Append(b);
  tools.Append(c);
  // The square [1, 3] x [0, 2] of the xz plane, turned once about z.
  const TopoDS_Face ring =
      BRepBuilderAPI_MakeFace(
          BRepBuilderAPI_MakePolygon(gp_Pnt(1, 0, 0), gp_Pnt(3, 0, 0), gp_Pnt(3, 0, 2), gp_Pnt(1, 0, 2), true).Wire())
          .Face();
  const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0)));
  const TopoDS_Wire circle = host::Profile::circle(2).wire(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
  const Operation operations[] = {
      {"fuse", "uniting two solids", [&] { return solids::fuse_or_cut(a, b, true)->Shape(); }, 1500},
      {"cut", "cutting one solid from another", [&] { return solids::fuse_or_cut(a, b, false)->Shape(); }, 500},
      {"fuse all", "uniting the solids", [&] { return solids::fuse_all(a, tools)->Shape(); }, 2000},
      {"prism", "sweeping a face along a line",
       [&] {
         return solids::prism(rectangle(0, 0, 4, 5), {0, 0, 3});
       },
       60},
      {"revolution", "turning a face about an axis",
       [&] { return solids::revolution(ring, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2 * M_PI); },
       M_PI * (9 - 1) * 2},
      {"pipe", "sweeping the profile along the path", [&] { return solids::pipe_solid(spine, circle); }, M_PI * 4 * 50},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    host::plant_kernel_fault(KernelFault::memory);
    try {
      op.make();
      ADD_FAILURE() << "no refusal";
    } catch (const KernelFaultError& e) {
      EXPECT_EQ(e.fault, KernelFault::memory);
      EXPECT_EQ(std::string(e.what()), std::string("the geometry kernel failed while ") + op.doing +
                                           ": it stopped on an invalid memory access, and the operation was abandoned");
    }
    EXPECT_NEAR(volume(op.make()), op.volume, 1e-9 * op.volume);
  }
}

// libhost's own calls into the kernel, each named as its refusal names what
// the kernel was doing: a fault planted in each is refused in words, and the
// same call then answers right (against its closed form). What each needs
// is made first, outside the call the fault is planted in.
TEST(KernelGuard, EveryCallOfTheHostIntoTheKernelRefusesAFaultAndAnswersAfterIt) {
  const std::vector<gp_Pnt> along_x{{0, 0, 0}, {4, 0, 0}, {10, 0, 0}};
  const host::CurvePtr straight = host::interpolate_bspline(along_x, {});
  const TopoDS_Shape box = cube(0, 0);
  const TopoDS_Shape corner = BRepBuilderAPI_MakeVertex(gp_Pnt(-3, -4, 5)).Vertex();
  // A straight and a quarter turn of radius 10, swept by a circle of radius
  // 2: its volume over area x centreline, to the millionth.
  auto swept_bend = [] {
    auto bend = host::make_circle(gp_Pnt(20, 10, 0), gp_Vec(0, 0, 1), 10, gp_Vec(0, -1, 0));
    const std::vector<host::EdgePtr> path{
        host::Edge::make(host::make_straight(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0)), host::Vertex::make(gp_Pnt(0, 0, 0)),
                         host::Vertex::make(gp_Pnt(20, 0, 0))),
        host::Edge::make_on_range(bend, 0, M_PI / 2)};
    const host::SweepResult swept = host::sweep(host::Profile::circle(2), host::path_start_plane(path), path);
    return std::round(swept.volume / (M_PI * 4 * (20 + M_PI * 5)) * 1e6) / 1e6;
  };
  // Volume over section area x centreline, to the millionth, of a circle of
  // radius 0.5 swept along the path.
  auto swept_ratio = [](const std::vector<host::EdgePtr>& path) {
    const host::SweepResult swept = host::sweep(host::Profile::circle(0.5), host::path_start_plane(path), path);
    return std::round(swept.volume / (M_PI * 0.25 * swept.path_length) * 1e6) / 1e6;
  };
  // A spline that leaves every plane: its frame law's steps are counted and
  // its length integrated.
  auto swept_spline = [&] {
    const std::vector<gp_Pnt> through{{0, 0, 0}, {10, 5, 3}, {20, 0, 8}, {30, 4, 12}};
    return swept_ratio({host::Edge::make(host::interpolate_bspline(through, {}), host::Vertex::make(through.front()),
                                         host::Vertex::make(through.back()))});
  };
  // Two lines meeting at a corner of 5e-4 rad, which the sweep's spine
  // rounds with an arc of its own.
  auto swept_kink = [&] {
    const gp_Pnt a(0, 0, 0), b(20, 0, 0), c(40, 0.01, 0);
    const host::VertexPtr corner = host::Vertex::make(b);
    return swept_ratio({host::Edge::make(host::make_straight(a, gp_Vec(a, b)), host::Vertex::make(a), corner),
                        host::Edge::make(host::make_straight(b, gp_Vec(b, c)), corner, host::Vertex::make(c))});
  };
  // A flat section 10 wide and 1 thick laid out along x and back beside
  // itself, 3 away: its two long stretches overlap across its width.
  const gp_Pnt hairpin_points[] = {{0, 0, 0}, {20, 0, 0}, {20, 3, 0}, {0, 3, 0}};
  std::vector<TopoDS_Edge> hairpin;
  for (std::size_t i = 0; i + 1 < std::size(hairpin_points); ++i)
    hairpin.push_back(BRepBuilderAPI_MakeEdge(hairpin_points[i], hairpin_points[i + 1]));
  const host::Profile flat = host::Profile::rectangle(10, 1);
  auto hairpin_clash = [&] {
    const std::optional<host::SelfClash> clash =
        host::find_section_clash(hairpin, flat, gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0))).clash;
    if (!clash) throw std::runtime_error("the section's stretches were not found to meet");
    return *clash;
  };
  // Each leg's reach toward the other across the width: 5 and 5.
  auto hairpin_across = [&] {
    return host::find_section_clash(hairpin, flat, gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0))).across;
  };
  // A straight passing over a spline's crest 2 + 1e-5 from it: the tube
  // check's halvings leave its last pairs unsure, and the kernel's tubes
  // about two pieces, each swept along a wire of its own, clear them.
  auto body = std::make_shared<host::WireBody>();
  const std::vector<gp_Pnt> over{
      {0, 0, 0}, {100, 0, 0}, {130, 0, 0}, {130, 12 + 1e-5, -40}, {50, 12 + 1e-5, -40}, {50, 12 + 1e-5, 40}};
  std::vector<host::EdgePtr> legs{host::Edge::make(host::interpolate_bspline({over[0], {50, 10, 0}, over[1]}, {}),
                                                   host::Vertex::make(over[0]), host::Vertex::make(over[1]))};
  for (std::size_t k = 2; k < over.size(); ++k) legs.push_back(test::line(over[k - 1], over[k]));
  const std::vector<TopoDS_Edge> over_crest = host::sweep_path(test::rounded_path(*body, over, 5, legs));
  auto tubes_clear = [&] { return host::find_self_clash(over_crest, 1).has_value() ? 0.0 : 1.0; };
  const TopoDS_Face plate = rectangle(0, 0, 4, 6);
  struct Call {
    const char* name;
    const char* doing;
    std::function<double()> answer;
    double expected;
  };
  const Call calls[] = {
      {"host_interpolate", "interpolating a spline through the points",
       [&] {
         auto c = host::interpolate_bspline({{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, {});
         return c->point(c->last_parameter()).Distance(c->point(c->first_parameter()));
       },
       10},
      {"host_project", "finding the point of a curve nearest a point",
       [&] { return straight->point(straight->relax_parameter(gp_Pnt(7, 3, -2))).X(); }, 7},
      {"host_distance", "measuring the distance between two shapes",
       [&] { return host::measure_distance(corner, box)->value; }, 5},
      {"host_section", "making the section", [&] { return host::Profile::rectangle(4, 2).area(); }, 8},
      {"host_volume", "measuring a solid's volume", [&] { return host::SolidBody::measure(box).volume; }, 1000},
      {"host_solid_check", "checking the solid", [&] { return host::SolidBody::valid(box) ? 1.0 : 0.0; }, 1},
      {"host_edge", "making an edge of the path", swept_bend, 1},
      {"host_spine", "joining the path's edges into one wire", swept_bend, 1},
      {"host_bounds", "measuring the box about a shape", swept_bend, 1},
      {"host_length", "measuring the length of a curve",
       [&] {
         return host::Edge::make(straight, host::Vertex::make(along_x.front()), host::Vertex::make(along_x.back()))
             ->length();
       },
       10},
      {"host_frame_steps", "counting the sweep's steps along a curve", swept_spline, 1},
      {"host_corner", "rounding a corner of the path", swept_kink, 1},
      // The flat section's clash: the boxes about its stretches, the
      // distance between them, where it falls on each, and the path's
      // length from one to the other.
      {"host_bounds", "measuring the box about a shape", [&] { return hairpin_clash().distance; }, 3},
      {"host_distance", "measuring the distance between two shapes", [&] { return hairpin_clash().distance; }, 3},
      {"host_project", "finding the point of a curve nearest a point", [&] { return hairpin_clash().distance; }, 3},
      {"host_length", "measuring the length of a curve", [&] { return hairpin_clash().apart; }, 3},
      {"host_wire", "making a wire of an edge of the path", [&] { return hairpin_clash().distance; }, 3},
      {"host_tangent", "finding the direction of the path at a point", hairpin_across, 10},
      {"host_wire", "making a wire of an edge of the path", tubes_clear, 1},
      {"host_face_centre", "finding the centre of a face",
       [&] { return host::planar_face_normal(plate)->Location().Y(); }, 3},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    host::plant_kernel_fault(KernelFault::memory, call.name);
    try {
      call.answer();
      ADD_FAILURE() << "no refusal";
    } catch (const KernelFaultError& e) {
      EXPECT_EQ(e.fault, KernelFault::memory);
      EXPECT_EQ(std::string(e.what()), std::string("the geometry kernel failed while ") + call.doing +
                                           ": it stopped on an invalid memory access, and the operation was abandoned");
    }
    EXPECT_NEAR(call.answer(), call.expected, 1e-9 * call.expected);
  }
}

// A sweep along a line of 50, of a circle of radius 2.
TopoDS_Shape straight_pipe() {
  return solids::pipe_solid(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0))),
                            host::Profile::circle(2).wire(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0))));
}
constexpr double kStraightPipe = M_PI * 4 * 50;

// Each kind of fault the processor raises is caught and told as itself, one
// after another in the same process; the sweep after each is whole.
TEST(KernelGuard, EveryKindOfFaultIsCaughtAndTold) {
  const std::pair<KernelFault, const char*> kinds[] = {
      {KernelFault::memory, "an invalid memory access"},
      {KernelFault::bus, "memory it could not reach"},
      {KernelFault::arithmetic, "a division by zero"},
      {KernelFault::stack, "running out of stack"},
  };
  for (int round = 0; round < 2; ++round)
    for (auto [kind, words] : kinds) {
      SCOPED_TRACE(words);
      host::plant_kernel_fault(kind, "pipe_solid");
      try {
        straight_pipe();
        ADD_FAILURE() << "no refusal";
      } catch (const KernelFaultError& e) {
        EXPECT_EQ(e.fault, kind);
        EXPECT_NE(std::string(e.what()).find(std::string("it stopped on ") + words), std::string::npos) << e.what();
      }
      EXPECT_NEAR(volume(straight_pipe()), kStraightPipe, 1e-9 * kStraightPipe);
    }
}

// A thread started after the net is given an alternate stack at its first
// guarded call and keeps it: its stack overflows inside guarded calls are
// caught one after another on the same stack, and the sweep after is whole.
TEST(KernelGuard, AThreadKeepsTheAlternateStackItIsGiven) {
  std::vector<KernelFault> faults;
  std::vector<void*> stacks;
  double after = 0;
  std::thread worker([&] {
    for (int round = 0; round < 2; ++round) {
      host::plant_kernel_fault(KernelFault::stack, "pipe_solid");
      try {
        straight_pipe();
        faults.push_back(KernelFault::none);
      } catch (const KernelFaultError& e) {
        faults.push_back(e.fault);
      }
      stack_t now{};
      ::sigaltstack(nullptr, &now);
      stacks.push_back(now.ss_flags & SS_DISABLE ? nullptr : now.ss_sp);
    }
    after = volume(straight_pipe());
  });
  worker.join();
  EXPECT_EQ(faults, (std::vector<KernelFault>{KernelFault::stack, KernelFault::stack}));
  ASSERT_EQ(stacks.size(), 2u);
  EXPECT_NE(stacks[0], nullptr);
  EXPECT_EQ(stacks[1], stacks[0]);
  EXPECT_NEAR(after, kStraightPipe, 1e-9 * kStraightPipe);
}

// A handler of the test's own, set beneath the net: it counts the faults it
// gets, returns from a signal sent from outside and jumps back from a fault
// to where the thread asked for it.
thread_local sigjmp_buf t_back;
std::atomic<int> g_reached{0};
void own_handler(int, siginfo_t* info, void*) {
  g_reached.fetch_add(1);
  if (info->si_code > 0) siglongjmp(t_back, 1);
}

// Touches the page: whether the fault came back through the test's handler.
bool touch_reaches_own_handler(volatile char* page) {
  const int before = g_reached;
  if (sigsetjmp(t_back, 1) == 0) *page = 1;
  return g_reached == before + 1;
}

// Outside a guarded call, before, between and after guarded calls that
// faulted or not, a fault goes to the handler set beneath the net; so do a
// signal sent from outside and another thread's fault while a guarded call
// runs, which then answers. The net stands all along, and the handler that
// stood before is set back beneath it.
TEST(KernelGuard, AFaultOutsideAGuardedCallReachesTheHandlerBeneath) {
  const long page_size = ::sysconf(_SC_PAGESIZE);
  auto* page = static_cast<volatile char*>(::mmap(nullptr, page_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(page, MAP_FAILED);
  struct sigaction own {
  }, kept{};
  own.sa_sigaction = own_handler;
  own.sa_flags = SA_SIGINFO;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(host::set_signal_action(SIGSEGV, &own, &kept), 0);
  EXPECT_TRUE(host::kernel_net_stands());
  EXPECT_TRUE(touch_reaches_own_handler(page));
  for (KernelFault planted : {KernelFault::memory, KernelFault::none, KernelFault::stack}) {
    host::plant_kernel_fault(planted, "pipe_solid");
    try {
      EXPECT_NEAR(volume(straight_pipe()), kStraightPipe, 1e-9 * kStraightPipe);
    } catch (const KernelFaultError& e) {
      EXPECT_EQ(e.fault, planted);
    }
    EXPECT_TRUE(host::kernel_net_stands());
    EXPECT_TRUE(touch_reaches_own_handler(page));
  }
  const int reached = g_reached;
  bool other_thread_reached = false;
  const double answer = host::guarded("test_outside", "testing", [&](host::KernelKeep&) {
    ::raise(SIGSEGV);
    std::thread other([&] { other_thread_reached = touch_reaches_own_handler(page); });
    other.join();
    return 1.0;
  });
  EXPECT_EQ(answer, 1.0);
  EXPECT_TRUE(other_thread_reached);
  EXPECT_EQ(g_reached, reached + 2);

  // The net's own handler is refused as the one beneath it.
  struct sigaction net {};
  ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &net), 0);
  EXPECT_EQ(host::set_signal_action(SIGSEGV, &net, nullptr), -1);
  ASSERT_EQ(host::set_signal_action(SIGSEGV, &kept, nullptr), 0);
  EXPECT_TRUE(host::kernel_net_stands());
  ::munmap(const_cast<char*>(page), page_size);
}

// A fault of the kind, raised by the processor here.
volatile int g_zero = 0, g_quotient = 0;
#if defined(__clang__)
__attribute__((no_sanitize("integer-divide-by-zero")))
#endif
void fault_here(KernelFault kind) {
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (kind == KernelFault::arithmetic) g_quotient = 7 / g_zero;
  if (kind == KernelFault::memory) {
    void* none = ::mmap(nullptr, page_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (none != MAP_FAILED) *static_cast<volatile char*>(none) = 1;
  }
  if (kind == KernelFault::bus) {
    const int fd = ::memfd_create("past-end", 0);  // empty: its page lies past its end
    void* past = ::mmap(nullptr, page_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (past != MAP_FAILED) *static_cast<volatile char*>(past) = 1;
  }
}

// A forked child that sets the default beneath the net (as the children that
// read part files do): a fault inside a guarded call is still refused, and a
// fault outside one ends the child by the signal.
TEST(KernelGuard, AChildWithTheDefaultBeneathTheNetRefusesAGuardedFaultAndDiesOfAnother) {
  const std::pair<KernelFault, int> kinds[] = {
      {KernelFault::memory, SIGSEGV}, {KernelFault::bus, SIGBUS}, {KernelFault::arithmetic, SIGFPE}};
  for (auto [kind, sig] : kinds) {
    SCOPED_TRACE(sig);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      for (int s : {SIGSEGV, SIGBUS, SIGFPE}) host::set_signal_handler(s, SIG_DFL);
      host::plant_kernel_fault(kind, "pipe_solid");
      try {
        straight_pipe();
        ::_exit(1);
      } catch (const KernelFaultError& e) {
        if (e.fault != kind || !host::kernel_net_stands()) ::_exit(2);
      }
      if (std::abs(volume(straight_pipe()) - kStraightPipe) > 1e-9 * kStraightPipe) ::_exit(3);
      fault_here(kind);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
  }
}

// The system calls a child makes between two marks, counted by tracing it
// (each call stops the child on its way in): the marks are close(-4242).
constexpr int kMark = -4242;
void mark() { ::syscall(SYS_close, kMark); }

std::vector<long> system_calls_between_marks(pid_t child) {
  std::vector<long> counts;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return counts;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  long counting = -1;  // not between marks
  int deliver = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, deliver) != 0) break;
    deliver = 0;
    if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);  // a signal of the child's own, handed on
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) break;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    if (info.entry.nr == SYS_close && static_cast<int>(info.entry.args[0]) == kMark) {
      if (counting >= 0) counts.push_back(counting);
      counting = counting >= 0 ? -1 : 0;
    } else if (counting >= 0) {
      ++counting;
    }
  }
  return counts;
}

// A loop of guarded kernel calls makes no system call: evaluating a
// B-spline's point and tangent through the native curve classes (each a
// guarded call) 20 times and 2000 times, in a traced child, makes as many
// system calls either way (none), after a first call that sets the net up.
// (Installing the handlers about each call made nine a call.)
TEST(KernelGuard, AGuardedEvaluationLoopMakesNoSystemCalls) {
  const bspline_cv spline({{0, 0, 0}, {10, 5, 0}, {20, -5, 3}, {30, 5, 6}, {40, 0, 6}, {50, 2, 0}},
                          {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4, bspline_cv::open);
  ASSERT_EQ(spline.bspl_check_result(), 0);
  const int loops[] = {20, 2000};
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit cpu{60, 60};  // a hang ends by the processor time it takes
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
    ::raise(SIGSTOP);
    double sum = pt_on_cv(spline, 0.5).pos3().x();
    for (int calls : loops) {
      mark();
      for (int i = 0; i < calls; ++i) {
        const pt_on_cv at(spline, 3.0 * i / calls);
        sum += at.pos3().y() + at.dt3().x();
      }
      mark();
    }
    ::_exit(std::isfinite(sum) ? 0 : 3);
  }
  const std::vector<long> counts = system_calls_between_marks(child);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(counts.size(), std::size(loops)) << "the child was not traced to its end";
  // None is made today; a stray one of the allocator's would be no call's.
  EXPECT_LE(counts[0], 2) << counts[0] << " system calls in " << loops[0] << " guarded evaluations";
  EXPECT_LE(counts[1], counts[0] + 2) << counts[1] << " system calls in " << loops[1] << " guarded evaluations, "
                                      << counts[0] << " in " << loops[0];
}

// Splines of one troublesome kind (five points within a few millimetres, then
// three some 1e5 apart), on which the kernel's sweep faults: found by random
// search, each with a profile well inside its tightest turn.
// What the sweep's refusal advises: a split of the second builds; the
// first's splits come out 7.5e-4 off the oracle, no right solid.
struct FaultingSpline {
  double radius;
  std::vector<gp_Pnt> points;
  const char* advice;
};
const FaultingSpline kFaultingSplines[] = {
    {test::kFaultingInPiecesRadius, test::kernel_points(test::kFaultingInPieces), ": space its points more evenly"},
    {0.068667350691560394,
     {{-3.7996507893465172, -2.1652155421153587, -3.8674498354477689},
      {-2.1846113790747794, 2.0268527650137314, 2.068518334394037},
      {-3.6165624854907157, 0.97566674611530857, 0.069205489372554219},
      {-3.0430772675100903, -3.9835020689459215, -3.9222448273176052},
      {1.1578938317844045, -0.6584606856104056, 3.7451667782953812},
      {23069.574101487386, 72894.434146864718, 78233.98632157527},
      {78079.546627737524, 153981.16104920351, 189957.16828456326},
      {110290.68146573128, 187138.67730039498, 237404.85540467402}},
     ": split it at "},
};

// The spline cut into pieces of at most 1000 of the kernel's frame-law
// steps, as an earlier sweep gave it to the kernel: on such pieces the
// kernel's sweep faults.
std::vector<TopoDS_Edge> cut_by_frame_steps(const TopoDS_Edge& edge) {
  BRepAdaptor_Curve c(edge);
  const double first = c.FirstParameter(), last = c.LastParameter();
  const double cap = (last - first) / 10, shortest = (last - first) / 1000;
  std::vector<double> cuts{first};
  long n = 0;
  for (double t = first; t < last;) {
    gp_Pnt p;
    gp_Vec d1, d2, d3;
    c.D3(t, p, d1, d2, d3);
    const double half_turn = std::max(d1.Crossed(d2).Magnitude() / 2, 1e-6);
    const double change = std::max(d1.Crossed(d3).Magnitude(), 1e-7);
    t += std::min(half_turn / change, cap);
    if (++n < 1000 || t - cuts.back() < shortest || t > last - shortest) continue;
    cuts.push_back(t);
    n = 0;
  }
  cuts.push_back(last);
  TopLoc_Location where;
  double f = 0, l = 0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, where, f, l);
  std::vector<TopoDS_Edge> out;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    TopoDS_Edge piece = BRepBuilderAPI_MakeEdge(curve, cuts[i - 1], cuts[i]).Edge();
    piece.Move(where);
    out.push_back(piece);
  }
  return out;
}

// A spline of clustered then far points faults inside the kernel's sweep
// when cut into pieces: without the net the process ends by the fault (run in
// a child of its own); through the host's sweep entry the fault is refused in
// words, and the host's sweep, which gives the kernel such pieces, refuses
// the spline with its advice (the split that sweeps, where one does). Again and again, and the sweep
// after is whole.
TEST(KernelGuard, ASplineTheKernelFaultsOnIsRefusedAndTheNextSweepIsWhole) {
  for (const FaultingSpline& s : kFaultingSplines) {
    SCOPED_TRACE(s.radius);
    auto curve = host::interpolate_bspline(s.points, {});
    std::vector<host::EdgePtr> path{
        host::Edge::make(curve, host::Vertex::make(s.points.front()), host::Vertex::make(s.points.back()))};
    const host::Profile profile = host::Profile::circle(s.radius);
    BRepBuilderAPI_MakeWire spine;
    for (const TopoDS_Edge& e : cut_by_frame_steps(host::sweep_path(path).front())) spine.Add(e);
    const TopoDS_Wire section = profile.wire(host::path_start_plane(path));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      for (int sig : {SIGSEGV, SIGBUS, SIGFPE}) ::signal(sig, SIG_DFL);
      auto entry = reinterpret_cast<void (*)(void*)>(
          host::library_entry("libhost_solids.so", "the solid modeling library", "host_solids_pipe_solid"));
      solids::PipeCall call;
      call.spine = &spine.Wire();
      call.profile = &section;
      call.tolerance = solids::kPipeTolerance;
      try {
        entry(&call);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "status " << status;

    for (int round = 0; round < 2; ++round) {
      try {
        solids::pipe_solid(spine.Wire(), section);
        ADD_FAILURE() << "no refusal";
      } catch (const KernelFaultError& e) {
        EXPECT_EQ(e.fault, KernelFault::memory);
      }
      try {
        host::sweep(profile, host::path_start_plane(path), path);
        ADD_FAILURE() << "no refusal";
      } catch (const host::GeometryError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("the kernel's sweep gives no right solid along the curve through ", 0),
                  0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(s.advice), std::string::npos) << e.what();
      }
    }
    EXPECT_NEAR(volume(straight_pipe()), kStraightPipe, 1e-9 * kStraightPipe);
  }
}

// An object a guarded call keeps: it fills itself with its number, and its
// destructor logs the number after checking that nothing overwrote it.
template <std::size_t Size, std::size_t Align = alignof(std::max_align_t)>
struct alignas(Align) Kept {
  int id;
  unsigned char fill[Size];
  std::vector<int>* log;
  Kept(int i, std::vector<int>* to) : id(i), log(to) { std::memset(fill, i & 0xff, sizeof fill); }
  bool whole() const {
    return std::all_of(std::begin(fill), std::end(fill), [&](unsigned char c) { return c == (id & 0xff); });
  }
  ~Kept() { log->push_back(whole() ? id : -id); }
};

// What a guarded call keeps is whole and aligned while it runs and destroyed
// last-made first when it returns or raises, however many there are (the
// thread's room fills and the rest go to the heap), of any size and
// alignment, in calls within calls, and when a constructor raises. After a
// fault nothing is destroyed and what was made stays whole while later calls
// keep more (its memory is not used again); calls after it keep as before.
TEST(KernelGuard, KeptObjectsAreDestroyedLastFirstAndLeftWholeAfterAFault) {
  struct Case {
    int small, large, over_aligned;  // how many of each kind are kept, in turn
    bool raises;
  };
  const Case cases[] = {{1, 0, 0, false},  {4, 0, 0, false},   {5, 0, 0, true},   {0, 3, 0, false},
                        {0, 20, 0, false}, {60, 12, 3, false}, {200, 0, 0, true}, {3, 9, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.small << " small, " << c.large << " large, " << c.over_aligned
                                    << " over-aligned" << (c.raises ? ", raising" : ""));
    std::vector<int> log, made;
    bool whole = true, aligned = true;
    try {
      host::guarded("test_keep", "testing", [&](host::KernelKeep& keep) {
        std::vector<std::function<bool()>> checks;
        for (int i = 0, id = 1; i < std::max({c.small, c.large, c.over_aligned}); ++i) {
          auto check = [&](auto& k) {
            made.push_back(k.id);
            aligned = aligned && reinterpret_cast<std::uintptr_t>(&k) % alignof(decltype(k)) == 0;
            checks.push_back([&k] { return k.whole(); });
          };
          if (i < c.small) check(keep.make<Kept<13>>(id++, &log));
          if (i < c.large) check(keep.make<Kept<1000>>(id++, &log));
          if (i < c.over_aligned) check(keep.make<Kept<40, 64>>(id++, &log));
        }
        for (auto& check : checks) whole = whole && check();
        if (c.raises) throw std::runtime_error("raised");
      });
      EXPECT_FALSE(c.raises);
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(c.raises);
    }
    EXPECT_TRUE(whole);
    EXPECT_TRUE(aligned);
    EXPECT_EQ(log, std::vector<int>(made.rbegin(), made.rend()));
  }

  // Calls within calls; the outer keeps more while and after the inner runs;
  // a constructor that raises leaves nothing kept.
  std::vector<int> log;
  struct Refuses {
    Refuses() { throw std::runtime_error("refused"); }
  };
  host::guarded("test_keep", "testing", [&](host::KernelKeep& outer) {
    outer.make<Kept<13>>(1, &log);
    host::guarded("test_keep", "testing", [&](host::KernelKeep& inner) {
      inner.make<Kept<1000>>(2, &log);
      outer.make<Kept<13>>(3, &log);
      inner.make<Kept<13>>(4, &log);
      EXPECT_THROW(inner.make<Refuses>(), std::runtime_error);
    });
    EXPECT_EQ(log, (std::vector<int>{4, 2}));
    EXPECT_THROW(outer.make<Refuses>(), std::runtime_error);
    outer.make<Kept<13>>(5, &log);
  });
  EXPECT_EQ(log, (std::vector<int>{4, 2, 5, 3, 1}));

  // Faults: in a call, and in a call within a call the outer one catches.
  for (int round = 0; round < 2; ++round) {
    log.clear();
    std::vector<std::pair<const Kept<1000>*, int>> left;  // and the number it was made with
    try {
      host::guarded("test_keep", "testing", [&](host::KernelKeep& keep) {
        for (int id = 1; id <= 10; ++id) left.emplace_back(&keep.make<Kept<1000>>(id, &log), id);
        fault_here(KernelFault::memory);
      });
      ADD_FAILURE() << "no refusal";
    } catch (const KernelFaultError& e) {
      EXPECT_EQ(e.fault, KernelFault::memory);
    }
    host::guarded("test_keep", "testing", [&](host::KernelKeep& outer) {
      outer.make<Kept<1000>>(11, &log);
      EXPECT_THROW(host::guarded("test_keep", "testing",
                                 [&](host::KernelKeep& inner) {
                                   left.emplace_back(&inner.make<Kept<1000>>(12, &log), 12);
                                   fault_here(KernelFault::arithmetic);
                                 }),
                   KernelFaultError);
      for (int id = 13; id <= 30; ++id) outer.make<Kept<1000>>(id, &log);
    });
    std::vector<int> destroyed;
    for (int id = 30; id >= 13; --id) destroyed.push_back(id);
    destroyed.push_back(11);
    EXPECT_EQ(log, destroyed);
    for (auto [k, id] : left) EXPECT_TRUE(k->id == id && k->whole()) << id;
  }
}

}  // namespace
