// The host's message boxes as code calls them: the error box, yes/no
// questions answered from the input buffer, the message box, the output box,
// and the prompt and status lines. Everything lands in host::message_log().
//
// Lisp names: OLI::HOST-DISPLAY-ERROR, FRAME2::DISPLAY-ERROR (one job, two
// names; the frame2 one honours FRAME2::*DISPLAY-ERROR-HOOK*),
// FRAME2::CATCH-DISPLAY-ERROR, OLI::HOST-DISPLAY-WARNING,
// OLI::HOST-DISPLAY-QUESTION, FRAME2-UI::WARNING-DECODER,
// OLI::HOST-DISPLAY-MESSAGE, FRAME2-UI::DISPLAY, FRAME2::DISPLAY-VALUE. The
// frame2 and frame2-ui names are reachable bare through OLI.
#pragma once

#include <string>
#include <vector>

namespace host {

// Shows text in the error box; while an action call runs, through the hook it
// binds (FRAME2::*DISPLAY-ERROR-HOOK*), which shows it as well.
void display_error(const std::string& text);
// Shows text in the error box, bypassing any hook.
void show_error(const std::string& text);

// An input that went nowhere, named for a person: a point "100,10,0 was not
// added", a viewport pick ("pick 100,10,0") "The pick at 100,10,0 was not
// taken", anything else (an option, a word) ":keep was not taken". A long
// input is named in part.
std::string not_taken(const std::string& typed);

// An input that answered an open question no, and what it dropped: "what:
// by answered its open question :no".
std::string answered_no(const std::string& what, const std::string& by);

// Input dropped with input that was not carried out, named in one message:
// the tokens as typed, a long text cut short.
std::string dropped_text(const std::vector<std::string>& dropped);
// "the rest of the line was not carried out: ...".
std::string rest_of_line_dropped(const std::vector<std::string>& dropped);
// "What was typed after it was not carried out: ...".
std::string typed_after_dropped(const std::vector<std::string>& dropped);
// A refusal and what was typed after the refused input on its line, dropped
// with it, as one message: "why; the rest of the line was not carried out:
// ..." (the refusal's own full stop gives way). Without a why, the dropped
// input alone; with nothing dropped, the refusal as it is.
std::string refusal_with_rest(const std::string& why, const std::vector<std::string>& dropped);

// What an open question makes of each input typed while it waits: one of its
// answers, an input its caller acts on (an exit input, complete, cancel), or
// an input that answers nothing, refused in words that say what was not
// taken and what each answer does. A viewport pick ("pick x,y,z") is one
// input; a cursor move ("hover x,y,z") is no input and passes unseen.
class QuestionInput {
 public:
  // answers: what may be answered (":yes", ":no"); exit_inputs: the caller's
  // inputs that end the question; answers_text: the refusal's advice, what
  // each answer does (empty: "Answer :yes or :no"); options: the caller's
  // options that are no exit input here, which a refusal asks to enter again.
  QuestionInput(std::vector<std::string> answers, std::vector<std::string> exit_inputs, std::string answers_text = {},
                std::vector<std::string> options = {});

  struct Reading {
    enum class Kind {
      answer,   // word is the answer as the question names it (":yes")
      exit,     // an exit input: word is the exit input as the caller gave it
      ends,     // complete or cancel: the caller's OK or cancel
      more,     // taken; the question waits for the rest (a pick's position)
      refused,  // refusal is the text to show
    } kind = Kind::more;
    std::string word;
    std::string refusal;
    // refused: the input itself is still to be read (it followed a "pick"
    // that had no position).
    bool read_again = false;
  };
  Reading read(const std::string& token);

 private:
  std::string refuse(const std::string& typed, const std::string& again) const;

  std::vector<std::string> answers_;
  std::vector<std::string> exit_inputs_;
  std::string answers_text_;
  std::vector<std::string> options_;
  bool pick_next_ = false;
  bool hover_next_ = false;
};

// A box that answers from the input buffer. A warning is a notice whose
// answer decides nothing; a box whose answer is acted on is a question. A
// warning takes :yes or :no (any
// letter case) or one of exit_inputs (keyword names such as ":cable_points",
// any case) when it is the next token, and answers :no otherwise, the token
// staying for whoever reads next. A question takes its answer the same way,
// and refuses any other input in words and asks again: the refusal is shown
// at once, before the question is asked again, and what was typed after the
// refused input on its line is dropped and named in it (the next line is
// read as its own, as at every question of the dialogs); complete and cancel
// answer it :no and are taken by it (the person is told they were not
// carried out: read again afterwards, they would end what was not meant); an
// empty buffer answers it :no. A question is shown as a prompt when it is
// asked (unless the caller has shown its own), so the person reads it before
// anything is read. Answers
// ":yes", ":no" or the exit input as given. The box and its answer are logged
// as a warning.
enum class Box { warning, question };
std::string ask_question(const std::string& text, const std::vector<std::string>& exit_inputs = {},
                         Box box = Box::warning, bool prompt_shown = false);

void display_message(const std::string& text);
// One line of the output box.
void display_output(const std::string& line);
void show_output_box();
void clear_hide_output_box();
void show_prompt(const std::string& text);
void show_status(const std::string& text);

}  // namespace host
