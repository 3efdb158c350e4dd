// The build's sweep tried on scratch geometry: what an opening tells of OK
// before the person asks for it.
#pragma once

#include <optional>
#include <string>

#include "host/plugin/lisp.h"

namespace cables {

// Why a build would refuse to sweep the section of shape_params (:uid,
// :angle, :params) along the path of wire (a path preview of the points
// table), in the build's own words ("The cable cannot be built: ..."):
// the path turns back on itself, a bend or curve too tight for the
// section, a path that would pass through itself. Empty when the sweep
// makes the solid, and where the build refuses before it sweeps (no
// section drawn, none at the path's start: the build names those itself).
// Tried on a scratch copy of the model: nothing is built or shown.
std::string sweep_refusal(LAOBJ* wire, LAOBJ* shape_params);

// Whether the solid body (a cable's own solid, a part) ends at the path's
// first point in the face the build's sweep of shape_params (:uid, :angle,
// :params) along wire makes there: the box of that face in model space,
// within a thousandth of a millimetre, against the one of the sweep tried
// on scratch geometry. A section turned another way (a flat cable's
// profile angle) ends in another box. Nothing where body has not one face
// through that point (its end set back by a connector, no solid), or the
// sweep tried makes none.
std::optional<bool> start_face_as_swept(LAOBJ* body, LAOBJ* wire, LAOBJ* shape_params);

// Whether that sweep makes the solid (or the build refuses before it
// sweeps): the same trial, its refusal not put in words.
bool sweep_builds(LAOBJ* wire, LAOBJ* shape_params);

}  // namespace cables
