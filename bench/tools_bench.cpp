// Benchmarks of the tools plug-in's edge interpolation points, as the cable
// plug-in's curve import waits on them: a spline edge of 1000 control points
// asked for its points within 0.1, 0.01 and 0.001 mm, through the Lisp call
// a customization file makes. Each is compared with the kernel's own
// sampling of the same curve within the same deflection (points whose chords
// stay within the accuracy of the curve), reported as "x_kernel", with the
// point counts of both ("points", "kernel_points").
#include <benchmark/benchmark.h>

#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/app/host.h"
#include "host/lisp/bridge.h"
#include "host/native/kernel_occt.h"
#include "host/plugin/kernel_conversions.h"
#include "host/runtime/modules.h"

namespace {

lisp::Ref eval(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  if (!r.ok) throw std::runtime_error(r.error);
  return r.values.empty() ? lisp::Ref() : r.values.front();
}

// The host with the tools plug-in and a part holding one spline edge through
// 998 points (1000 control points), once per process; answers the edge.
LAOBJ* spline_edge() {
  static lisp::Ref* edge = nullptr;  // pinned for the process
  if (edge) return *edge;
  host::start();
  for (const host::Module& m : host::find_modules({MODULE_ROOT}))
    if (m.name == "mirt_tools") host::init_module(host::open_module(m));
  eval(R"LISP(
(in-package "CL-USER")
(create_part :name "w")
(elan::add_body_to_part
  (sel_item-item (host-pathname-to-obj "/w"))
  (k2::make-body-from-cvs
    (list (geo::bspline-cv-by-interpolation
            :order 4 :pos (loop for i below 998
                                collect (make-gpnt3d :x (* 10 i) :y (* 20 (sin (* 0.7 i))) :z (* 15 (cos (* 0.3 i)))))))))
)LISP");
  edge = new lisp::Ref(eval("(first (get_selection :select :selected_part \"/w\" :edge_3d :all_3d))"));
  return *edge;
}

// The kernel's own sampling within the deflection; answers the point count.
int kernel_sampling(const arc_on_cv& arc, double deflection) {
  GeomAdaptor_Curve curve(arc.cv()->kernel().c3, arc.start().param(), arc.end().param());
  GCPnts_QuasiUniformDeflection sampling(curve, deflection);
  return sampling.IsDone() ? sampling.NbPoints() : 0;
}

void BM_SplineEdgeInterpolationPoints(benchmark::State& state) {
  const double accuracy = std::pow(10.0, -static_cast<double>(state.range(0)));
  LAOBJ* edge = spline_edge();
  LAOBJ* inquiry = lisp::symbol("INQ-EDGE-INTERPOLATION-POINTS", "MIRT-TOOLS");
  std::size_t points = 0;
  int runs = 0;
  auto ours_start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    lisp::Result r = lisp::call(inquiry, {edge, lisp::keyword("ACCURACY"), lisp::real(accuracy)});
    if (!r.ok) state.SkipWithError(r.error.c_str());
    points = lisp::length(lisp::nth(r.value(), 3));
    ++runs;
  }
  double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - ours_start).count() / runs;
  arc_on_cv arc = object_to_arc_on_cv(lisp::call(lisp::symbol("SEL_ITEM-ITEM", "ELAN"), {edge}).value());
  int kernel_points = 0;
  const int kernel_runs = 5;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kernel_runs; ++i) kernel_points = kernel_sampling(arc, accuracy);
  double kernel = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kernel_runs;
  state.counters["points"] = static_cast<double>(points);
  state.counters["kernel_points"] = kernel_points;
  state.counters["x_kernel"] = ours / kernel;
}
BENCHMARK(BM_SplineEdgeInterpolationPoints)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
