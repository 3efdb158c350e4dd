// What the main cable dialog advises about the cable's bend radius when it
// opens a stored cable: whether a radius builds the cable's bends as its
// points stand, the radii to try, and what OK does with the cable as stored
// (builds it, or refuses it naming a radius its points build at).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cables/preview/laid_path.h"
#include "host/plugin/laobj.h"

namespace cables::main_dialog {

// The farthest the section reaches toward the centre of a bend of the path
// (reaches: toward each point's, as bend_reaches tells them), at the
// corners it turns at: the reach a radius every bend takes must pass.
double farthest_bend_reach(const LaidPath& laid, const std::vector<double>& reaches);
// Whether the cable builds its bends at radius along the points table as it
// is (reach: the farthest the section reaches toward a bend's centre).
bool radius_builds(LAOBJ* radius, double reach);
// Whether a build makes the cable with every bend at radius (mm), along the
// points table as it is: the path laid at that radius on a scratch copy of
// the model makes every bend, and (swept) the section swept along it makes
// the solid. Asks nothing of the radius field (radius_builds does).
bool path_builds_at(double radius, bool swept);
// radius_builds() and path_builds_at() in one: the field takes the radius,
// and the rules' own check wire, laid at it, makes every bend and (swept)
// the solid.
bool radius_builds_whole(double radius, double reach, bool swept);
// The same with the points given their own radii as radii has them (1-based
// point, radius), the other rows as they are.
bool path_builds_along(const std::vector<std::pair<long long, double>>& radii, bool swept);
// The same along a points-rad list (a candidate path a check builds from).
bool path_builds_with(LAOBJ* points_rad_list, bool swept);
// The radii to try for a cable whose bend radius nothing told, smallest first.
std::vector<double> radii_to_try(double reach);
// What OK does with the cable the dialog holds: ". Build or OK builds it
// <how>", or why OK refuses it as it is and a radius its points build at.
std::string what_ok_does(const std::string& how);

}  // namespace cables::main_dialog
