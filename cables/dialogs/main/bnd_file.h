// Bend-data files (".BND"): fixed-column text that describes a cable by its
// part number, diameter, bend radius, connectors, path points and shape.
//
// Reading is in two steps. The whole file is parsed and every value checked
// first, without the Lisp reader and without touching anything
// (parse_bnd_file): each number converted to mm and found finite, each point
// inside the modeler's working extent, the bend radius one a file can hold
// and the bend radius field takes, the shape registered and its size one a
// typed size could be (inside the catalog's range, and drawn by the shape's
// own function). A file that fails any of these is refused with one message
// "file:line: reason" and nothing changes. A value the dialog would refuse
// but whose loss leaves the rest of the file whole is left out alone, and
// named with its line when the file is read: a connector the catalog of the
// file's shape and size does not hold (that end takes no connector), a point
// at the place of the point before it in the path (the path goes on without
// it, as a point typed there is refused), a shape rotation the cable cannot
// keep (the profile is not turned). Only a clean file is applied
// (read_bnd), in one step: the cable state and the points table first, the
// main dialog's fields next, and the path preview, the length and the build
// state are rebuilt last, so they see the file's radius and connectors.
//
// The file, columns counted from 0, both ends included:
//   line 1      52 asterisks
//   B           part number (4-28, "Rev" splits off the revision), diameter in inches (33-)
//   C           bend radius (4-15): below 2 inches, else mm and the points that follow in mm
//   E / G       connector of end 1 / end 2 (13-26)
//   P           points x (5-18) y (19-32) z (33-), one a line, ended by "XXX"
//   R           two point lines: new first and last points of the path
//   S           shape id; its parameters (:key number ...) in mm; rotation or "XXX"
// Lengths are inches until a C record switches to mm.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::dialogs {
class DialogRun;
}

namespace cables {

void register_bnd_file_functions();

// ---------------------------------------------------------------- the parsed file

struct BndPoint {
  double x = 0, y = 0, z = 0;  // mm
  // The bend radius the row gets (mm): the file's radius in force when the
  // line was read, or none when no C record came before it (the cable's).
  std::optional<double> rad;
};

struct BndShape {
  std::string uid;
  std::vector<std::pair<std::string, double>> params;  // keyword names upper case, mm
  std::string written;                                 // the size as the file wrote it, for messages
  std::optional<double> rotation;                      // radians; none for "XXX"
};

// What a clean file gives; unset members are what the file does not carry.
struct BndContents {
  std::optional<std::string> part_number, part_rev;
  std::optional<double> diameter;  // mm
  std::optional<double> bend_rad;  // mm, the last C record's
  std::optional<std::string> conn1, conn2;
  // The whole table when a P record came (R records after it folded in).
  std::optional<std::vector<BndPoint>> rows;
  // The first and last points of an R record on the table as it stands
  // (no P record in the file); an end left out (a repeat of its neighbour)
  // stays as the table has it.
  std::optional<std::pair<std::optional<BndPoint>, std::optional<BndPoint>>> ends;
  std::optional<BndShape> shape;      // always set in a clean file
  bool shape_is_default = false;      // no S record: the default shape at the B diameter
  std::vector<std::string> warnings;  // "file:line: ..." for lines outside records
  // "file:line: ..." for each value left out (or replaced by none), in words.
  std::vector<std::string> left_out;
};

// What the parse needs to know of the cable as it stands: the rows of the
// points table (an R record needs two) and the registered shapes.
struct BndContext {
  long long table_rows = 0;
  // Empty for a registered shape whose columns hold the parameters, else the
  // reason; about_params tells whether it is about the parameters' line.
  std::function<std::string(const BndShape&, bool& about_params)> check_shape;
  // The shape of a file without an S record, and its one size column (none:
  // that shape is not registered, or its size is not one value).
  std::string default_shape_uid = "Rigid-Cable-Diameters";
  std::optional<std::string> default_shape_key;
  // Empty when the file's shape takes its size as it takes a typed one, else
  // the reason (the size outside the catalog's range, or one the shape's
  // function does not draw). Asked once, of the shape the whole file gives.
  std::function<std::string(const BndShape&)> check_size;
  // A point (mm) as messages show it; none: "x,y,z mm".
  std::function<std::string(double x, double y, double z)> point_text;
  // The working extent as messages name it; none: in mm.
  std::function<std::string()> extent_text;
  // The bend radius rule (mm) as a clause after the radius ("is below 0");
  // empty when the bend radius field takes it. None: not asked.
  std::function<std::string(double mm)> radius_clause;
  // Why the connector name cannot be one of a cable of shape at the file's
  // size, as a clause after the name; empty when the catalog holds it. None:
  // not asked. Asked once the whole file gave its shape.
  std::function<std::string(const BndShape&, const std::string& name)> check_connector;
  // Why radians cannot be the profile's rotation, for a person, as the
  // shape angle field refuses it; empty when the cable keeps it. None: not
  // asked.
  std::function<std::string(double radians)> check_rotation;
  // The point (1-based row) of the points table as it stands; none when the
  // row has no point. None: an R record's ends are not compared with it.
  std::function<std::optional<BndPoint>(long long row)> table_point;
  // Why a point cannot follow the row `row` (1-based) it repeats, in the
  // words a typed point is refused with; none: "the point ... already exists
  // at row N".
  std::function<std::string(const BndPoint&, long long row)> repeat_text;
};

struct BndParse {
  bool ok = false;
  std::string error;  // "file:line: reason" (or "file: reason" when no line is read)
  BndContents contents;
};

// Parses text as the file named name (for messages only).
BndParse parse_bnd_text(const std::string& name, const std::string& text, const BndContext& context);
// Opens and parses a file: an empty name, a missing, unreadable or oversized
// file or a directory is refused (an empty name without any I/O).
BndParse parse_bnd_file(const std::string& file_name, const BndContext& context);
// The context of the cable as it stands (the points table and the catalogs).
BndContext current_bnd_context();

// ---------------------------------------------------------------- reading into the cable

// Reads a file into the cable: parse, then (only for a clean file) the cable
// state and the points table, the dialog's fields when a run is given, the
// fields a file does not carry back to their defaults, the dialog's values
// saved, the preview and length rebuilt, "Finished Reading BND file ..."
// shown and the usage logged. A refused file shows its message and changes
// nothing. Answers whether the file was read.
bool read_bnd(host::dialogs::DialogRun* run, const std::string& file_name);

// The after-input handler of the main dialog's field bnd_file: reads the
// file named by the first element of the field's value; the build is needed
// again only when it was read. An empty name is no file chosen: nothing
// happens (so the field's check may pass "").
void bnd_file_after_input(host::dialogs::DialogRun& run);
// The after-input handler of write_bnd: shows the violated design rules, then
// writes (write-bnd-file, by name) the file named by the first element of
// the field's value; nothing for an empty name (the field's check refuses
// one: write_bnd_name_problem).
void write_bnd_after_input(host::dialogs::DialogRun& run);
// Why name cannot be the name of a BND file to write, for a person; empty
// when it can. The field write_bnd and write-bnd-file refuse alike.
std::string write_bnd_name_problem(const std::string& name);

// ---------------------------------------------------------------- writing

// Writes the cable (the points table and the cable state) as a bend-data
// file that reads back to the same table, shape, size, radius, connectors
// and part number: B, C, E, G, S, then P. Refused with a message, and the
// file untouched, when the cable cannot be written so (an arc or spline
// segment, a row with a radius of its own, a name too long for its field, a
// text no model holds as a name (one with a NUL), a shape parameter that is
// not a number, a coordinate too large for its field); the text is read
// back as read_bnd reads a file first, and one it refuses, or reads
// without a value, is not written either. The file is written whole
// through a temporary file and a rename. A value no text in its columns
// reads back as is named when the file is written (bnd_text_of_cable).
// Answers whether it was written.
bool write_bnd_file(const std::string& file_name);

// The text write_bnd_file would write, or the reason it cannot (empty
// text); changed names, in words, each value that reads back otherwise than
// the cable has it because no text its columns hold reads back as it is (a
// bend radius below 2 mm, written in inches: 1.5 mm reads back as
// 1.49999999974 mm). The units are chosen so that as few values as can be
// are changed: none where the columns allow.
struct BndText {
  std::string text;
  std::string error;
  std::vector<std::string> changed;
};
// file_name names the file in the reasons.
BndText bnd_text_of_cable(const std::string& file_name);

}  // namespace cables
