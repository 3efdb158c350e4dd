#include "fuzz/shown_text.h"

#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace fuzz {

std::string internals_in(std::string text, const std::string& typed) {
  // What the person typed may come back in the message as typed.
  std::istringstream words(typed);
  for (std::string w; words >> w;)
    if (w.size() > 1)
      for (std::size_t at; (at = text.find(w)) != std::string::npos;) text.erase(at, w.size());
  static const std::vector<std::pair<std::regex, const char*>> patterns = {
      {std::regex("HOST-[A-Z]"), "a host function's name"},
      {std::regex("[A-Za-z0-9_-]::[A-Za-z_~]"), "a package-qualified name"},
      {std::regex("(^|[^A-Za-z0-9_-])NIL([^A-Za-z0-9_-]|$)"), "NIL"},
      {std::regex("#S\\("), "a printed structure"},
      {std::regex("#<"), "a printed object"},
      {std::regex("(^|[^A-Za-z0-9_-]):[a-z]+-[a-z-]+"), "a keyword argument"},
      {std::regex("(^|[^A-Za-z0-9])[A-Z][A-Z0-9]*(_[A-Z0-9]+)+:"), "a command's name"},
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

}  // namespace fuzz
