// The message boxes: C++ entries and their Lisp registration.
#include "host/runtime/messages.h"

#include <optional>

#include "host/lisp/bridge.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/runtime/startup.h"

namespace host {

void show_error(const std::string& text) { message_log().add(MessageKind::error, text); }

void display_error(const std::string& text) {
  LAOBJ* hook = lisp::symbol_value(lisp::symbol("*DISPLAY-ERROR-HOOK*", "FRAME2"));
  if (!lisp::is_nil(hook)) {
    lisp::Result r = lisp::call(hook, {lisp::string(text)});
    if (r.ok) return;
    show_error(text);
    show_error("The error display hook failed: " + r.error);
    return;
  }
  show_error(text);
}

std::string ask_question(const std::string& text, const std::vector<std::string>& exit_inputs) {
  std::string answer = ":no";
  InputBuffer& buffer = input_buffer();
  buffer.fill();  // a script answers with its next line
  if (std::optional<std::string> next = buffer.peek()) {
    if (same_word(*next, ":yes") || same_word(*next, ":no")) {
      answer = same_word(*next, ":yes") ? ":yes" : ":no";
      buffer.take();
    } else {
      for (const std::string& exit : exit_inputs) {
        if (same_word(*next, exit)) {
          answer = exit;
          buffer.take();
          break;
        }
      }
    }
  }
  message_log().add(MessageKind::warning, text, answer);
  return answer;
}

void display_message(const std::string& text) { message_log().add(MessageKind::message, text); }
void display_output(const std::string& line) { message_log().add(MessageKind::output, line); }
void show_output_box() { message_log().show_output(); }
void clear_hide_output_box() { message_log().clear_hide_output(); }
void show_prompt(const std::string& text) { message_log().add(MessageKind::prompt, text); }
void show_status(const std::string& text) { message_log().add(MessageKind::status, text); }

namespace {

// The text a message call shows: a string as it is, any other object as a
// person reads it; nothing for NIL (an absent message is no message).
std::optional<std::string> text_of(LAOBJ* x) {
  if (lisp::is_nil(x)) return std::nullopt;
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  return lisp::shown(x, false);
}

// ":yes" -> :YES; an exit input is answered by the caller's own symbol.
LAOBJ* keyword_answer(const std::string& answer) { return lisp::keyword(text::upper(answer.substr(1))); }

// FRAME2-UI::WARNING-DECODER is called as a sub-action: an optional leading
// setup record, maybe the question text, then keywords. Only the keys it
// knows are read.
lisp::Values warning_decoder(const lisp::Args& a) {
  std::string text, prompt;
  LAOBJ* exits = lisp::nil();
  std::vector<lisp::Ref> args = lisp::to_vector(a.rest());
  for (std::size_t i = 0; i < args.size(); ++i) {
    LAOBJ* x = args[i];
    bool has_value = i + 1 < args.size();
    if (has_value && lisp::eq(x, lisp::keyword("LOLA-PROMPT"))) {
      text = text_of(args[++i]).value_or("");
    } else if (has_value && lisp::eq(x, lisp::keyword("PROMPT-TEXT"))) {
      prompt = text_of(args[++i]).value_or("");
    } else if (has_value && lisp::eq(x, lisp::keyword("EXIT-STATE-INPUTS"))) {
      exits = args[++i];
      if (!lisp::is_list(exits)) lisp::type_error(exits, "LIST");
    } else if (has_value && lisp::eq(x, lisp::keyword("SEVERITY"))) {
      ++i;
    } else if (lisp::is_string(x) && text.empty()) {
      text = lisp::to_utf8(x);
    }
  }
  std::vector<std::string> names;
  std::vector<lisp::Ref> exit_symbols = lisp::to_vector(exits);
  for (const lisp::Ref& s : exit_symbols)
    names.push_back(lisp::is_symbol(s) ? ":" + lisp::symbol_name(s) : lisp::shown(s, false));
  if (!prompt.empty()) show_prompt(prompt);
  std::string answer = ask_question(text.empty() ? prompt : text, names);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (answer == names[i] && answer != ":yes" && answer != ":no") return exit_symbols[i].get();
  return keyword_answer(answer);
}

lisp::Values display(const lisp::Args& a) {
  LAOBJ* what = a["what"];
  if (lisp::eq(what, lisp::keyword("SHOW"))) {
    show_output_box();
  } else if (lisp::eq(what, lisp::keyword("CLEAR-HIDE"))) {
    clear_hide_output_box();
  } else if (lisp::is_keyword(what)) {
    lisp::error("DISPLAY: unknown output box request ~S (a line, :show or :clear-hide)", {what});
  } else {
    display_output(text_of(what).value_or(""));
  }
  return lisp::t();
}

StartupStep step("messages", 2, [] {
  auto show = [](void (*fn)(const std::string&)) {
    return [fn](const lisp::Args& a) -> lisp::Values {
      if (std::optional<std::string> text = text_of(a["text"])) fn(*text);
      return lisp::nil();
    };
  };
  lisp::define_special(lisp::symbol("*DISPLAY-ERROR-HOOK*", "FRAME2"), lisp::nil(), lisp::Definition::when_unbound);
  lisp::defun("OLI", "HOST-DISPLAY-ERROR", "(text)", show(display_error));
  lisp::defun("FRAME2", "DISPLAY-ERROR", "(text)", show(display_error));
  // Inside an action call the body's own error boxes are shown at once and do
  // not end the body, so the caller's clean-up after its message still runs.
  lisp::defun("FRAME2", "CATCH-DISPLAY-ERROR", "(text)", show(show_error));
  lisp::defun("OLI", "HOST-DISPLAY-MESSAGE", "(text)", show(display_message));
  lisp::defun("FRAME2", "DISPLAY-VALUE", "(text)", show(display_output));
  auto question = [](const lisp::Args& a) -> lisp::Values {
    return keyword_answer(ask_question(text_of(a["text"]).value_or("")));
  };
  lisp::defun("OLI", "HOST-DISPLAY-WARNING", "(text)", question);
  lisp::defun("OLI", "HOST-DISPLAY-QUESTION", "(text)", question);
  lisp::defun("FRAME2-UI", "WARNING-DECODER", "(&rest args)", warning_decoder);
  lisp::defun("FRAME2-UI", "DISPLAY", "(what)", display);
  for (const char* name : {"DISPLAY-ERROR", "DISPLAY-VALUE"}) lisp::reexport(lisp::symbol(name, "FRAME2"), "OLI");
  for (const char* name : {"DISPLAY", "WARNING-DECODER"}) lisp::reexport(lisp::symbol(name, "FRAME2-UI"), "OLI");
});

}  // namespace
}  // namespace host
