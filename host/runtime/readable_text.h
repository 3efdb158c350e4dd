// Texts as a person reads them: the one writer of a text's characters that
// no message may show as they are (a NUL, a control character, bytes that
// are no character, half of a UTF-16 pair), used by every message the log
// takes and by the model's quoting of a text (host/plugin/model_texts.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// What stands at the start of utf8: a character's code and its length in
// bytes; nothing for bytes that start no character (or an empty text). Half
// of a UTF-16 pair is read as the code it encodes (the Lisp writes them so).
struct Decoded {
  char32_t code;
  std::size_t length;
};
std::optional<Decoded> decode_utf8(std::string_view utf8);

bool half_of_a_pair(char32_t code);

// A code as four or more hexadecimal digits ("D800").
std::string code_hex(char32_t code);

// The name of a character no message shows as it is: "<NUL>", "<control
// character 7>", "<half of a pair D800>"; empty for any other (a tab and a
// line break among them, which a message may hold).
std::string unshown_character(char32_t code);

// The text with every character no message shows by its name, and every
// byte that starts no character as "<byte ED>"; the rest as it is.
std::string readable_text(std::string_view utf8);

}  // namespace host
