// Lines typed one after another at the modeler, as a person types them: a
// question asked inside a step (a build's, an import's) answers from the next
// line, as the modeler's shell reads it. What comes back is the transcript a
// person reads, in the order shown: "> line" for each line as it is read,
// then each message as it is shown ("Error: ...", "Prompt: ...",
// "Warning: ... -> :yes"), each ended by a new line (a message of several
// lines spans several).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "host/app/shell.h"
#include "host/runtime/message_log.h"

namespace test {

inline std::string typed_lines(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  std::istringstream in(script);
  std::ostringstream out;
  struct Echo {
    explicit Echo(std::ostream* to) { host::message_log().set_echo(to); }
    ~Echo() { host::message_log().set_echo(nullptr); }
  } echo(&out);
  host::Shell().run(in, out);
  return out.str();
}

}  // namespace test
