// Colours: the host's colour integer packs red, green and blue (0..255 each)
// as 0xRRGGBB; an RGB vector holds them as reals 0..1 in a gpnt3d.
//
// Lisp (OLI): (host-rgb-to-color rgb) -> integer, (host-color-to-rgb integer) -> gpnt3d.
#pragma once

#include <optional>

#include "host/geometry/points.h"

namespace host {

// Nothing when a component lies outside 0..1.
std::optional<long> rgb_to_color(const Point3& rgb);
// Nothing outside 0..0xFFFFFF.
std::optional<Point3> color_to_rgb(long color);

}  // namespace host
