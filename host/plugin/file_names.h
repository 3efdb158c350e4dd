// What a typed file name may hold: the rule every file field and file
// function asks before it opens or writes a file, so that a slip of the
// keyboard never names a file nobody meant.
#pragma once

#include <string>
#include <string_view>

namespace host {

// A file name as a person reads it, in quotes: a control character (which
// the message box would not show, or would act on) is written as its name,
// "<tab>", "<line break>", "<control character 7>".
inline std::string quoted_file_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    auto code = static_cast<unsigned char>(c);
    if (c == '\t')
      out += "<tab>";
    else if (c == '\n' || c == '\r')
      out += "<line break>";
    else if (code < 0x20 || code == 0x7f)
      out += "<control character " + std::to_string(code) + ">";
    else
      out += c;
  }
  return out + "\"";
}

// Why name cannot name a file, for a person; empty when it can (the empty
// name is the caller's: no file chosen). A name of blanks alone, one that
// begins or ends with a blank, and one that holds a tab or another control
// character are refused: such a file could be written but hardly found again.
inline std::string file_name_problem(std::string_view name) {
  if (name.empty()) return {};
  if (name.find_first_not_of(" \t") == std::string_view::npos)
    return "No file name was given: enter the name of a file";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return "The file name " + quoted_file_name(name) +
             " holds a tab or another control character: enter the name without it";
  if (name.front() == ' ' || name.back() == ' ')
    return "The file name " + quoted_file_name(name) + " begins or ends with a blank: enter the name without it";
  return {};
}

}  // namespace host
