// Benchmarks of the paths a person waits on at the host level: starting the
// modeler with both plug-ins loaded, the cost of crossing the Lisp bridge,
// and saving and opening a model of cables (a save writes its file, reads it
// back and weighs it against the model before it replaces the file there).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"
#include "host/modeling/model_file.h"
#include "host/runtime/modules.h"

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

// A model of n cables, each the sample's round cable with a plug at each end
// and a clip, built as a part on an L of its own; made once per n.
static void make_cables(int n) {
  static int made = -1;
  static bool loaded = false;
  host::start();
  auto run = [](const std::string& source) {
    lisp::Result r = lisp::eval_string(source, false);
    if (!r.ok) throw std::runtime_error(source + ": " + r.error);
  };
  if (!loaded) {
    loaded = true;
    for (const host::LoadReport& r : host::load_plugins({MODULE_ROOT}))
      if (!r.ok) throw std::runtime_error("the module " + r.module + " failed to load: " + r.error);
    run("(oli::host-ui-press-togglebutton \"LUMO_CABLES\")");
    run(std::string("(load \"") + SOURCE_ROOT + "/examples/customize.lsp\" :verbose nil)");
  }
  if (made == n) return;
  made = n;
  host::model().clear();
  for (int i = 0; i < n; ++i) {
    std::string z = std::to_string(40 * i);
    run("(in-package \"LUMO-CABLES\") (init-cable-vars)"
        "(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z " +
        z +
        ")"
        "(kro-insert-points-table-row :position :bottom :x 200 :y 0 :z " +
        z +
        ")"
        "(kro-insert-points-table-row :position :bottom :x 200 :y 150 :z " +
        z +
        ")"
        "(kro-update-cable-feedback)"
        "(kro-build-rigid-cable \"/cable" +
        std::to_string(i) +
        "\" :build-method :part "
        ":wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\" :params "
        "(get-cable-var :current-shape-params) :bend-rad 30) :conn1-data '(:name \"plug\") "
        ":conn2-data '(:name \"plug\") :comp-list '((:component \"clip\" :dist_len 100 :dist_type :distance "
        ":from_end :start)))");
  }
}

static std::filesystem::path bench_file() {
  return std::filesystem::temp_directory_path() / ("host_bench_" + std::to_string(::getpid()) + ".mdl");
}

// A save of the model of n cables over the file of the last save.
static void BM_SaveModel(benchmark::State& state) {
  make_cables(static_cast<int>(state.range(0)));
  std::filesystem::path file = bench_file();
  for (auto _ : state) host::save_model(file);
  state.counters["kB"] = double(std::filesystem::file_size(file)) / 1024;
  std::filesystem::remove(file);
}
BENCHMARK(BM_SaveModel)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Opening the saved model of n cables: the part of a save that proves it.
static void BM_OpenModel(benchmark::State& state) {
  make_cables(static_cast<int>(state.range(0)));
  std::filesystem::path file = bench_file();
  host::save_model(file);
  for (auto _ : state) host::open_model(file);
  std::filesystem::remove(file);
}
BENCHMARK(BM_OpenModel)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A trial on a scratch copy of the model of n cables (a size's section
// measured for advice), beside the way it was once done: a checkpoint set
// and returned to, which clones the geometry twice.
static void BM_TrialOnScratchModel(benchmark::State& state) {
  make_cables(static_cast<int>(state.range(0)));
  for (auto _ : state) host::model().trial([] {});
}
BENCHMARK(BM_TrialOnScratchModel)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

static void BM_CheckpointSetAndReturn(benchmark::State& state) {
  make_cables(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::uint64_t token = host::model().set_checkpoint();
    host::model().return_to_checkpoint(token);
    host::model().drop_checkpoint(token);
  }
}
BENCHMARK(BM_CheckpointSetAndReturn)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
