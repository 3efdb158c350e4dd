#include "host/app/shell.h"

#include <istream>
#include <ostream>

#include "host/app/events.h"
#include "host/lisp/bridge.h"

namespace host {

int open_paren_depth(const std::string& text) {
  int depth = 0;
  bool in_string = false, in_comment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_comment) {
      if (c == '\n') in_comment = false;
      continue;
    }
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '#' && i + 1 < text.size() && text[i + 1] == '\\') {
      i += 2;  // a character literal such as #\( is no parenthesis
      continue;
    }
    if (c == ';') in_comment = true;
    else if (c == '"') in_string = true;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
  }
  return depth;
}

Shell::Shell(InputHandler input) : input_(std::move(input)) {}

bool Shell::eval_and_print(const std::string& source, std::ostream& out) {
  // Typed forms are meant to run, so the reader's evaluation stays on here.
  lisp::Result r = lisp::eval_string(source, true);
  if (!r.ok) {
    out << "Error: " << r.error << '\n';
    return false;
  }
  for (const lisp::Ref& v : r.values) out << lisp::prin1(v) << '\n';
  return true;
}

int Shell::run(std::istream& in, std::ostream& out) {
  int failed = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == ';') continue;
    // Each line is a new top-level input of the person at the keyboard.
    raise_interactive_event();
    if (line[start] == '(') {
      std::string form = line;
      while (open_paren_depth(form) > 0 && std::getline(in, line)) form += "\n" + line;
      if (!eval_and_print(form, out)) ++failed;
      out.flush();
      continue;
    }
    std::string text = line.substr(start);
    bool ok;
    if (input_) {
      ok = input_(text, out);
    } else {
      out << "Input-buffer text is not taken yet (no dialog runtime): " << text << '\n';
      ok = false;
    }
    if (!ok) ++failed;
    out.flush();
  }
  return failed;
}

}  // namespace host
