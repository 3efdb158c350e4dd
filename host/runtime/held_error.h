// An error held back from the message log: while a hold lasts, the last
// error shown is kept until a message of another kind but a status comes (a
// prompt too: an error is never shown after the input a prompt asks for),
// another error comes, or the hold ends. A step that ends refused deep
// inside the work it called can still name, in the same message, what it
// dropped with it.
#pragma once

#include <string>

namespace host {

void hold_last_error();
// Ends the hold and answers the error held, unshown (empty for none).
std::string take_held_error();
// Ends the hold; the error held is shown as it is.
void end_error_hold();

}  // namespace host
