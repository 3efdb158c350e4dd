#include "host/runtime/message_log.h"

#include <ostream>

namespace host {

MessageLog& message_log() {
  static MessageLog* log = new MessageLog();
  return *log;
}

void MessageLog::add(MessageKind kind, std::string text, std::string answer) {
  if (kind == MessageKind::output) output_lines_.push_back(text);
  entries_.push_back(Message{kind, std::move(text), std::move(answer)});
  if (echo_) *echo_ << format_message(entries_.back()) << '\n' << std::flush;
}

std::vector<std::string> MessageLog::texts(MessageKind kind) const {
  std::vector<std::string> out;
  for (const Message& m : entries_)
    if (m.kind == kind) out.push_back(m.text);
  return out;
}

std::string format_message(const Message& m) {
  switch (m.kind) {
    case MessageKind::error:
      return "Error: " + m.text;
    case MessageKind::warning:
      return "Warning: " + m.text + (m.answer.empty() ? "" : " -> " + m.answer);
    case MessageKind::message:
      return "Message: " + m.text;
    case MessageKind::output:
      return "Output: " + m.text;
    case MessageKind::prompt:
      return "Prompt: " + m.text;
    case MessageKind::status:
      return "Status: " + m.text;
  }
  return m.text;
}

}  // namespace host
