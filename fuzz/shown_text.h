// What the session tester looks for in a text a person reads: the names
// and printed forms of the system's internals, and numbers written wrong.
#pragma once

#include <string>

namespace fuzz {

// What of the system's internals the text names ("a host function's name",
// "NIL", "a printed structure" ...), or empty. The words the person typed,
// which a message may quote, are taken out of it first.
std::string internals_in(std::string text, const std::string& typed);

// What is wrong with the numbers of a text a person reads, or empty: a run
// of 20 digits or more (a number printed whole that no person types), and,
// in a refusal, a number it quotes as the value refused ("1e300 is not an
// integer", "must be positive, not 0") that is none of the numbers typed:
// "0" for a typed value that was not 0, or another number.
std::string wrong_numbers_in(const std::string& text, const std::string& typed, bool refusal);

}  // namespace fuzz
