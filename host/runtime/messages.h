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

// A yes/no question. The answer is the next input-buffer token when it is
// :yes or :no (any letter case) or one of exit_inputs (keyword names such as
// ":cable_points", any case), which is then consumed; otherwise :no and the
// token stays for whoever reads next. Answers ":yes", ":no" or the exit input
// as given. The question and its answer are logged as a warning.
std::string ask_question(const std::string& text, const std::vector<std::string>& exit_inputs = {});

void display_message(const std::string& text);
// One line of the output box.
void display_output(const std::string& line);
void show_output_box();
void clear_hide_output_box();
void show_prompt(const std::string& text);
void show_status(const std::string& text);

}  // namespace host
