// Part files: `.pkg` holds a STEP (AP214) model with the names and colours of
// its parts (and of single faces); `.pkgc` holds the same STEP text
// gzip-compressed. Connector and component models from any CAD system can so
// be catalogued. Writes are atomic (a temporary file, then a rename).
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// An sRGB colour, each component in [0, 1].
struct PartColor {
  double r = 0, g = 0, b = 0;
};

struct PartFileItem {
  std::string name;
  TopoDS_Shape shape;
  std::optional<PartColor> color;
  // Faces of shape with a colour of their own.
  std::vector<std::pair<TopoDS_Face, PartColor>> face_colors;
};

// Writes the items as one file; the extension (.pkg or .pkgc) chooses the
// form. GeometryError names the file when it cannot be written.
void write_part_file(const std::filesystem::path& file, const std::vector<PartFileItem>& items);
// The top-level parts of a part file with their names and colours;
// GeometryError names the file when it is missing, damaged or not a part
// file. The file is read in a child process: a translator that crashes on it
// never takes this process along.
std::vector<PartFileItem> read_part_file(const std::filesystem::path& file);

}  // namespace host
