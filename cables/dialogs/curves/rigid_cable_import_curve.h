// The import dialog rigid_cable_import_curve: picked edges (3D or workplane
// edges) that form one open chain become path rows, inserted before a row,
// appended, or replacing a range of rows; the dialog shows the new path as a
// preview checked by the design rules and hands the new full points-rad
// list back to the calling dialog, which writes it into the points table.
//
// Sound where a careless import goes wrong: an edge the tools cannot
// interpolate is refused when picked, an accuracy must be a positive
// number, and Replace without an end row orients and splices as Insert.
#pragma once

namespace cables {

void declare_import_curve_dialog();

}  // namespace cables
