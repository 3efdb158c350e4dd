#include "cables/dialogs/main/opening_held.h"

#include <vector>

#include "cables/dialogs/curves/rigid_cable_export_curve.h"
#include "cables/model/cable_data.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"

namespace cables::main_dialog {
namespace {

// The run local that keeps what the last opening of a stored cable left.
constexpr const char* kOpened = "as-opened";

// The stored cable part as the dialog holds it: its pathname and record,
// the cable state, every row of the points table, and the run's checkpoint
// (a build or an export takes a new one, or leaves the model changed).
lisp::Ref as_held(DialogRun& run, LAOBJ* part) {
  lisp::Ref held(part);
  std::vector<lisp::Ref> rows;
  for (long long i = 0, n = table_rows(); i < n; ++i)
    rows.emplace_back(host_call("HOST-READ-LOGICAL-TABLE-ROW", {kvalue("*KRO-POINTS-TABLE*"), kw("ROW"),
                                                                lisp::integer(i), kw("UNITS"), kw("INTERNAL")}));
  lisp::Ref copy(frame::call(frame::cl("COPY-TREE"), {lisp::list({host_call("HOST-INQ-OBJ-PATHNAME", {held}),
                                                                  cable_obj_p(held), kvalue("*CABLE-VARS*")})}));
  return lisp::Ref(lisp::list({copy, lisp::list(rows), run.local("cable_state")}));
}

}  // namespace

void note_as_opened(DialogRun& run, LAOBJ* part) {
  lisp::Ref held(part ? part : lisp::nil());
  run.set_local(kOpened,
                is_sel_item(held) && !lisp::is_nil(cable_obj_p(held)) ? as_held(run, held).get() : lisp::nil());
}

bool stands_as_opened(DialogRun& run, LAOBJ* part) {
  lisp::Ref held(part);
  lisp::Ref opened(run.local(kOpened));
  if (!lisp::is_cons(opened) || !is_sel_item(held) || !is_sel_item(kcall("GET-KRO-CABLE-VAR-PART"))) return false;
  if (!frame::truthy(host_call("SAME-ENTITY", {held, kcall("GET-KRO-CABLE-VAR-PART")}))) return false;
  // A curve exported since leaves the checkpoint as it was: it changed the
  // model all the same.
  if (!lisp::is_nil(run.local("curves-exported")) || any_curve_exported()) return false;
  return frame::truthy(frame::call(frame::cl("EQUALP"), {as_held(run, held), opened}));
}

}  // namespace cables::main_dialog
