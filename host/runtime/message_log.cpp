#include "host/runtime/message_log.h"

#include <optional>
#include <ostream>

#include "host/runtime/held_error.h"
#include "host/runtime/readable_text.h"

namespace host {

MessageLog& message_log() {
  static MessageLog* log = new MessageLog();
  return *log;
}

namespace {
// The error held back while a hold lasts (see held_error.h).
bool g_holding = false;
std::optional<std::string> g_held;
}  // namespace

void MessageLog::add(MessageKind kind, std::string text, std::string answer) {
  // No message shows a NUL, a control character, bytes that are no
  // character or half of a UTF-16 pair: each is named as a person reads it.
  text = readable_text(text);
  // A prompt asks the person for input: an error held is shown before it,
  // never after what the person types next.
  if (g_held && kind != MessageKind::status) {
    std::string kept = std::move(*g_held);
    g_held.reset();
    // Shown now, not held again.
    const bool holding = g_holding;
    g_holding = false;
    add(MessageKind::error, std::move(kept));
    g_holding = holding;
  }
  if (g_holding && kind == MessageKind::error) {
    g_held = std::move(text);
    return;
  }
  if (kind == MessageKind::output) output_lines_.push_back(text);
  std::vector<WayOn> ways;
  if (kind == MessageKind::error || kind == MessageKind::warning || kind == MessageKind::message ||
      kind == MessageKind::output)
    ways = take_ways_said_in(text);
  entries_.push_back(Message{kind, std::move(text), std::move(answer), std::move(ways)});
  if (echo_) *echo_ << format_message(entries_.back()) << '\n' << std::flush;
}

void MessageLog::clear() {
  entries_.clear();
  clear_hide_output();
  forget_ways_said();
}

void hold_last_error() { g_holding = true; }

std::string take_held_error() {
  g_holding = false;
  std::string kept = g_held ? std::move(*g_held) : std::string();
  g_held.reset();
  return kept;
}

void end_error_hold() {
  g_holding = false;
  if (!g_held) return;
  std::string kept = std::move(*g_held);
  g_held.reset();
  message_log().add(MessageKind::error, std::move(kept));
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
