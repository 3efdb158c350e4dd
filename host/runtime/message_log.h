// What a person would read in the host's windows: the error box, warning
// questions with their answer, message boxes, the output box, the prompt and
// status lines. Everything shown is kept in one log that tests read and the
// modeler prints as it happens.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "host/plugin/way_on.h"

namespace host {

enum class MessageKind { error, warning, message, output, prompt, status };

struct Message {
  MessageKind kind;
  std::string text;
  std::string answer;  // a warning question's answer (":yes"/":no"), else empty
  // The ways on its text names, as their steps (host::said made their words).
  std::vector<WayOn> ways;
};

class MessageLog {
 public:
  void add(MessageKind kind, std::string text, std::string answer = {});
  const std::vector<Message>& entries() const { return entries_; }
  // The output box as a person sees it now: its lines since it was last
  // cleared, and whether it is open.
  const std::vector<std::string>& output_lines() const { return output_lines_; }
  bool output_visible() const { return output_visible_; }
  void show_output() { output_visible_ = true; }
  void clear_hide_output() {
    output_lines_.clear();
    output_visible_ = false;
  }
  // The texts of one kind, in order.
  std::vector<std::string> texts(MessageKind kind) const;
  // Also drops the ways said and not yet shown.
  void clear();
  // Prints every new entry to out as it is added (null: silent).
  void set_echo(std::ostream* out) { echo_ = out; }

 private:
  std::vector<Message> entries_;
  std::vector<std::string> output_lines_;
  bool output_visible_ = false;
  std::ostream* echo_ = nullptr;
};

MessageLog& message_log();

// The ways said (host::said) whose words the text holds, taken for the
// message that shows it, in the order it names them; a way inside a longer
// one's words is its part.
std::vector<WayOn> take_ways_said_in(const std::string& text);
// Drops the ways said and not shown (a new session).
void forget_ways_said();

// "Error: text", "Warning: text -> :no", "Output: text" ...: one line as the
// modeler prints it.
std::string format_message(const Message& m);

}  // namespace host
