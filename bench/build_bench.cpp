// The cable build stage by stage, on the paths of the geometry benchmark:
// the profile (a workplane circle read back as the sweep's profile), the
// sweep (with its checks of the path and of the solid; its clearance check
// also alone), the checks a build
// runs on the solid it gives a part (entity ids, validity) and the unite of
// a connector. Each stage is measured beside the raw kernel doing the same
// step, one after the other, so the overhead of our layer reads as the ratio
// of neighbouring lines.
#include <benchmark/benchmark.h>

#include "bench/bench_paths.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gp_Circ.hxx>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/path_clearance.h"
#include "host/geometry/sketch.h"
#include "host/geometry/sweep.h"

namespace {

constexpr double kRadius = 1.0;

// The path preview's wire along the zigzag: lines with every corner rounded.
std::vector<host::EdgePtr> path_of(host::WireBody& body, int bends) {
  return bench::our_wire(body, bench::zigzag(bends + 2));
}

// What every stage starts from: the path, its start plane, the kernel spine.
struct Fixture {
  host::WireBody body;
  std::vector<host::EdgePtr> path;
  gp_Ax3 plane;
  TopoDS_Wire spine;
  explicit Fixture(int bends) : path(path_of(body, bends)), plane(host::path_start_plane(path)) {
    BRepBuilderAPI_MakeWire w;
    for (const TopoDS_Edge& e : host::sweep_path(path)) w.Add(e);
    spine = w.Wire();
  }
  TopoDS_Wire raw_section() const {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(plane.Ax2(), kRadius)));
  }
  TopoDS_Shape raw_sweep() const {
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.Add(raw_section());
    pipe.Build();
    pipe.MakeSolid();
    return pipe.Shape();
  }
  // A connector at the path's end: a cylinder on the end, along the path.
  TopoDS_Shape connector() const {
    const host::EdgePtr& last = path.back();
    gp_Pnt end = last->point_at_fraction(1.0);
    gp_Vec along = last->velocity_at_fraction(1.0);
    gp_Ax2 axis(end.Translated(-along.Normalized() * 5.0), gp_Dir(along));
    return BRepPrimAPI_MakeCylinder(axis, 2.0 * kRadius, 10.0).Shape();
  }
};

// ------------------------------------------------------------ profile

void BM_BuildProfile(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    host::Sketch sketch;
    sketch.add_circle(gp_Pnt2d(0, 0), kRadius, false);
    benchmark::DoNotOptimize(host::profile_of(sketch).wire(f.plane));
  }
}
void BM_BuildProfileRawKernel(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.raw_section());
}

// ------------------------------------------------------------ sweep

void BM_BuildSweep(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  host::Profile profile = host::Profile::circle(kRadius);
  for (auto _ : state) benchmark::DoNotOptimize(host::sweep(profile, f.plane, f.path));
}
void BM_BuildSweepRawKernel(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.raw_sweep());
}

// Our sweep checks its path before and its solid after (valid, volume):
// the raw kernel doing those steps too.
void BM_BuildSweepRawKernelWithChecks(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TopoDS_Shape solid = f.raw_sweep();
    bool valid = BRepCheck_Analyzer(solid).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props, Standard_True);
    benchmark::DoNotOptimize(valid);
    benchmark::DoNotOptimize(props.Mass());
  }
}

// The sweep's clearance check alone (part of BM_BuildSweep): the tube's
// distance from itself over a grid of the centreline's pieces.
void BM_BuildSweepClearance(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  std::vector<TopoDS_Edge> edges = host::sweep_path(f.path);
  for (auto _ : state) benchmark::DoNotOptimize(host::find_self_clash(edges, kRadius));
}

// ------------------------------------------------------------ checks

// Ours: the solid with entity ids for its faces and edges, checked valid and
// measured as the part gets it; raw: the same validity check and volume.
void BM_BuildChecks(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  TopoDS_Shape solid = f.raw_sweep();
  for (auto _ : state) {
    host::SolidBody body(solid);
    bool valid = BRepCheck_Analyzer(body.shape()).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(body.shape(), props);
    benchmark::DoNotOptimize(valid);
    benchmark::DoNotOptimize(props.Mass());
  }
}
void BM_BuildChecksRawKernel(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  TopoDS_Shape solid = f.raw_sweep();
  for (auto _ : state) {
    bool valid = BRepCheck_Analyzer(solid).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    benchmark::DoNotOptimize(valid);
    benchmark::DoNotOptimize(props.Mass());
  }
}

// ------------------------------------------------------------ unite

// Ours: the fuse with face and edge ids carried through its history, and
// the result checked valid; raw: the fuse and the same check.
void BM_BuildUnite(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  host::SolidBody cable(f.raw_sweep()), plug(f.connector());
  for (auto _ : state) {
    BRepAlgoAPI_Fuse fuse(cable.shape(), plug.shape());
    std::vector<host::CarriedEntity> carried;
    host::SolidBody united = host::carry_ids(fuse, {&cable, &plug}, carried);
    benchmark::DoNotOptimize(BRepCheck_Analyzer(united.shape()).IsValid());
  }
}
void BM_BuildUniteRawKernel(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  TopoDS_Shape cable = f.raw_sweep(), plug = f.connector();
  for (auto _ : state) {
    BRepAlgoAPI_Fuse fuse(cable, plug);
    benchmark::DoNotOptimize(BRepCheck_Analyzer(fuse.Shape()).IsValid());
  }
}

// Each stage beside its raw kernel line, for paths of 10 and 100 bends.
BENCHMARK(BM_BuildProfile)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildProfileRawKernel)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSweep)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSweepRawKernel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSweepClearance)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSweepRawKernelWithChecks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChecks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChecksRawKernel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildUnite)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildUniteRawKernel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
