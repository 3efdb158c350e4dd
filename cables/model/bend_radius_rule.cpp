#include "cables/model/bend_radius_rule.h"

#include <cmath>

#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/lisp.h"

namespace cables {

RadiusFault bend_radius_fault(LAOBJ* radius) {
  if (!lisp::is_real(radius) || std::isnan(lisp::to_double(radius))) return RadiusFault::not_a_number;
  // Zero keeps the corners sharp; a radius below it bends nothing.
  if (lisp::to_double(radius) < 0.0) return RadiusFault::negative;
  // A bend tighter than the narrowest section a cable is drawn with takes no
  // cable round it (and the tightest the kernel cannot make at all): it would
  // be kept, then refused at every build.
  if (lisp::to_double(radius) > 0.0 && lisp::to_double(radius) < host::kNarrowestSection) return RadiusFault::too_tight;
  // A bend no larger than the space the path's points may take: a radius
  // beyond it makes arcs the kernel cannot evaluate, and lengths that no
  // field can show.
  if (!host::within_working_extent(lisp::to_double(radius))) return RadiusFault::beyond_extent;
  return RadiusFault::none;
}

std::string bend_radius_clause(LAOBJ* radius) { return bend_radius_clause(bend_radius_fault(radius)); }

std::string bend_radius_clause(RadiusFault fault) {
  switch (fault) {
    case RadiusFault::none:
      return {};
    case RadiusFault::not_a_number:
      return "is not a number";
    case RadiusFault::negative:
      return "is below 0";
    case RadiusFault::too_tight:
      return "is tighter than the narrowest section a cable is drawn with";
    case RadiusFault::beyond_extent:
      return "reaches beyond the modeler's working extent";
  }
  return {};
}

std::string bend_radius_problem(LAOBJ* radius) {
  switch (bend_radius_fault(radius)) {
    case RadiusFault::none:
      return {};
    case RadiusFault::not_a_number:
      return "The bend radius is not a number: enter a positive radius";
    case RadiusFault::negative:
      return "The bend radius is below 0: enter a positive radius";
    case RadiusFault::too_tight:
      return "The bend radius must be 0 (a sharp corner) or at least " +
             length_at_least_with_unit(host::kNarrowestSection) +
             ", the narrowest section a cable is drawn with: enter 0 or a larger radius";
    case RadiusFault::beyond_extent:
      return "The bend radius reaches beyond the modeler's working extent: " + working_extent_text() +
             "; enter a smaller radius";
  }
  return {};
}

LAOBJ* radius_for_empty_row(LAOBJ* cable_radius) {
  return bend_radius_fault(cable_radius) == RadiusFault::none ? cable_radius : lisp::nil();
}

}  // namespace cables
