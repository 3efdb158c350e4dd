// Workplanes as the sweep reads them: the plane in model coordinates and the
// 2D geometry drawn on it (see workplanes.cpp for the Lisp commands).
#pragma once

#include <gp_Ax3.hxx>

#include "host/geometry/sketch.h"
#include "host/model/model.h"

namespace host {

// The workplane's plane in model coordinates (origin, normal, x axis).
gp_Ax3 workplane_frame(const Path& workplane);
// The workplane's 2D geometry, or null.
const Sketch* sketch_of(const Contents& workplane);

}  // namespace host
