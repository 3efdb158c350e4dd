// A person typing a cable path into the main cable dialog, point after
// point, as the input buffer takes it: what one typed point costs early in
// a session (the 20th) and late (the last), and what the whole session
// costs. A typed point changes one row of the path and at most two bends, so
// the last point should cost about what the 20th does ("x_20th": the ratio).
//
// Each point's cost is the mean of ten: the 20th is points 16 to 25, the
// last the session's last ten. Times are the thread's processor time; where
// the machine counts instructions, they are reported beside them.
//
// Goal: the 1000th point costs at most 1.5 times the 20th, by instructions.
//
// "session N K" types an N-point session in a fresh process and runs the
// ten points that end with the K-th through measured_point(), for a profiler
// (where the machine has no instruction counter, the two sessions
// "session 1000 25" and "session 1000 1000" give the ratio):
//   valgrind --tool=callgrind --toggle-collect='*measured_point*' typing_bench session 400 400
#include <benchmark/benchmark.h>

#include "bench/cable_session.h"
#include "bench/process_probe.h"

#include <time.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/app/host.h"
#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/runtime/modules.h"

namespace {

using host::dialogs::runtime;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using bench::run;
using bench::start_cable_model;

// The i-th point of the typed path: a zig-zag 200 mm apart along x whose
// corners turn gently, in changing planes, well inside every design rule.
std::string typed_point(int i) {
  return std::to_string(200 * i) + "," + std::to_string((i % 2) * 60) + "," + std::to_string((i % 3) * 40);
}

// Types one point; the profiler's mode sends the point it measures here.
void type_point(int i) { runtime().feed(typed_point(i)); }
__attribute__((noinline)) void measured_point(int i) { type_point(i); }

// A session starts on an empty path: the last session's points are gone.
void start_session(int session) {
  run("(lumo-cables::kro-change-points-table-contents :contents nil)");
  runtime().feed("rigid_cable \"/typed" + std::to_string(session) + "\"");
}

void end_session(int n) {
  std::string rows = run("(lumo-cables::kro-num-table-rows)");
  runtime().feed("cancel");
  if (rows != std::to_string(n))
    throw std::runtime_error("the session ended with " + rows + " rows, not " + std::to_string(n));
}

// One point's cost: processor seconds, and instructions where counted.
struct Cost {
  double seconds = 0;
  double instructions = 0;
};

void BM_TypedSession(benchmark::State& state) {
  start_cable_model();
  const int n = static_cast<int>(state.range(0));
  bench::InstructionCounter counter;
  static int sessions = 0;
  Cost early, late;
  double session_seconds = 0;
  for (auto _ : state) {
    start_session(++sessions);
    double session_start = cpu_seconds();
    for (int i = 0; i < n; ++i) {
      double start = cpu_seconds();
      long long instructions = counter.read();
      type_point(i);
      Cost c{cpu_seconds() - start, double(counter.read() - instructions)};
      Cost* into = i >= 15 && i < 25 ? &early : i >= n - 10 ? &late : nullptr;
      if (into) {
        into->seconds += c.seconds / 10;
        into->instructions += c.instructions / 10;
      }
    }
    session_seconds += cpu_seconds() - session_start;
    end_session(n);
  }
  double runs = double(state.iterations());
  state.counters["point20_ms"] = 1e3 * early.seconds / runs;
  state.counters["last_point_ms"] = 1e3 * late.seconds / runs;
  state.counters["x_20th"] = late.seconds / early.seconds;
  state.counters["session_s"] = session_seconds / runs;
  if (counter.counting()) {
    state.counters["point20_Minstr"] = 1e-6 * early.instructions / runs;
    state.counters["last_point_Minstr"] = 1e-6 * late.instructions / runs;
    state.counters["x_20th_instr"] = late.instructions / early.instructions;
  }
}
BENCHMARK(BM_TypedSession)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int profile_session(int n, int measured) {
  start_cable_model();
  start_session(1);
  // The ten points that end with the measured one, as the benchmark averages them.
  for (int i = 0; i < n; ++i) i + 1 > measured - 10 && i + 1 <= measured ? measured_point(i) : type_point(i);
  end_session(n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "session") == 0) return profile_session(std::stoi(argv[2]), std::stoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
