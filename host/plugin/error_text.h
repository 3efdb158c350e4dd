// An error's text as a person reads it: without the function names a Lisp
// error puts before it ("GET_SELECTION: ...").
#pragma once

#include <string>
#include <string_view>

#include "host/plugin/text.h"

namespace text {

// Whether a word is a function's name as a Lisp error names its caller
// before a colon: "GET_SELECTION", "kro-read-cable-data",
// "geo::bspline-cv-by-interpolation", "3DCV-MAKE-NEW-PART-FROM-STRING"; one
// letter case, joined by '_', '-' or a package's colons, or a single
// upper-case word; it may start with a digit. "Spline-mode" or "Note" is no
// such name, nor is a number.
inline bool function_name(std::string_view word) {
  if (word.empty() || !((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z') ||
                        (word[0] >= '0' && word[0] <= '9') || word[0] == '%'))
    return false;
  bool upper_case = false, lower_case = false, joined = false;
  int letters = 0;
  for (char c : word) {
    if (c >= 'A' && c <= 'Z') {
      upper_case = true;
      ++letters;
    } else if (c >= 'a' && c <= 'z') {
      lower_case = true;
      ++letters;
    } else if (c == '_' || c == '-' || c == ':') {
      joined = true;
    } else if (!(c >= '0' && c <= '9') && c != '%' && c != '*') {
      return false;
    }
  }
  if (upper_case && lower_case) return false;
  return letters > 0 && (joined || (upper_case && letters >= 2));
}

// An error's text as a person reads it: every function's name that stands
// before a colon as the head of a clause ("GET_SELECTION: the check function
// failed: ...") is left out, so no message names the code it came from.
// capitalise: a sentence of its own begins with a capital letter where a
// name before it was left out.
inline std::string without_function_names(std::string_view said, bool capitalise = false) {
  std::string out;
  bool dropped_first = false;
  std::size_t from = 0;
  for (std::size_t colon; (colon = said.find(": ", from)) != std::string_view::npos;) {
    std::string_view head = said.substr(from, colon - from);
    if (function_name(head)) {
      dropped_first = dropped_first || from == 0;
    } else {
      out.append(head);
      out.append(": ");
    }
    from = colon + 2;
  }
  out.append(said.substr(from));
  if (capitalise && dropped_first && !out.empty()) out[0] = upper(out[0]);
  return out;
}

}  // namespace text
