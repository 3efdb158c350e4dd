// The modeler's command shell: reads a script, evaluates Lisp forms and hands
// other lines to the input buffer, printing what a person would see.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace host {

class Shell {
 public:
  // Input-buffer text goes here; by default the dialog runtime takes it and
  // runs until it waits for more input. Answers false when the line failed.
  using InputHandler = std::function<bool(const std::string& line, std::ostream& out)>;

  explicit Shell(InputHandler input = {});
  // Runs every line of in, until the end or a Lisp QUIT; answers the number
  // of failed lines.
  int run(std::istream& in, std::ostream& out);
  // Evaluates one complete Lisp source text, printing its values or error.
  bool eval_and_print(const std::string& source, std::ostream& out);
  // The exit status a line asked for with (quit [status]), once one did.
  std::optional<int> exit_status() const;

 private:
  InputHandler input_;
};

// Depth of unclosed parentheses in Lisp text, ignoring strings, comments and
// character literals; negative when there are more closing ones.
int open_paren_depth(const std::string& text);

}  // namespace host
