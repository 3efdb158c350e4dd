#include "fuzz/shown_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace fuzz {

const std::vector<std::string>& points_table_commands() {
  static const std::vector<std::string> commands = {":delete",
                                                    ":clear",
                                                    ":edit",
                                                    ":spline-mode",
                                                    ":polyline-mode",
                                                    ":append-spline",
                                                    ":point-fback",
                                                    ":update-shape",
                                                    ":enable-multi-rad",
                                                    ":disable-multi-rad",
                                                    ":convert-to-polyline"};
  return commands;
}

std::string internals_in(std::string text, const std::string& typed) {
  // What the person typed may come back in the message as typed.
  std::istringstream words(typed);
  for (std::string w; words >> w;)
    if (w.size() > 1)
      for (std::size_t at; (at = text.find(w)) != std::string::npos;) text.erase(at, w.size());
  // The points table's commands, named whole as words a person types.
  static const std::regex commands = [] {
    std::string alternatives;
    for (const std::string& c : points_table_commands())
      alternatives += (alternatives.empty() ? "" : "|") + c.substr(1);
    return std::regex("(^|[^A-Za-z0-9_-]):(" + alternatives + ")(?![A-Za-z0-9_-])");
  }();
  text = std::regex_replace(text, commands, "$1");
  static const std::vector<std::pair<std::regex, const char*>> patterns = {
      {std::regex("HOST-[A-Z]"), "a host function's name"},
      {std::regex("[A-Za-z0-9_-]::[A-Za-z_~]"), "a package-qualified name"},
      {std::regex("(^|[^A-Za-z0-9_-])NIL([^A-Za-z0-9_-]|$)"), "NIL"},
      {std::regex("#S\\("), "a printed structure"},
      {std::regex("#<"), "a printed object"},
      {std::regex("(^|[^A-Za-z0-9_-]):[a-z]+-[a-z-]+"), "a keyword argument"},
      {std::regex("(^|[^A-Za-z0-9])[A-Z][A-Z0-9]*(_[A-Z0-9]+)+:"), "a command's name"},
      // A function's name in upper case before a colon, as a host error names its caller.
      {std::regex("(^|[^A-Za-z0-9_-])[A-Z][A-Z0-9]*(-[A-Z0-9]+)+:( |$)"), "a function's name"},
      // A function's name in lower case before a colon, as a Lisp error
      // begins ("host-vec-scale: ..."): a host's or plug-in's prefix, or
      // three words and more joined by hyphens, which no sentence has.
      {std::regex("(^|[^A-Za-z0-9_-])((host|kro|oli|k2|elan|gpnt3d|3dcv|nx|frame2?)-[a-z0-9-]*[a-z0-9]|[a-z][a-z0-9]*"
                  "(-[a-z0-9]+){2,}):( |$)"),
       "a function's name"},
      {std::regex("is not of type|is not a (sequence|list)|undefined function|The function [A-Z]"), "a Lisp error"},
  };
  for (const auto& [re, what] : patterns)
    if (std::regex_search(text, re)) return what;
  return {};
}

namespace {

// The numbers of a typed line: its words between blanks, commas, quotes and
// parentheses that read whole as a number ("1e300", Lisp's "1d-300").
std::vector<double> typed_numbers(const std::string& typed) {
  std::vector<double> out;
  std::string word;
  auto take = [&] {
    std::string w = word;
    word.clear();
    if (w.empty() || (!std::isdigit(static_cast<unsigned char>(w[0])) && w[0] != '-' && w[0] != '.')) return;
    for (char& c : w)
      if (c == 'd' || c == 'D') c = 'e';
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (*end == '\0' && std::isfinite(v)) out.push_back(v);
  };
  for (char c : typed) {
    if (c == ' ' || c == ',' || c == '"' || c == '(' || c == ')' || c == '\'' || c == '\n') {
      take();
      continue;
    }
    word += c;
  }
  take();
  return out;
}

// The words of a typed line as written, a Lisp exponent (1d-300) as e.
std::vector<std::string> typed_words(const std::string& typed) {
  std::vector<std::string> out;
  std::string word;
  for (char c : typed + " ") {
    if (c == ' ' || c == ',' || c == '"' || c == '(' || c == ')' || c == '\'' || c == '\n') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      continue;
    }
    word += (c == 'd' || c == 'D') && !word.empty() && std::isdigit(static_cast<unsigned char>(word.back())) ? 'e' : c;
  }
  return out;
}

bool same_number(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

std::string wrong_numbers_in(const std::string& text, const std::string& typed, bool refusal) {
  // What the person typed may come back in the message as typed.
  std::string rest = text;
  std::istringstream words(typed);
  for (std::string w; words >> w;)
    if (w.size() > 1)
      for (std::size_t at; (at = rest.find(w)) != std::string::npos;) rest.erase(at, w.size());
  static const std::regex long_run("[0-9]{20,}");
  if (std::regex_search(rest, long_run)) return "a number of 20 digits or more";
  // A stored value a refusal names was not typed on this line.
  if (!refusal || text.find("stored") != std::string::npos) return {};
  std::vector<double> numbers = typed_numbers(typed);
  if (numbers.empty()) return {};
  // A number the refusal quotes as the value it refuses ("1e300 is not an
  // integer", "positive, not 0"); one compared with a limit ("the bend of
  // radius 10 is too tight") is the state's, not this line's.
  static const std::regex quoted(
      "(?:^|[\\s\"(:])(-?[0-9][0-9.]*(?:e-?[0-9]+)?) is (?:not|no|out|beyond|outside)\\b|"
      "\\bnot (-?[0-9][0-9.]*(?:e-?[0-9]+)?)(?:[^0-9.,e]|$)");
  // A number after the thing it counts ("row 3", "point 2") is no value.
  static const std::regex index_before("(?:row|point|segment|line|column|comp[a-z]*|connector) ?$", std::regex::icase);
  for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) {
    std::string n = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
    std::size_t at = static_cast<std::size_t>(m->position((*m)[1].matched ? 1 : 2));
    if (std::regex_search(text.substr(at > 16 ? at - 16 : 0, at > 16 ? 16 : at), index_before)) continue;
    char* stop = nullptr;
    double v = std::strtod(n.c_str(), &stop);
    bool typed_it = false, other_than_zero = false;
    for (double t : numbers) {
      typed_it = typed_it || same_number(v, t);
      other_than_zero = other_than_zero || t != 0;
    }
    if (typed_it) {
      // An integer field's refusal quotes the value as it was typed: "2"
      // for a typed 2.0 names a number nobody typed.
      std::vector<std::string> words = typed_words(typed);
      if ((*m)[1].matched && text.compare(at + n.size(), 18, " is not an integer") == 0 &&
          std::find(words.begin(), words.end(), n) == words.end())
        return "an integer refusal quoting the value otherwise than typed";
      continue;
    }
    if (v == 0 && other_than_zero) return "a refusal quoting 0 for a value that was not 0";
    return "a refusal quoting a number other than the one typed";
  }
  return {};
}

}  // namespace fuzz
