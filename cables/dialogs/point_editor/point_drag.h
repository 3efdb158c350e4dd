// Moving path points with a 3D copilot drag, shared by the point editor and
// the interpolation-point editor: the move itself (update-pos-by-polestar),
// the rubber band drawn while the drag runs, and the drag context: what a
// dialog copies for its drag when the drag starts, which the drag's steps
// work on and which is dropped when the drag ends, so nothing of one drag
// (its transform, its band, a refused move) reaches the next.
#pragma once

#include <functional>
#include <string>

#include "host/plugin/lisp.h"

namespace cables {

void register_point_drag_functions();

// update-pos-by-polestar: points (a list, or one point) moved by the drag
// data's :linear translation or :circular rotation; nil entries dropped, the
// first and last entries kept in place unless include_ends.
LAOBJ* update_pos_by_polestar(LAOBJ* points, LAOBJ* ps_data, bool include_ends);

// The drag a dialog runs: the points the band moves (the fixed point after,
// the dragged points, the fixed point before; NIL for a missing fixed point),
// the copilot and the drag data (:mode :linear :circular :feedback).
struct PointDrag {
  lisp::Ref points;   // collected at the drag's start
  lisp::Ref copilot;  // the dialog's copilot
  lisp::Ref data;     // the drag data, a property list
};

// What a dialog draws while its copilot is dragged: the drag data (with the
// transform of this step) and the points collected at the grab; it answers
// the handle of what it drew (NIL: nothing). `erase` takes it away again
// (given NIL when nothing was drawn).
using DragDraw = std::function<lisp::Ref(LAOBJ* data, LAOBJ* points)>;
using DragErase = std::function<void(LAOBJ* drawn)>;

// Starts a drag context for the dialog: the points are collected by
// `collect` when the drag grabs the copilot (a copy: nothing a drag does
// reaches the dialog's own lists). Without draw and erase the drag draws the
// rubber band: a red polyline through the collected points, all but the
// first and last moved.
void begin_point_drag(LAOBJ* copilot, std::function<lisp::Ref()> collect, DragDraw draw = nullptr,
                      DragErase erase = nullptr);
// The drag data after the drag (:mode and the last :linear or :circular),
// and the end of the context: the band goes, nothing is kept.
lisp::Ref end_point_drag();
bool point_drag_running();

// The Lisp hooks of a dialog's point drag, defined in PERS for the dialog
// named `dialog` (its Lisp name, e.g. "RIGID_CABLE_EDIT_POINT"):
// <dialog>-POLESTAR_DRAG-QUICKVIEW-ACTION, which the host calls with
// :create (collect the points, clear any transform), :update (redraw the
// band) and :destroy (end the band) while the copilot is dragged, and
// <dialog>-POLESTAR_DRAG-FEEDBACK-UPDATE, the same band reached through the
// global steps of the running drag.
void define_point_drag_hooks(const std::string& dialog);
// A quickview whose action is the dialog's quickview hook above.
LAOBJ* make_point_drag_quickview(const std::string& dialog);

}  // namespace cables
