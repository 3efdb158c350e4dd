// The cable's cross-section on the profile workplane "/rigid_cable_wp".
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin/laobj.h"

namespace cables {

void register_profile_functions();

// Draws the shape's profile at the path's first point, looking along the
// path (the shape function's message shown when it fails): T, or NIL.
// Lisp: kro-draw-profile and kro-preview-shape (&key shape-uid shape-angle
// shape-params origin dir).
LAOBJ* draw_profile(LAOBJ* shape_uid, LAOBJ* angle, LAOBJ* params);

// Why the shape uid cannot draw its section at params (the size as shape
// parameters, internal units), in the cable's words; NIL when it draws it,
// or when the shape has no function. The section is drawn on a trial
// profile at the origin on a scratch copy of the model (the model stays as
// it was); nothing is shown. The shape's own message when its function refuses the
// size, else what to try.
LAOBJ* section_refusal(LAOBJ* uid, LAOBJ* params);

// The area (mm²) of the section the shape uid draws at params, and how far
// its centroid lies from the path: drawn on a trial profile as
// section_refusal() draws it, on a scratch copy of the model. Nothing when the shape draws no section at that size.
struct SectionArea {
  double area = 0;
  double off_centre = 0;
};
std::optional<SectionArea> section_area(LAOBJ* uid, LAOBJ* params);

// The profile workplane, or NIL when there is none.
LAOBJ* profile_workplane();

// How far the cable's section reaches from the path: the figure every bend
// and curve of the path must be wider than for the cable to build. Read
// from the profile workplane where it was drawn last for the cable's shape
// and size, else from the cable's size drawn on a trial profile on a
// scratch copy of the model; 0 where the cable has no shape or size, or its shape draws none.
double section_reach();
// Whether the profile workplane stands with the cable's own shape and size.
bool profile_is_cables();

// How far the cable's section reaches toward the centre of the bend at each
// inner point of a path of straight legs through points (model coordinates,
// in the path's order): the section as a build draws it (the cable's shape,
// size and profile angle, at the first point, facing along the first leg
// of some length) carried along the legs as the sweep carries it, measured
// as the sweep measures it; one entry for each inner point, nothing where
// the path does not turn there (or turns straight back) or no leg of some
// length leaves it (points at one place make no leg). Drawn on a trial
// profile on a scratch copy of the model; empty where the cable draws no
// section there or the path has no corner after a leg of some length.
std::vector<std::optional<double>> section_corner_reach(const std::vector<std::array<double, 3>>& points);

// The widest size of the catalog of the cable's shape whose section reaches
// less far from the path than radius (so that a bend or curve of that radius
// fits it), as a person types it; empty when the catalog holds none. The
// catalog's sizes are measured when the cable's profile is drawn (again
// after the catalog changes): until then no size is named.
std::string size_narrower_than(double radius);

// The widest size of the catalog of the cable's shape narrower than the
// cable's own that fits, as a person types it (empty when none does): each
// is drawn in turn on a trial profile placed at origin facing dir (the
// path's first point and direction) and turned by the cable's shape angle,
// and fits is asked while it stands on the profile workplane, with how far
// it reaches from the path; all on a scratch copy of the model.
std::string widest_size_fitting(LAOBJ* origin, LAOBJ* dir, const std::function<bool(double reach)>& fits);

}  // namespace cables
