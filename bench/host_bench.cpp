// Benchmarks of the paths a person waits on at the host level: starting the
// modeler with both plug-ins loaded, and the cost of crossing the Lisp bridge.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/lisp/bridge.h"

extern char** environ;

// Runs a program to its end, its output thrown away.
static void run_program(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) state.SkipWithError("spawn failed");
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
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
