// Benchmarks of the geometry a person waits on: the path preview's wire with
// its rounded corners, the cable's sweep, and a curve evaluated point by
// point. Each is measured beside the raw kernel calls on the same path or
// curve, so the overhead of our layer (entities, checks before and after,
// the kernel's net about each call) reads as the ratio of the two.
#include <benchmark/benchmark.h>

#include "bench/bench_paths.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/sweep.h"
#include "host/native/kernel_occt.h"
#include "host/plugin/kernel_curves.h"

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

// ------------------------------------------------------------ curve evaluation

// A cubic B-spline of 160 control points along a 3D wave, as the native curve
// classes hold it.
const bspline_cv& wave() {
  static const bspline_cv* spline = [] {
    std::vector<POSITION3> control;
    for (int i = 0; i < 160; ++i) control.emplace_back(10.0 * i, 20 * std::sin(0.7 * i), 15 * std::cos(0.3 * i));
    std::vector<double> knots{0, 0, 0};  // clamped: each end four times
    for (int k = 0; k <= 157; ++k) knots.push_back(k);
    knots.insert(knots.end(), {157, 157, 157});
    return new bspline_cv(control, knots, 4, bspline_cv::open);
  }();
  return *spline;
}

// n points and tangents along the wave, evenly in its parameter.
template <class Evaluate>
void evaluate_along(benchmark::State& state, Evaluate&& evaluate) {
  const int n = static_cast<int>(state.range(0));
  const double first = wave().start_param(), step = (wave().end_param() - first) / n;
  for (auto _ : state)
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(evaluate(first + step * i));
  state.counters["per_point"] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Through the native curve classes: each point and each tangent a guarded
// kernel call of its own, as the tools' and the cables' code asks them.
void BM_EvaluateCurve(benchmark::State& state) {
  evaluate_along(state, [](double t) {
    const pt_on_cv at(wave(), t);
    return at.pos3().x() + at.dt3().y();
  });
}
BENCHMARK(BM_EvaluateCurve)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The kernel's curve, each point and tangent in a guarded call of its own.
void BM_EvaluateCurveGuarded(benchmark::State& state) {
  const Handle(Geom_Curve)& curve = wave().kernel().c3;
  evaluate_along(state, [&](double t) {
    return host::guarded("bench_evaluate", "evaluating a curve", [&](host::KernelKeep&) {
      gp_Pnt p;
      gp_Vec d;
      curve->D1(t, p, d);
      return p.X() + d.Y();
    });
  });
}
BENCHMARK(BM_EvaluateCurveGuarded)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The kernel's curve evaluated directly, unguarded.
void BM_EvaluateCurveRawKernel(benchmark::State& state) {
  const Handle(Geom_Curve)& curve = wave().kernel().c3;
  evaluate_along(state, [&](double t) {
    gp_Pnt p;
    gp_Vec d;
    curve->D1(t, p, d);
    return p.X() + d.Y();
  });
}
BENCHMARK(BM_EvaluateCurveRawKernel)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A corner between a curve and a line rounded in place: the fillet beside a
// quarter arc (0), whose tangent circle is found by walking up from a small
// radius, and beside a spline (1). A fresh body each time, as the preview
// makes one.
void BM_FilletBesideCurve(benchmark::State& state) {
  const bool spline = state.range(0) == 1;
  const gp_Pnt start(100, 0, 0), corner(150, 50, 0), end(144.7650, 199.9086, 0);
  for (auto _ : state) {
    host::WireBody body;
    host::CurvePtr curve;
    if (spline) {
      curve = host::interpolate_bspline({start, gp_Pnt(130, 10, 0), gp_Pnt(145, 30, 0), corner}, {});
    } else {
      auto c = host::circle_through(start, corner, gp_Pnt(135.35533905932738, 14.644660940672624, 0));
      curve = host::make_circle(c->center, c->axis, c->radius, gp_Vec(c->center, start));
    }
    host::EdgePtr first = body.add_edge(host::Edge::make(curve, host::Vertex::make(start), host::Vertex::make(corner)));
    host::EdgePtr second = body.add_edge(host::Edge::make(host::make_straight(corner, gp_Vec(corner, end)),
                                                          host::Vertex::make(corner), host::Vertex::make(end)));
    auto setup =
        host::fillet_setup(first, second, corner, first->point_at_fraction(0.9), second->point_at_fraction(0.1));
    benchmark::DoNotOptimize(host::fillet_create(body, *setup, 20.0));
  }
}
BENCHMARK(BM_FilletBesideCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
