// A spline curve imported into the main cable dialog as a person picks it: a
// spline edge through 160 points of a 3D wave, picked in the curve import
// and accepted at the import's accuracy (0.1, 0.01, 0.001 and 1e-4 mm),
// which asks the edge for its interpolation points. Each run starts the
// dialog on an empty path, imports and cancels; "points" counts the points
// of the path the import gave (its start and the spline row's points).
#include <benchmark/benchmark.h>

#include "bench/cable_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/app/host.h"
#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/runtime/modules.h"

namespace {

using host::dialogs::runtime;

// A settings folder of this process only (the import keeps its accuracy
// there), removed at exit: a person's saved settings do not reach the run.
const bool kIsolated = [] {
  static const std::string* home = new std::string("/tmp/import_bench_" + std::to_string(::getpid()));
  ::setenv("MODELER_HOME", home->c_str(), 1);
  for (const char* v : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) ::unsetenv(v);
  std::atexit([] { std::filesystem::remove_all(*home); });
  return true;
}();

using bench::run;

// The i-th of the spline's points: 20 mm apart along x, waving in y and z
// (its tightest turns some 60 mm in radius, inside the design rules).
double wave_x(int i) { return 20.0 * i; }
double wave_y(int i) { return 40 * std::sin(0.5 * i); }
double wave_z(int i) { return 30 * std::cos(0.35 * i); }

// The host with the cable plug-in switched on and the sample catalogs, and a
// part "/wave" holding the spline edge; once per process.
void start_with_wave() {
  static bool started = false;
  if (started) return;
  started = true;
  bench::start_cable_model();
  run(R"LISP(
(progn
  (create_part :name "wave")
  (elan::add_body_to_part
    (sel_item-item (host-pathname-to-obj "/wave"))
    (k2::make-body-from-cvs
      (list (geo::bspline-cv-by-interpolation
              :order 4 :pos (loop for i below 160
                                  collect (make-gpnt3d :x (* 20 i) :y (* 40 (sin (* 0.5 i))) :z (* 30 (cos (* 0.35 i)))))))))
  t)
)LISP");
}

// Where the edge is picked: its 41st point, on the curve.
std::string pick_point() {
  char text[96];
  std::snprintf(text, sizeof text, "%.6f,%.6f,%.6f", wave_x(40), wave_y(40), wave_z(40));
  return text;
}

void BM_ImportSplineCurve(benchmark::State& state) {
  start_with_wave();
  const double accuracy = std::pow(10.0, -static_cast<double>(state.range(0)));
  char typed_accuracy[32];
  std::snprintf(typed_accuracy, sizeof typed_accuracy, "%g", accuracy);
  static int cables = 0;
  std::string points;
  for (auto _ : state) {
    run("(lumo-cables::kro-change-points-table-contents :contents nil)");
    runtime().feed("rigid_cable \"/imported" + std::to_string(++cables) +
                   "\" :call_import_points :import_curves pick " + pick_point() + " :accuracy " + typed_accuracy +
                   " :accept");
    points =
        run("(reduce #'+ (mapcar (lambda (r) (if (consp (first r)) (length (first r)) 1)) "
            "(lumo-cables::create-points-rad-list)))");
    runtime().feed("cancel");
    if (!runtime().running().empty()) runtime().reset();
  }
  if (std::atoi(points.c_str()) < 20) state.SkipWithError(("the import gave " + points + " points").c_str());
  state.counters["points"] = std::atof(points.c_str());
}
BENCHMARK(BM_ImportSplineCurve)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
