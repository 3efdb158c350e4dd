// What the session tester looks for in a text a person reads: the names
// and printed forms of the system's internals.
#pragma once

#include <string>

namespace fuzz {

// What of the system's internals the text names ("a host function's name",
// "NIL", "a printed structure" ...), or empty. The words the person typed,
// which a message may quote, are taken out of it first.
std::string internals_in(std::string text, const std::string& typed);

}  // namespace fuzz
