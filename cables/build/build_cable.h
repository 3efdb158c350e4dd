// The build of a cable into a solid part or an assembly: kro-build-rigid-cable
// with its parameter check and the cable state made from its arguments.
#pragma once

namespace cables {

void register_build_functions();

}  // namespace cables
