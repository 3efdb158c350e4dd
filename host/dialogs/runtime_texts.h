// The dialog runtime's own texts: what a person reads when input is refused,
// a value is missing or a command is unknown. Kept in one place so the
// transcripts and the pers:: text functions agree.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/text.h"
#include "host/runtime/messages.h"

namespace host::dialogs::text {

// The host's one letter-casing (host/plugin/text.h): inside the engine,
// text::upper and text::lower name it whether this header is included or not.
using ::text::lower;
using ::text::upper;

inline constexpr const char* kTopPromptDefault = "Select an option or click OK";
inline constexpr const char* kPreconditionDefault = "The command cannot be started now";
inline constexpr const char* kDisabledInput = "This option is not available now";
inline constexpr const char* kInternalError = "Internal error in the dialog runtime: ";
inline constexpr const char* kProgrammaticRunStuck = "The programmatic dialog call still waits for input and was ended";

// OK pressed while a question was open answered it no: the input the
// question was about is named (a point "was not added"), or the option when
// nothing was typed for it.
// OK or cancel (named as typed, or by its control) that answered an open
// question with its negative answer (":no"), and the value the question was
// about, dropped with it.
inline std::string ended_question(const std::string& ended_by, const std::string& typed,
                                  const std::string& negative = ":no") {
  std::string answered = " answered its open question " + negative;
  if (typed.empty()) return ended_by + " was not carried out: it" + answered;
  return host::not_taken(typed) + ": " + ended_by + answered + ", and " + ended_by + " was not carried out";
}
inline std::string unknown_command(const std::string& token) { return "Unknown command: " + token; }
inline std::string not_a_command(const std::string& name) { return name + " runs only inside another dialog"; }
// A dialog that runs called again by a program or a caller: not started a
// second time.
inline std::string open_already(const std::string& title) {
  return title + " is open already and was not started again: end it with OK or cancel first";
}
inline std::string invalid_option(const std::string& token) { return "Unknown option: " + token; }
// A dialog named in a sentence by the title its panel shows: "the Offset
// Points dialog".
inline std::string dialog_named(const std::string& title) { return "the " + title + " dialog"; }
// An option of a dialog that waits under the open one (open named as
// dialog_named() names it), typed with the rest of its line (command), or
// put by a person's act on a control (named by its event, its subject and
// how to do it again).
inline std::string option_below(const std::string& command, const std::string& open) {
  return command + " is not available while " + open + " is open: end " + open +
         " with OK or cancel first, then enter it again";
}
inline std::string option_below_by(const std::string& event, const std::string& subject, const std::string& redo,
                                   const std::string& open) {
  return event + ", but " + subject + " is not available while " + open + " is open: end " + open +
         " with OK or cancel first, then " + redo;
}
inline std::string disabled_option(const std::string& title) { return title + ": " + kDisabledInput; }
inline std::string invalid_value(const std::string& title, const std::string& token) {
  return "Invalid input for " + title + ": " + token;
}
inline std::string bad_check(const std::string& title, const std::string& answer) {
  return "The check of " + title + " gave no usable answer: " + answer;
}
inline std::string not_in_range(const std::string& title, const std::string& token) {
  return token + " is not a choice of " + title;
}
inline std::string missing_value(const std::string& title) { return "Enter a value for " + title; }
inline std::string exclusion_none(const std::string& titles) { return "Select one of " + titles; }
inline std::string exclusion_many(const std::string& titles) { return "Only one of " + titles + " can be on"; }
inline std::string not_an_integer(const std::string& value) { return value + " is not an integer"; }
inline std::string no_such_item(const std::string& path) { return "No such item: " + path; }
inline std::string nothing_picked(const std::string& at) { return "Nothing to pick at " + at; }
// An option typed at a question that the dialog does not act on; typed is
// what the question was about (a point), dropped with it and named too.
inline std::string not_carried_out(const std::string& command, const std::string& typed = {}) {
  if (typed.empty()) return command + " was not carried out: it was typed while a question was open. Enter it again";
  return host::not_taken(typed) + ": a question about it was open when " + command + " was typed, and " + command +
         " was not carried out. Enter both again";
}
// The same for an option a control put (a button pressed, a range's item
// chosen): the act is named in a person's words, and how to do it again.
inline std::string not_carried_out_by(const std::string& event, const std::string& subject, const std::string& redo,
                                      const std::string& typed = {}) {
  auto capital = [](std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
  };
  if (typed.empty())
    return capital(subject) + " was not carried out: " + event + " while a question was open. " + capital(redo);
  return host::not_taken(typed) + ": a question about it was open when " + event + ", and " + subject +
         " was not carried out. Enter it again, then " + redo;
}
// What a question was about, dropped because the question was ended by an
// option that is carried out, or by a change made meanwhile (a change named
// in words: "the points table was changed").
// An option a control put is named by the act ("Edit was pressed").
inline std::string dropped_by_option(const std::string& typed, const std::string& option, const std::string& act = {}) {
  if (!act.empty()) return host::not_taken(typed) + ": " + act + " while its question was open. Enter it again";
  return host::not_taken(typed) + ": " + option + " was chosen while its question was open. Enter it again";
}
inline std::string dropped_by_change(const std::string& typed, const std::string& change) {
  return host::not_taken(typed) + ": " + change + " while its question was open. Enter it again";
}
// What was dropped with input that was not carried out, named in one
// message: "the rest of the line was not carried out: rigid_cable ...". A
// long text is cut short (host/runtime/messages.h, which the host's
// questions word their refusals with too).
using ::host::dropped_text;
using ::host::rest_of_line_dropped;
using ::host::typed_after_dropped;
// A run that failed or did not start, and the input typed after it, dropped
// with it: one message, "why; what was typed after it was not carried out:
// ...". Without a why, the dropped input alone. One sentence: the why's own
// full stop gives way to the rest.
inline std::string failed_with_typed_after(const std::string& why, const std::vector<std::string>& dropped) {
  if (dropped.empty()) return why;
  if (why.empty()) return typed_after_dropped(dropped);
  std::string said = why;
  if (said.back() == '.') said.pop_back();
  return said + "; what was typed after it was not carried out: " + dropped_text(dropped);
}
// Inputs queued by actions that have all ended, dropped: named in one line.
inline std::string dropped_inputs(const std::vector<std::string>& dropped) {
  return "Input dropped (its dialog has ended): " + dropped_text(dropped);
}
inline std::string dialog_failed(const std::string& dialog, const std::string& what) {
  return "Exception in " + dialog + ": " + what;
}

}  // namespace host::dialogs::text
