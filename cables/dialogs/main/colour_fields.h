// The main cable dialog's colours and shape angle: a colour recolours the
// faces of its feature of the built cable at once ("SR_Cable" for the cable,
// "Conn1" and "Conn2" for the connectors) and is written into the cable
// state and the stored cable data; "none" from the colour chooser means the
// configured default colour of that field. The shape angle turns the
// profile preview by the change from the stored angle.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::DialogRun;

// Recolours the faces of the feature of the cable part being edited and
// rewrites the attribute entry of comp (:cable_col, :conn1_col, :conn2_col).
// False when the faces refused the colour (the host said why): the record
// then keeps the colour the faces show.
bool change_cable_color(LAOBJ* feature, LAOBJ* comp, LAOBJ* color);
// The stored colours of the cable state shown on the faces of the cable part
// being edited: a feature none of whose faces shows its colour (the record
// changed after the build) is recoloured, as a colour field does. OK calls
// it where it builds nothing. Says whether it recoloured any, and whether
// faces refused a colour (OK then builds the cable in its colours).
struct ColoursShown {
  bool recoloured = false;
  bool refused = false;
};
ColoursShown apply_colours_to_faces();
// The stored colours of the cable state that none of the faces of their
// item shows (the cable's, a connector's, a component's), each as a person
// names it ("the colour 65280 of component 1 (clip) (its faces show 255)"),
// in that order: what apply_colours_to_faces() paints.
std::vector<std::string> colours_not_shown();
// The opening names the stored colours colours_not_shown() finds, where the
// cable is due for no build (a build paints them); OK paints them.
void stored_colours_weighed();
// After-input of a colour field (var "cable_col", "conn1_col", "conn2_col").
void after_colour(DialogRun& run, const char* var);
// The configured default colour of a colour field.
LAOBJ* default_colour(const char* var);
void after_shape_rot(DialogRun& run);

}  // namespace cables::main_dialog
