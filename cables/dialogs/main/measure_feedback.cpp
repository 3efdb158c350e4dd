#include "cables/dialogs/main/measure_feedback.h"

#include <vector>

#include "cables/dialogs/main/main_run.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "host/plugin/dialog_run.h"

namespace cables {
namespace {

LAOBJ* last_cons(LAOBJ* list) {
  LAOBJ* l = list;
  while (lisp::is_cons(lisp::cdr(l))) l = lisp::cdr(l);
  return l;
}

// Start and end tangents of the spline segment being appended, as its
// neighbours fix them, spread over the preview's points (nil where free).
LAOBJ* spline_directions(std::size_t count) {
  long long last = table_rows() - 1;
  if (last < 0) return lisp::nil();
  LAOBJ* list = kcall("CREATE-POINTS-RAD-LIST");
  if (!lisp::eq(kcall("GET-SEG-TYPE-FROM-POINTS-LIST", {list, lisp::integer(last)}), kw("SPLINE-ARC")))
    return lisp::nil();
  LAOBJ* edge = last >= 1 ? kcall("SELECT-PATH-SEGMENT", {lisp::integer(last - 1)}) : lisp::nil();
  LAOBJ* dirs = kcall("CALC-DIRS-FROM-POINTS-LIST", {list, lisp::integer(last), edge});
  std::vector<lisp::Ref> out;
  out.emplace_back(lisp::car(dirs));
  for (std::size_t i = 2; i < count; ++i) out.emplace_back(lisp::nil());
  if (count >= 2) out.emplace_back(lisp::nth(dirs, 1));
  return lisp::list(out);
}

}  // namespace

LAOBJ* points_measure_feedback(host::dialogs::DialogRun& run, LAOBJ* pos) {
  LAOBJ* points = run.local("fback-points");
  if (!lisp::is_cons(points)) return lisp::nil();
  lisp::set_car(last_cons(points), pos);
  LAOBJ* feedback = run.local("dynamic-feedback");
  frame::call(frame::sym("FRAME2", "DEL-FBACK-ALL-ELEMENTS"), {feedback});
  long long order = 2;
  LAOBJ* dirs = lisp::nil();
  if (truthy(get_kro_var(kw("SPLINE-MODE")))) {
    order = 4;
    dirs = spline_directions(lisp::length(points));
  }
  LAOBJ* curve = frame::call(frame::sym("ELAN", "MAKE-CURVE_FEEDBACK"),
                             {kw("ORDER"), lisp::integer(order), kw("IPNTS"), points, kw("IDIR"), dirs, kw("FEEDBACK"),
                              kw("CURVE"), kw("NO-CURSOR"), lisp::t(), kw("SISL-INTERPOLATION"), lisp::nil()});
  frame::call(frame::sym("FRAME2", "ADD-FBACK-POLYLINE"),
              {feedback, lisp::string(kMeasureCurveName), curve, lisp::t()});
  // The feedback object keeps the curve's points too (its curve slot).
  LAOBJ* quote = frame::cl("QUOTE");
  lisp::checked(lisp::eval(lisp::list(
      {frame::cl("SETF"), lisp::list({frame::sym("FRAME2", "FEEDBACK-CURVE"), lisp::list({quote, feedback})}),
       lisp::list({quote, curve})})));
  return curve;
}

LAOBJ* points_measure_feedback_call(host::dialogs::DialogRun& run, LAOBJ* args) {
  LAOBJ* pos = lisp::car(args);
  if (lisp::is_nil(pos)) return lisp::nil();
  lisp::Ref kept;
  lisp::with_bindings({{frame::sym("FRAME2", "*ACTION-CALL-ALLOWED*"), kw("TERMINATE")}},
                      [&] { kept = points_measure_feedback(run, pos); });
  return kept;
}

void register_measure_feedback_functions() {
  // The point input's measure-feedback function, and the two steps it runs,
  // on the main dialog that is on.
  // The measure-feedback function lives with the dialog's generated pieces
  // (package PERS). Without a position it draws nothing, so it needs no
  // running dialog then.
  lisp::defun("PERS", "RIGID_CABLE-POINTS-FEEDBACK-UPDATE", "(&rest args)", [](const lisp::Args& a) -> lisp::Values {
    if (lisp::is_nil(lisp::car(a.rest()))) return lisp::nil();
    return points_measure_feedback_call(main_dialog_run(), a.rest());
  });
  def("POINTS-MEASURE-FEEDBACK-CALL", "(args)",
      [](const lisp::Args& a) -> lisp::Values { return points_measure_feedback_call(main_dialog_run(), a["args"]); });
  def("POINTS-MEASURE-FEEDBACK", "(pos)",
      [](const lisp::Args& a) -> lisp::Values { return points_measure_feedback(main_dialog_run(), a["pos"]); });
}

}  // namespace cables
