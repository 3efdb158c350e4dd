// Benchmarks of the geometry a person waits on: the path preview's wire with
// its rounded corners, and the cable's sweep. Each is measured beside the
// raw kernel calls on the same path, so the overhead of our layer (entities,
// checks before and after) reads as the ratio of the two.
#include <benchmark/benchmark.h>

#include "bench/bench_paths.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/sweep.h"

namespace {

using bench::kBend;
using bench::raw_wire;
using bench::zigzag;

using bench::our_wire;

void BM_WireWithFillets(benchmark::State& state) {
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    host::WireBody body;
    benchmark::DoNotOptimize(our_wire(body, pts));
  }
}
BENCHMARK(BM_WireWithFillets)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WireWithFilletsRawKernel(benchmark::State& state) {
  std::vector<gp_Pnt> pts = zigzag(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(raw_wire(pts));
}
BENCHMARK(BM_WireWithFilletsRawKernel)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Sweeps along a path of n bends (n + 2 points).
void BM_Sweep(benchmark::State& state) {
  host::WireBody body;
  std::vector<host::EdgePtr> path = our_wire(body, zigzag(static_cast<int>(state.range(0)) + 2));
  host::Profile profile = host::Profile::circle(1.0);
  gp_Ax3 plane = host::path_start_plane(path);
  for (auto _ : state) benchmark::DoNotOptimize(host::sweep(profile, plane, path));
}
BENCHMARK(BM_Sweep)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SweepRawKernel(benchmark::State& state) {
  host::WireBody body;
  std::vector<host::EdgePtr> path = our_wire(body, zigzag(static_cast<int>(state.range(0)) + 2));
  BRepBuilderAPI_MakeWire spine;
  for (const TopoDS_Edge& e : host::sweep_path(path)) spine.Add(e);
  gp_Ax3 plane = host::path_start_plane(path);
  TopoDS_Wire section = host::Profile::circle(1.0).wire(plane);
  for (auto _ : state) {
    BRepOffsetAPI_MakePipeShell pipe(spine.Wire());
    pipe.Add(section);
    pipe.Build();
    pipe.MakeSolid();
    benchmark::DoNotOptimize(pipe.Shape());
  }
}
BENCHMARK(BM_SweepRawKernel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
