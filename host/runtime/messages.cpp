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

std::string not_taken(const std::string& typed) {
  bool pick = typed.size() > 5 && same_word(typed.substr(0, 5), "pick ");
  std::string what = pick ? typed.substr(5) : typed;
  std::size_t cut = 60;
  std::string named = what;
  if (what.size() > cut) {
    while (cut > 0 && (static_cast<unsigned char>(what[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    named = what.substr(0, cut) + "...";
  }
  if (pick) return "The pick at " + named + " was not taken";
  return named + (parse_triple(what) ? " was not added" : " was not taken");
}

std::string answered_no(const std::string& what, const std::string& by) {
  return what + ": " + by + " answered its open question :no";
}

std::string dropped_text(const std::vector<std::string>& dropped) {
  constexpr std::size_t kLongest = 300;
  std::string joined;
  for (const std::string& t : dropped) {
    if (!joined.empty()) joined += ' ';
    if (joined.size() + t.size() > kLongest) return joined + "...";
    joined += t;
  }
  return joined;
}

std::string rest_of_line_dropped(const std::vector<std::string>& dropped) {
  return "the rest of the line was not carried out: " + dropped_text(dropped);
}

std::string typed_after_dropped(const std::vector<std::string>& dropped) {
  return "What was typed after it was not carried out: " + dropped_text(dropped);
}

std::string refusal_with_rest(const std::string& why, const std::vector<std::string>& dropped) {
  if (dropped.empty()) return why;
  if (why.empty()) return typed_after_dropped(dropped);
  // One sentence: the refusal's own full stop gives way to the rest.
  std::string said = why;
  if (said.back() == '.') said.pop_back();
  return said + "; " + rest_of_line_dropped(dropped);
}

QuestionInput::QuestionInput(std::vector<std::string> answers, std::vector<std::string> exit_inputs,
                             std::string answers_text, std::vector<std::string> options)
    : answers_(std::move(answers)),
      exit_inputs_(std::move(exit_inputs)),
      answers_text_(std::move(answers_text)),
      options_(std::move(options)) {}

QuestionInput::Reading QuestionInput::read(const std::string& token) {
  Reading r;
  if (hover_next_) {
    hover_next_ = false;
    if (parse_triple(token)) return r;  // the cursor moved: nothing was input
  }
  if (pick_next_) {
    pick_next_ = false;
    r.kind = Reading::Kind::refused;
    if (parse_triple(token)) {
      r.refusal = refuse("pick " + token, ", then pick again");
    } else {
      r.refusal = refuse("pick", "");
      r.read_again = true;
    }
    return r;
  }
  if (const std::string* a = word_among(token, answers_)) {
    r.kind = Reading::Kind::answer;
    r.word = *a;
  } else if (const std::string* e = word_among(token, exit_inputs_)) {
    r.kind = Reading::Kind::exit;
    r.word = *e;
  } else if (same_word(token, "complete") || same_word(token, "cancel")) {
    r.kind = Reading::Kind::ends;
    r.word = token;
  } else if (same_word(token, "pick")) {
    pick_next_ = true;
  } else if (same_word(token, "hover")) {
    hover_next_ = true;
  } else {
    r.kind = Reading::Kind::refused;
    // A point or an option of the dialog is entered again once the question
    // is answered; a word that means nothing here is not.
    r.refusal = refuse(token, parse_triple(token) || word_among(token, options_) ? ", then enter it again" : "");
  }
  return r;
}

std::string QuestionInput::refuse(const std::string& typed, const std::string& again) const {
  std::string advice = answers_text_;
  if (advice.empty()) {
    advice = "Answer";
    for (std::size_t i = 0; i < answers_.size(); ++i)
      advice += (i == 0 ? " " : i + 1 == answers_.size() ? " or " : ", ") + answers_[i];
  }
  return not_taken(typed) + ": it is no answer to the question. " + advice + again;
}

std::string ask_question(const std::string& text, const std::vector<std::string>& exit_inputs, Box box,
                         bool prompt_shown) {
  using Kind = QuestionInput::Reading::Kind;
  std::string answer = ":no";
  InputBuffer& buffer = input_buffer();
  QuestionInput reader({":yes", ":no"}, exit_inputs);
  std::string ended_by;
  if (box == Box::warning) {
    // A notice takes its answer when it is the next input, and leaves any
    // other input for whoever reads next.
    buffer.fill();  // a script answers with its next line
    if (std::optional<std::string> next = buffer.peek()) {
      QuestionInput::Reading r = reader.read(*next);
      if (r.kind == Kind::answer || r.kind == Kind::exit) {
        answer = r.word;
        buffer.take();
      }
    }
  } else {
    // The question is asked: the person sees it before anything is read.
    if (!prompt_shown) show_prompt(text);
    std::optional<std::string> again;  // an input read once more
    for (;;) {
      if (!again) {
        buffer.fill();  // a script answers with its next line
        again = buffer.take();
        if (!again) break;
      }
      const std::string token = std::move(*again);
      again.reset();
      QuestionInput::Reading r = reader.read(token);
      if (r.kind == Kind::answer || r.kind == Kind::exit) {
        answer = r.word;
        break;
      }
      if (r.kind == Kind::ends) {
        // OK or cancel answers the question no and is taken with it: read
        // again once the question is over, it would end what was not meant.
        ended_by = r.word;
        break;
      }
      if (r.kind != Kind::refused) continue;
      // Told at once, with what was typed after it on its line dropped: the
      // person reads the refusal before the question is asked again, and
      // nothing typed ahead answers a question the person has not read.
      show_error(refusal_with_rest(r.refusal, buffer.drop_rest_of_line()));
      show_prompt(text);
      // The input after a "pick" that had no position is read as its own.
      if (r.read_again) again = token;
    }
  }
  message_log().add(MessageKind::warning, text, answer);
  if (!ended_by.empty()) show_error(answered_no(ended_by + " was not carried out", "it"));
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
  std::string answer = ask_question(text.empty() ? prompt : text, names, Box::question, !prompt.empty());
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
  auto box = [](Box kind) {
    return [kind](const lisp::Args& a) -> lisp::Values {
      return keyword_answer(ask_question(text_of(a["text"]).value_or(""), {}, kind));
    };
  };
  lisp::defun("OLI", "HOST-DISPLAY-WARNING", "(text)", box(Box::warning));
  lisp::defun("OLI", "HOST-DISPLAY-QUESTION", "(text)", box(Box::question));
  lisp::defun("FRAME2-UI", "WARNING-DECODER", "(&rest args)", warning_decoder);
  lisp::defun("FRAME2-UI", "DISPLAY", "(what)", display);
  for (const char* name : {"DISPLAY-ERROR", "DISPLAY-VALUE"}) lisp::reexport(lisp::symbol(name, "FRAME2"), "OLI");
  for (const char* name : {"DISPLAY", "WARNING-DECODER"}) lisp::reexport(lisp::symbol(name, "FRAME2-UI"), "OLI");
});

}  // namespace
}  // namespace host
