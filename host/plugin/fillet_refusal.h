// Why the kernel refused to round a corner with a fillet: what its fillet
// computation found, so that a caller tells a person the cause the corner
// has, never one guessed from its chords.
#pragma once

namespace host {

struct FilletRefusal {
  enum class Why {
    other,           // no fillet fits, for no cause named below (or none was found)
    legs_too_short,  // an edge is shorter than the trim the fillet needs of it
    out_of_plane,    // an edge leaves the plane of the corner near it: no circular fillet is tangent to both
    tighter_curve,   // a curved edge turns tighter than the fillet near the corner
    doubles_back,    // a curved edge turns back along the way the path came before the fillet could touch it
  };
  Why why = Why::other;
  double radius = 0;        // the fillet's radius
  double need = 0;          // legs_too_short: the trim the fillet needs, from the corner
  double leg = 0;           // legs_too_short: the length of the edge shorter than that
  double curve_radius = 0;  // tighter_curve: the tightest radius the edge turns at near the corner
  // tighter_curve, and other or legs_too_short at a corner with a curved edge: the
  // largest radius found to fit the corner as it is (a smaller one fits
  // too); 0 where none was found or none was looked for.
  double fits = 0;
  // Whether the radii that fit the corner were looked for (a corner with a
  // curved edge): with fits 0, none fits it.
  bool looked = false;
  // Whether a radius above fits was found to fit too: fits is then a radius
  // that fits, not the largest (the radii that fit are no one range).
  bool fits_above = false;
};

// The width (mm) of the trials that find `fits`: the largest radius that
// fits lies less than this above it.
inline constexpr double kFilletSearchWidth = 1e-12;

// Lives while a trial asks only whether fillets are made, not which radii
// would fit where one is refused: a fillet refused beside a curve then
// does not look for them (its refusal says why, with fits 0 and looked
// false). Whether a fillet is made is the same either way.
class FitsUnsought {
 public:
  FitsUnsought();
  ~FitsUnsought();
  FitsUnsought(const FitsUnsought&) = delete;
  FitsUnsought& operator=(const FitsUnsought&) = delete;
};
// Whether a FitsUnsought lives.
bool fits_unsought();

}  // namespace host
