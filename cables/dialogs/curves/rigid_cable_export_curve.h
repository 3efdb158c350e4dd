// The export dialog rigid_cable_export_curve: the path between two rows
// written as wire geometry into an empty part or a new one. The export runs
// at a model checkpoint: a wire that could not be built returns the model to
// it and says so, and the dialog stays open (a program's call ends with the
// value :error); the points table and the cable are never changed.
#pragma once

#include <string>
#include <vector>

namespace cables {

void declare_export_curve_dialog();

// A curve the dialog exported: the pathname of the part it was drawn into,
// and whether the export made that part from a typed name.
struct CurveExported {
  std::string part;
  bool made_part = false;
};

// The curves exported since the last take, in their order; the list is
// then empty. The cable dialog takes them at its checkpoints (a checkpoint
// keeps them) and names those its ending takes back.
std::vector<CurveExported> take_curves_exported();
// Whether a curve was exported since the last take.
bool any_curve_exported();

}  // namespace cables
