// Rounding the corner where two edges of a wire body meet with a circular
// arc of a given radius (lines, arcs and splines alike). Both edges are
// trimmed in place (same objects, same attributes) and the arc becomes a new
// edge between them. An edge whose whole length the arc needs leaves the
// body, so two arcs meet directly.
//
// The arc is tangent to both edges exactly when they lie in one plane near
// the corner (always for two lines); edges that twist out of that plane by
// more than kFilletTwistTolerance are refused, as is a radius that does not
// fit the edges. Every refusal is a FilletError naming the corner and the
// cause the computation found: an edge shorter than the trim the arc needs,
// an edge that leaves the plane of the corner near it, a curved edge that
// turns tighter than the arc near the corner, or none of these.
#pragma once

#include <optional>

#include "host/geometry/wire_body.h"
#include "host/plugin/fillet_refusal.h"

namespace host {

// How far (radians) the arc's end tangent may differ from the edge's.
inline constexpr double kFilletTwistTolerance = 1.0e-3;

class FilletError : public GeometryError {
 public:
  FilletError(const std::string& text, FilletRefusal why) : GeometryError(text), refusal(why) {}
  FilletRefusal refusal;
};

// Why a fillet was refused: a FilletError's cause, none known for any other
// failure of the geometry.
inline FilletRefusal refusal_of(const GeometryError& e) {
  const auto* fillet = dynamic_cast<const FilletError*>(&e);
  return fillet ? fillet->refusal : FilletRefusal{};
}

struct FilletSetup {
  EdgePtr first, second;
  bool first_corner_at_end;   // the corner is at the first edge's end (else its start)
  bool second_corner_at_end;  // likewise for the second edge
  gp_Pnt corner;
};

// Where the two edges meet at corner: each must have an end there (within
// the resolution). pick1 and pick2 lie on the part of each edge that remains;
// they decide only for an edge closed at the corner. Nothing when the edges
// do not meet at corner or one has no curve.
std::optional<FilletSetup> fillet_setup(const EdgePtr& first, const EdgePtr& second, const gp_Pnt& corner,
                                        const gp_Pnt& pick1, const gp_Pnt& pick2);

// Rounds the corner in body (which must hold both edges) and answers the new
// arc edge, running from the first edge to the second. Throws FilletError.
EdgePtr fillet_create(WireBody& body, const FilletSetup& setup, double radius);

// The refusal of the last fillet k2::k2-fillet-curve-create answered NIL for.
const FilletRefusal& last_fillet_refusal();
void set_last_fillet_refusal(const FilletRefusal& refusal);

}  // namespace host
