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

// What each type's markers show, under this key of the transient state: a
// property list from the type to (handles points colours), one point and
// colour per handle. It is changed only by copying, never in place, so a
// kept copy of the transient state keeps what was shown when it was taken.
LAOBJ* record_key() { return kw("MARKERS-SHOWN"); }

void set_record_entry(LAOBJ* type, LAOBJ* entry) {
  LAOBJ* record = frame::call(frame::cl("COPY-LIST"), {get_kro_var(record_key())});
  set_kro_var(record_key(), lisp::plist_set(record, type, entry));
}

void end_markers(LAOBJ* handles) {
  lisp::Ref held(handles);
  for (const lisp::Ref& handle : lisp::to_vector(held)) {
    try {
      host_call("HOST-END-FEEDBACK", {handle});
    } catch (const lisp::Error&) {
      // Not a marker of the viewport's: nothing to end.
    }
  }
}

// Starts one marker per point, each in its colour; the handles. A point the
// host refuses leaves the markers started before it in started.
void start_markers(LAOBJ* points, LAOBJ* colours, std::vector<lisp::Ref>& started) {
  LAOBJ* c = colours;
  for (LAOBJ* l = points; lisp::is_cons(l); l = lisp::cdr(l), c = lisp::cdr(c))
    started.emplace_back(host_call("HOST-START-POINT-FEEDBACK", {lisp::car(l), kw("COLOR"), lisp::car(c)}));
}

}  // namespace

void record_markers(LAOBJ* type, LAOBJ* handles, LAOBJ* points, LAOBJ* colours) {
  set_record_entry(type, lisp::is_nil(handles) ? lisp::nil() : lisp::list({handles, points, colours}));
}

void put_back_markers(LAOBJ* left) {
  LAOBJ* left_record = lisp::plist_get(left, record_key());
  lisp::Ref kept_record(get_kro_var(record_key()));
  std::vector<lisp::Ref> types;
  for (LAOBJ* r : {left_record, kept_record.get()})
    for (LAOBJ* l = r; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
      bool listed = false;
      for (const lisp::Ref& t : types) listed = listed || lisp::eq(t, lisp::car(l));
      if (!listed) types.emplace_back(lisp::car(l));
    }
  bool changed = false;
  for (const lisp::Ref& type : types) {
    LAOBJ* shown = lisp::plist_get(left, type);
    LAOBJ* kept = get_kro_var(type);
    if (lisp::eq(shown, kept)) continue;
    changed = true;
    end_markers(shown);
    // The kept markers were ended by the step: they are shown again where
    // they stood, and the type names the new handles.
    lisp::Ref entry(lisp::plist_get(kept_record, type));
    std::vector<lisp::Ref> started;
    if (lisp::is_cons(entry) && lisp::eq(lisp::car(entry), kept) && !lisp::is_nil(kept)) {
      try {
        start_markers(lisp::nth(entry, 1), lisp::nth(entry, 2), started);
      } catch (const lisp::Error&) {
        end_markers(lisp::list(started));
        started.clear();
      }
    }
    LAOBJ* handles = lisp::list(started);
    set_kro_var(type, handles);
    record_markers(type, handles, started.empty() ? lisp::nil() : lisp::nth(entry, 1),
                   started.empty() ? lisp::nil() : lisp::nth(entry, 2));
  }
  if (changed) request_redraw();
}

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
  record_markers(type, lisp::nil(), lisp::nil(), lisp::nil());
  end_markers(held);
  request_redraw();
  return true;
}

void show_feedback_points(LAOBJ* points, LAOBJ* color, LAOBJ* type) {
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), type});
  if (lisp::is_nil(color)) color = green();
  if (lisp::is_integer(color)) color = host_call("HOST-COLOR-TO-RGB", {color});
  if (!lisp::is_list(points)) points = lisp::list({points});
  lisp::Ref shown(points);
  std::vector<lisp::Ref> colours;
  for (LAOBJ* l = points; lisp::is_cons(l); l = lisp::cdr(l)) colours.emplace_back(color);
  lisp::Ref colour_list(lisp::list(colours));
  std::vector<lisp::Ref> handles;
  try {
    start_markers(shown, colour_list, handles);
  } catch (const lisp::Error&) {
    // A point the host refuses: the markers started before it stay accounted for.
    set_kro_var(type, lisp::list(handles));
    record_markers(
        type, lisp::list(handles),
        frame::call(frame::cl("SUBSEQ"), {shown, lisp::integer(static_cast<long long>(handles.size()))}),
        frame::call(frame::cl("SUBSEQ"), {colour_list, lisp::integer(static_cast<long long>(handles.size()))}));
    throw;
  }
  LAOBJ* answer = lisp::list(handles);
  set_kro_var(type, answer);
  record_markers(type, answer, shown, colour_list);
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
