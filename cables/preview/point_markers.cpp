// Viewport point markers: each feedback type (:feedback-point, :i-pts,
// :import-ipts, :pt-feedback-comp, ...) keeps the list of its host marker
// handles under its own key of *kro-vars*. Marker changes only request a
// redraw, so several changes in one command cost one redraw.
//
// Ending a type always ends its markers on screen, whether or not a preview
// wire exists: forgetting the handles without ending them would leave the
// markers on screen for good.
#include "cables/preview/point_markers.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* default_type() { return kw("FEEDBACK-POINT"); }

LAOBJ* green() {
  return host_call("MAKE-GPNT3D", {kw("X"), lisp::real(0), kw("Y"), lisp::real(1), kw("Z"), lisp::real(0)});
}

void request_redraw() { host_call("HOST-REQUEST-REDRAW-VP"); }

}  // namespace

bool delete_feedback(LAOBJ* type) {
  LAOBJ* handles = get_kro_var(type);
  if (!lisp::is_cons(handles)) {
    set_kro_var(type, lisp::nil());
    return false;
  }
  // The key is cleared first, and each marker ends on its own: a handle the
  // host refuses is never tried again and keeps no other marker on screen.
  lisp::Ref held(handles);
  set_kro_var(type, lisp::nil());
  for (const lisp::Ref& handle : lisp::to_vector(held)) {
    try {
      host_call("HOST-END-FEEDBACK", {handle});
    } catch (const lisp::Error&) {
      // Not a marker of the viewport's: nothing to end.
    }
  }
  request_redraw();
  return true;
}

void show_feedback_points(LAOBJ* points, LAOBJ* color, LAOBJ* type) {
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), type});
  if (lisp::is_nil(color)) color = green();
  if (lisp::is_integer(color)) color = host_call("HOST-COLOR-TO-RGB", {color});
  if (!lisp::is_list(points)) points = lisp::list({points});
  std::vector<lisp::Ref> handles;
  try {
    for (LAOBJ* l = points; lisp::is_cons(l); l = lisp::cdr(l))
      handles.emplace_back(host_call("HOST-START-POINT-FEEDBACK", {lisp::car(l), kw("COLOR"), color}));
  } catch (const lisp::Error&) {
    // A point the host refuses: the markers started before it stay accounted for.
    set_kro_var(type, lisp::list(handles));
    throw;
  }
  set_kro_var(type, lisp::list(handles));
  request_redraw();
}

void register_point_marker_functions() {
  auto type_of = [](const Args& a, LAOBJ* fallback) {
    return a.supplied("feedback-type") ? a["feedback-type"] : fallback;
  };
  def("KRO-SHOW-FEEDBACK-POINT", "(points &key color feedback-type)", [=](const Args& a) -> Values {
    show_feedback_points(a["points"], a["color"], type_of(a, default_type()));
    return lisp::nil();
  });
  def("KRO-DELETE-FEEDBACK", "(&key feedback-type)",
      [=](const Args& a) { return frame::boolean(delete_feedback(type_of(a, default_type()))); });
  def("KRO-UNHILTE-FEEDBACK", "(&key feedback-type)", [=](const Args& a) -> Values {
    LAOBJ* type = type_of(a, kw("HILITE-VERTICES"));
    LAOBJ* items = get_kro_var(type);
    if (!lisp::is_cons(items)) return lisp::nil();
    set_kro_var(type, lisp::nil());
    for (LAOBJ* l = items; lisp::is_cons(l); l = lisp::cdr(l)) {
      LAOBJ* item = lisp::car(l);
      frame::call(frame::sym("ELAN", "PERSISTENT-UNHILITE-ENTITY"),
                  {frame::call(frame::sym("ELAN", "SEL_ITEM-PATH"), {item}),
                   frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {item})});
    }
    request_redraw();
    return lisp::nil();
  });
  def("KRO-HIGHLIGHT-FEEDBACK-COORDS", "(rows)", [](const Args& a) -> Values {
    LAOBJ* points = kcall("KRO-GET-POINTS-LIST", {lisp::nil(), kw("ROWS"), a["rows"]});
    kcall("KRO-SHOW-FEEDBACK-POINT", {points});
    host_call("HOST-REDRAW-VP");
    return lisp::nil();
  });
}

}  // namespace cables
