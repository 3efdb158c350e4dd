// Messages named by a keyword and worded by the module's language resource
// file: kro-display-error turns a key and its parameters into the text, shows
// it in the error box unless told not to, and answers it.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_keyword_message_functions();

// The text of key (a keyword, or a literal string) formatted with param.
LAOBJ* display_error(LAOBJ* key, LAOBJ* param, bool display);

}  // namespace cables
