// The record grammar of bend-data files: the whole file parsed into what it
// gives, without the Lisp reader and without touching anything; a malformed
// file is refused with one message naming its line.
#include "cables/dialogs/main/bnd_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cables/dialogs/main/bnd_file.h"
#include "cables/model/catalog_values.h"
#include "cables/model/points_table.h"
#include "frame/number_text.h"
#include "host/plugin/file_names.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/text.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace bnd {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string rtrim(std::string_view s) {
  std::size_t b = s.size();
  while (b > 0 && blank(s[b - 1])) --b;
  return std::string(s.substr(0, b));
}

// A decimal number as a person writes one: optional sign, digits with an
// optional point, an optional exponent. Nothing else: no ratio, no comma, no
// reader syntax, no NaN or infinity, nothing beyond the largest float.
std::optional<double> decimal(std::string_view text) {
  std::string s = trim(text);
  std::size_t i = 0, n = s.size();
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
  if (whole + fraction == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  double v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  if (v == 0) v = 0.0;  // a written -0 is 0
  return v;
}

// The shortest fixed-point text that reads back as v.
std::string shortest(double v) {
  if (v == 0) v = 0;  // no "-0"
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
  for (int decimals = 12; decimals >= 0; --decimals) {
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);
    if (len > 0 && static_cast<std::size_t>(len) <= width) return std::string(buf, static_cast<std::size_t>(len));
  }
  return std::nullopt;
}

// The shortest fixed-point text of at most width characters whose number
// times factor reads back as v. At each count of decimal places the text
// nearest v / factor is tried with its neighbours a few units off in the
// last place: the product rounds, so a neighbour may be the one that lands.
std::optional<std::string> read_back_text(double v, double factor, std::size_t width) {
  if (!std::isfinite(v) || !std::isfinite(factor) || factor == 0) return std::nullopt;
  auto lands = [&](const std::string& t) {
    std::optional<double> d = decimal(t);
    return d && *d * factor == v;
  };
  const long double x = static_cast<long double>(v) / factor;
  long double scale = 1;
  for (int places = 0; places <= 18; ++places, scale *= 10) {
    const long double scaled = std::round(x * scale);
    if (std::fabs(scaled) > 9e17L) break;  // beyond the digits a double holds
    std::optional<std::string> found;
    bool fits = false;
    for (long long step : {0LL, -1LL, 1LL, -2LL, 2LL}) {
      long long k = static_cast<long long>(scaled) + step;
      std::string digits = std::to_string(k < 0 ? -k : k);
      if (places > 0) {
        if (digits.size() <= static_cast<std::size_t>(places))
          digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
      }
      std::string t = (k < 0 ? "-" : "") + digits;
      if (t.size() > width) continue;
      fits = true;
      if (lands(t) && (!found || t.size() < found->size())) found = t;
    }
    if (found) return found;
    if (!fits) break;  // more places only make the text longer
  }
  return std::nullopt;
}

// Characters of a keyword name the S record takes: what a shape's column
// identifier is written with, and nothing that the reader gives a meaning.
bool keyword_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*' || c == '+' || c == '/' || c == '%' || c == '<' || c == '>' || c == '=' || c == '!' ||
         c == '?' || c == '&' || c == '$';
}

// (:key number ...): a property list of keywords and decimal numbers,
// parsed without the Lisp reader. Answers the reason when it is not one.
std::string parse_params(std::string_view s, std::vector<std::pair<std::string, double>>& out) {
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
    std::string key = text::upper(std::string(s.substr(start, i - start)));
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

}  // namespace bnd

namespace {

using namespace bnd;

// A bend-data file is a few hundred lines; anything this large is not one.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// ---------------------------------------------------------------- the parse

// The text of a line from column first on, trimmed.
std::string text_of_field(const std::string& line, std::size_t first) {
  return line.size() > first ? trim(std::string_view(line).substr(first)) : std::string();
}

class Parser {
 public:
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

  bool fail(std::size_t line, const std::string& reason) {
    error_ = name_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  // The next data line of the record that began at line `record`.
  bool next(char record, std::size_t begun, const char* what, std::string& line) {
    if (at_ >= lines_.size())
      return fail(lines_.size(), std::string("the file ends inside the ") + record + " record of line " +
                                     std::to_string(begun) + " (" + what + " missing)");
    line = lines_[at_++];
    return true;
  }
  std::size_t line_no() const { return at_; }  // of the line read last

  // The text of columns first..last (last < 0: to the end of the line).
  bool field(const std::string& line, std::size_t first, long last, const char* what, std::string& text) {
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

  std::string point_text(const BndPoint& p) const {
    if (context_.point_text) return context_.point_text(p.x, p.y, p.z);
    return frame::number_as_typed(p.x) + "," + frame::number_as_typed(p.y) + "," + frame::number_as_typed(p.z) + " mm";
  }

  bool point(const std::string& line, BndPoint& p) {
    if (!number(line, 5, 18, "x coordinate", p.x) || !number(line, 19, 32, "y coordinate", p.y) ||
        !number(line, 33, -1, "z coordinate", p.z))
      return false;
    p.x *= factor_;
    p.y *= factor_;
    p.z *= factor_;
    p.rad = rad_;
    if (!host::within_working_extent({p.x, p.y, p.z}))
      return fail(line_no(), "the point " + point_text(p) + " lies outside the working extent: " +
                                 (context_.extent_text ? context_.extent_text() : host::working_extent_text()));
    return true;
  }

  bool record_b(std::size_t begun) {
    std::string line, pn;
    double d = 0;
    if (!next('B', begun, "its data line", line)) return false;
    if (!field(line, 4, 28, "part number", pn) || !number(line, 33, -1, "cable diameter", d)) return false;
    if (d < 0) return fail(line_no(), "the cable diameter is negative");
    std::size_t p = std::string::npos;
    for (const char* marker : {"Rev", "REV", "rev"})
      if ((p = pn.find(marker)) != std::string::npos) break;
    if (p != std::string::npos) {
      // The text before the marker is kept as it stands, blanks included:
      // stored files and the tools that read them match on it.
      std::string number = pn.substr(0, p);
      if (trim(number).empty()) return fail(line_no(), "the part number before the revision is blank");
      out_.part_number = number;
      out_.part_rev = trim(pn.substr(p + 3));
    } else {
      out_.part_number = pn;
    }
    // A text no model can hold is refused here, where the file names it.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {{"part number", &out_.part_number},
                                                                               {"revision", &out_.part_rev}};
    for (const auto& [what, text] : texts)
      if (std::string why = *text ? host::model_name_problem(**text) : std::string(); !why.empty())
        return fail(line_no(),
                    std::string("the ") + what + " " + host::text_as_read(**text) + " cannot be kept: " + why);
    if (!std::isfinite(d * kInch) || d * kInch >= host::kWorkingExtent)
      return fail(line_no(), "the cable diameter " + text_of_field(line, 33) + " in is too large for a cable");
    out_.diameter = d * kInch;
    diameter_written_ = text_of_field(line, 33) + " in";
    b_line_ = line_no();
    return true;
  }

  bool record_c(std::size_t begun) {
    std::string line;
    double r = 0;
    if (!next('C', begun, "its data line", line) || !number(line, 4, 15, "bend radius", r)) return false;
    if (r < 2.0) {
      r *= kInch;
    } else {
      factor_ = 1.0;
    }
    // The radius must be one a file can hold again: finite, and short
    // enough for the radius field in the unit it would be written in.
    if (!std::isfinite(r) || r >= host::kWorkingExtent || !fitted(r >= 2.0 ? r : r / kInch, 12))
      return fail(line_no(), "the bend radius is too large for a cable");
    // A radius the bend radius field refuses (a bend no cable can be drawn round).
    if (context_.radius_clause)
      if (std::string clause = context_.radius_clause(r); !clause.empty())
        return fail(line_no(), "the bend radius " + clause);
    out_.bend_rad = r;
    rad_ = r;
    return true;
  }

  bool record_connector(char record, std::size_t begun, std::optional<std::string>& conn) {
    std::string line, name;
    if (!next(record, begun, "its data line", line) || !field(line, 13, 26, "connector name", name)) return false;
    conn = name;
    (record == 'E' ? conn1_line_ : conn2_line_) = line_no();
    return true;
  }

  // A value left out, named with its line. Each kind is kept apart until
  // the end: a later record of its kind takes the place of the earlier one
  // and of what was left out of it.
  using Notes = std::vector<std::pair<std::size_t, std::string>>;
  static void leave_out(Notes& notes, std::size_t line, const std::string& what) { notes.emplace_back(line, what); }

  // Whether p, read at line, lies where the point of row `row` (1-based)
  // lies, as the points table takes two points for one; a repeat is named
  // and left out.
  bool repeats(std::size_t line, const BndPoint& p, const std::optional<BndPoint>& at, long long row) {
    if (!at || !host::wire::same_point({p.x, p.y, p.z}, {at->x, at->y, at->z})) return false;
    std::string why = context_.repeat_text
                          ? context_.repeat_text(p, row)
                          : "the point " + point_text(p) + " already exists at row " + std::to_string(row);
    leave_out(path_notes_, line, why + "; the point was left out");
    return true;
  }

  bool record_p(std::size_t begun) {
    std::vector<BndPoint> rows;
    path_notes_.clear();  // the table is emptied: what was left out of it goes with it
    for (;;) {
      std::string line;
      if (!next('P', begun, "the closing XXX", line)) return false;
      if (rtrim(line) == "XXX") break;
      BndPoint p;
      if (!point(line, p)) return false;
      // A point typed at the place of the last one is refused: the path goes on without it.
      if (!rows.empty() && repeats(line_no(), p, rows.back(), static_cast<long long>(rows.size()))) continue;
      rows.push_back(p);
    }
    out_.rows = std::move(rows);
    out_.ends.reset();  // the table was emptied: an earlier R record's ends went with it
    return true;
  }

  // The point of row (1-based) as the path stands before an R record.
  std::optional<BndPoint> path_point(long long row) const {
    if (out_.rows) return (*out_.rows)[static_cast<std::size_t>(row - 1)];
    if (out_.ends) {
      if (row == 1 && out_.ends->first) return out_.ends->first;
      if (row == context_.table_rows && out_.ends->second) return out_.ends->second;
    }
    return context_.table_point ? context_.table_point(row) : std::nullopt;
  }

  bool record_r(std::size_t begun) {
    BndPoint first, last;
    std::string line;
    if (!next('R', begun, "its first point line", line) || !point(line, first)) return false;
    std::size_t first_line = line_no();
    if (!next('R', begun, "its second point line", line) || !point(line, last)) return false;
    long long rows = out_.rows ? static_cast<long long>(out_.rows->size()) : context_.table_rows;
    if (rows < 2)
      return fail(begun, "the R record changes the ends of a path, but the table has " + std::to_string(rows) +
                             (rows == 1 ? " row" : " rows"));
    // Each end is put in its place in turn; one at the place of its
    // neighbour (as the path stands then) is left out, and the path keeps
    // that end.
    if (!out_.rows && !out_.ends) out_.ends.emplace();
    if (!repeats(first_line, first, path_point(2), 2)) {
      if (out_.rows)
        out_.rows->front() = first;
      else
        out_.ends->first = first;
    }
    if (!repeats(line_no(), last, path_point(rows - 1), rows - 1)) {
      if (out_.rows)
        out_.rows->back() = last;
      else
        out_.ends->second = last;
    }
    return true;
  }

  bool record_s(std::size_t begun) {
    BndShape shape;
    std::string line;
    if (!next('S', begun, "the shape id", line)) return false;
    std::size_t uid_line = line_no();
    shape.uid = trim(line);
    if (shape.uid.empty()) return fail(uid_line, "the shape id is blank");
    if (!next('S', begun, "the shape parameters", line)) return false;
    std::size_t params_line = line_no();
    std::string reason = parse_params(line, shape.params);
    if (!reason.empty()) return fail(params_line, reason);
    shape.written = trim(line);
    if (!next('S', begun, "the shape rotation", line)) return false;
    std::string rot = trim(line);
    shape_notes_.clear();
    if (!text::equal_ignoring_case(rot, "XXX")) {
      std::optional<double> v = decimal(rot);
      if (!v) return fail(line_no(), "the shape rotation \"" + rot + "\" is neither a decimal number nor XXX");
      // A rotation the cable cannot keep: the profile is not turned.
      std::string clause = context_.check_rotation ? context_.check_rotation(*v) : std::string();
      if (clause.empty())
        shape.rotation = *v;
      else
        leave_out(shape_notes_, line_no(), "the shape rotation " + clause + "; the profile is not turned");
    }
    if (context_.check_shape) {
      bool about_params = false;
      reason = context_.check_shape(shape, about_params);
      if (!reason.empty()) return fail(about_params ? params_line : uid_line, reason);
    }
    out_.shape = std::move(shape);
    s_line_ = params_line;
    return true;
  }

  // The size the whole file gives, inside the catalog's range.
  bool check_size() {
    if (!context_.check_size) return true;
    std::string reason = context_.check_size(*out_.shape);
    if (reason.empty()) return true;
    return fail(out_.shape_is_default ? b_line_ : s_line_,
                "the size " + out_.shape->written + " of the shape \"" + out_.shape->uid + "\" is refused: " + reason);
  }

  bool parse() {
    if (lines_.empty()) return fail(1, "the file is empty; a BND file begins with a line of 52 asterisks");
    if (lines_[0] != std::string(kHeaderWidth, '*'))
      return fail(1, "not a BND file: the first line is not exactly 52 asterisks");
    at_ = 1;
    while (at_ < lines_.size()) {
      const std::string& line = lines_[at_++];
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
        out_.warnings.push_back(name_ + ":" + std::to_string(begun) + ": a line outside any record was skipped");
      }
      if (!ok) return false;
    }
    if (!out_.shape && !default_shape()) return false;
    if (!check_size()) return false;
    check_connectors();
    Notes notes = std::move(path_notes_);
    notes.insert(notes.end(), shape_notes_.begin(), shape_notes_.end());
    notes.insert(notes.end(), conn_notes_.begin(), conn_notes_.end());
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : notes) out_.left_out.push_back(name_ + ":" + std::to_string(line) + ": " + what);
    return true;
  }

  // The connectors the file names, against the catalog of the shape and
  // size the whole file gives: one it does not hold is left out, and that
  // end takes no connector.
  void check_connectors() {
    if (!context_.check_connector) return;
    const std::pair<std::optional<std::string>*, std::size_t> ends[] = {{&out_.conn1, conn1_line_},
                                                                        {&out_.conn2, conn2_line_}};
    for (std::size_t end = 0; end < 2; ++end) {
      std::optional<std::string>& conn = *ends[end].first;
      if (!conn) continue;
      std::string clause = context_.check_connector(*out_.shape, *conn);
      if (clause.empty()) continue;
      leave_out(conn_notes_, ends[end].second,
                "connector " + std::to_string(end + 1) + " " + clause +
                    "; that end takes no connector until you choose another");
      conn = kNoConnector;
    }
  }

  // Without an S record the cable is of the default shape at the B record's diameter.
  bool default_shape() {
    std::size_t last = lines_.size();
    if (!context_.default_shape_key)
      return fail(last, "the file has no S record, and the default shape \"" + context_.default_shape_uid +
                            "\" is not registered: add an S record, or register that shape");
    if (!out_.diameter) return fail(last, "the file gives no shape: it has neither an S record nor a B record");
    BndShape shape;
    shape.uid = context_.default_shape_uid;
    shape.params.emplace_back(*context_.default_shape_key, *out_.diameter);
    shape.written = diameter_written_;
    out_.shape = std::move(shape);
    out_.shape_is_default = true;
    return true;
  }

  const std::string& name_;
  const BndContext& context_;
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
  double factor_ = kInch;
  std::optional<double> rad_;
  std::size_t b_line_ = 0, s_line_ = 0;          // the lines that gave the diameter and the shape's parameters
  std::string diameter_written_;                 // the B record's diameter as written, with its unit
  std::size_t conn1_line_ = 0, conn2_line_ = 0;  // the lines that named the connectors
  Notes path_notes_, shape_notes_, conn_notes_;
  BndContents out_;
  std::string error_;
};

}  // namespace

BndParse parse_bnd_text(const std::string& name, const std::string& text, const BndContext& context) {
  return Parser(name, context).run(text);
}

BndParse parse_bnd_file(const std::string& file_name, const BndContext& context) {
  namespace fs = std::filesystem;
  BndParse refused;
  if (file_name.find_first_not_of(" \t") == std::string::npos) {
    refused.error = "No BND file name was given";
    return refused;
  }
  if (std::string why = host::file_name_problem(file_name); !why.empty()) {
    refused.error = why;
    return refused;
  }
  std::error_code ec;
  fs::file_status status = fs::status(file_name, ec);
  if (ec || !fs::exists(status)) {
    refused.error = file_name + ": no such file";
    return refused;
  }
  if (fs::is_directory(status)) {
    refused.error = file_name + ": a directory, not a BND file";
    return refused;
  }
  if (!fs::is_regular_file(status)) {
    refused.error = file_name + ": not a regular file";
    return refused;
  }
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
  if (in.bad()) {
    refused.error = file_name + ": cannot be read";
    return refused;
  }
  return parse_bnd_text(file_name, text.str(), context);
}

}  // namespace cables
