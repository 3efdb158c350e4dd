// Benchmarks of the logical tables on the path a person waits on: the path
// preview reads every row of the points table, and a whole-path rebuild
// replaces its contents.
#include <benchmark/benchmark.h>

#include <string>

#include "host/app/host.h"
#include "host/lisp/bridge.h"

namespace {

// A points table of `rows` rows of twelve columns, as the cable plug-in makes it.
void make_points_table(int rows) {
  host::start();
  std::string source = R"((oli:host-create-logical-table "bench-points"
      :columns '(:num :x_coor :y_coor :z_coor :rad :feedback :str_seg :bnd_seg :bnd_ang :bnd_plane :sub_points :seg_type)
      :types '(:number :length :length :length :length nil :length :length :angle nil nil nil))
    (oli:host-change-logical-table-contents "bench-points"
      :contents (loop for i below )" +
                       std::to_string(rows) + R"(
                      collect (list 0 i (* 2 i) 0 7 nil 0 0 0 nil
                                    (list (oli:make-gpnt3d :x i) (oli:make-gpnt3d :x i :y 1)) :spline-arc))
      :units '(nil :mm :mm :mm :mm nil :mm :mm :rad nil nil nil)))";
  lisp::eval_string(source, false);
}

void BM_ReadEveryPointsRow(benchmark::State& state) {
  make_points_table(static_cast<int>(state.range(0)));
  lisp::Result form = lisp::read_from_string(
      R"((loop for r below (oli:host-get-logical-table-number-of-rows "bench-points")
               collect (oli:host-read-logical-table-row "bench-points" :row r :units :internal)))");
  for (auto _ : state) benchmark::DoNotOptimize(lisp::eval(form.value()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadEveryPointsRow)->Arg(20)->Arg(200);

void BM_ReplacePointsTable(benchmark::State& state) {
  make_points_table(static_cast<int>(state.range(0)));
  lisp::Result rows = lisp::eval_string(
      R"((loop for r below (oli:host-get-logical-table-number-of-rows "bench-points")
               collect (loop for (nil v) on (oli:host-read-logical-table-row "bench-points" :row r) by #'cddr
                             collect v)))",
      false);
  LAOBJ* change = lisp::symbol("HOST-CHANGE-LOGICAL-TABLE-CONTENTS", "OLI");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        lisp::call(change, {lisp::string("bench-points"), lisp::keyword("CONTENTS"), rows.value()}));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplacePointsTable)->Arg(20)->Arg(200);

}  // namespace
