/*
 * Reads a cable from the text of a BND file and writes one back, as lettered records of fixed
 * columns after a header of asterisks. Reading runs from a file check through Parser, which
 * gathers everything into a BndContents without touching the cable; a file with an error therefore
 * changes nothing. Its values then go to the cable variables and the points table, next to the
 * dialog's fields if a dialog runs, and last the display is refreshed. Writing goes the other way:
 * Writer builds the whole text in memory, refusing what the format cannot hold, and the text then
 * replaces the target file in one step. In both directions the C record must come before the
 * points, because the bend radius decides whether they are in inches or millimetres.
 */
#include "cables/dialogs/main/bnd_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "cables/dialogs/main/main_run.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// Parser and Writer both take the width from here, so they stay in step. Changing it would make
// files already written unreadable.
constexpr std::size_t kHeaderWidth = 52;
// Millimetres in an inch. Values a file gives in inches are multiplied by it on reading and
// divided by it on writing, so 0.5 in the file is 12.7 in the cable.
constexpr double kInch = 25.4;
// A bend-data file is a few hundred lines; anything this large is not one.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// ---------------------------------------------------------------- text helpers

bool blank(char c) { return c == ' ' || c == '\t'; }

// Takes off spaces and tabs but not CR or LF, so a line break inside a name survives to be refused
// by printable_name.
std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Keeps leading blanks, which matters for record letters: "B  " is a B record, but " B" is not.
std::string rtrim(std::string_view s) {
  std::size_t b = s.size();
  while (b > 0 && blank(s[b - 1])) --b;
  return std::string(s.substr(0, b));
}

// A decimal number as a person writes one: optional sign, digits with an
// optional point, an optional exponent. Nothing else: no ratio, no comma, no
// reader syntax, no NaN or infinity, nothing beyond the largest float.
std::optional<double> decimal(std::string_view text) {
  // The copy also gives strtod the terminating null that a string_view lacks.
  std::string s = trim(text);
  std::size_t i = 0, n = s.size();
  // Moves i past a run of digits and answers how many there were, so that the caller can tell an
  // empty run from a zero.
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t whole = digits(), fraction = 0;
  if (i < n && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  // One side of the point may be empty, but not both: "5." and ".5" pass, "." and "+" do not.
  if (whole + fraction == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // An exponent mark needs digits after it: "1e" is refused here, although strtod alone would
    // read it as 1.
    if (digits() == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  double v = std::strtod(s.c_str(), nullptr);
  // The grammar admits "1e999", which strtod turns into infinity.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The shortest fixed-point text that reads back as v.
std::string shortest(double v) {
  if (v == 0) v = 0;  // no "-0"
  // Fixed notation can be long: the largest double has 309 digits before the point, and the
  // smallest ones have over 300 zeros after it.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

// v in at most width characters: the shortest exact text when it fits, else
// as many decimals as fit; none when not even the whole part fits.
std::optional<std::string> fitted(double v, std::size_t width) {
  std::string s = shortest(v);
  if (!s.empty() && s.size() <= width) return s;
  // With width 13, 1234.56789012345 has 16 characters in its shortest form, so decimals are
  // dropped until eight are left: "1234.56789012", which is exactly 13. The value read back is
  // then rounded.
  for (int decimals = 12; decimals >= 0; --decimals) {
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);
    // snprintf answers the length the full text would have, even when it cut the text short.
    // Comparing that length with width rejects cut text, as long as width stays below the buffer's
    // 64; the widest field asked for is 40.
    if (len > 0 && static_cast<std::size_t>(len) <= width) return std::string(buf, static_cast<std::size_t>(len));
  }
  return std::nullopt;
}

std::string pad_right(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// Characters of a keyword name the S record takes: what a shape's column
// identifier is written with, and nothing that the reader gives a meaning.
bool keyword_char(char c) {
  // The writer applies the same test to its keys, so a key it writes can be scanned by
  // parse_params. A colon, a parenthesis or a blank would end or confuse the scan.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*' || c == '+' || c == '/' || c == '%' || c == '<' || c == '>' || c == '=' || c == '!' ||
         c == '?' || c == '&' || c == '$';
}

// (:key number ...): a property list of keywords and decimal numbers,
// parsed without the Lisp reader. Answers the reason when it is not one.
std::string parse_params(std::string_view s, std::vector<std::pair<std::string, double>>& out) {
  // For "(:diameter 12.7 :b 2)" out receives DIAMETER with 12.7 and B with 2, in the file's order.
  // An empty answer means success; after a failure out may already hold some pairs, so the caller
  // must drop it.
  std::size_t i = 0, n = s.size();
  auto skip = [&] {
    while (i < n && blank(s[i])) ++i;
  };
  skip();
  if (i == n || s[i] != '(') return "the shape parameters are not a list (:key number ...)";
  ++i;
  for (;;) {
    skip();
    if (i == n) return "the shape parameters' list is not closed";
    if (s[i] == ')') {
      ++i;
      break;
    }
    if (s[i] != ':') return "the shape parameters are not keywords and numbers";
    std::size_t start = ++i;
    while (i < n && keyword_char(s[i])) ++i;
    if (i == start) return "a shape parameter has no name";
    // Upper case before the duplicate test, so that :dia and :DIA count as the same key.
    std::string key = text::upper(std::string(s.substr(start, i - start)));
    // The key must end at a blank or at the closing parenthesis. "(:a:b 1)" stops here; "(:a)"
    // passes and is refused below, because the empty text after the key is not a number.
    if (i < n && !blank(s[i]) && s[i] != ')') return "the shape parameters are not keywords and numbers";
    skip();
    start = i;
    while (i < n && !blank(s[i]) && s[i] != ')') ++i;
    std::optional<double> v = decimal(s.substr(start, i - start));
    if (!v) return "the shape parameter :" + key + " is not a decimal number";
    for (const auto& [k, _] : out)
      if (k == key) return "the shape parameter :" + key + " is given twice";
    out.emplace_back(key, *v);
  }
  skip();
  if (i != n) return "text after the shape parameters' list";
  if (out.empty()) return "the shape parameters are empty";
  return {};
}

// ---------------------------------------------------------------- the parse

class Parser {
 public:
  // The parser keeps references to both arguments, so they must outlive it. One parser serves one
  // text: lines, position and units are not reset between runs.
  Parser(const std::string& name, const BndContext& context) : name_(name), context_(context) {}

  BndParse run(const std::string& text) {
    split(text);
    BndParse result;
    if (!parse()) {
      result.error = error_;
      return result;
    }
    result.ok = true;
    result.contents = std::move(out_);
    return result;
  }

 private:
  // A final newline adds no empty line, and a last line without one still counts. Empty lines in
  // the middle are kept, because the line numbers in messages depend on them.
  void split(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();  // one CR: a file from another system
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }

  // Answers false so that a caller can record the reason and leave in one return statement. The
  // line number counts from 1.
  bool fail(std::size_t line, const std::string& reason) {
    error_ = name_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  // The next data line of the record that began at line `record`.
  bool next(char record, std::size_t begun, const char* what, std::string& line) {
    if (at_ >= lines_.size())
      return fail(lines_.size(), std::string("the file ends inside the ") + record + " record of line " +
                                     std::to_string(begun) + " (" + what + " missing)");
    // After the increment at_ is both the index of the next unread line and the number, counted
    // from 1, of the line just read; line_no relies on this.
    line = lines_[at_++];
    return true;
  }
  std::size_t line_no() const { return at_; }  // of the line read last

  // The text of columns first..last (last < 0: to the end of the line).
  bool field(const std::string& line, std::size_t first, long last, const char* what, std::string& text) {
    // Columns count from 0 and last is inclusive, so 5 to 18 is 14 characters. A line may end
    // inside the field, and the part that is there is used; it is refused when it ends before the
    // first column.
    if (line.size() <= first)
      return fail(line_no(), std::string("the line is too short for the ") + what + " (column " +
                                 std::to_string(first) + (last < 0 ? " on" : " to " + std::to_string(last)) + ")");
    std::size_t count = last < 0 ? std::string::npos : static_cast<std::size_t>(last) - first + 1;
    text = trim(std::string_view(line).substr(first, count));
    if (text.empty()) return fail(line_no(), std::string("the ") + what + " is blank");
    return true;
  }

  bool number(const std::string& line, std::size_t first, long last, const char* what, double& v) {
    std::string text;
    if (!field(line, first, last, what, text)) return false;
    std::optional<double> d = decimal(text);
    if (!d) return fail(line_no(), std::string("the ") + what + " \"" + text + "\" is not a decimal number");
    v = *d;
    return true;
  }

  bool point(const std::string& line, BndPoint& p) {
    // Three fields side by side: columns 5 to 18, 19 to 32, and 33 to the end of the line. The
    // writer's padding in points() has to match these limits.
    if (!number(line, 5, 18, "x coordinate", p.x) || !number(line, 19, 32, "y coordinate", p.y) ||
        !number(line, 33, -1, "z coordinate", p.z))
      return false;
    // Until a C record gives a radius of 2 or more, coordinates are inches: 10 becomes 254. With
    // such a radius the factor is 1 and they are taken as millimetres.
    p.x *= factor_;
    p.y *= factor_;
    p.z *= factor_;
    // The radius known at this moment is copied into the point. A point read before any C record
    // gets none, and apply_rows then gives it the radius the cable had before the file.
    p.rad = rad_;
    return true;
  }

  bool record_b(std::size_t begun) {
    std::string line, pn;
    double d = 0;
    if (!next('B', begun, "its data line", line)) return false;
    // Part number and revision share columns 4 to 28; the diameter starts at column 33.
    if (!field(line, 4, 28, "part number", pn) || !number(line, 33, -1, "cable diameter", d)) return false;
    if (d < 0) return fail(line_no(), "the cable diameter is negative");
    std::size_t p = std::string::npos;
    // The spellings are tried in this order over the whole text, so a "Rev" further right wins
    // over an earlier "REV". The writer puts "Rev" between number and revision.
    for (const char* marker : {"Rev", "REV", "rev"})
      if ((p = pn.find(marker)) != std::string::npos) break;
    if (p != std::string::npos) {
      // A part number never ends in blanks: the one before the marker goes.
      std::string number = rtrim(pn.substr(0, p));
      if (number.empty()) return fail(line_no(), "the part number before the revision is blank");
      out_.part_number = number;
      // "4711 Rev B" gives part number "4711" and revision "B". A marker with nothing after it
      // gives an empty revision, which clears the cable's; with no marker the revision stays unset
      // and the cable keeps its own.
      out_.part_rev = trim(pn.substr(p + 3));
    } else {
      out_.part_number = pn;
    }
    // The diameter is in inches whatever unit the C record chooses for the points.
    out_.diameter = d * kInch;
    return true;
  }

  bool record_c(std::size_t begun) {
    std::string line;
    double r = 0;
    if (!next('C', begun, "its data line", line) || !number(line, 4, 15, "bend radius", r)) return false;
    if (r < 0) return fail(line_no(), "the bend radius is negative");
    // The number itself tells the unit: 0.05 is inches and becomes 1.27 mm, while 50 is already
    // millimetres and makes the coordinates that follow millimetres too. Writer::radius uses the
    // same limit of 2, so the two must change together.
    if (r < 2.0) {
      r *= kInch;
    } else {
      factor_ = 1.0;
    }
    out_.bend_rad = r;
    rad_ = r;
    return true;
  }

  bool record_connector(char record, std::size_t begun, std::optional<std::string>& conn) {
    std::string line, name;
    if (!next(record, begun, "its data line", line) || !field(line, 13, 26, "connector name", name)) return false;
    conn = name;
    return true;
  }

  bool record_p(std::size_t begun) {
    std::vector<BndPoint> rows;
    for (;;) {
      std::string line;
      if (!next('P', begun, "the closing XXX", line)) return false;
      // The rows end at a line that is XXX from its first column on; trailing blanks are allowed.
      // Any other line must be a full point, so a blank line inside the record is an error.
      if (rtrim(line) == "XXX") break;
      BndPoint p;
      if (!point(line, p)) return false;
      rows.push_back(p);
    }
    // A later P record replaces the rows of an earlier one; it does not add to them. No rows at
    // all is a valid result and empties the table.
    out_.rows = std::move(rows);
    out_.ends.reset();  // the table was emptied: an earlier R record's ends went with it
    return true;
  }

  bool record_r(std::size_t begun) {
    BndPoint first, last;
    std::string line;
    if (!next('R', begun, "its first point line", line) || !point(line, first)) return false;
    if (!next('R', begun, "its second point line", line) || !point(line, last)) return false;
    // The R record applies to the rows of an earlier P record in this file, else to the table the
    // cable has now, whose size the context carries. Below two rows there are no two separate ends
    // to replace.
    long long rows = out_.rows ? static_cast<long long>(out_.rows->size()) : context_.table_rows;
    if (rows < 2)
      return fail(begun, "the R record changes the ends of a path, but the table has " + std::to_string(rows) +
                             (rows == 1 ? " row" : " rows"));
    // Rows from the file are changed in place; only without them are the ends kept apart for
    // apply_rows. So rows and ends are not both set when parsing is done.
    if (out_.rows) {
      out_.rows->front() = first;
      out_.rows->back() = last;
    } else {
      out_.ends = std::make_pair(first, last);
    }
    return true;
  }

  bool record_s(std::size_t begun) {
    BndShape shape;
    std::string line;
    if (!next('S', begun, "the shape id", line)) return false;
    // Both line numbers are kept because check_shape runs after the third line has been read, and
    // its message should point to the line at fault.
    std::size_t uid_line = line_no();
    shape.uid = trim(line);
    if (shape.uid.empty()) return fail(uid_line, "the shape id is blank");
    if (!next('S', begun, "the shape parameters", line)) return false;
    std::size_t params_line = line_no();
    std::string reason = parse_params(line, shape.params);
    if (!reason.empty()) return fail(params_line, reason);
    if (!next('S', begun, "the shape rotation", line)) return false;
    std::string rot = trim(line);
    // XXX in any case stands for no rotation, and shape.rotation stays unset.
    if (!text::equal_ignoring_case(rot, "XXX")) {
      std::optional<double> v = decimal(rot);
      if (!v) return fail(line_no(), "the shape rotation \"" + rot + "\" is neither a decimal number nor XXX");
      shape.rotation = *v;
    }
    // The check asks the running host about its shapes. It is optional, so text can be parsed
    // without one.
    if (context_.check_shape) {
      bool about_params = false;
      reason = context_.check_shape(shape, about_params);
      if (!reason.empty()) return fail(about_params ? params_line : uid_line, reason);
    }
    out_.shape = std::move(shape);
    return true;
  }

  bool parse() {
    if (lines_.empty()) return fail(1, "the file is empty; a BND file begins with a line of 52 asterisks");
    // The comparison is exact: a trailing blank or one asterisk more or less refuses the file.
    if (lines_[0] != std::string(kHeaderWidth, '*'))
      return fail(1, "not a BND file: the first line is not exactly 52 asterisks");
    at_ = 1;
    while (at_ < lines_.size()) {
      const std::string& line = lines_[at_++];
      // at_ has already moved on, so this is the number, counted from 1, of the line holding the
      // letter. Each record function then reads its own data lines, and the loop goes on at the
      // first line after them.
      std::size_t begun = at_;
      std::string letter = rtrim(line);
      bool ok = true;
      if (letter == "B") {
        ok = record_b(begun);
      } else if (letter == "C") {
        ok = record_c(begun);
      } else if (letter == "E") {
        ok = record_connector('E', begun, out_.conn1);
      } else if (letter == "G") {
        ok = record_connector('G', begun, out_.conn2);
      } else if (letter == "P") {
        ok = record_p(begun);
      } else if (letter == "R") {
        ok = record_r(begun);
      } else if (letter == "S") {
        ok = record_s(begun);
      } else if (!letter.empty() && !trim(letter).empty()) {
        // An unknown line is no error, but it is reported with its number. Blank lines between
        // records pass silently.
        out_.warnings.push_back(name_ + ":" + std::to_string(begun) + ": a line outside any record was skipped");
      }
      if (!ok) return false;
    }
    // Decided after the last line, because the B record with the diameter may stand anywhere in
    // the file.
    if (!out_.shape) return default_shape();
    return true;
  }

  // Without an S record the cable is of the default shape at the B record's diameter.
  bool default_shape() {
    std::size_t last = lines_.size();
    // The key is unset when the default shape is not registered, and also when it does not have
    // exactly one key column; see current_bnd_context.
    if (!context_.default_shape_key)
      return fail(last, "the file has no S record, and the default shape \"" + context_.default_shape_uid +
                            "\" is not registered");
    if (!out_.diameter) return fail(last, "the file gives no shape: it has neither an S record nor a B record");
    BndShape shape;
    shape.uid = context_.default_shape_uid;
    // The diameter was converted to millimetres by record_b, so it goes in unchanged, like the
    // parameters of an S record, which are not converted either.
    shape.params.emplace_back(*context_.default_shape_key, *out_.diameter);
    out_.shape = std::move(shape);
    out_.shape_is_default = true;
    return true;
  }

  const std::string& name_;
  const BndContext& context_;
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
  // Inches hold until a C record says otherwise, so a file without one has its points read in
  // inches.
  double factor_ = kInch;
  std::optional<double> rad_;
  BndContents out_;
  std::string error_;
};

// ---------------------------------------------------------------- Lisp side: shapes

std::vector<std::string> column_names(LAOBJ* uid, const char* request) {
  // Entries of the host's answer that are not symbols are skipped; an answer that is not a list
  // gives no names.
  std::vector<std::string> names;
  for (LAOBJ* l = host_call(request, {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_symbol(lisp::car(l))) names.push_back(lisp::symbol_name(lisp::car(l)));
  return names;
}

// Two conditions must hold: the shape table has an entry for the id, and a logical table of that
// name exists. The column lookups that follow need the second.
bool shape_registered(const std::string& uid) {
  LAOBJ* u = lisp::string(uid);
  return !lisp::is_nil(host_call(
             "HOST-READ-LOGICAL-TABLE-CELL",
             {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), u}), kw("COLUMN"), kw("UID")})) &&
         frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {u}));
}

std::string check_shape(const BndShape& shape, bool& about_params) {
  // Tells the parser which line to name: the id line while the shape itself is in doubt, the
  // parameter line from there on.
  about_params = false;
  if (!shape_registered(shape.uid)) return "no customization registered the shape \"" + shape.uid + "\"";
  about_params = true;
  LAOBJ* uid = lisp::string(shape.uid);
  std::vector<std::string> columns = column_names(uid, "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS");
  // Two directions are checked. First, every parameter must be a column of the shape and not
  // negative, though zero passes; then every key column must be among the parameters, since
  // apply_shape looks up the table row by them.
  for (const auto& [key, value] : shape.params) {
    bool found = false;
    for (const std::string& c : columns) found = found || c == key;
    if (!found) return "the shape \"" + shape.uid + "\" has no parameter :" + key;
    if (value < 0) return "the shape parameter :" + key + " is negative";
  }
  for (const std::string& key : column_names(uid, "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS")) {
    bool found = false;
    for (const auto& [k, _] : shape.params) found = found || k == key;
    if (!found) return "the shape parameters lack the size parameter :" + key;
  }
  return {};
}

LAOBJ* point_of(const BndPoint& p) {
  return frame::call(frame::sym("FRAME2", "MAKE-GPNT3D"),
                     {kw("X"), lisp::real(p.x), kw("Y"), lisp::real(p.y), kw("Z"), lisp::real(p.z)});
}

double coordinate(LAOBJ* point, const char* accessor) { return lisp::to_double(frame::call(oli(accessor), {point})); }

LAOBJ* params_plist(const BndShape& shape) {
  std::vector<lisp::Ref> items;
  for (const auto& [key, value] : shape.params) {
    items.emplace_back(kw(key));
    items.emplace_back(lisp::real(value));
  }
  return lisp::list(items);
}

// The size text of parameters (internal units): the key columns in user units.
LAOBJ* size_text(LAOBJ* uid, LAOBJ* params) {
  LAOBJ* external = lisp::nil();
  for (LAOBJ* l = params; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = lisp::car(lisp::cdr(l));
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column});
    // Lengths and angles are converted to the user's units, and other columns stay as they are.
    // The type is asked per column because the parameter list does not carry it.
    if (lisp::is_real(v) && (lisp::eq(type, kw("LENGTH")) || lisp::eq(type, kw("ANGLE"))))
      v = host_call("HOST-SYS-TO-USER-UNITS", {type, v});
    external = lisp::plist_put(external, column, v);
  }
  return kcall("SHAPE-PARAMS-DISPLAY", {external});
}

// The shape and size of the file made current, through the shape's own
// setter, so that the shape, its parameters and the size text agree. A size
// of the shape's table is taken with the table's whole row.
void apply_shape(const BndShape& shape) {
  LAOBJ* uid = lisp::string(shape.uid);
  // The setter runs first and the variables are stored after it, so the file's values are the ones
  // that remain.
  kcall("KRO-SET-SHAPE", {uid});
  set_cable_var(kw("SHAPE-UID"), uid);
  LAOBJ* params = params_plist(shape);
  // Only the key columns select the table row. With the other parameters in the lookup, a value
  // that differs from the table's could keep the row from being found.
  LAOBJ* keys = lisp::nil();
  for (const std::string& key : column_names(uid, "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS"))
    keys = lisp::plist_put(keys, kw(key), lisp::plist_get(params, kw(key)));
  LAOBJ* row = host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("PLIST"), keys, kw("UNITS"), kw("INTERNAL")});
  // The row supplies columns the file does not mention, and the file's own values then overwrite
  // the row's. If the table has no row of this size, the file's parameters stand alone.
  if (lisp::is_cons(row))
    for (LAOBJ* l = params; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l)))
      row = lisp::plist_put(row, lisp::car(l), lisp::car(lisp::cdr(l)));
  LAOBJ* current = lisp::is_cons(row) ? row : params;
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), current);
  set_cable_var(kw("CABLE_DIA"), size_text(uid, current));
  // A shape without a rotation sets it to 0 and does not keep the previous one.
  set_cable_var(kw("SHAPE_ROT"), lisp::real(shape.rotation.value_or(0.0)));
}

void apply_rows(const BndContents& c, LAOBJ* rad_before) {
  auto rad_of = [&](const BndPoint& p) { return p.rad ? lisp::real(*p.rad) : rad_before; };
  if (c.rows) {
    std::vector<lisp::Ref> list;
    // All rows become straight segments, the one kind a BND file can describe.
    for (const BndPoint& p : *c.rows) list.emplace_back(lisp::list({point_of(p), rad_of(p), kw("LINE")}));
    kcall("CLEAR-CABLE-POINTS");
    // An empty list stops after the clearing, so a P record without points leaves an empty table.
    if (!list.empty()) kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {lisp::list(list)});
  }
  if (c.ends) {
    // Table rows count from 0 here. The parser has made sure there are at least two, so the first
    // and the last row differ.
    long long last = table_rows() - 1;
    for (auto [row, p] : {std::make_pair(0LL, c.ends->first), std::make_pair(last, c.ends->second)})
      kcall("KRO-INSERT-POINTS-TABLE-ROW",
            {kw("OVERWRITEIFEXISTS"), lisp::t(), kw("ROW"), lisp::integer(row), kw("X"), lisp::real(p.x), kw("Y"),
             lisp::real(p.y), kw("Z"), lisp::real(p.z), kw("RAD"), rad_of(p), kw("SEG-TYPE"), kw("LINE")});
  }
}

// What the file gives, into the cable state and the points table.
void apply_to_cable(const BndContents& c) {
  // Read before BEND_RAD is overwritten below. Points without a radius of their own need the
  // cable's earlier value, not the one the file brings.
  LAOBJ* rad_before = get_cable_var(kw("BEND_RAD"));
  lisp::Ref keep(rad_before);
  // Values the file does not give are left alone: without an E record, for example, the cable
  // keeps its connector 1.
  if (c.part_number) set_kro_var(kw("PART_NUMBER"), lisp::string(*c.part_number));
  if (c.part_rev) set_cable_var(kw("PART_REV"), lisp::string(*c.part_rev));
  if (c.bend_rad) set_cable_var(kw("BEND_RAD"), lisp::real(*c.bend_rad));
  if (c.conn1) set_cable_var(kw("CONN1"), lisp::string(*c.conn1));
  if (c.conn2) set_cable_var(kw("CONN2"), lisp::string(*c.conn2));
  if (c.shape) apply_shape(*c.shape);
  apply_rows(c, keep);
}

bool declares(host::dialogs::DialogRun& run, const char* var) { return run.decl().find(var) != nullptr; }

// Stored directly and shown, as the file's values are: no check, no handler.
void show_field(host::dialogs::DialogRun& run, const char* var, LAOBJ* value) {
  // A dialog that does not declare the variable is passed over, so one reader serves dialogs with
  // different sets of fields.
  if (!declares(run, var)) return;
  run.set(var, value);
  run.value_to_gui(var);
}

// What the file gives, into the dialog's fields; then the fields a file does
// not carry back to their configured defaults, through the full setter.
void apply_to_dialog(host::dialogs::DialogRun& run, const BndContents& c) {
  if (c.part_number) show_field(run, "part_number", lisp::string(*c.part_number));
  if (c.part_rev) show_field(run, "part_rev", lisp::string(*c.part_rev));
  if (c.bend_rad) show_field(run, "bend_rad", lisp::real(*c.bend_rad));
  for (auto [var, conn] : {std::make_pair("conn1", &c.conn1), std::make_pair("conn2", &c.conn2)}) {
    if (!*conn || !declares(run, var)) continue;
    show_field(run, var, lisp::string(**conn));
    run.set_indicator(var, true);
  }
  if (c.shape) {
    // Size and shape id are read back from the cable variables, not taken from the file, so
    // apply_to_cable must have run before.
    LAOBJ* size = get_cable_var(kw("CABLE_DIA"));
    show_field(run, "cable_dia_vals", size);
    run.set_local("cable_dia", kcall("FORMAT-CABLE-DIA", {get_cable_var(kw("SHAPE-UID")), size}));
  }
  const std::pair<const char*, LAOBJ*> defaults[] = {{"conn1_col", kvalue("*KRO-CONN1-COLOR*")},
                                                     {"conn2_col", kvalue("*KRO-CONN2-COLOR*")},
                                                     {"cable_col", kvalue("*KRO-CABLE-COLOR*")},
                                                     {"conn1_rot", lisp::integer(0)},
                                                     {"conn2_rot", lisp::integer(0)},
                                                     {"shape_rot", lisp::integer(0)}};
  for (const auto& [var, value] : defaults)
    if (declares(run, var)) run.set_value(var, value);
}

void display_value(LAOBJ* text) { frame::call(frame::sym("FRAME2", "DISPLAY-VALUE"), {text}); }

std::string first_file_name(LAOBJ* value) {
  // The field may hold a list of names, of which the first counts. Anything that is not a string
  // gives an empty name, which the callers take as no choice.
  LAOBJ* name = lisp::is_cons(value) ? lisp::car(value) : value;
  return lisp::is_string(name) ? lisp::to_utf8(name) : std::string();
}

// ---------------------------------------------------------------- writing

bool is_marker_free(const std::string& s) {
  // Keeps writing and reading in agreement: a part number such as "Review-7" would come back as an
  // empty number with the revision "iew-7".
  for (const char* marker : {"Rev", "REV", "rev"})
    if (s.find(marker) != std::string::npos) return false;
  return true;
}

bool printable_name(const std::string& s) {
  // A line break would push the rest of the name onto a line of its own, where the reader expects
  // other data.
  for (char c : s)
    if (c == '\n' || c == '\r' || c == '\t') return false;
  return true;
}

std::string text_of(LAOBJ* value) {
  // Nil gives an empty text, which the part and connector writers take as nothing to write. Values
  // that are neither string nor nil are written in their printed form.
  if (lisp::is_string(value)) return lisp::to_utf8(value);
  if (lisp::is_nil(value)) return {};
  return lisp::princ(value);
}

// The methods append to out and answer false with a reason in error. After a refusal out may hold
// half a file, so bnd_text_of_cable throws it away.
struct Writer {
  std::ostringstream out;
  std::string error;

  bool refuse(std::string reason) {
    error = std::move(reason);
    return false;
  }

  bool name_field(const char* what, const std::string& name, std::size_t width, std::string& field) {
    // Outer blanks are refused, not removed, because the reader trims its fields and would bring
    // back a different name without a word.
    std::string t = trim(name);
    if (t != name || !printable_name(t))
      return refuse(std::string("The ") + what + " \"" + name + "\" has blanks at its ends or a line break");
    if (t.size() > width)
      return refuse(std::string("The ") + what + " \"" + name + "\" is longer than its field of " +
                    std::to_string(width) + " characters in a BND file");
    field = t;
    return true;
  }

  bool coordinate_field(double v, std::size_t width, std::string& text) {
    std::optional<std::string> s = fitted(v, width);
    if (!s) return refuse("The coordinate " + shortest(v) + " is too large for its field in a BND file");
    text = *s;
    return true;
  }

  bool part(LAOBJ* shape_params) {
    std::string number = text_of(get_kro_var(kw("PART_NUMBER")));
    std::string rev = trim(text_of(get_cable_var(kw("PART_REV"))));
    // The revision goes unwritten too, since it has no place in the file apart from the part
    // number.
    if (number.empty()) return true;  // no part number: no B record
    if (!is_marker_free(number))
      return refuse("The part number \"" + number +
                    "\" holds a revision marker (Rev, REV or rev), which a BND file would split it at");
    std::string text = rev.empty() ? number : number + " Rev " + rev;
    std::string field;
    if (!name_field("part number and revision", text, 25, field)) return false;
    // The diameter of the B record: the size's diameter, else its first value.
    LAOBJ* d = lisp::plist_get(shape_params, kw("DIAMETER"));
    if (!lisp::is_real(d)) d = lisp::plist_get(shape_params, kw("CABLE_DIA"));
    if (!lisp::is_real(d)) d = lisp::car(lisp::cdr(shape_params));
    // Written in inches, as record_b expects: 12.7 becomes 0.5. Without a usable number the field
    // still needs a value and gets 0.
    double diameter = lisp::is_real(d) ? lisp::to_double(d) / kInch : 0.0;
    // Four blanks, 25 characters and four more blanks put the diameter at column 33, where
    // record_b looks for it.
    out << "B\n    " << pad_right(field, 25) << "    " << shortest(diameter) << "\n";
    return true;
  }

  // The radius in mm when it is at least 2 mm (the points follow in mm), else in inches.
  bool radius(double rad, double& factor) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative values.
    if (!(rad >= 0) || !std::isfinite(rad)) return refuse("The bend radius " + shortest(rad) + " cannot be written");
    // 50 mm is written as 50 with factor 1; 1.27 mm is written as 0.05 with factor 25.4. A
    // millimetre value below 2 would be read as inches, hence the switch.
    double written = rad >= 2.0 ? rad : rad / kInch;
    factor = rad >= 2.0 ? 1.0 : kInch;
    // Twelve characters is the width of columns 4 to 15, which record_c reads.
    std::optional<std::string> s = fitted(written, 12);
    if (!s) return refuse("The bend radius " + shortest(rad) + " is too large for its field in a BND file");
    out << "C\n    " << *s << "\n";
    return true;
  }

  bool connector(char record, LAOBJ* value) {
    std::string name = text_of(value);
    // No name, no record. Reading such a file leaves the connector of the receiving cable as it
    // is.
    if (name.empty()) return true;
    std::string field;
    if (!name_field(record == 'E' ? "connector 1" : "connector 2", name, 14, field)) return false;
    // Thirteen blanks and at most 14 characters fill columns 13 to 26 of the reader.
    out << record << "\n" << std::string(13, ' ') << field << "\n";
    return true;
  }

  bool shape(LAOBJ* uid, LAOBJ* params) {
    std::string id = text_of(uid);
    if (id.empty() || trim(id) != id || !printable_name(id)) return refuse("The cable has no shape to write");
    std::string form = "(";
    for (LAOBJ* l = params; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) {
      LAOBJ* key = lisp::car(l);
      LAOBJ* v = lisp::car(lisp::cdr(l));
      std::string name = lisp::is_keyword(key) ? lisp::symbol_name(key) : std::string();
      bool plain = !name.empty();
      for (char c : name) plain = plain && keyword_char(c);
      // A key that is not a keyword, or has a character parse_params would stop at, is refused
      // here, because the file could not be read back.
      if (!plain) return refuse("The shape parameter " + lisp::prin1(key) + " cannot be written in a BND file");
      if (!lisp::is_real(v) || !std::isfinite(lisp::to_double(v)))
        return refuse("The shape parameter :" + name + " is " + lisp::prin1(v) +
                      ", not a number; a BND file holds numbers only");
      // The form still being just "(" marks the first pair, which takes no blank before its colon.
      // Two pairs give "(:A 1 :B 2" and the parenthesis is closed on output.
      form += (form.size() > 1 ? " :" : ":") + name + " " + shortest(lisp::to_double(v));
    }
    if (form.size() == 1) return refuse("The cable's shape has no parameters to write");
    LAOBJ* rot = get_cable_var(kw("SHAPE_ROT"));
    double r = lisp::is_real(rot) ? lisp::to_double(rot) : 0.0;
    // A rotation of 0 is written as XXX, which apply_shape turns back into 0.
    out << "S\n" << id << "\n" << form << ")\n" << (r == 0 ? std::string("XXX") : shortest(r)) << "\n";
    return true;
  }

  bool points(double rad, double factor) {
    // An empty table too: the file then empties the table it is read into.
    long long n = table_rows();
    out << "P\n";
    for (long long i = 1; i <= n; ++i) {
      LAOBJ* number = lisp::integer(i);
      // The table is read by rows from 0, the cable points by numbers from 1; that is why both i -
      // 1 and i are used.
      LAOBJ* type = kcall("KRO-READ-FROM-LTAB", {lisp::integer(i - 1), kw("SEG_TYPE")});
      LAOBJ* subs = kcall("GET-CABLE-POINT", {number, kw("D-TYPE"), kw("SUB-POINTS")});
      // Sub-points mark a curved segment even if its type says LINE. A segment with no type counts
      // as straight.
      if (!lisp::is_nil(subs) || (!lisp::is_nil(type) && !lisp::eq(type, kw("LINE"))))
        return refuse("Row " + std::to_string(i) + " is an arc or a spline; a BND file holds straight segments only");
      LAOBJ* row_rad = kcall("KRO-GET-CABLE-RAD", {number});
      // The tolerance lets rounding differences pass. A row without a number for its radius passes
      // as well, as it does not contradict the cable's.
      if (lisp::is_real(row_rad) && std::fabs(lisp::to_double(row_rad) - rad) > 1e-6)
        return refuse("Row " + std::to_string(i) +
                      " has a bend radius of its own; a BND file holds one radius for the whole cable");
      LAOBJ* p = kcall("GET-CABLE-POINT", {number});
      std::string x, y, z;
      // Divided by the factor that radius() chose, so the reader's multiplication restores
      // millimetres. The width of 13 in a column of 14 leaves at least one blank between
      // neighbours; z runs to the end of the line and may be longer.
      if (!coordinate_field(coordinate(p, "GPNT3D-X") / factor, 13, x) ||
          !coordinate_field(coordinate(p, "GPNT3D-Y") / factor, 13, y) ||
          !coordinate_field(coordinate(p, "GPNT3D-Z") / factor, 40, z))
        return false;
      // Five blanks and two columns of 14 end at column 32, so z begins within the field that
      // point() reads from column 33 on.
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
  // The temporary file lies beside the target, so the rename stays within one directory. Until
  // then an existing target keeps its old contents.
  fs::path temp = target;
  temp += ".tmp";
  {
    // Binary mode keeps the line ends as plain newlines on platforms that would otherwise
    // translate them.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "Cannot write the BND file " + file_name;
      return false;
    }
    out << text;
    // Closing flushes the buffer, so a full disk shows up in the test that follows, before the old
    // file is replaced.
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

// ---------------------------------------------------------------- public

BndParse parse_bnd_text(const std::string& name, const std::string& text, const BndContext& context) {
  // The parser lives only for this call, so the references it holds to name and context stay
  // valid.
  return Parser(name, context).run(text);
}

BndParse parse_bnd_file(const std::string& file_name, const BndContext& context) {
  namespace fs = std::filesystem;
  BndParse refused;
  if (file_name.empty()) {
    refused.error = "No BND file name was given";
    return refused;
  }
  std::error_code ec;
  // Looks at what a link points to, so a link to a regular file is accepted.
  fs::file_status status = fs::status(file_name, ec);
  if (ec || !fs::exists(status)) {
    refused.error = file_name + ": no such file";
    return refused;
  }
  if (fs::is_directory(status)) {
    refused.error = file_name + ": a directory, not a BND file";
    return refused;
  }
  // Pipes and devices are kept out before opening, since reading one might block or not end.
  if (!fs::is_regular_file(status)) {
    refused.error = file_name + ": not a regular file";
    return refused;
  }
  // Checked before the read, as the whole file goes into memory. A file of exactly 16 MiB still
  // passes.
  std::uintmax_t size = fs::file_size(file_name, ec);
  if (ec || size > kMaxFileSize) {
    refused.error = file_name + ": too large for a BND file";
    return refused;
  }
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    refused.error = file_name + ": cannot be read";
    return refused;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Asks the input stream, not text: an empty file inserts nothing and sets the fail bit of text,
  // yet it is no read error. The parser then reports the file as empty.
  if (in.bad()) {
    refused.error = file_name + ": cannot be read";
    return refused;
  }
  return parse_bnd_text(file_name, text.str(), context);
}

BndContext current_bnd_context() {
  BndContext context;
  // A snapshot of the running cable: the row count is what an R record without an earlier P record
  // is checked against, so the context should be made right before parsing.
  context.table_rows = table_rows();
  context.check_shape = check_shape;
  // The configured default shape (the factory's stands in when none is).
  LAOBJ* configured = lisp::car(kvalue("*KRO-DEFAULT-SHAPE-PARAMS*"));
  context.default_shape_uid = lisp::to_utf8(lisp::is_string(configured) ? configured : default_shape_uid());
  if (shape_registered(context.default_shape_uid)) {
    std::vector<std::string> keys =
        column_names(lisp::string(context.default_shape_uid), "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS");
    // The diameter stands for the one size value of the default shape.
    if (keys.size() == 1) context.default_shape_key = keys.front();
  }
  return context;
}

bool read_bnd(host::dialogs::DialogRun* run, const std::string& file_name) {
  // Parsing is finished before anything is stored, so on an error the cable, the table and the
  // dialog are as they were.
  BndParse parse = parse_bnd_file(file_name, current_bnd_context());
  if (!parse.ok) {
    show_error(lisp::string(parse.error));
    return false;
  }
  const BndContents& c = parse.contents;
  for (const std::string& warning : c.warnings) display_value(lisp::string(warning));
  // The file's values reach the cable state before anything is rebuilt, so
  // the preview, the length and a build see its radius and connectors.
  apply_to_cable(c);
  // Without a dialog only the cable state and the points table are changed. With one, the
  // variables are saved after the fields have been filled.
  if (run) {
    apply_to_dialog(*run, c);
    kcall_if_defined("SAVE-CABLE-VARS");
  }
  kcall_if_defined("UPDATE-POINTS");
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  kcall_if_defined("UPDATE-LEN-DISPLAY");
  display_value(format("~%Finished Reading BND file ~A~%", {lisp::string(file_name)}));
  kcall("KRO-LOG-USAGE", {lisp::string("rd_bnd")});
  return true;
}

// An empty name is no file chosen: nothing is read or written.
void bnd_file_after_input(host::dialogs::DialogRun& run) {
  std::string name = first_file_name(run.get("bnd_file"));
  if (name.empty()) return;
  // The rebuild is asked for only after a successful read; a refused file leaves nothing new to
  // build.
  if (read_bnd(&run, name)) kcall_if_defined("NEED-CABLE-BUILD", {lisp::t()});
}

void write_bnd_after_input(host::dialogs::DialogRun& run) {
  std::string name = first_file_name(run.get("write_bnd"));
  if (name.empty()) return;
  // The rules are shown for information: their outcome is not looked at, and the file is written
  // in any case.
  kcall("KRO-DISPLAY-VIOLATED-DESIGN-RULES");
  // By name: a site may write its own format.
  kcall("WRITE-BND-FILE", {lisp::string(name)});
}

BndText bnd_text_of_cable() {
  Writer w;
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  LAOBJ* params = get_cable_var(kw("CURRENT-SHAPE-PARAMS"));
  LAOBJ* rad = get_cable_var(kw("BEND_RAD"));
  double r = lisp::is_real(rad) ? lisp::to_double(rad) : 0.0;
  double factor = kInch;
  w.out << std::string(kHeaderWidth, '*') << "\n";
  // The order is that of the records in the file, and the first refusal stops the chain. radius()
  // must come before points(), because it sets the factor that points() divides by.
  bool ok = w.part(params) && w.radius(r, factor) && w.connector('E', get_cable_var(kw("CONN1"))) &&
            w.connector('G', get_cable_var(kw("CONN2"))) && w.shape(uid, params) && w.points(r, factor);
  if (!ok) return {{}, w.error};
  return {w.out.str(), {}};
}

bool write_bnd_file(const std::string& file_name) {
  if (file_name.empty()) {
    show_error(lisp::string("No BND file name was given"));
    return false;
  }
  // The text is complete before the file system is touched, so a cable that cannot be written
  // leaves an existing file unchanged.
  BndText text = bnd_text_of_cable();
  std::string error = text.error;
  // error is empty at this point when the text was built; the write puts its own reason there if
  // it fails, and both kinds end in the same message below.
  if (error.empty() && write_text_atomically(file_name, text.text, error)) {
    display_value(format("~%Finished Writing BND file ~A~%", {lisp::string(file_name)}));
    return true;
  }
  show_error(lisp::string(error));
  return false;
}

void register_bnd_file_functions() {
  // Into the running main dialog's fields too, when it runs.
  def("READ-BND", "(file-name)", [](const Args& a) {
    LAOBJ* name = a["file-name"];
    // Anything but a string becomes an empty name, which read_bnd reports as an error. Without a
    // running dialog the null pointer skips the fields.
    return frame::boolean(read_bnd(main_dialog_running() ? &main_dialog_run() : nullptr,
                                   lisp::is_string(name) ? lisp::to_utf8(name) : std::string()));
  });
  def("DD-AFTER-INPUT-BND_FILE", "(&optional ignored)", [](const Args&) -> Values {
    bnd_file_after_input(main_dialog_run());
    return lisp::nil();
  });
  def("DD-AFTER-INPUT-WRITE_BND", "(&optional ignored)", [](const Args&) -> Values {
    write_bnd_after_input(main_dialog_run());
    return lisp::nil();
  });
  // The after-input handler reaches this function through its Lisp name, so a redefinition under
  // that name takes effect there too.
  def("WRITE-BND-FILE", "(file-name)", [](const Args& a) {
    LAOBJ* name = a["file-name"];
    return frame::boolean(write_bnd_file(lisp::is_string(name) ? lisp::to_utf8(name) : std::string()));
  });
}

}  // namespace cables
