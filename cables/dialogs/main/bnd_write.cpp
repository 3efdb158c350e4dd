// Writing a cable as a bend-data file that reads back to the same cable:
// B, C, E, G, S, then P, written whole through a temporary file. Each
// number is written as the text that reads back as it is, where its columns
// hold one; the units are chosen so that as many do as can, and a value no
// text in its columns reads back as is named when the file is written.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "cables/dialogs/main/bnd_file.h"
#include "cables/dialogs/main/bnd_records.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "frame/number_text.h"
#include "host/plugin/model_texts.h"

namespace cables {
namespace {

using namespace bnd;

// Where the file's lengths stand. A C record of 2 or more is in mm and puts
// the points that follow in mm; one below 2 is in inches. So the radius and
// the points are both in mm, both in inches, or, after a first C record of
// 2 mm, the radius in inches and the points in mm.
enum class Units { mm, inches, inches_after_mm };

// Widths of the columns a number is written in.
constexpr std::size_t kRadiusWidth = 12, kCoordinateWidth = 13, kLastCoordinateWidth = 40;

// The text of v (mm) in a field of width characters read in mm times
// factor: one that reads back as v where one fits, else the nearest that fits.
std::optional<std::string> number_text(double v, double factor, std::size_t width) {
  if (std::optional<std::string> exact = read_back_text(v, factor, width)) return exact;
  return fitted(v / factor, width);
}

double coordinate(LAOBJ* point, const char* accessor) { return lisp::to_double(frame::call(oli(accessor), {point})); }

void display_value(LAOBJ* text) { frame::call(frame::sym("FRAME2", "DISPLAY-VALUE"), {text}); }

std::string pad_right(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

bool is_marker_free(const std::string& s) {
  for (const char* marker : {"Rev", "REV", "rev"})
    if (s.find(marker) != std::string::npos) return false;
  return true;
}

bool printable_name(const std::string& s) {
  for (char c : s)
    if (c == '\n' || c == '\r' || c == '\t') return false;
  return true;
}

// The reason of a reading's "file:line: reason".
std::string reason_of(const std::string& said, const std::string& file_name) {
  if (said.rfind(file_name + ":", 0) != 0) return said;
  std::size_t at = file_name.size() + 1;
  while (at < said.size() && said[at] >= '0' && said[at] <= '9') ++at;
  if (at > file_name.size() + 1 && said.compare(at, 2, ": ") == 0) return said.substr(at + 2);
  return said;
}

std::string text_of(LAOBJ* value) {
  if (lisp::is_string(value)) return lisp::to_utf8(value);
  if (lisp::is_nil(value)) return {};
  return lisp::princ(value);
}

struct Writer {
  std::ostringstream out;
  std::string error;
  std::vector<std::array<double, 3>> written;  // the points, mm, in the order written

  bool refuse(std::string reason) {
    error = std::move(reason);
    return false;
  }

  // A text the file names as the model keeps it: one a model cannot hold
  // as a name is refused, as the reader refuses it.
  bool kept_text(const char* what, const std::string& text) {
    if (std::string why = host::model_name_problem(text); !why.empty())
      return refuse(std::string("The ") + what + " " + host::text_as_read(text) +
                    " cannot be written in a BND file: " + why);
    return true;
  }

  bool name_field(const char* what, const std::string& name, std::size_t width, std::string& field) {
    if (!kept_text(what, name)) return false;
    std::string t = trim(name);
    if (t != name || !printable_name(t))
      return refuse(std::string("The ") + what + " " + host::text_as_read(name) +
                    " has blanks at its ends or a line break");
    if (t.size() > width)
      return refuse(std::string("The ") + what + " " + host::text_as_read(name) + " is longer than its field of " +
                    std::to_string(width) + " characters in a BND file");
    field = t;
    return true;
  }

  bool coordinate_field(double v, double factor, std::size_t width, std::string& text) {
    std::optional<std::string> s = number_text(v, factor, width);
    if (!s) return refuse("The coordinate " + length_as_typed(v) + " is too large for its field in a BND file");
    text = *s;
    return true;
  }

  bool part(LAOBJ* shape_params) {
    std::string number = text_of(get_kro_var(kw("PART_NUMBER")));
    std::string rev = trim(text_of(get_cable_var(kw("PART_REV"))));
    if (number.empty()) return true;  // no part number: no B record
    if (!kept_text("part number", number) || !kept_text("revision", rev)) return false;
    if (!is_marker_free(number))
      return refuse("The part number " + host::text_as_read(number) +
                    " holds a revision marker (Rev, REV or rev), which a BND file would split it at");
    // The marker follows the number at once: what stands before it, blanks
    // included, reads back as the part number.
    bool marker = !rev.empty() || (!number.empty() && blank(number.back()));
    std::string text = marker ? number + "Rev" + (rev.empty() ? "" : " " + rev) : number;
    std::string field;
    if (!name_field("part number and revision", text, 25, field)) return false;
    // The diameter of the B record: the size's diameter, else its first value.
    LAOBJ* d = lisp::plist_get(shape_params, kw("DIAMETER"));
    if (!lisp::is_real(d)) d = lisp::plist_get(shape_params, kw("CABLE_DIA"));
    if (!lisp::is_real(d)) d = lisp::car(lisp::cdr(shape_params));
    // In inches, as the text that reads back as the diameter in mm where one does.
    double diameter = lisp::is_real(d) ? lisp::to_double(d) : 0.0;
    std::optional<std::string> inches = read_back_text(diameter, kInch, 64);
    out << "B\n    " << pad_right(field, 25) << "    " << (inches ? *inches : shortest(diameter / kInch)) << "\n";
    return true;
  }

  // The radius in mm (at least 2 mm) or in inches (below 2 inches), and
  // the factor of the points that follow.
  bool radius(double rad, Units units, double& factor) {
    if (!(rad >= 0) || !std::isfinite(rad))
      return refuse("The bend radius " + length_as_typed(rad) + " cannot be written");
    bool in_mm = units == Units::mm;
    if (in_mm && rad < 2.0) return refuse("A bend radius below 2 mm is written in inches");
    std::optional<std::string> s = number_text(rad, in_mm ? 1.0 : kInch, kRadiusWidth);
    if (!s) return refuse("The bend radius " + length_as_typed(rad) + " is too large for its field in a BND file");
    if (!in_mm && !(decimal(*s).value_or(2.0) < 2.0))
      return refuse("A bend radius of 2 inches or more is written in mm");
    // A first record of 2 mm puts the points in mm; the radius follows it.
    if (units == Units::inches_after_mm) out << "C\n    2\n";
    out << "C\n    " << *s << "\n";
    factor = units == Units::inches ? kInch : 1.0;
    return true;
  }

  bool connector(char record, LAOBJ* value) {
    std::string name = text_of(value);
    if (name.empty()) return true;
    std::string field;
    if (!name_field(record == 'E' ? "connector 1" : "connector 2", name, 14, field)) return false;
    out << record << "\n" << std::string(13, ' ') << field << "\n";
    return true;
  }

  bool shape(LAOBJ* uid, LAOBJ* params) {
    std::string id = text_of(uid);
    if (id.empty() || trim(id) != id || !printable_name(id)) return refuse("The cable has no shape to write");
    if (!kept_text("shape", id)) return false;
    std::string form = "(";
    for (LAOBJ* l = params; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) {
      LAOBJ* key = lisp::car(l);
      LAOBJ* v = lisp::car(lisp::cdr(l));
      std::string name = lisp::is_keyword(key) ? lisp::symbol_name(key) : std::string();
      bool plain = !name.empty();
      for (char c : name) plain = plain && keyword_char(c);
      if (!plain) return refuse("The shape parameter " + lisp::prin1(key) + " cannot be written in a BND file");
      if (!lisp::is_real(v) || !std::isfinite(lisp::to_double(v)))
        return refuse("The shape parameter :" + name + " is " + value_as_typed(v) +
                      ", not a number; a BND file holds numbers only");
      form += (form.size() > 1 ? " :" : ":") + name + " " + shortest(lisp::to_double(v));
    }
    if (form.size() == 1) return refuse("The cable's shape has no parameters to write");
    LAOBJ* rot = get_cable_var(kw("SHAPE_ROT"));
    double r = lisp::is_real(rot) ? lisp::to_double(rot) : 0.0;
    out << "S\n" << id << "\n" << form << ")\n" << (r == 0 ? std::string("XXX") : shortest(r)) << "\n";
    return true;
  }

  bool points(double rad, double factor) {
    // An empty table too: the file then empties the table it is read into.
    long long n = table_rows();
    out << "P\n";
    for (long long i = 1; i <= n; ++i) {
      LAOBJ* number = lisp::integer(i);
      LAOBJ* type = kcall("KRO-READ-FROM-LTAB", {lisp::integer(i - 1), kw("SEG_TYPE")});
      LAOBJ* subs = kcall("GET-CABLE-POINT", {number, kw("D-TYPE"), kw("SUB-POINTS")});
      if (!lisp::is_nil(subs) || (!lisp::is_nil(type) && !lisp::eq(type, kw("LINE"))))
        return refuse("Row " + std::to_string(i) + " is an arc or a spline; a BND file holds straight segments only");
      LAOBJ* row_rad = kcall("KRO-GET-CABLE-RAD", {number});
      if (lisp::is_real(row_rad) && std::fabs(lisp::to_double(row_rad) - rad) > 1e-6)
        return refuse("Row " + std::to_string(i) +
                      " has a bend radius of its own; a BND file holds one radius for the whole cable");
      LAOBJ* p = kcall("GET-CABLE-POINT", {number});
      std::string x, y, z;
      std::array<double, 3> at{coordinate(p, "GPNT3D-X"), coordinate(p, "GPNT3D-Y"), coordinate(p, "GPNT3D-Z")};
      if (!coordinate_field(at[0], factor, kCoordinateWidth, x) ||
          !coordinate_field(at[1], factor, kCoordinateWidth, y) ||
          !coordinate_field(at[2], factor, kLastCoordinateWidth, z))
        return false;
      written.push_back(at);
      out << std::string(5, ' ') << pad_left(x, 14) << pad_left(y, 14) << " " << z << "\n";
    }
    out << "XXX\n";
    return true;
  }
};

bool write_text_atomically(const std::string& file_name, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(file_name);
  if (fs::is_directory(target, ec)) {
    error = file_name + " is a directory";
    return false;
  }
  fs::path temp = target;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "Cannot write the BND file " + file_name;
      return false;
    }
    out << text;
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      error = "Cannot write the BND file " + file_name;
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = "Cannot write the BND file " + file_name;
    return false;
  }
  return true;
}

// The text of the cable with its lengths in these units, or the reason it
// cannot be written so.
BndText text_in(Units units, std::vector<std::array<double, 3>>& points, double& rad) {
  Writer w;
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  LAOBJ* params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  LAOBJ* r = get_cable_var(kw("BEND_RAD"));
  rad = lisp::is_real(r) ? lisp::to_double(r) : 0.0;
  double factor = kInch;
  w.out << std::string(kHeaderWidth, '*') << "\n";
  bool ok = w.part(params) && w.radius(rad, units, factor) && w.connector('E', get_cable_var(kw("CONN1"))) &&
            w.connector('G', get_cable_var(kw("CONN2"))) && w.shape(uid, params) && w.points(rad, factor);
  if (!ok) return {{}, w.error, {}};
  points = std::move(w.written);
  return {w.out.str(), {}, {}};
}

std::string mm_text(double v) { return frame::number_to_enter(v) + " mm"; }

// The values that read back other than the cable has them, in words.
std::vector<std::string> changed_values(const BndContents& read, double rad,
                                        const std::vector<std::array<double, 3>>& points) {
  std::vector<std::string> out;
  if (read.bend_rad && *read.bend_rad != rad)
    out.push_back("the bend radius " + mm_text(rad) + " reads back as " + mm_text(*read.bend_rad) +
                  (rad < 2.0 ? ": a radius below 2 mm is written in inches, and its " : ": its ") +
                  std::to_string(kRadiusWidth) + " columns hold no closer value");
  if (!read.rows) return out;
  const char* axes[] = {"x", "y", "z"};
  for (std::size_t i = 0; i < points.size() && i < read.rows->size(); ++i) {
    const BndPoint& p = (*read.rows)[i];
    const double back[] = {p.x, p.y, p.z};
    for (std::size_t a = 0; a < 3; ++a)
      if (back[a] != points[i][a])
        out.push_back("the " + std::string(axes[a]) + " coordinate " + mm_text(points[i][a]) + " of point " +
                      std::to_string(i + 1) + " reads back as " + mm_text(back[a]) + ": its " +
                      std::to_string(a < 2 ? kCoordinateWidth : kLastCoordinateWidth) +
                      " columns hold no closer value");
  }
  return out;
}

}  // namespace

BndText bnd_text_of_cable(const std::string& file_name) {
  // The units of the radius first, then the others, until one reads back as
  // the cable is; else the one that changes fewest values.
  LAOBJ* r = get_cable_var(kw("BEND_RAD"));
  bool in_mm = lisp::is_real(r) && lisp::to_double(r) >= 2.0;
  const Units order[] = {in_mm ? Units::mm : Units::inches, in_mm ? Units::inches : Units::inches_after_mm,
                         in_mm ? Units::inches_after_mm : Units::mm};
  std::optional<BndText> best;
  std::string first_error;
  for (Units units : order) {
    std::vector<std::array<double, 3>> points;
    double rad = 0;
    BndText text = text_in(units, points, rad);
    std::string why = text.error;
    // What is written is what the dialog reads back: the text is read as
    // the file will be, and one the reader refuses, or reads without a
    // value, is not written.
    if (why.empty()) {
      BndParse read = parse_bnd_text(file_name, text.text, current_bnd_context());
      why = !read.ok                          ? reason_of(read.error, file_name)
            : !read.contents.left_out.empty() ? reason_of(read.contents.left_out.front(), file_name)
                                              : std::string();
      if (!why.empty())
        why = "The cable cannot be written in a BND file that reads back as the cable: " + why;
      else
        text.changed = changed_values(read.contents, rad, points);
    }
    if (!why.empty()) {
      if (first_error.empty()) first_error = why;
      continue;
    }
    if (!best || text.changed.size() < best->changed.size()) best = std::move(text);
    if (best->changed.empty()) break;
  }
  if (!best) return {{}, first_error, {}};
  return *best;
}

bool write_bnd_file(const std::string& file_name) {
  if (std::string why = write_bnd_name_problem(file_name); !why.empty()) {
    refuse_input(lisp::string(why));
    return false;
  }
  BndText text = bnd_text_of_cable(file_name);
  std::string error = text.error;
  if (error.empty() && write_text_atomically(file_name, text.text, error)) {
    // A value its columns cannot carry is named where the file is written.
    for (const std::string& changed : text.changed)
      host_call("HOST-DISPLAY-MESSAGE", {lisp::string(file_name + ": " + changed)});
    display_value(format("~%Finished Writing BND file ~A~%", {lisp::string(file_name)}));
    return true;
  }
  refuse_input(lisp::string(error));
  return false;
}

}  // namespace cables
