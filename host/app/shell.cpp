#include "host/app/shell.h"

#include <istream>
#include <optional>
#include <ostream>

#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/lisp/quit.h"
#include "host/runtime/events.h"
#include "host/runtime/input_buffer.h"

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
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '#' && i + 1 < text.size() && text[i + 1] == '\\') {
      i += 2;  // a character literal such as #\( is no parenthesis
      continue;
    }
    if (c == ';')
      in_comment = true;
    else if (c == '"')
      in_string = true;
    else if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
  }
  return depth;
}

Shell::Shell(InputHandler input) : input_(std::move(input)) {
  // The typed line is echoed, so a transcript shows what was typed where.
  if (!input_)
    input_ = [](const std::string& line, std::ostream& out) {
      out << "> " << line << '\n';
      out.flush();
      return dialogs::runtime().feed(line);
    };
}

bool Shell::eval_and_print(const std::string& source, std::ostream& out) {
  // Typed forms are meant to run, so the reader's evaluation stays on here.
  lisp::Result r = lisp::eval_string(source, true);
  if (exit_status()) return true;
  if (!r.ok) {
    out << "Error: " << r.error << '\n';
    return false;
  }
  // Printed bounded: a circular result must not keep the shell printing.
  for (const lisp::Ref& v : r.values) out << lisp::shown_result(v) << '\n';
  return true;
}

std::optional<int> Shell::exit_status() const { return lisp::quit_requested(); }

int Shell::run(std::istream& in, std::ostream& out) {
  int failed = 0;
  std::string line;
  std::optional<std::string> pending;  // a line read ahead for a question and not taken
  // A question asked inside a form answers from the script's next line,
  // as a person would answer the box the form opened.
  input_buffer().set_source([&]() -> bool {
    if (pending) return false;
    std::string next;
    while (std::getline(in, next)) {
      std::size_t start = next.find_first_not_of(" \t\r");
      if (start == std::string::npos || next[start] == ';') continue;
      if (next[start] == '(') {
        pending = next;
        return false;
      }
      out << "> " << next.substr(start) << '\n';
      input_buffer().put(next.substr(start));
      return true;
    }
    return false;
  });
  struct Unset {
    ~Unset() { input_buffer().set_source({}); }
  } unset;
  while (!exit_status() && (pending || std::getline(in, line))) {
    if (pending) {
      line = *pending;
      pending.reset();
    }
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == ';') continue;
    if (line[start] == '(') {
      // A typed form is a new top-level input; the runtime raises the event
      // itself for each command it starts reading.
      raise_interactive_event();
      std::string form = line;
      while (open_paren_depth(form) > 0 && std::getline(in, line)) form += "\n" + line;
      if (!eval_and_print(form, out)) ++failed;
      out.flush();
      continue;
    }
    std::string text = line.substr(start);
    if (!input_(text, out)) ++failed;
    out.flush();
  }
  return failed;
}

}  // namespace host
