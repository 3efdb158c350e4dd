// The measures a refusal of the sweep names, as the sweep found them. The
// refusal's text writes them for a person, to six digits; a caller that
// names a limit or a place from them (the cable's advice) takes the numbers
// themselves, so that what it names is the limit the sweep holds to.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace host {

struct SweepMeasures {
  std::string text{};  // the refusal's text these belong to
  // How far the profile reaches from the path where it was refused: toward
  // the centre of the bend there (a bend, a sharp corner), else its whole
  // extent (a curve); 0 where the text names none.
  double reach = 0;
  double radius = 0;                            // the bend's radius, or the tightest radius the curve turns at
  double length = 0;                            // the curve's length (a spline too long for its turn)
  double apart = 0;                             // how far apart the stretches that meet are to lie (more than this)
  std::vector<std::array<double, 3>> places{};  // the places the text names, in its order, in model coordinates
};

}  // namespace host
