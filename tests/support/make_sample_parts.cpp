// Writes the sample part files into a directory (default: the source tree's
// share/lumo_cables/parts/): make_sample_parts [directory]
#include <filesystem>
#include <iostream>

#include "host/geometry/curve.h"
#include "tests/host/geometry/sample_parts.h"

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? argv[1] : SOURCE_ROOT "/share/lumo_cables/parts";
  try {
    std::filesystem::create_directories(dir);
    for (const samples::SampleFile& f : samples::files()) {
      host::write_part_file(dir / f.name, f.items());
      std::cout << (dir / f.name).string() << "\n";
    }
  } catch (const host::GeometryError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
