// The build of a cable into a solid part or an assembly: kro-build-rigid-cable
// with its parameter check and the cable state made from its arguments.
#pragma once

#include <optional>
#include <string>

#include "host/plugin/lisp.h"

namespace cables {

void register_build_functions();

// The arguments of kro-build-rigid-cable for a native caller (the main
// dialog): an entry left unset is a keyword not given.
struct BuildRequest {
  lisp::Ref cable;
  std::optional<lisp::Ref> build_method, shape_params, wire_feedback, conn1_data, conn2_data, cable_color, comp_list,
      part_number, builder;
};

// kro-build-rigid-cable: the built cable object, or NIL when the build
// refused or failed (it has said why, and the model is as it was).
LAOBJ* build_rigid_cable(const BuildRequest& request);

// Why a build would refuse to sweep the section of shape_params (:uid,
// :angle, :params) along the path of wire (a path preview of the points
// table), in the build's own words ("The cable cannot be built: ..."):
// the path turns back on itself, a bend or curve too tight for the
// section, a path that would pass through itself. Empty when the sweep
// makes the solid, and where the build refuses before it sweeps (no
// section drawn, none at the path's start: the build names those itself).
// Tried on a scratch copy of the model: nothing is built or shown.
std::string sweep_refusal(LAOBJ* wire, LAOBJ* shape_params);

}  // namespace cables
