// The move a refused clash names ("move point 5 to x,y,z and point 6 to
// x,y,z: select both and type ..."), carried out on a path's points as a person types it, for tests
// that follow the advice.
#pragma once

#include <array>
#include <regex>
#include <string>
#include <vector>

namespace test {

// Moves the two points the text names (1-based) to the places it names,
// typed in a unit of mm_per_unit mm; false where it names no such move.
inline bool follow_clash_move(const std::string& text, std::vector<std::array<double, 3>>& points,
                              double mm_per_unit = 1) {
  static const std::string place = "(-?[0-9.e+-]+),(-?[0-9.e+-]+),(-?[0-9.e+-]+)";
  static const std::regex move("move point (\\d+) to " + place + " and point (\\d+) to " + place + "(:|$)");
  std::smatch m;
  if (!std::regex_search(text, m, move)) return false;
  for (int at : {1, 5}) {
    const std::size_t k = std::stoul(m[at]) - 1;
    if (k >= points.size()) return false;
    for (int i = 0; i < 3; ++i) points[k][static_cast<std::size_t>(i)] = std::stod(m[at + 1 + i]) * mm_per_unit;
  }
  return true;
}

}  // namespace test
