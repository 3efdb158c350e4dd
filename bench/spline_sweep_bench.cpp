// Sweeping long splines, each beside the raw kernel doing the same sweep:
// a parabola-like spline through (-a, a^2/6, 0) (0, 0, 0) (a, a^2/6, 0) with
// a 3 mm tip, 30 m to 900 m long (and the same parabola through 7 points
// at equal arc length), and splines through points far apart next to points
// a few millimetres apart, whose frame the kernel takes in ever finer steps,
// and splines through many evenly spaced points (a random walk through
// space, a coil of many turns). Then the clearance check on a helix of 200 spline pieces whose turns lie
// 1 and 0.1 mm clear, with every piece's curvature taken first beside it;
// and on one long spline (a walk through space, 5 to 60 m, one spline of
// 24 to 240 points with uneven gaps, and the spline of points a few
// millimetres apart and then 1e5 mm away), found under the tree of boxes
// and by asking every pair of pieces, where that ends in seconds (the
// issue's spline is cut into 200 000 pieces: 2e10 pairs).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <numbers>
#include <random>

#include "host/geometry/curve.h"
#include "host/geometry/path_clearance.h"
#include "host/geometry/sweep.h"
#include "host/geometry/wire_body.h"
#include "tests/support/random_walks.h"

namespace {

constexpr double kRadius = 2.0;  // a cable of 4 mm

std::vector<host::EdgePtr> spline_path(const std::vector<gp_Pnt>& through) {
  host::CurvePtr c = host::interpolate_bspline(through, {});
  return {host::Edge::make(c, host::Vertex::make(through.front()), host::Vertex::make(through.back()))};
}

// The 3-point parabola whose spline is `metres` long.
std::vector<gp_Pnt> parabola(double metres) {
  auto through = [](double a) { return std::vector<gp_Pnt>{{-a, a * a / 6, 0}, {0, 0, 0}, {a, a * a / 6, 0}}; };
  double lo = 1, hi = 1e4;
  for (int k = 0; k < 60; ++k) {
    const double a = (lo + hi) / 2;
    (spline_path(through(a))[0]->length() < metres * 1000 ? lo : hi) = a;
  }
  return through(lo);
}

// The parabola y = x^2 / 6 from -a to a through 7 points at equal arc length.
std::vector<gp_Pnt> parabola_7(double metres) {
  const double a = parabola(metres)[2].X();
  auto arc = [](double x) { return x / 2 * std::sqrt(1 + x * x / 9) + 1.5 * std::asinh(x / 3); };
  std::vector<gp_Pnt> out;
  for (int k = 0; k < 7; ++k) {
    const double s = arc(-a) + (arc(a) - arc(-a)) * k / 6;
    double lo = -a, hi = a;
    for (int i = 0; i < 80; ++i) (arc((lo + hi) / 2) < s ? lo : hi) = (lo + hi) / 2;
    out.emplace_back(lo, lo * lo / 6, 0);
  }
  return out;
}

// Far from the corner, then 5 mm steps, one of them out of the plane.
std::vector<gp_Pnt> uneven(double far) { return {{far, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 105, 0}, {0, 105, 5}}; }

// A coil of radius 50 rising 20 a turn, 8 points a turn.
std::vector<gp_Pnt> coil(int turns) {
  std::vector<gp_Pnt> out;
  for (int k = 0; k <= 8 * turns; ++k) {
    const double a = 2 * std::numbers::pi * k / 8;
    out.emplace_back(50 * std::cos(a), 50 * std::sin(a), 20 * a / (2 * std::numbers::pi));
  }
  return out;
}

std::vector<gp_Pnt> family(int which, double size) {
  switch (which) {
    case 0:
      return parabola(size);
    case 1:
      return parabola_7(size);
    case 2:
      return uneven(size);
    case 3:
      return test::random_3d_walk(static_cast<int>(size), 300, 2);
    default:
      return coil(static_cast<int>(size));
  }
}

// Ours: the whole sweep with its checks; a refusal is counted and labelled.
void sweep_ours(benchmark::State& state, int which, double size) {
  std::vector<host::EdgePtr> path = spline_path(family(which, size));
  const host::Profile profile = host::Profile::circle(kRadius);
  const gp_Ax3 plane = host::path_start_plane(path);
  std::string said = "built";
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(host::sweep(profile, plane, path));
    } catch (const host::GeometryError& e) {
      said = "refused";
    }
  }
  state.SetLabel(said + ", " + std::to_string(static_cast<long>(path[0]->length())) + " mm");
}

// The kernel alone: the same spine and section, the same frame law, swept
// whole; labelled with whether it made a solid (its volume is not checked).
void sweep_raw(benchmark::State& state, int which, double size) {
  std::vector<host::EdgePtr> path = spline_path(family(which, size));
  const gp_Ax3 plane = host::path_start_plane(path);
  const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(path[0]->shape());
  const TopoDS_Wire section = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(plane.Ax2(), kRadius)));
  bool solid = false;
  for (auto _ : state) {
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetMode(Standard_False);
    pipe.Add(section, Standard_False, Standard_False);
    pipe.Build();
    solid = pipe.IsDone() && pipe.MakeSolid();
    benchmark::DoNotOptimize(solid);
  }
  state.SetLabel(solid ? "a solid" : "no solid");
}

// Sizes: metres of parabola, millimetres to the far point.
void BM_SweepParabola(benchmark::State& s) { sweep_ours(s, 0, static_cast<double>(s.range(0)) / 10); }
void BM_SweepParabolaRawKernel(benchmark::State& s) { sweep_raw(s, 0, static_cast<double>(s.range(0)) / 10); }
void BM_SweepParabola7(benchmark::State& s) { sweep_ours(s, 1, static_cast<double>(s.range(0)) / 10); }
void BM_SweepParabola7RawKernel(benchmark::State& s) { sweep_raw(s, 1, static_cast<double>(s.range(0)) / 10); }
void BM_SweepUneven(benchmark::State& s) { sweep_ours(s, 2, static_cast<double>(s.range(0))); }
void BM_SweepUnevenRawKernel(benchmark::State& s) { sweep_raw(s, 2, static_cast<double>(s.range(0))); }
// Many evenly spaced points: a random walk through space, points 300 mm
// apart (size: how many), and a coil (size: its turns). The last release
// took 24 to 28 s of processor time to build the 150-turn coil and the
// 800-point walk, and refused others like them in 2 to 3 s. Swept whole the
// raw kernel makes no solid along any of them; ours sweeps them cut finer,
// where along the 800-point walk the corrected law's solid is 4.2e-4 off
// and the Frenet law's is right (here: 2 s, 22 s and 3.6 s).
void BM_SweepManyPoints(benchmark::State& s) {
  sweep_ours(s, static_cast<int>(s.range(0)), static_cast<double>(s.range(1)));
}
void BM_SweepManyPointsRawKernel(benchmark::State& s) {
  sweep_raw(s, static_cast<int>(s.range(0)), static_cast<double>(s.range(1)));
}

// ------------------------------------------------------------ clearance

// 200 spline pieces over 10 turns of radius 20, each through 4 points and
// along the helix at both ends; turns `gap` tenths of a mm clear of a tube
// of radius 2.
std::vector<TopoDS_Edge> helix(int gap) {
  const double radius = 20, pitch = 2 * kRadius + gap / 10.0, turns = 10;
  const int pieces = 200, through = 4;
  auto at = [&](double t) {
    const double a = 2 * std::numbers::pi * t;
    return gp_Pnt(radius * std::cos(a), radius * std::sin(a), pitch * t);
  };
  auto along = [&](double t) {
    const double a = 2 * std::numbers::pi * t;
    return gp_Vec(-2 * std::numbers::pi * radius * std::sin(a), 2 * std::numbers::pi * radius * std::cos(a), pitch);
  };
  std::vector<host::EdgePtr> path;
  host::VertexPtr start = host::Vertex::make(at(0));
  for (int k = 0; k < pieces; ++k) {
    const double t0 = turns * k / pieces, t1 = turns * (k + 1) / pieces;
    std::vector<gp_Pnt> points;
    std::vector<std::optional<gp_Vec>> tangents(through);
    for (int i = 0; i < through; ++i) points.push_back(at(t0 + (t1 - t0) * i / (through - 1)));
    tangents.front() = along(t0);
    tangents.back() = along(t1);
    host::VertexPtr end = host::Vertex::make(points.back());
    path.push_back(host::Edge::make(host::interpolate_bspline(points, tangents), start, end));
    start = end;
  }
  return host::sweep_path(path);
}

void BM_ClearanceHelix(benchmark::State& state) {
  std::vector<TopoDS_Edge> edges = helix(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(host::find_self_clash(edges, kRadius));
}
// The whole computation: every piece's curvature taken first.
void BM_ClearanceHelixEveryCurvature(benchmark::State& state) {
  std::vector<TopoDS_Edge> edges = helix(static_cast<int>(state.range(0)));
  host::ClashLimits whole;
  whole.exact_curvature = true;
  for (auto _ : state) benchmark::DoNotOptimize(host::find_self_clash(edges, kRadius, whole));
}

// One spline through `points` points of a walk through space, each gap 150
// to 350 mm, turning up to 70 degrees at each point; or, for no points, the
// issue's: five within 5 mm, then three some 1e5 mm apart.
std::vector<TopoDS_Edge> long_spline(int points) {
  std::vector<gp_Pnt> through;
  if (points == 0) {
    through = {{1.102, -0.189, -3.841},        {0.499, -2.112, -3.418},        {-2.122, -3.152, -1.768},
               {-3.365, -2.831, 0.422},        {-3.968, -1.187, 2.257},        {11716.1, -29243.5, -93756.1},
               {10042.2, -65596.7, -185910.8}, {-1962.4, -104315.5, -279510.2}};
  } else {
    std::mt19937 rng(1234);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    gp_Vec heading(1, 0, 0);
    through.emplace_back(0, 0, 0);
    for (int k = 1; k < points; ++k) {
      gp_Vec turn(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      heading = (heading + (turn - heading * turn.Dot(heading)).Normalized() * uniform(0, 0.7)).Normalized();
      through.push_back(through.back().Translated(heading * uniform(150, 350)));
    }
  }
  return host::sweep_path(spline_path(through));
}

// range(0): the spline's points (0: the issue's); range(1): 1 to ask every pair.
void BM_ClearanceLongSpline(benchmark::State& state) {
  std::vector<TopoDS_Edge> edges = long_spline(static_cast<int>(state.range(0)));
  host::ClashLimits limits;
  limits.every_pair = state.range(1) == 1;
  bool clear = true;
  for (auto _ : state) clear = !host::find_self_clash(edges, kRadius, limits).has_value();
  state.SetLabel(std::string(limits.every_pair ? "every pair" : "tree of boxes") + (clear ? ", clear" : ", meets"));
}

// Each of ours beside its raw kernel line.
BENCHMARK(BM_SweepParabola)->Arg(303)->Arg(600)->Arg(1200)->Arg(3000)->Arg(9000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepParabolaRawKernel)
    ->Arg(303)
    ->Arg(600)
    ->Arg(1200)
    ->Arg(3000)
    ->Arg(9000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepParabola7)->Arg(303)->Arg(9000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepParabola7RawKernel)->Arg(303)->Arg(9000)->Unit(benchmark::kMillisecond);
// The far point 1 km away: the raw kernel takes most of a minute.
void far_points(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(999999)->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SweepUneven)->Apply(far_points);
BENCHMARK(BM_SweepUnevenRawKernel)->Apply(far_points);
void many_points(benchmark::internal::Benchmark* b) {
  b->Args({3, 100})->Args({3, 800})->Args({4, 150})->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SweepManyPoints)->Apply(many_points);
BENCHMARK(BM_SweepManyPointsRawKernel)->Apply(many_points);
BENCHMARK(BM_ClearanceHelix)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceHelixEveryCurvature)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceLongSpline)
    ->Args({24, 0})
    ->Args({24, 1})
    ->Args({0, 0})
    ->Args({240, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
