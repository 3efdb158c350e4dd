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

}  // namespace cables
