// The model file's rule for texts and values (host/plugin/model_texts.h).
#include "host/plugin/model_texts.h"

#include <cstdio>
#include <optional>

#include "host/lisp/bridge.h"
#include "host/model/model_values.h"
#include "host/runtime/readable_text.h"

namespace host {

// Returns the first problem found, or an empty string when the whole text decodes. A NUL is not
// looked for here: model_name_problem does that for names.
std::string model_text_problem(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::optional<Decoded> c = decode_utf8(utf8.substr(i));
    if (!c) return "it holds bytes that are no character, which no model file can hold";
    if (half_of_a_pair(c->code))
      return "it holds half of a UTF-16 pair (the code " + code_hex(c->code) +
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
    // The copy is dropped; only whether kept_value raises matters, so this answer cannot differ
    // from an attribute write's.
    kept_value(value);
  } catch (const lisp::Error& e) {
    std::string why = e.what();
    const std::string lead = "cannot keep the value: ";
    // Errors without the lead, such as "cannot keep a circular list", pass through whole.
    return why.rfind(lead, 0) == 0 ? why.substr(lead.size()) : why;
  }
  return {};
}

std::string text_as_read(std::string_view utf8) {
  constexpr std::size_t kShown = 60;  // characters
  std::string out = "\"";
  std::size_t shown = 0;
  for (std::size_t i = 0; i < utf8.size(); ++shown) {
    // Tested only while bytes remain, so a text of exactly 60 characters gets no dots.
    if (shown == kShown) {
      out += "...";
      break;
    }
    std::optional<Decoded> c = decode_utf8(utf8.substr(i));
    if (!c) {
      // The cast keeps a byte above 127 from turning negative where char is signed.
      out += "<byte " + code_hex(static_cast<unsigned char>(utf8[i])).substr(2) + ">";
      // Only one byte is skipped, so decoding resumes at the next; continue still runs ++shown,
      // and the byte counts as one character.
      ++i;
      continue;
    }
    char32_t code = c->code;
    if (code == '\t')
      out += "<tab>";
    else if (code == '\n' || code == '\r')
      out += "<line break>";
    else if (std::string name = unshown_character(code); !name.empty())
      out += name;
    else
      out.append(utf8.substr(i, c->length));
    i += c->length;
  }
  return out + "\"";
}

}  // namespace host
