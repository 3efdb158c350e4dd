// Benchmarks of the paths a person waits on at the host level: starting the
// modeler with both plug-ins loaded, and the cost of crossing the Lisp bridge.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/lisp/bridge.h"

extern char** environ;

// Runs a program to its end, its output thrown away; answers the processor
// time (user and system) it took, in seconds.
static double run_program(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) state.SkipWithError("spawn failed");
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A whole modeler start: boot, load both plug-ins, run an empty script;
// beside it a bare Lisp process that boots and quits.
static void BM_StartModelerWithBothPlugins(benchmark::State& state) {
  for (auto _ : state) run_program(state, {MODELER_PATH, "/dev/null"});
}
BENCHMARK(BM_StartModelerWithBothPlugins)->Unit(benchmark::kMillisecond);

static void BM_StartBareLisp(benchmark::State& state) {
  for (auto _ : state) run_program(state, {"ecl", "-norc", "-eval", "(quit)"});
}
BENCHMARK(BM_StartBareLisp)->Unit(benchmark::kMillisecond);

// The modeler's start beside a bare Lisp's, in a row and in turns (which
// runs first alternates), by the processor time of each process: "x_bare" is
// the modeler's over the bare Lisp's (goal: at most 1.3). On a busy machine
// the clock moves; the instructions do not:
//   valgrind --tool=callgrind build/bin/modeler /dev/null
//   valgrind --tool=callgrind ecl -norc -eval '(quit)'
// The first builds' figure beside it is path_preview_bench's
// BM_PathPreviewFirstBuilds ("x_steady", goal: at most 1.5).
static void BM_StartBesideBareLisp(benchmark::State& state) {
  double modeler = 0, bare = 0;
  int round = 0;
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      modeler += run_program(state, {MODELER_PATH, "/dev/null"});
      bare += run_program(state, {"ecl", "-norc", "-eval", "(quit)"});
    } else {
      bare += run_program(state, {"ecl", "-norc", "-eval", "(quit)"});
      modeler += run_program(state, {MODELER_PATH, "/dev/null"});
    }
  }
  state.counters["modeler_cpu_ms"] = 1e3 * modeler / double(state.iterations());
  state.counters["bare_cpu_ms"] = 1e3 * bare / double(state.iterations());
  state.counters["x_bare"] = bare > 0 ? modeler / bare : 0;
}
BENCHMARK(BM_StartBesideBareLisp)->Iterations(20)->Unit(benchmark::kMillisecond);

static void BM_CallRegisteredFunction(benchmark::State& state) {
  host::start();
  lisp::make_package("BENCH", {}, {"LISP"});
  lisp::defun("BENCH", "ADD", "(a b &key scale)", [](const lisp::Args& a) {
    return lisp::Values(lisp::integer(lisp::to_integer(a["a"]) + lisp::to_integer(a["b"])));
  });
  LAOBJ* fn = lisp::symbol("ADD", "BENCH");
  for (auto _ : state) benchmark::DoNotOptimize(lisp::call(fn, {lisp::integer(1), lisp::integer(2)}));
}
BENCHMARK(BM_CallRegisteredFunction);

BENCHMARK_MAIN();
