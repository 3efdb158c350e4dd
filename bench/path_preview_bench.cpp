// Benchmarks of the live path preview as a person waits on it: the preview
// wire rebuilt from the points table (segment edges, a rounded corner with
// its corner vertex and extension edges at every point, the "cable-path"
// marks, the path walk and the lengths written back), for paths of 10, 100
// and 1000 points, and the rebuild after one point moved.
//
// Each preview benchmark also times the raw kernel construction of the same
// wire (straight edges, a planar fillet per corner, the trimmed edges chained
// into a wire) and reports the ratio as the counter "x_kernel": what the
// plug-in's Lisp calls, the model's entities and the marks cost on top of the
// kernel's own work. "x_kernel_all_edges" is the ratio to the kernel making
// every edge and vertex the preview has: the corner vertex and its two
// extension edges at each corner too.
#include <benchmark/benchmark.h>

#include "bench/bench_paths.h"

#include <chrono>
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

// Seconds per raw kernel construction of the path (with corners: also the
// corner vertices and extension edges the preview draws).
// Runs for a fifth of a second at least, so that one slow run does not make
// the ratio.
double raw_seconds(const std::vector<gp_Pnt>& pts, bool with_corners = false) {
  auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  int runs = 0;
  for (; runs < 3 || seconds < 0.2; ++runs) {
    benchmark::DoNotOptimize(raw_wire(pts, bench::kBend, with_corners));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds / runs;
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
  host::start();
  for (const host::Module& m : host::find_modules({MODULE_ROOT}))
    if (m.name == "lumo_cables") host::init_module(host::open_module(m));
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

// Runs body once per iteration, and reports its time per run against the raw
// kernel building the same path.
template <class Body>
void run_against_kernel(benchmark::State& state, const std::vector<gp_Pnt>& pts, Body body) {
  auto start = std::chrono::steady_clock::now();
  std::int64_t runs = 0;
  for (auto _ : state) {
    body();
    ++runs;
  }
  double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
  state.counters["x_kernel"] = ours / raw_seconds(pts);
  state.counters["x_kernel_all_edges"] = ours / raw_seconds(pts, true);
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
BENCHMARK(BM_PathPreviewOnly)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
