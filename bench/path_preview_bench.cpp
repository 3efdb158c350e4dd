// Benchmarks of the live path preview as a person waits on it: the preview
// wire rebuilt from the points table (segment edges, a rounded corner with
// its corner vertex and extension edges at every point, the "cable-path"
// marks, the path walk and the lengths written back), for paths of 10 to
// 50 000 points, and the rebuild after one point moved.
//
// Each preview benchmark also times the raw kernel construction of the same
// wire (straight edges, a planar fillet per corner, the trimmed edges chained
// into a wire) and reports the ratio as the counter "x_kernel": what the
// plug-in's Lisp calls, the model's entities and the marks cost on top of the
// kernel's own work. "x_kernel_all_edges" is the ratio to the kernel making
// every edge and vertex the preview has: the corner vertex and its two
// extension edges at each corner too. The kernel runs right after each
// preview, in the same process state (the same heap, the same warm caches),
// and both are timed by the thread's processor time, which a machine busy
// with other work disturbs less than the wall clock.
//
// Two figures need a fresh process, which the program starts as a copy of
// itself: the peak memory of building a long path beside the kernel's, and
// the first builds after the host started beside the builds that follow.
#include <benchmark/benchmark.h>

#include "bench/bench_paths.h"
#include "bench/process_probe.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/app/host.h"
#include "host/lisp/bridge.h"
#include "host/runtime/modules.h"

namespace {

using bench::kBend;
using bench::raw_wire;
using bench::zigzag;

// The thread's processor time, in seconds.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds of one raw kernel construction of the path (with
// corners: also the corner vertices and extension edges the preview draws).
double raw_seconds(const std::vector<gp_Pnt>& pts, bool with_corners) {
  double start = cpu_seconds();
  benchmark::DoNotOptimize(raw_wire(pts, bench::kBend, with_corners));
  return cpu_seconds() - start;
}

// Reads and evaluates every form of source: the set-up of a benchmark.
void run(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  if (!r.ok) throw std::runtime_error(r.error);
}

// Evaluates the form of source. Each text is read once: what the benchmarks
// time is the evaluation, as when a dialog's action runs, not the reader.
void eval(const std::string& source) {
  static auto* forms = new std::unordered_map<std::string, lisp::Ref>();  // lives for the process
  auto it = forms->find(source);
  if (it == forms->end()) {
    lisp::Result read = lisp::read_from_string(source);
    if (!read.ok) throw std::runtime_error(read.error);
    it = forms->emplace(source, lisp::Ref(read.value())).first;
  }
  lisp::Result r = lisp::eval(it->second);
  if (!r.ok) throw std::runtime_error(r.error);
}

// The host with the cable plug-in, once per process.
void start_cable_model() {
  static bool started = false;
  if (started) return;
  started = true;
  // As the modeler starts: both plug-ins loaded.
  for (const host::LoadReport& r : host::load_plugins({MODULE_ROOT}))
    if (!r.ok) throw std::runtime_error("the module " + r.module + " failed to load: " + r.error);
  run(R"LISP(
(in-package "CL-USER")
(unless (host-logical-table-p kro::*kro-points-table*)
  (host-create-logical-table kro::*kro-points-table*
    :columns '(:num :x_coor :y_coor :z_coor :rad :feedback :str_seg :bnd_seg :bnd_ang :bnd_plane :sub_points :seg_type)
    :types '(:number :length :length :length :length nil :length :length :angle nil nil nil)))
)LISP");
}

// The points table holds the zig-zag with the bend radius at every point.
void fill_table(const std::vector<gp_Pnt>& pts) {
  std::string rows;
  for (const gp_Pnt& p : pts)
    rows += "(0 " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + " " + std::to_string(p.Z()) + " " +
            std::to_string(kBend) + " nil 0 0 0 nil nil :line)";
  run("(kro::set-cable-var :bend_rad " + std::to_string(kBend) + ")");
  run("(kro::kro-change-points-table-contents :contents '(" + rows + "))");
}

// The form that moves the path's middle point by dy along y (0: back to
// where the path has it).
std::string move_middle_point(const std::vector<gp_Pnt>& pts, double dy) {
  std::size_t row = pts.size() / 2;
  const gp_Pnt& p = pts[row];
  return "(kro::kro-write-coord-to-ltab " + std::to_string(row) + " " + std::to_string(p.X()) + " " +
         std::to_string(p.Y() + dy) + " " + std::to_string(p.Z()) + ")";
}

void rebuild_preview() {
  eval("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  eval("(kro::get-cable-length)");
}

// Runs body once per iteration, and reports its processor time against the
// raw kernel building the same path, each kernel run right after a body run.
// Also counts the page faults of each: "faults" per body run beside
// "kernel_faults" per kernel run with every edge.
template <class Body>
void run_against_kernel(benchmark::State& state, const std::vector<gp_Pnt>& pts, Body body) {
  double ours = 0, kernel = 0, kernel_all_edges = 0;
  long faults = 0, kernel_faults = 0;
  for (auto _ : state) {
    long f0 = bench::usage().minor_faults;
    double start = cpu_seconds();
    body();
    ours += cpu_seconds() - start;
    state.PauseTiming();
    long f1 = bench::usage().minor_faults;
    kernel += raw_seconds(pts, false);
    long f2 = bench::usage().minor_faults;
    kernel_all_edges += raw_seconds(pts, true);
    long f3 = bench::usage().minor_faults;
    faults += f1 - f0;
    kernel_faults += f3 - f2;
    state.ResumeTiming();
  }
  state.counters["x_kernel"] = ours / kernel;
  state.counters["x_kernel_all_edges"] = ours / kernel_all_edges;
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
  state.counters["kernel_faults"] = benchmark::Counter(double(kernel_faults), benchmark::Counter::kAvgIterations);
}

void BM_PathPreviewRebuild(benchmark::State& state) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  fill_table(pts);
  run_against_kernel(state, pts, rebuild_preview);
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_PathPreviewRebuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One point moves back and forth across the path; each move rebuilds.
void BM_PathPreviewRebuildAfterOnePointMoves(benchmark::State& state) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  fill_table(pts);
  rebuild_preview();
  std::string to = move_middle_point(pts, 7.0), back = move_middle_point(pts, 0.0);
  bool moved = false;
  for (auto _ : state) {
    eval(moved ? back : to);
    moved = !moved;
    rebuild_preview();
  }
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_PathPreviewRebuildAfterOnePointMoves)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The preview alone, without the lengths: a full build each time (the
// standing preview is deleted first, so nothing is moved in place), and the
// build after one point moved, which moves the standing preview in place.
void BM_PathPreviewOnly(benchmark::State& state) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  fill_table(pts);
  run_against_kernel(state, pts, [] {
    eval("(progn (kro::delete-cable-wire-feedback) (kro::turn-cable-wire-feedback-on :fdbk-pts nil))");
  });
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_PathPreviewOnly)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PathPreviewOnlyAfterOnePointMoves(benchmark::State& state) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  fill_table(pts);
  eval("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  std::string to = move_middle_point(pts, 7.0), back = move_middle_point(pts, 0.0);
  bool moved = false;
  for (auto _ : state) {
    eval(moved ? back : to);
    moved = !moved;
    eval("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  }
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_PathPreviewOnlyAfterOnePointMoves)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The path's lengths written back to the table, and the design rules on the
// standing preview (minimum straight distance, maximum bend angle).
void BM_PathLengths(benchmark::State& state) {
  start_cable_model();
  fill_table(zigzag(static_cast<int>(state.range(0))));
  eval("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  for (auto _ : state) eval("(kro::get-cable-length)");
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_PathLengths)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The lengths read right after the preview changed: after one point moved
// (the preview moved in place), and after a preview built afresh. Only the
// read is timed; change answers the form that changes the preview.
template <class Change>
void time_lengths_after(benchmark::State& state, Change change) {
  for (auto _ : state) {
    state.PauseTiming();
    eval(change());
    state.ResumeTiming();
    eval("(kro::get-cable-length)");
  }
  eval("(kro::delete-cable-wire-feedback)");
}

void BM_PathLengthsAfterOnePointMoves(benchmark::State& state) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  fill_table(pts);
  rebuild_preview();
  auto write = [&](double dy) {
    return "(progn " + move_middle_point(pts, dy) + " (kro::turn-cable-wire-feedback-on :fdbk-pts nil))";
  };
  std::string to = write(7.0), back = write(0.0);
  bool moved = false;
  time_lengths_after(state, [&] {
    moved = !moved;
    return moved ? to : back;
  });
}
BENCHMARK(BM_PathLengthsAfterOnePointMoves)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PathLengthsAfterRebuild(benchmark::State& state) {
  start_cable_model();
  fill_table(zigzag(static_cast<int>(state.range(0))));
  time_lengths_after(state, [] {
    return std::string("(progn (kro::delete-cable-wire-feedback) (kro::turn-cable-wire-feedback-on :fdbk-pts nil))");
  });
}
BENCHMARK(BM_PathLengthsAfterRebuild)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DesignRuleCheck(benchmark::State& state) {
  start_cable_model();
  fill_table(zigzag(static_cast<int>(state.range(0))));
  eval("(kro::turn-cable-wire-feedback-on :fdbk-pts nil)");
  for (auto _ : state) eval("(progn (kro::kro-check-cable-min-str-dist nil) (kro::kro-check-cable-max-bend nil))");
  eval("(kro::delete-cable-wire-feedback)");
}
BENCHMARK(BM_DesignRuleCheck)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ in a fresh process

// One preview built afresh: the standing one deleted, the table's path built.
void build_preview_afresh() {
  eval("(progn (kro::delete-cable-wire-feedback) (kro::turn-cable-wire-feedback-on :fdbk-pts nil))");
}

// "memory preview|kernel N": the host started and the table filled with N
// points, then three builds of the path (the preview afresh, or the kernel's
// wire with every edge); prints the process's peak, and the peak over what
// it held before the builds.
int measure_memory(const std::string& what, int n) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(n);
  fill_table(pts);
  double before = bench::rss_mib();
  bench::reset_peak();
  for (int i = 0; i < 3; ++i)
    if (what == "preview")
      build_preview_afresh();
    else
      benchmark::DoNotOptimize(raw_wire(pts, bench::kBend, true));
  double peak = bench::peak_mib();
  std::cout << "peak_MiB " << peak << "\nadded_MiB " << peak - before << "\n";
  return 0;
}

// "first-builds N COUNT": the host started and the table filled with N
// points, then COUNT builds of the preview afresh, then (after a thousand
// more) the steady state; prints each one's processor time per build, page
// faults and system time, and the same of the very first build alone
// ("build1"), where what a process does only once shows.
//
// Its builds run in first_builds() and steady_builds(), so that a profiler
// counts their instructions apart, where a busy machine moves the clock:
// valgrind --tool=callgrind path_preview_bench first-builds 10 50, then the
// inclusive counts of the two over 50 and 500.
__attribute__((noinline)) void first_builds(int count) {
  for (int i = 0; i < count; ++i) build_preview_afresh();
}
__attribute__((noinline)) void steady_builds(int count) {
  for (int i = 0; i < count; ++i) build_preview_afresh();
}
int measure_first_builds(int n, int count) {
  start_cable_model();
  fill_table(zigzag(n));
  auto measure = [](const char* name, int builds) {
    bench::Usage u0 = bench::usage();
    double start = cpu_seconds();
    (std::strcmp(name, "steady") == 0 ? steady_builds : first_builds)(builds);
    double seconds = cpu_seconds() - start;
    bench::Usage u1 = bench::usage();
    std::cout << name << "_ms " << 1e3 * seconds / builds << "\n"
              << name << "_faults " << double(u1.minor_faults - u0.minor_faults) / builds << "\n"
              << name << "_sys_ms " << 1e3 * (u1.system_seconds - u0.system_seconds) / builds << "\n";
    return std::pair(seconds, u1.minor_faults - u0.minor_faults);
  };
  auto [first_seconds, first_faults] = measure("build1", 1);
  auto [rest_seconds, rest_faults] = measure("next", count - 1);
  std::cout << "first_ms " << 1e3 * (first_seconds + rest_seconds) / count << "\n"
            << "first_faults " << double(first_faults + rest_faults) / count << "\n";
  for (int i = 0; i < 1000; ++i) build_preview_afresh();
  measure("steady", 500);
  return 0;
}

// "in-a-row N ROUNDS": the table filled with N points, then ROUNDS rounds in
// which the preview is built afresh a few times in a row and the kernel
// makes and frees the wire with every edge as many times in a row, the
// preview first in even rounds and the kernel first in odd ones (what runs
// before the kernel changes its own time: the heap it finds). Prints per
// build, for each side and each order, the processor time, page faults and
// system time, and the ratios of the preview to the kernel.
int measure_in_a_row(int n, int rounds) {
  start_cable_model();
  std::vector<gp_Pnt> pts = zigzag(n);
  fill_table(pts);
  const int builds = std::max(1, 20000 / n);
  struct Side {
    double seconds = 0, system_seconds = 0;
    long faults = 0;
    int builds = 0;
  };
  // [side][order]: side 0 the preview, 1 the kernel; order 0 the preview first.
  Side sides[2][2];
  auto measure = [&](int side, int order) {
    bench::Usage u0 = bench::usage();
    double start = cpu_seconds();
    for (int i = 0; i < builds; ++i)
      if (side == 0)
        build_preview_afresh();
      else
        benchmark::DoNotOptimize(raw_wire(pts, bench::kBend, true));
    double seconds = cpu_seconds() - start;
    bench::Usage u1 = bench::usage();
    Side& s = sides[side][order];
    s.seconds += seconds;
    s.system_seconds += u1.system_seconds - u0.system_seconds;
    s.faults += u1.minor_faults - u0.minor_faults;
    s.builds += builds;
  };
  // Both sides once before the rounds: the first build of each is not a
  // build in a row.
  build_preview_afresh();
  benchmark::DoNotOptimize(raw_wire(pts, bench::kBend, true));
  for (int round = 0; round < rounds; ++round) {
    int order = round % 2;
    measure(order, order);
    measure(1 - order, order);
  }
  auto per_build = [](double total, int count) { return count ? total / count : 0.0; };
  const char* side_names[2] = {"preview", "kernel"};
  const char* order_names[2] = {"preview_first", "kernel_first"};
  Side total[2];
  for (int side = 0; side < 2; ++side)
    for (int order = 0; order < 2; ++order) {
      const Side& s = sides[side][order];
      std::cout << side_names[side] << "_ms_" << order_names[order] << " " << 1e3 * per_build(s.seconds, s.builds)
                << "\n";
      total[side].seconds += s.seconds;
      total[side].system_seconds += s.system_seconds;
      total[side].faults += s.faults;
      total[side].builds += s.builds;
    }
  for (int order = 0; order < 2; ++order)
    std::cout << "x_kernel_" << order_names[order] << " "
              << per_build(sides[0][order].seconds, sides[0][order].builds) /
                     per_build(sides[1][order].seconds, sides[1][order].builds)
              << "\n";
  for (int side = 0; side < 2; ++side)
    std::cout << side_names[side] << "_ms " << 1e3 * per_build(total[side].seconds, total[side].builds) << "\n"
              << side_names[side] << "_faults " << per_build(double(total[side].faults), total[side].builds) << "\n"
              << side_names[side] << "_sys_ms " << 1e3 * per_build(total[side].system_seconds, total[side].builds)
              << "\n";
  std::cout << "x_kernel " << total[0].seconds / total[1].seconds * total[1].builds / total[0].builds << "\n"
            << "x_kernel_faults " << double(total[0].faults) / double(std::max(1L, total[1].faults)) << "\n";
  return 0;
}

// "builds N COUNT": COUNT previews of N points built afresh, for a profiler
// (valgrind --tool=callgrind --toggle-collect='*repeat_builds*').
__attribute__((noinline)) void repeat_builds(int count) {
  for (int i = 0; i < count; ++i) build_preview_afresh();
}
int profile_builds(int n, int count) {
  start_cable_model();
  fill_table(zigzag(n));
  repeat_builds(count);
  return 0;
}

// Peak memory of a long path's preview beside the kernel's wire, each in a
// fresh process started the same way: the process's peak, and what the
// builds added to what the started host held ("added").
void BM_PathPreviewPeakMemory(benchmark::State& state) {
  std::string n = std::to_string(state.range(0));
  std::map<std::string, double> ours, kernel;
  for (auto _ : state) {
    ours = bench::run_fresh("memory preview " + n);
    kernel = bench::run_fresh("memory kernel " + n);
  }
  state.counters["peak_MiB"] = ours["peak_MiB"];
  state.counters["kernel_peak_MiB"] = kernel["peak_MiB"];
  state.counters["added_MiB"] = ours["added_MiB"];
  state.counters["kernel_added_MiB"] = kernel["added_MiB"];
  state.counters["x_kernel_added"] = ours["added_MiB"] / kernel["added_MiB"];
}
BENCHMARK(BM_PathPreviewPeakMemory)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long path's preview built afresh and the kernel making and freeing the
// wire with every edge, each in a row in a fresh process, in rounds of
// both orders (measure_in_a_row): the processor time, page faults and
// system time per build, and the ratios to the kernel ("x_kernel" over all
// rounds, and for each order).
void BM_PathPreviewInARow(benchmark::State& state) {
  std::map<std::string, double> figures;
  for (auto _ : state) figures = bench::run_fresh("in-a-row " + std::to_string(state.range(0)) + " 8");
  for (const auto& [name, value] : figures) state.counters[name] = value;
}
BENCHMARK(BM_PathPreviewInARow)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first fifty builds of a short path in a fresh process beside the
// steady state of the same process ("x_steady": what a person typing the
// first few dozen points waits for, against what a long session gives),
// averaged over three processes; "build1_x_steady" is the very first build
// alone against the steady state.
void BM_PathPreviewFirstBuilds(benchmark::State& state) {
  std::map<std::string, double> sum;
  for (auto _ : state)
    for (const auto& [name, value] : bench::run_fresh("first-builds " + std::to_string(state.range(0)) + " 50"))
      sum[name] += value;
  for (const auto& [name, value] : sum) state.counters[name] = value / double(state.iterations());
  state.counters["x_steady"] = sum["first_ms"] / sum["steady_ms"];
  state.counters["build1_x_steady"] = sum["build1_ms"] / sum["steady_ms"];
}
BENCHMARK(BM_PathPreviewFirstBuilds)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "memory") == 0) return measure_memory(argv[2], std::stoi(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "first-builds") == 0)
    return measure_first_builds(std::stoi(argv[2]), std::stoi(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "in-a-row") == 0)
    return measure_in_a_row(std::stoi(argv[2]), std::stoi(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "builds") == 0) return profile_builds(std::stoi(argv[2]), std::stoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
