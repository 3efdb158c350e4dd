// Writing a cable as a bend-data file that reads back to the same cable:
// B, C, E, G, S, then P, written whole through a temporary file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cables/dialogs/main/bnd_file.h"
#include "cables/dialogs/main/bnd_records.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "host/plugin/model_texts.h"

namespace cables {
namespace {

using namespace bnd;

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

  bool coordinate_field(double v, std::size_t width, std::string& text) {
    std::optional<std::string> s = fitted(v, width);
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
    double diameter = lisp::is_real(d) ? lisp::to_double(d) / kInch : 0.0;
    out << "B\n    " << pad_right(field, 25) << "    " << shortest(diameter) << "\n";
    return true;
  }

  // The radius in mm when it is at least 2 mm (the points follow in mm), else in inches.
  bool radius(double rad, double& factor) {
    if (!(rad >= 0) || !std::isfinite(rad))
      return refuse("The bend radius " + length_as_typed(rad) + " cannot be written");
    double written = rad >= 2.0 ? rad : rad / kInch;
    factor = rad >= 2.0 ? 1.0 : kInch;
    std::optional<std::string> s = fitted(written, 12);
    if (!s) return refuse("The bend radius " + length_as_typed(rad) + " is too large for its field in a BND file");
    out << "C\n    " << *s << "\n";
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
      if (!coordinate_field(coordinate(p, "GPNT3D-X") / factor, 13, x) ||
          !coordinate_field(coordinate(p, "GPNT3D-Y") / factor, 13, y) ||
          !coordinate_field(coordinate(p, "GPNT3D-Z") / factor, 40, z))
        return false;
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

}  // namespace

BndText bnd_text_of_cable() {
  Writer w;
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  LAOBJ* params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  LAOBJ* rad = get_cable_var(kw("BEND_RAD"));
  double r = lisp::is_real(rad) ? lisp::to_double(rad) : 0.0;
  double factor = kInch;
  w.out << std::string(kHeaderWidth, '*') << "\n";
  bool ok = w.part(params) && w.radius(r, factor) && w.connector('E', get_cable_var(kw("CONN1"))) &&
            w.connector('G', get_cable_var(kw("CONN2"))) && w.shape(uid, params) && w.points(r, factor);
  if (!ok) return {{}, w.error};
  return {w.out.str(), {}};
}

bool write_bnd_file(const std::string& file_name) {
  if (std::string why = write_bnd_name_problem(file_name); !why.empty()) {
    refuse_input(lisp::string(why));
    return false;
  }
  BndText text = bnd_text_of_cable();
  std::string error = text.error;
  // What is written is what the dialog reads back: the text is read as the
  // file will be, and one the reader refuses, or reads without a value, is
  // not written.
  if (error.empty()) {
    BndParse read = parse_bnd_text(file_name, text.text, current_bnd_context());
    std::string why = !read.ok                          ? reason_of(read.error, file_name)
                      : !read.contents.left_out.empty() ? reason_of(read.contents.left_out.front(), file_name)
                                                        : std::string();
    if (!why.empty()) error = "The cable cannot be written in a BND file that reads back as the cable: " + why;
  }
  if (error.empty() && write_text_atomically(file_name, text.text, error)) {
    display_value(format("~%Finished Writing BND file ~A~%", {lisp::string(file_name)}));
    return true;
  }
  refuse_input(lisp::string(error));
  return false;
}

}  // namespace cables
