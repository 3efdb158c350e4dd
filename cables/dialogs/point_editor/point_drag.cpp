// Moving path points with a 3D copilot drag (see point_drag.h). The drag
// context lives for one drag: made when the dialog starts its drag, its
// transform cleared when the copilot is grabbed, dropped when the drag ends.
#include "cables/dialogs/point_editor/point_drag.h"

#include <memory>

#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

constexpr long long kBandColor = 0xFF0000;  // red

// The one running point drag. Held on the heap and never destroyed: the
// Refs it keeps must not outlive the Lisp environment.
struct Running {
  bool active = false;
  PointDrag drag;
  std::function<lisp::Ref()> collect;
  DragDraw draw;
  DragErase erase;
};
Running& running() {
  static Running* r = new Running();
  return *r;
}

LAOBJ* get(LAOBJ* plist, const char* key) { return lisp::plist_get(plist, kw(key)); }

bool is_mode(LAOBJ* mode, const char* name) { return lisp::is_keyword(mode) && lisp::symbol_name(mode) == name; }

// Each point of the walk, moved by `move` unless it is an end kept in place.
template <typename Move>
LAOBJ* walk(const std::vector<lisp::Ref>& points, bool include_ends, Move move) {
  std::vector<lisp::Ref> out;
  std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const lisp::Ref& p = points[i];
    if (lisp::is_nil(p)) continue;
    bool end = i == 0 || i + 1 == n;
    out.emplace_back(end && !include_ends ? p.get() : move(p.get()));
  }
  return lisp::list(out);
}

void end_band() {
  PointDrag& d = running().drag;
  LAOBJ* band = get(d.data, "FEEDBACK");
  if (running().erase)
    running().erase(band);
  else if (!lisp::is_nil(band))
    host_call("HOST-END-FEEDBACK", {band});
  d.data = lisp::plist_put(d.data, kw("FEEDBACK"), lisp::nil());
}

// The grab: the points are collected afresh and the last drag's transform
// goes, so no drag reuses another's.
void init_drag() {
  PointDrag& d = running().drag;
  end_band();
  LAOBJ* pick = host_call("HOST-INQ-POLESTAR-PICK", {d.copilot});
  d.data = lisp::plist_put(d.data, kw("MODE"), get(pick, "MODE"));
  d.data = lisp::plist_put(d.data, kw("LINEAR"), lisp::nil());
  d.data = lisp::plist_put(d.data, kw("CIRCULAR"), lisp::nil());
  d.points = running().collect ? running().collect() : lisp::Ref();
  d.data = lisp::plist_put(d.data, kw("INITIALIZED"), lisp::t());
}

LAOBJ* update_band(LAOBJ* quickview) {
  PointDrag& d = running().drag;
  end_band();
  if (lisp::is_nil(get(d.data, "INITIALIZED"))) init_drag();
  LAOBJ* mode = get(d.data, "MODE");
  if (is_mode(mode, "LINEAR") || is_mode(mode, "PLANAR-2D-COPILOT")) {
    LAOBJ* transform = host_call("HOST-INQ-QUICKVIEW", {quickview, kw("VECTOR-TRANSFORM")});
    d.data = lisp::plist_put(d.data, kw("LINEAR"), get(transform, "TRANSLATION"));
  } else if (is_mode(mode, "CIRCULAR")) {
    LAOBJ* pick = host_call("HOST-INQ-POLESTAR-PICK", {d.copilot});
    LAOBJ* angle = host_call("HOST-INQ-QUICKVIEW", {quickview, kw("ANGLE")});
    d.data =
        lisp::plist_put(d.data, kw("CIRCULAR"),
                        lisp::list({kw("ANGLE"), angle, kw("CENTER"), get(pick, "POS"), kw("DIR"), get(pick, "DIR")}));
  }
  lisp::Ref handle;
  if (running().draw) {
    handle = running().draw(d.data, d.points);
  } else {
    lisp::Ref band = update_pos_by_polestar(d.points, d.data, false);
    handle = host_call("HOST-START-POLYLINE-FEEDBACK", {band, kw("COLOR"), lisp::integer(kBandColor)});
  }
  d.data = lisp::plist_put(d.data, kw("FEEDBACK"), handle);
  return handle;
}

}  // namespace

LAOBJ* update_pos_by_polestar(LAOBJ* points, LAOBJ* ps_data, bool include_ends) {
  std::vector<lisp::Ref> list = lisp::is_cons(points) ? lisp::to_vector(points) : std::vector<lisp::Ref>{};
  if (list.empty()) list.emplace_back(points);
  LAOBJ* mode = get(ps_data, "MODE");
  if (is_mode(mode, "LINEAR") || is_mode(mode, "PLANAR-2D-COPILOT")) {
    LAOBJ* v = get(ps_data, "LINEAR");
    if (lisp::is_nil(v) || truthy(host_call("HOST-VEC-NULL-P", {v}))) return lisp::list(list);
    return walk(list, include_ends, [v](LAOBJ* p) { return host_call("HOST-VEC-ADD", {p, v}); });
  }
  if (is_mode(mode, "CIRCULAR")) {
    LAOBJ* c = get(ps_data, "CIRCULAR");
    LAOBJ* angle = get(c, "ANGLE");
    if (!lisp::is_real(angle) || lisp::to_double(angle) == 0) return lisp::list(list);
    LAOBJ* center = get(c, "CENTER");
    LAOBJ* dir = get(c, "DIR");
    return walk(list, include_ends, [&](LAOBJ* p) {
      return host_call("HOST-VEC-ROTATE", {p, angle, kw("POINT"), center, kw("DIRECTION"), dir});
    });
  }
  return lisp::list(list);
}

void begin_point_drag(LAOBJ* copilot, std::function<lisp::Ref()> collect, DragDraw draw, DragErase erase) {
  Running& r = running();
  if (r.active) end_point_drag();
  r.active = true;
  r.drag = PointDrag{lisp::Ref(), lisp::Ref(copilot), lisp::Ref()};
  r.collect = std::move(collect);
  r.draw = std::move(draw);
  r.erase = std::move(erase);
}

lisp::Ref end_point_drag() {
  Running& r = running();
  if (!r.active) return {};
  end_band();
  lisp::Ref data = r.drag.data;
  r.active = false;
  r.drag = PointDrag{};
  r.collect = nullptr;
  r.draw = nullptr;
  r.erase = nullptr;
  return data;
}

bool point_drag_running() { return running().active; }

namespace {

// The quickview hook: :create collects the points (and clears any
// transform), :update redraws the band, :destroy ends the band.
LAOBJ* step(LAOBJ* action, LAOBJ* quickview) {
  if (!running().active) return lisp::nil();
  if (is_mode(action, "CREATE")) {
    init_drag();
    return lisp::t();
  }
  if (is_mode(action, "UPDATE")) return update_band(quickview);
  if (is_mode(action, "DESTROY")) end_band();
  return lisp::nil();
}

// The feedback-update hook: the band ended and the points collected through
// the global steps of the running drag, then redrawn at its transform.
LAOBJ* feedback_update(LAOBJ* args) {
  if (!running().active) return lisp::nil();
  host_call("DESTROY-POLESTAR-FEEDBACK", {args});
  if (lisp::is_nil(get(running().drag.data, "INITIALIZED"))) host_call("INIT-POLESTAR-FEEDBACK", {args});
  LAOBJ* quickview = frame::call(frame::sym("NX", "RUNNING-DRAG-QUICKVIEW"), {});
  return lisp::is_nil(quickview) ? lisp::nil() : update_band(quickview);
}

}  // namespace

void define_point_drag_hooks(const std::string& dialog) {
  lisp::defun("PERS", dialog + "-POLESTAR_DRAG-QUICKVIEW-ACTION", "(action quickview &optional third)",
              [](const Args& a) -> Values { return step(a["action"], a["quickview"]); });
  lisp::defun("PERS", dialog + "-POLESTAR_DRAG-FEEDBACK-UPDATE", "(&rest args)",
              [](const Args& a) -> Values { return feedback_update(a["args"]); });
}

LAOBJ* make_point_drag_quickview(const std::string& dialog) {
  return frame::call(frame::sym("NX", "QUICKVIEW-CREATE"),
                     {kw("QV_LISP"), lisp::symbol(dialog + "-POLESTAR_DRAG-QUICKVIEW-ACTION", "PERS")});
}

void register_point_drag_functions() {
  def("UPDATE-POS-BY-POLESTAR", "(points ps-data &key include-ends)", [](const Args& a) -> Values {
    return update_pos_by_polestar(a["points"], a["ps-data"], truthy(a["include-ends"]));
  });
}

}  // namespace cables
