// The merge dialog rigid_cable_merge_curve: a range of path rows folded into
// one spline row, handed back to the calling dialog as the new full
// points-rad list; the dialog itself writes neither the table nor the model.
#pragma once

namespace cables {

void declare_merge_curve_dialog();

}  // namespace cables
