// What a refused bend costs a person typing: a radius the design rules
// refuse (its refusal names the largest radius that keeps them and builds,
// proven), a point typed that leaves a straight bend too large for its
// segments (the preview names the largest radius that fits, proven), and
// Build refused at such a bend and at one beside a spline. Times are the
// process's processor time; side by side with another build, in
// instructions: bench/refused_bend_cost.sh.
//
// Goals, beside the release before the limits were proven: a point typed
// near a refused bend at most twice its cost there, a refused Build at most
// 1.5 times.
#include <benchmark/benchmark.h>

#include "bench/cable_session.h"

#include <string>

#include "host/dialogs/action_runtime.h"

namespace {

using bench::run;
using bench::start_cable_model;
using host::dialogs::runtime;

// A fresh dialog on the path typed (its preview drawn), the design rules on.
void start(const std::string& typed) {
  runtime().reset();
  run("(lumo-cables::kro-set-check-design-rules t :user t)");
  run("(elan::current_part (oli::host-pathname-to-obj \"/\"))");
  runtime().feed(typed);
}

// A Z whose middle segment takes two bends; a line, a spline and a line.
const char* const kPaths[] = {
    "rigid_cable \"/z\" 0,0,0 100,0,0 100,100,0 200,100,0",
    "rigid_cable \"/s\" 0,0,0 100,0,0 :cable_points :spline-mode 150,30,0 200,0,0 :cable_points :polyline-mode "
    "200,150,0",
};

void BM_RadiusTheRulesRefuse(benchmark::State& state) {
  start_cable_model();
  start(kPaths[state.range(0)]);
  for (auto _ : state) runtime().feed(":bend_rad 100");
  runtime().reset();
}
BENCHMARK(BM_RadiusTheRulesRefuse)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The point that leaves the bend at 350,-40,0 too large for its segment.
void BM_PointBesideARefusedBend(benchmark::State& state) {
  start_cable_model();
  for (auto _ : state) {
    state.PauseTiming();
    start("rigid_cable \"/p\" :check_rules :off 0,0,0 100,0,0 200,0,0 250,50,0 300,0,0 350,-40,0");
    state.ResumeTiming();
    runtime().feed("360,-30,0");
  }
  runtime().reset();
}
BENCHMARK(BM_PointBesideARefusedBend)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Build refused at a bend too large for its segment, after a radius the
// rules refused.
void BM_RefusedBuild(benchmark::State& state) {
  start_cable_model();
  start("rigid_cable \"/m\" :bend_rad 200 0,0,0 250,0,0 250,60,0");
  runtime().feed(":bend_rad 60");
  for (auto _ : state) runtime().feed(":build_cbl");
  runtime().reset();
}
BENCHMARK(BM_RefusedBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Build refused at the bend beside a spline, whose preview named the
// largest radius that builds (proven by the path laid and swept at it).
void BM_RefusedBuildBesideACurve(benchmark::State& state) {
  start_cable_model();
  start(
      "rigid_cable \"/c\" :check_rules :off 0,0,0 100,0,0 :cable_points :spline-mode 113.61932,1.540227,0 "
      "124.669359,9.535878,0 134.105607,19.100057,0 :cable_points :polyline-mode 189.080791,158.662693,0");
  runtime().feed(":bend_rad 500");
  for (auto _ : state) runtime().feed(":build_cbl");
  runtime().reset();
}
BENCHMARK(BM_RefusedBuildBesideACurve)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
