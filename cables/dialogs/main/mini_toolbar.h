// The mini toolbar of the main cable dialog: its 19 command options
// (installed once at load) and 4 post-options (installed again with every
// reset of the defaults), and the per-mode table `mtbar-options` that their
// forms read. In mini-toolbar mode a pick on empty space appends a point; a
// pick on the path preview appends nothing and fills the table with what
// fits the picked segment, bend, point, interpolation point or component.
//
// The table is the run's local "mtbar-options": a property list from a mode
// keyword to that mode's entry (:is-visible :is-enabled :image :description
// :title :is-set :push-action); a value that is a form is evaluated whenever
// it is read. The toolbar reads the copy last sent to the GUI under the
// symbol LUMO-CABLES::MTBAR-OPTIONS (send_mtbar_options); the "Create/Modify
// Cable" and "Point Mode" buttons read LUMO-CABLES::POINTS-ACTIVE, which the
// dialog sends likewise. Points put into the input buffer are written
// "x,y,z" in user units, as typed input reads them.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace host::dialogs {
class DialogRun;
}

namespace cables {

void register_mini_toolbar_functions();

// ---- the buttons (install-option-mtbar-rigid_cable, install-addl-option-mbtar-rigid_cable)
void install_option_mtbar();
void install_addl_option_mtbar();

// ---- readers of the copy the GUI holds (get-mtbar-mode and the mtbar-* accessors)
LAOBJ* get_mtbar_mode(LAOBJ* mode, LAOBJ* key);
bool mtbar_is_visible(LAOBJ* mode);
bool mtbar_is_enabled(LAOBJ* mode);   // true unless :is-enabled is :off
LAOBJ* mtbar_get_title(LAOBJ* mode);  // " " when none

// ---- writers over the run (the dialog's local functions)
// One key of one mode's entry; mode :reset empties the table and writes the
// defaults. Nothing is sent to the GUI. Answers value.
LAOBJ* set_mtbar_option(host::dialogs::DialogRun& run, LAOBJ* mode, LAOBJ* key, LAOBJ* value);
// The post-options installed, the :spline-mode, :set_offset and
// :toggle_offset entries written, the table sent to the GUI.
void set_mtbar_defaults(host::dialogs::DialogRun& run);
void send_mtbar_options(host::dialogs::DialogRun& run);
// The entries a picked segment s (the row of its end point) offers; point is
// the pick (mm), edge the path-preview edge.
void set_mtbar_segment(host::dialogs::DialogRun& run, long long s, LAOBJ* point, LAOBJ* edge);
// The entries a picked path-preview vertex offers: row (nil for a vertex
// without a row, such as a component marker).
void set_mtbar_point(host::dialogs::DialogRun& run, LAOBJ* row, LAOBJ* vertex);
// A pick in point input while in mini-toolbar mode (the dialog's add-point
// calls it with the picked point, mm).
void add_point_mtbar(host::dialogs::DialogRun& run, LAOBJ* point);

}  // namespace cables
