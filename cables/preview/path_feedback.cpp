// Path feedback switching. The preview wire lives from one
// turn-cable-line-feedback-on to the next turn-cable-line-feedback-off; its
// interpolation-point markers and the component labels live and die with it.
// The one-shot flags :edit-cell and :allow-multiple-bends make the next
// successful refresh send ":cable_points :update-shape" to the main dialog
// instead of raising the event; a failed rebuild leaves them set.
#include "cables/preview/path_feedback.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/action_call.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

bool line_feedback_on() {
  if (table_rows() <= 1) {
    forget_standing_messages();  // no path, nothing it says stands
    return true;
  }
  if (lisp::is_nil(kcall("TURN-CABLE-WIRE-FEEDBACK-ON"))) return false;
  kcall("KRO-CALC-LENGTH");
  kcall_if_defined("CREATE-LBL-CMP-FDBK");
  return true;
}

void wire_feedback_off(LAOBJ* keep_wire) {
  // Switched off, the preview's messages stand no more: the next one tells all.
  if (lisp::is_nil(keep_wire)) forget_standing_messages();
  kcall("DELETE-LBL-CMP-FDBK");
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("I-PTS")});
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("FEEDBACK-POINT-LIST")});
  kcall("DELETE-CABLE-WIRE-FEEDBACK", {kw("KEEP-WIRE"), keep_wire});
}

// The preview wire stays until the new one is made, so that a path that
// changed by a row or two (a point typed at its end, a point moved) is
// changed in place rather than built again; a path with no wire to show,
// or one the preview refuses, leaves none, as when the wire went first.
LAOBJ* update_path_feedback() {
  wire_feedback_off(lisp::t());
  if (table_rows() <= 1) kcall("DELETE-CABLE-WIRE-FEEDBACK");
  LAOBJ* on = kcall("TURN-CABLE-LINE-FEEDBACK-ON");
  if (lisp::is_nil(on)) kcall("DELETE-CABLE-WIRE-FEEDBACK");
  return on;
}

// Takes a one-shot flag: true when it was set.
bool take_flag(const char* key) {
  if (lisp::is_nil(get_kro_var(kw(key)))) return false;
  set_kro_var(kw(key), lisp::nil());
  return true;
}

bool points_feedback_on(bool update_shape) {
  if (lisp::is_nil(kcall("UPDATE-CABLE-PATH-FEEDBACK"))) return false;
  if (take_flag("EDIT-CELL") || take_flag("ALLOW-MULTIPLE-BENDS")) {
    frame::call(frame::sym("FRAME2", "PUT-BUFFER"), {lisp::string(":cable_points :update-shape")});
  } else if (update_shape) {
    host_call("HOST-PROCESS-EVENT", {lisp::string(kPointOrShapeChanged)});
  }
  return true;
}

// The preview vertex at coord accepted by test: (values segment vertex), or nil.
Values point_on_feedback(LAOBJ* coord, LAOBJ* test) {
  LAOBJ* part = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  if (lisp::is_nil(part)) return lisp::nil();
  lisp::Ref found;  // stays NIL when the selection fails: no vertex
  host::action_call([&](host::ActionBody& body) {
    found = body.call(oli("GET_SELECTION"), {kw("SINGLE_SELECTION"), kw("CHECK_FUNCTION"), test, kw("SELECT"),
                                             kw("SELECTED_PART"), part, kw("VERTEX_3D"), coord});
  });
  LAOBJ* vertex = found.get();
  if (lisp::is_nil(vertex)) return lisp::nil();
  LAOBJ* at = host_call("HOST-INQ-VERTEX-GEO", {vertex, kw("DEST-SPACE"), kw("GLOBAL")});
  if (!frame::truthy(host_call("HOST-VEC-EQUAL-P", {at, coord}))) return lisp::nil();
  return Values{kcall("INQ-SEGMENT-ATTR", {vertex}), vertex};
}

}  // namespace

void word_path_preview_again() {
  if (!preview_advice_stands()) return;
  QuietRepeats quiet;
  points_feedback_on(false);
}

void register_path_feedback_functions() {
  auto update_shape = [](const Args& a) { return !a.supplied("update-shape") || frame::truthy(a["update-shape"]); };
  def("TURN-SINGLE-CABLE-POINT-FEEDBACK-OFF", "(point)", [](const Args&) { return lisp::nil(); });
  def("TURN-CABLE-LINE-FEEDBACK-ON", "()", [](const Args&) { return frame::boolean(line_feedback_on()); });
  def("TURN-CABLE-WIRE-FEEDBACK-OFF", "(&key keep-wire)", [](const Args& a) -> Values {
    wire_feedback_off(a["keep-wire"]);
    return lisp::nil();
  });
  def("TURN-CABLE-LINE-FEEDBACK-OFF", "()", [](const Args&) -> Values {
    kcall("TURN-CABLE-WIRE-FEEDBACK-OFF");
    return lisp::nil();
  });
  def("UPDATE-CABLE-PATH-FEEDBACK", "()", [](const Args&) { return update_path_feedback(); });
  def("TURN-CABLE-POINTS-FEEDBACK-ON", "(&key (update-shape t))",
      [=](const Args& a) { return frame::boolean(points_feedback_on(update_shape(a))); });
  def("KRO-UPDATE-CABLE-FEEDBACK", "(&key (update-shape t))", [=](const Args& a) {
    QuietRepeats quiet;
    set_cable_var(kw("NEED_BUILD"), lisp::t());
    return kcall("TURN-CABLE-POINTS-FEEDBACK-ON", {kw("UPDATE-SHAPE"), frame::boolean(update_shape(a))});
  });
  def("KRO-DOES-POINT-ON-FDBK-EXIST", "(coord &key (test 'is-path-elem))", [](const Args& a) {
    return point_on_feedback(a["coord"], a.supplied("test") ? a["test"] : ksym("IS-PATH-ELEM"));
  });
}

}  // namespace cables
