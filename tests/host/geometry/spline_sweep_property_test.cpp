// The sweep on random splines of the kind the kernel has crashed on or
// taken minutes over: points clustered within a few units and then spread
// far (every scale from 1e-3 to 1e5 mm and every ratio up to 1e8), in
// space and in one plane, splines that come near themselves, splines after
// a straight or an arc, each with a round and a flat section. Each case is
// swept in a child process of its own, so a crash or a hang fails that case
// and the run goes on: it builds a solid of volume = section area x
// centreline, or it is refused in words; none crashes or hangs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <BRepAdaptor_Curve.hxx>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/geometry/curve.h"
#include "host/geometry/frame_steps.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/section_split.h"
#include "host/geometry/solid_body.h"
#include "host/geometry/sweep.h"
#include "tests/support/clustered_splines.h"
#include "tests/support/random_walks.h"
#include "tests/support/wire_paths.h"

#ifdef TEST_COVERAGE
// A coverage build: a child writes out what it reached before it ends.
extern "C" void __gcov_dump();
#endif

namespace {

using host::Edge;
using host::EdgePtr;
using host::Vertex;

// What a child answers: a build with its volume over the oracle's, or a
// refusal's words (with, where it names a split that a child followed, the
// volume of the split path's build over its oracle's).
struct Outcome {
  bool built = false;
  double ratio = 0;
  std::string words;
  std::string fault;  // a crash, a hang or an answer that never came
};

// A child sweeping one case: it writes its outcome to the pipe and ends;
// past cpu_seconds of processor time the kernel ends it (a hang).
struct Child {
  pid_t pid = -1;
  int from = -1;
};

Child start_child(const std::function<Outcome()>& sweep, int cpu_seconds) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) host::set_signal_handler(sig, SIG_DFL);
    // Soft and hard limit alike: the kernel kills the child outright.
    const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    const Outcome o = sweep();
    // The ratio to the last digit: std::to_string keeps six decimals only.
    char ratio[40];
    std::snprintf(ratio, sizeof ratio, "%.17g", o.ratio);
    const std::string text = !o.fault.empty() ? "F" + o.fault
                             : o.built        ? "B" + std::string(ratio)
                                              : "R" + std::string(ratio) + "\n" + o.words;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
#ifdef TEST_COVERAGE
    __gcov_dump();
#endif
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  if (pid < 0) {
    ::close(pipe_ends[0]);
    return {};
  }
  return {pid, pipe_ends[0]};
}

// A child that waits on something that never comes uses no processor time:
// the clock ends it only after far longer than any case takes on the
// busiest machine.
constexpr int kWallSeconds = 3600;

// The child's outcome, once it has ended.
Outcome finish_child(const Child& child, int cpu_seconds) {
  if (child.pid < 0) return {false, 0, {}, "no child process"};
  std::string got;
  bool stuck = false;
  for (;;) {
    pollfd p{child.from, POLLIN, 0};
    const int ready = ::poll(&p, 1, kWallSeconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      ::kill(child.pid, SIGKILL);
      stuck = true;
      break;
    }
    char chunk[4096];
    const ssize_t n = ::read(child.from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(child.from);
  int status = 0;
  rusage used{};
  while (::wait4(child.pid, &status, 0, &used) < 0 && errno == EINTR) {
  }
  const double cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
  // How long the child ran, to tell a slow case from a hang.
  char spent_text[64];
  std::snprintf(spent_text, sizeof spent_text, " (after %.1f s of processor time)", cpu);
  const std::string spent = spent_text;
  if (stuck) return {false, 0, {}, "no answer in " + std::to_string(kWallSeconds / 60) + " minutes" + spent};
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && cpu >= cpu_seconds - 1)
    return {false, 0, {}, "no answer within " + std::to_string(cpu_seconds) + " s of processor time"};
  if (WIFSIGNALED(status)) return {false, 0, {}, std::string("a crash: ") + ::strsignal(WTERMSIG(status)) + spent};
  if (got.empty()) return {false, 0, {}, "no answer" + spent};
  if (got[0] == 'F') return {false, 0, {}, got.substr(1)};
  if (got[0] == 'B') return {true, std::stod(got.substr(1)), {}, {}};
  const std::size_t words = got.find('\n');
  if (words == std::string::npos) return {false, 0, {}, "an answer cut short"};
  return {false, std::stod(got.substr(1, words - 1)), got.substr(words + 1), {}};
}

// A random case of the class: the path's edges and the section.
struct Case {
  std::string what;
  std::vector<EdgePtr> path;
  bool flat = false;
  double size = 0;  // the round's radius, the flat's width (height a fifth)
};

class Cases {
 public:
  explicit Cases(unsigned seed) : rng_(seed) {}

  Case next() {
    const int kind = static_cast<int>(rng_() % 5);
    // The cluster's size and the far points' reach: 1e-3 to 1e3 and on to
    // far times more, within the working extent.
    const double near = std::pow(10.0, -3 + 6 * unit());
    const double far = std::min(near * std::pow(10.0, 8 * unit()), 3e5);
    const int clustered = 3 + static_cast<int>(rng_() % 4), spread = 1 + static_cast<int>(rng_() % 3);
    const bool planar = kind == 1;
    Case c;
    c.flat = rng_() % 2 == 1;
    c.size = near * (0.02 + 0.4 * unit());
    char what[200];
    std::snprintf(what, sizeof what, "kind %d, cluster %.3g, far %.3g, %d + %d points, %s %.3g", kind, near, far,
                  clustered, spread, c.flat ? "flat" : "round", c.size);
    c.what = what;
    // The cluster on an arc (a helix out of the plane), then the far points.
    std::vector<gp_Pnt> points;
    const double start = 6.28 * unit(), step = 0.4 + 0.5 * unit(), pitch = planar ? 0 : near * (unit() - 0.5) * 0.6;
    for (int i = 0; i < clustered; ++i)
      points.emplace_back(near * std::cos(start + step * i), near * std::sin(start + step * i), pitch * i);
    gp_Pnt at = points.back();
    for (int i = 0; i < spread; ++i) {
      // Drawn one by one: the order a call's arguments are taken in is the
      // compiler's, and every build must sweep the same cases.
      const double x = signed_unit(), y = signed_unit(), z = planar ? 0 : signed_unit();
      at.Translate(gp_Vec(x, y, z) * far);
      points.push_back(at);
    }
    if (kind == 2) {
      // Back near the cluster, a few sections clear of its start.
      const double clear = c.size * (2.5 + 4 * unit());
      points.push_back(points.front().Translated(gp_Vec(0, 0, clear + 2 * pitch * clustered)));
    }
    std::vector<std::optional<gp_Vec>> tangents(points.size());
    if (kind >= 3) {
      // A straight (kind 3) or an arc (kind 4) before the spline, which
      // leaves it along its end direction.
      const gp_Vec along(points.front(), points[1]);
      const gp_Pnt before = points.front().Translated(-along.Normalized() * near * 2);
      if (kind == 3) {
        c.path.push_back(test::line(before, points.front()));
        tangents.front() = along.Normalized();
      } else {
        // An arc of about a quarter turn that ends along the spline's start.
        const gp_Vec side = std::abs(along.Normalized().Z()) < 0.9 ? along.Crossed(gp_Vec(0, 0, 1)).Normalized()
                                                                   : along.Crossed(gp_Vec(1, 0, 0)).Normalized();
        const gp_Pnt from = before.Translated(side * near * 2);
        const gp_Pnt mid = points.front().Translated(-along.Normalized() * near * 1.4 + side * near * 0.6);
        const std::optional<host::CircleThrough> circle = host::circle_through(from, points.front(), mid);
        if (!circle) return next();
        c.path.push_back(
            Edge::make(host::make_circle(circle->center, circle->axis, circle->radius, gp_Vec(circle->center, from)),
                       Vertex::make(from), Vertex::make(points.front())));
        tangents.front() = circle->axis.Crossed(gp_Vec(circle->center, points.front())).Normalized();
      }
    }
    c.path.push_back(Edge::make(host::interpolate_bspline(points, tangents),
                                c.path.empty() ? Vertex::make(points.front()) : c.path.back()->end(),
                                Vertex::make(points.back())));
    return c;
  }

 private:
  double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
  double signed_unit() { return std::uniform_real_distribution<double>(-1, 1)(rng_); }
  std::mt19937_64 rng_;
};

Outcome sweep_case(const Case& c) {
  try {
    const host::Profile section = c.flat ? host::Profile::rectangle(c.size, c.size / 5) : host::Profile::circle(c.size);
    const host::SweepResult swept = host::sweep(section, host::path_start_plane(c.path), c.path);
    // The sweep checks and measures a solid once and keeps the answers: what
    // it hands back is what its solid and its path measure afresh (the
    // length to the bit; the volume of the solid as handed back, turned
    // outward, to far less than the sweep's own volume check).
    double length = 0;
    for (const EdgePtr& e : c.path) length += e->length();
    const double measured = std::abs(host::SolidBody::measure(swept.solid).volume);
    if (!host::SolidBody::valid(swept.solid) || !(std::abs(swept.volume - measured) <= 1e-12 * measured) ||
        swept.path_length != length) {
      char kept[160];
      std::snprintf(kept, sizeof kept, "kept volume %.17g, length %.17g; measured %.17g, %.17g", swept.volume,
                    swept.path_length, measured, length);
      return {false, 0, {}, kept};
    }
    return {true, swept.volume / (section.area() * swept.path_length), {}, {}};
  } catch (const host::GeometryError& e) {
    return {false, 0, e.what(), {}};
  }
}

// The sweep's volume against the oracle: the kernel approximates a tube
// along a spline by its own surface, within its sweep tolerance (a
// millionth of the section's extent, or a billionth of the path's length
// where that is coarser), and its frame law by its own; the sweep holds its
// solid to 1e-4. Of the splines the sweep built only while their points
// were spaced evenly, the solids came out within 7.7e-6; along splines of
// clustered points far longer than their tightest turn, which it sweeps too,
// within 8.4e-5 (the thinnest sections, flat ones of a few thousandths, at
// the kernel's confusion distance; a round of 29 along 3e5 mm), most far
// closer.
constexpr double kVolume = 1e-4;

// The processor time a case may use before it counts as a hang: 600 s, 1800 s
// in the sanitizer build, where our own checks (the clearance check of a
// long path cut into many pieces, the trials of where a spline the kernel
// misses would sweep as two) run instrumented some four times slower; the
// kernel's code is not instrumented. A hang never ends, so the bound is
// set far above the slowest case: the long spline of the table the kernel
// faults on in pieces uses some 32 s on an idle machine (nearly all of it
// the kernel measuring the solids it swept along 481 and 463 pieces), and
// up to 49 s where eight sweeps and other work share the machine's cores,
// as under ctest; the slowest random case, a spline that comes near
// itself, some 15 s. The processor time, not the clock: a case that shares
// a busy machine with other tests is no hang. Yet a shared processor makes
// a case's own time grow too (by half in the runs above, by more on a
// busier host), so the bound keeps far clear of it: a case must never be
// taken for a hang by chance. How fast a spline sweeps is measured by
// bench/spline_sweep_bench.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPLINE_SWEEPS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SPLINE_SWEEPS_SANITIZED)
constexpr int kCpuSeconds = 1800;
constexpr bool kSanitized = true;
#else
constexpr int kCpuSeconds = 600;
constexpr bool kSanitized = false;
#endif

// Ten runs of 30 random cases, each run taken in three parts of 10 cases (a
// test each), so that the parts of the slowest runs share the machine's
// cores: part p of run r sweeps cases 10p to 10p + 9 of run r's cases.
constexpr int kRuns = 10, kParts = 3, kCasesPerPart = 10;

// The random cases the sanitizer build sweeps, as {run, case}: the work of a
// random case's sweep is the kernel's geometry, which is not instrumented,
// and these nine reach every line of our own code (host/, cables/, tools/,
// frame/) that all 300 reach in the plain build, as line coverage of each
// case's child shows. The sanitizer build builds every other case's path
// too, and leaves its sweep to the plain build, which sweeps all 300.
constexpr std::pair<int, int> kSanitizedSweeps[] = {{0, 6}, {0, 7},  {0, 16}, {2, 18}, {3, 25},
                                                    {4, 4}, {5, 28}, {8, 17}, {9, 23}};

bool swept_in_this_build(int run, int k) {
  return !kSanitized || std::find(std::begin(kSanitizedSweeps), std::end(kSanitizedSweeps), std::pair{run, k}) !=
                            std::end(kSanitizedSweeps);
}

class SplineSweeps : public testing::TestWithParam<int> {};

// How many cases sweep at once: TEST_CHILD_JOBS, where the program runs all
// its tests one after the other in one process (scripts/test.sh --whole sets
// it), else one, as under ctest, where the parts themselves share the cores.
std::size_t child_jobs() {
  const char* set = std::getenv("TEST_CHILD_JOBS");
  const long jobs = set ? std::atol(set) : 1;
  return static_cast<std::size_t>(std::clamp(jobs, 1L, 64L));
}

TEST_P(SplineSweeps, BuildRightOrAreRefusedInWords) {
  const int run = GetParam() / kParts, first = GetParam() % kParts * kCasesPerPart;
  Cases cases(7919u * static_cast<unsigned>(run) + 17u);
  for (int k = 0; k < first; ++k) cases.next();
  std::vector<Case> taken;
  for (int k = 0; k < kCasesPerPart; ++k) taken.push_back(cases.next());
  // Each case swept in this build in a child of its own, up to
  // child_jobs() at once; the outcomes are taken in the cases' order.
  std::vector<bool> swept(taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) swept[i] = swept_in_this_build(run, first + static_cast<int>(i));
  std::vector<Outcome> outcomes(taken.size());
  std::deque<std::pair<std::size_t, Child>> sweeping;
  for (std::size_t i = 0; i <= taken.size(); ++i) {
    while (!sweeping.empty() && (i == taken.size() || sweeping.size() >= child_jobs())) {
      outcomes[sweeping.front().first] = finish_child(sweeping.front().second, kCpuSeconds);
      sweeping.pop_front();
    }
    if (i < taken.size() && swept[i])
      sweeping.emplace_back(i, start_child([&] { return sweep_case(taken[i]); }, kCpuSeconds));
  }
  int built = 0, tried = 0;
  double worst = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!swept[i]) continue;
    ++tried;
    const Outcome& o = outcomes[i];
    SCOPED_TRACE("run " + std::to_string(run) + ", case " + std::to_string(first + static_cast<int>(i)) + ": " +
                 taken[i].what);
    ASSERT_TRUE(o.fault.empty()) << o.fault;
    if (o.built) {
      ++built;
      worst = std::max(worst, std::abs(o.ratio - 1));
      EXPECT_NEAR(o.ratio, 1.0, kVolume);
    } else {
      // Words for a person: a sentence, no function's name.
      EXPECT_GT(o.words.size(), 20u) << o.words;
      EXPECT_EQ(o.words.find("::"), std::string::npos) << o.words;
    }
  }
  std::printf("%d of %d swept built, worst volume error %.3g\n", built, tried, worst);
}

INSTANTIATE_TEST_SUITE_P(Shards, SplineSweeps, testing::Range(0, kRuns* kParts));

// Long splines in space, of the kinds an earlier sweep built in pieces and a
// later one refused, telling some to space their points where they were
// spaced evenly: an evenly spaced helix of 9 points over one turn (771 m
// long, its tightest turn 182 m, 35 000 law steps) with a flat section of
// 20 x 2, a spline of five clustered points and three 1e5 mm apart (with a
// round section and a flat one, which the kernel misses whole and sweeps
// right cut finer), an evenly spaced spline 740 m long, a
// spline on to a point 1e6 mm away, and a spline of clustered then far
// points along which the kernel faults once it is cut into pieces (and
// whose splits come out 7.5e-4 off); and
// splines through many evenly spaced points that the kernel sweeps right
// only in short pieces: a coil of 40 turns, 8 points a turn, and a spline
// winding through 300 points 300 mm apart; and splines whose split builds
// only as the person's path would sweep: after a straight (the halves leave
// it as the spline did), and cut finer (a spline winding through points 1
// apart, then 500 apart); and random walks through 100 to 800 points 300
// apart, turning 5 to 25 degrees at each, along which the kernel's
// corrected law came out 1.2e-4 to 4.2e-4 off (a flat section's walk built
// right only by the discrete law; with an arc after it, where only the
// corrected law may turn the section, the walk is refused). Each is
// swept in a child bounded
// by its processor time: it builds within the oracle's bound, or it is
// refused with a true cause: a split named is one that builds, followed
// (the spline through the points up to it, and the one from it leaving
// along the first); "space its points more evenly" only for points spaced
// unevenly (the longest span over 20 times the shortest); too long for the
// kernel to follow only past the steps that bound its time (a spline
// zigzagging across the working extent, refused before the kernel).
struct LongSpline {
  const char* what;
  std::vector<gp_Pnt> points;
  bool flat;
  double size;  // the round's radius, the flat's width (height a tenth)
  long least_steps, most_steps;
  // How near the oracle a build (or the split named, followed) comes: the
  // sweep's own bound along a spline is 1e-4, as the random cases'; the
  // first four build within 2.1e-6.
  double within;
  const char* refusal;  // what its refusal holds; nothing where it builds
  // Whether the spline comes after a straight (twice its first span long),
  // leaving along it.
  bool after_straight = false;
  // Whether an arc of radius 600 turning a quarter follows the spline.
  bool arc_after = false;
  // Whether the sanitizer build leaves the sweep to the plain build: the
  // long walks' work is nearly all the kernel's (its sweeps along 200 to
  // 800 points and its measures of their solids), which is not
  // instrumented, and the 100-point walk takes our code the same way (whole,
  // cut finer, the corrected law's solid wrong, the Frenet law's right).
  bool kernel_only_when_sanitized = false;
};

// 31 points zigzagging across the working extent: a spline of some 5e7 mm.
std::vector<gp_Pnt> zigzag_points() {
  std::vector<gp_Pnt> points;
  for (int k = 0; k <= 30; ++k) points.emplace_back(k % 2 ? 7e5 : -7e5, -7e5 + 4.5e4 * k, 7e5 * std::cos(1.3 * k));
  return points;
}

std::vector<gp_Pnt> helix_points() {
  // Radius 62 740, rising 105 457 a radian: 9 points over one turn.
  std::vector<gp_Pnt> points;
  for (int k = 0; k <= 8; ++k) {
    const double a = 2 * M_PI * k / 8;
    points.emplace_back(62740 * std::cos(a), 62740 * std::sin(a), 105457 * a);
  }
  return points;
}

// A coil of radius 50 rising 20 a turn, 8 points a turn.
std::vector<gp_Pnt> coil_points(int turns) {
  std::vector<gp_Pnt> points;
  for (int k = 0; k <= 8 * turns; ++k) {
    const double a = 2 * M_PI * k / 8;
    points.emplace_back(50 * std::cos(a), 50 * std::sin(a), 20 * a / (2 * M_PI));
  }
  return points;
}

// A spline winding through n points 300 apart, turning gently each way.
std::vector<gp_Pnt> winding_points(int n) {
  std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
  for (int k = 1; k < n; ++k) {
    const double a = 1.7 * std::sin(0.23 * k) + 0.9 * std::sin(0.071 * k), b = 0.6 * std::sin(0.17 * k + 1);
    points.push_back(
        points.back().Translated(gp_Vec(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)) * 300));
  }
  return points;
}

// A walk of n points `step` apart whose direction turns a little, at
// random, at each.
std::vector<gp_Pnt> random_walk(int n, double step, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<gp_Pnt> points{gp_Pnt(0, 0, 0)};
  gp_Vec d(1, 0, 0);
  for (int i = 1; i < n; ++i) {
    const double x = u(rng), y = u(rng), z = u(rng);
    d = (d + gp_Vec(x, y, z) * 0.5).Normalized();
    points.push_back(points.back().Translated(d * step));
  }
  return points;
}

// A spline winding through 100 points 1 apart, then on through 99 points
// 500 apart.
std::vector<gp_Pnt> two_scale_points() {
  std::vector<gp_Pnt> points = random_walk(100, 1, 9);
  const std::vector<gp_Pnt> far = random_walk(100, 500, 10);
  const gp_Vec off(far.front(), points.back());
  for (std::size_t i = 1; i < far.size(); ++i) points.push_back(far[i].Translated(off));
  return points;
}

const std::vector<gp_Pnt> kClusteredThenFar = test::kernel_points(test::kClusteredThenFar);

const LongSpline kLongSplines[] = {
    {"an evenly spaced helix", helix_points(), true, 20, 30001, 41000, 1e-5, nullptr},
    {"five clustered points and three far ones", kClusteredThenFar, false, 2, 20001, 30000, 1e-5, nullptr},
    {"five clustered points and three far ones, flat", kClusteredThenFar, true, 2, 20001, 30000, 1e-5, nullptr},
    {"an evenly spaced spline 740 m long",
     {{0, 0, 0}, {220000, 60000, -40000}, {440000, 10000, 50000}, {660000, 70000, 0}},
     false,
     2,
     40001,
     41000,
     1e-5,
     nullptr},
    {"a spline on to a point 1e6 mm away",
     {{999999.9, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 105, 0}, {0, 105, 5}},
     false,
     3,
     60000,
     80000,
     1e-5,
     nullptr},
    {"clustered then far points the kernel faults on in pieces", test::kernel_points(test::kFaultingInPieces), false,
     test::kFaultingInPiecesRadius, 20001, 1000000, 1e-4, ": space its points more evenly"},
    {"an evenly spaced coil of 40 turns", coil_points(40), false, 3, 1, 1000, 1e-5, nullptr},
    {"clustered then far points after a straight, flat", test::kernel_points(test::kGentleClusterThenFar), true, 2, 1,
     1000000, 1e-4, ": split it at (4.4 2.3 1)", true},
    {"a spline winding 1 apart, then 500 apart", two_scale_points(), false, 0.2, 1, 1000000, 1e-4, ": split it at ("},
    {"a spline winding through 300 evenly spaced points", winding_points(300), false, 3, 100, 1000, 1e-5, nullptr},
    {"a spline zigzagging across the working extent", zigzag_points(), false, 2, 2000001, 3000000, 1e-5,
     " long, too long for the kernel's sweep to follow"},
    {"a random walk through 100 points 300 apart", test::random_3d_walk(100, 300, 3), false, 4, 500, 700, 1e-4,
     nullptr},
    {"a random walk through 200 points 300 apart", test::random_3d_walk(200, 300, 6), false, 4, 1100, 1400, 1e-4,
     nullptr, false, false, true},
    {"a random walk through 400 points 300 apart", test::random_3d_walk(400, 300, 3), false, 4, 2300, 2800, 1e-4,
     nullptr, false, false, true},
    {"a random walk through 800 points 300 apart", test::random_3d_walk(800, 300, 2), false, 6, 4600, 5600, 1e-4,
     nullptr, false, false, true},
    {"a random walk through 100 points 300 apart, flat", test::random_3d_walk(100, 300, 14), true, 8, 500, 700, 1e-4,
     nullptr},
    {"a random walk through 100 points, then an arc, flat", test::random_3d_walk(100, 300, 3), true, 8, 500, 700, 1e-4,
     "the kernel's sweep cannot turn the section along the curve through (", false, true},
};

// Sweeps the long spline; where the refusal names a split, sweeps the path
// split there too.
Outcome sweep_long(const LongSpline& c) {
  const host::Profile section = c.flat ? host::Profile::rectangle(c.size, c.size / 10) : host::Profile::circle(c.size);
  auto ratio = [&](const std::vector<EdgePtr>& path) {
    const host::SweepResult swept = host::sweep(section, host::path_start_plane(path), path);
    return swept.volume / (section.area() * swept.path_length);
  };
  std::vector<EdgePtr> before;
  std::optional<gp_Vec> along;
  if (c.after_straight) {
    along = gp_Vec(c.points[0], c.points[1]).Normalized();
    before.push_back(test::line(c.points[0].Translated(-2 * c.points[0].Distance(c.points[1]) * *along), c.points[0]));
  }
  std::vector<std::optional<gp_Vec>> tangents(c.points.size());
  tangents.front() = along;
  std::vector<EdgePtr> whole = before;
  whole.push_back(Edge::make(host::interpolate_bspline(c.points, tangents),
                             before.empty() ? Vertex::make(c.points.front()) : before.back()->end(),
                             Vertex::make(c.points.back())));
  if (c.arc_after) {
    const EdgePtr& s = whole.back();
    const gp_Vec t = s->tangent(s->s_end()).Normalized();
    const gp_Vec n = t.Crossed(gp_Vec(0, 0, 1)).Normalized();
    const gp_Pnt centre = s->point(s->s_end()).Translated(n * 600);
    whole.push_back(Edge::make_on_range(host::make_circle(centre, t.Crossed(n), 600, -n), 0, M_PI / 2));
  }
  std::string words;
  try {
    return {true, ratio(whole), {}, {}};
  } catch (const host::GeometryError& e) {
    words = e.what();
  }
  const std::size_t at = words.find(": split it at (");
  if (at == std::string::npos) return {false, 0, words, {}};
  std::istringstream named(words.substr(at + 15));
  double x = 0, y = 0, z = 0;
  named >> x >> y >> z;
  const gp_Pnt split(x, y, z);
  std::size_t k = 0;
  for (std::size_t j = 1; j < c.points.size(); ++j)
    if (c.points[j].Distance(split) < c.points[k].Distance(split)) k = j;
  if (!(c.points[k].Distance(split) < 1e-3 * (1 + split.XYZ().Modulus())))
    return {false, 0, {}, "the split named is no interpolation point: " + words};
  try {
    std::vector<EdgePtr> halves = before;
    for (const EdgePtr& half : host::spline_halves(c.points, k, along)) halves.push_back(half);
    return {false, ratio(halves), words, {}};
  } catch (const host::GeometryError& e) {
    return {false, 0, {}, "the split named does not build: " + std::string(e.what()) + "; " + words};
  }
}

double spacing_ratio(const std::vector<gp_Pnt>& points) {
  double longest = 0, shortest = HUGE_VAL;
  for (std::size_t i = 1; i < points.size(); ++i) {
    longest = std::max(longest, points[i - 1].Distance(points[i]));
    shortest = std::min(shortest, points[i - 1].Distance(points[i]));
  }
  return longest / shortest;
}

class LongSplineSweeps : public testing::TestWithParam<std::size_t> {};

TEST_P(LongSplineSweeps, BuildWithinTheVolumeBoundOrAreRefusedWithATrueCause) {
  const LongSpline& c = kLongSplines[GetParam()];
  SCOPED_TRACE(c.what);
  const EdgePtr spline = Edge::make(host::interpolate_bspline(c.points, {}), Vertex::make(c.points.front()),
                                    Vertex::make(c.points.back()));
  const TopoDS_Edge edge = spline->shape();
  const BRepAdaptor_Curve curve(edge);
  const long steps = host::frame_steps(edge, curve.FirstParameter(), curve.LastParameter(), 3000000);
  EXPECT_GE(steps, c.least_steps);
  EXPECT_LE(steps, c.most_steps);
  if (kSanitized && c.kernel_only_when_sanitized) return;
  const Outcome o = finish_child(start_child([&] { return sweep_long(c); }, kCpuSeconds), kCpuSeconds);
  ASSERT_TRUE(o.fault.empty()) << o.fault;
  if (o.built) {
    EXPECT_EQ(c.refusal, nullptr);
    EXPECT_NEAR(o.ratio, 1.0, c.within);
    return;
  }
  ASSERT_NE(c.refusal, nullptr) << o.words;
  EXPECT_NE(o.words.find(c.refusal), std::string::npos) << o.words;
  if (o.words.find(": split it at ") != std::string::npos) {
    EXPECT_NEAR(o.ratio, 1.0, c.within) << o.words;
  }
  if (o.words.find("space its points more evenly") != std::string::npos) {
    EXPECT_GT(spacing_ratio(c.points), 20.0) << o.words;
  }
  // Too long to follow: past the 2 000 000 steps the kernel's time is bounded by.
  if (o.words.find("too long for the kernel's sweep to follow") != std::string::npos) {
    EXPECT_GT(steps, 2000000) << o.words;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LongSplineSweeps, testing::Range<std::size_t>(0, std::size(kLongSplines)));

}  // namespace
