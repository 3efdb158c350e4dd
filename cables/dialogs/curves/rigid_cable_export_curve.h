// The export dialog rigid_cable_export_curve: the path between two rows
// written as wire geometry into an empty part or a new one. The export runs
// at a model checkpoint: a wire that could not be built returns the model to
// it and says so, and the dialog stays open (a program's call ends with the
// value :error); the points table and the cable are never changed.
#pragma once

namespace cables {

void declare_export_curve_dialog();

}  // namespace cables
