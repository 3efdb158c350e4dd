// What a typed file name may hold: the rule every file field and file
// function asks before it opens or writes a file, so that a slip of the
// keyboard never names a file nobody meant.
#pragma once

#include <string>
#include <string_view>

#include "host/plugin/model_texts.h"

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

// Why a text can name no file at all, for a person: a NUL ends a file name
// for the system (another file would be read or written) and half of a
// UTF-16 pair is no character. Empty when it can. Every function that opens
// or writes a file by a given name asks it.
inline std::string file_name_text_problem(std::string_view name) {
  if (name.find('\0') != std::string_view::npos)
    return "The file name " + text_as_read(name) +
           " holds a NUL character, at which the system ends a file name: enter the name without it";
  if (!model_text_problem(name).empty())
    return "The file name " + text_as_read(name) +
           " holds half of a UTF-16 pair, which is no character: enter the name without it";
  return {};
}

// Why name cannot name a file, for a person; empty when it can (the empty
// name is the caller's: no file chosen). A name of blanks alone, one that
// begins or ends with a blank, and one that holds a tab or another control
// character are refused: such a file could be written but hardly found again.
inline std::string file_name_problem(std::string_view name) {
  if (name.empty()) return {};
  if (name.find_first_not_of(" \t") == std::string_view::npos)
    return "No file name was given: enter the name of a file";
  if (std::string why = file_name_text_problem(name); !why.empty()) return why;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return "The file name " + quoted_file_name(name) +
             " holds a tab or another control character: enter the name without it";
  if (name.front() == ' ' || name.back() == ' ')
    return "The file name " + quoted_file_name(name) + " begins or ends with a blank: enter the name without it";
  return {};
}

}  // namespace host
