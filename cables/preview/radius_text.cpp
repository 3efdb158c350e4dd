#include "cables/preview/radius_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cables/model/point_text.h"

namespace cables {

// The radius written as text (shown: its value, mm) moved by step places of
// the writer's last (the tenth after the point, or the fifteenth
// significant digit where that comes first), written as the writer writes
// it; shown becomes the value of the text answered.
std::string place_off(const std::string& text, double* shown, int step) {
  const double written = std::strtod(text.c_str(), nullptr);
  if (!(written > 0) || !(*shown > 0) || text.find_first_of("eE") != std::string::npos) return text;
  const int whole = written >= 1 ? static_cast<int>(std::floor(std::log10(written))) + 1 : 1;
  const double place = std::pow(10.0, -std::min(10, 15 - whole));
  return length_at_most((written + step * place) * (*shown / written), shown);
}

// The radius found to fit (fits) as written for a person to type: the
// writer keeps a hair's noise from moving a whole place; the radius found
// is no noise: one its last place above it is written a place lower, so
// that the radius named is one that was found to fit (found: the radius
// the corner's fillet answered; fits may be kept lower by the rules).
std::string radius_written(double fits, double found, double* shown) {
  std::string text = fits > 0 ? length_at_most(fits, shown) : std::string();
  if (fits == found && *shown > fits && text.find_first_of("eE") == std::string::npos) {
    const std::size_t dot = text.find('.');
    const int places = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    text =
        length_at_most(*shown - 0.5 * std::pow(10.0, -places) * (*shown / std::strtod(text.c_str(), nullptr)), shown);
  }
  return text;
}

// One last written place above a radius written as text (shown: its value).
double place_above(const std::string& text, double shown) {
  const std::size_t dot = text.find('.');
  const int places = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  const double written = std::strtod(text.c_str(), nullptr);
  return (written + std::pow(10.0, -places)) * (written > 0 ? shown / written : 1.0);
}

}  // namespace cables
