/*
 * Turns UTF-8 text into text fit for a message by decoding it one character at a time and writing
 * names in place of characters that would not show. decode_utf8 reports what stands at the front
 * of the text, unshown_character decides whether that code needs a name, and readable_text joins
 * the results.
 */
#include "host/runtime/readable_text.h"

#include <cstdio>

namespace host {

std::optional<Decoded> decode_utf8(std::string_view s) {
  if (s.empty()) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(0);
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // A continuation byte in first place gives n == 0, and a sequence cut off by the end of the text
  // is refused before its missing bytes are read.
  if (n == 0 || n > s.size()) return std::nullopt;
  char32_t code = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: ED A0 80 starts as 0xD, becomes 0x360 and ends as
    // 0xD800.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return Decoded{code, n};
}

bool half_of_a_pair(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

std::string code_hex(char32_t code) {
  char out[16];
  std::snprintf(out, sizeof out, "%04X", static_cast<unsigned>(code));
  return out;
}

std::string unshown_character(char32_t code) {
  if (code == 0) return "<NUL>";
  if (code == '\t' || code == '\n' || code == '\r') return {};
  if (code < 0x20 || code == 0x7F) return "<control character " + std::to_string(code) + ">";
  if (half_of_a_pair(code)) return "<half of a pair " + code_hex(code) + ">";
  return {};
}

std::string readable_text(std::string_view utf8) {
  // Most texts hold nothing to name: they are kept as they are.
  bool plain = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) plain = false;
  if (plain) return std::string(utf8);
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::optional<Decoded> c = decode_utf8(utf8.substr(i));
    if (!c) {
      // code_hex pads to four digits, so byte 0xED gives "00ED" and substr(2) leaves "ED". Moving
      // on by a single byte lets decoding pick up again at the next character start.
      out += "<byte " + code_hex(static_cast<unsigned char>(utf8[i])).substr(2) + ">";
      ++i;
      continue;
    }
    std::string name = unshown_character(c->code);
    if (name.empty())
      out.append(utf8.substr(i, c->length));
    else
      out += name;
    i += c->length;
  }
  return out;
}

}  // namespace host
