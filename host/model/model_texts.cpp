// The model file's rule for texts and values (host/plugin/model_texts.h).
#include "host/plugin/model_texts.h"

#include <cstdio>
#include <optional>

#include "host/lisp/bridge.h"
#include "host/model/model_values.h"

namespace host {
namespace {

// What stands at the start of utf8: a character's code and its length in
// bytes; nothing for bytes that start no character. Half of a UTF-16 pair
// is read as the code it encodes (the Lisp writes them so).
struct Decoded {
  char32_t code;
  std::size_t length;
};

std::optional<Decoded> decode(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(0);
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || n > s.size()) return std::nullopt;
  char32_t code = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return Decoded{code, n};
}

bool half_of_a_pair(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

std::string hex(char32_t code) {
  char out[16];
  std::snprintf(out, sizeof out, "%04X", static_cast<unsigned>(code));
  return out;
}

}  // namespace

std::string model_text_problem(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::optional<Decoded> c = decode(utf8.substr(i));
    if (!c) return "it holds bytes that are no character, which no model file can hold";
    if (half_of_a_pair(c->code))
      return "it holds half of a UTF-16 pair (the code " + hex(c->code) +
             "), which is no character of its own: no model file can hold it";
    i += c->length;
  }
  return {};
}

std::string model_name_problem(std::string_view utf8) {
  if (utf8.find('\0') != std::string_view::npos)
    return "it holds a NUL character, at which a model file ends a name: what follows it would be lost";
  return model_text_problem(utf8);
}

std::string model_value_problem(LAOBJ* value) {
  try {
    kept_value(value);
  } catch (const lisp::Error& e) {
    std::string why = e.what();
    const std::string lead = "cannot keep the value: ";
    return why.rfind(lead, 0) == 0 ? why.substr(lead.size()) : why;
  }
  return {};
}

std::string text_as_read(std::string_view utf8) {
  constexpr std::size_t kShown = 60;  // characters
  std::string out = "\"";
  std::size_t shown = 0;
  for (std::size_t i = 0; i < utf8.size(); ++shown) {
    if (shown == kShown) {
      out += "...";
      break;
    }
    std::optional<Decoded> c = decode(utf8.substr(i));
    if (!c) {
      out += "<byte " + hex(static_cast<unsigned char>(utf8[i])) + ">";
      ++i;
      continue;
    }
    char32_t code = c->code;
    if (code == 0)
      out += "<NUL>";
    else if (code == '\t')
      out += "<tab>";
    else if (code == '\n' || code == '\r')
      out += "<line break>";
    else if (code < 0x20 || code == 0x7F)
      out += "<control character " + std::to_string(code) + ">";
    else if (half_of_a_pair(code))
      out += "<half of a pair " + hex(code) + ">";
    else
      out.append(utf8.substr(i, c->length));
    i += c->length;
  }
  return out + "\"";
}

}  // namespace host
