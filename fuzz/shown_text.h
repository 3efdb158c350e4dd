// What the session tester looks for in a text a person reads: the names
// and printed forms of the system's internals, and numbers written wrong.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

// The commands the cable dialog's points table takes, as a person types them
// after :cable_points (":convert-to-polyline"): words of the dialog, which a
// message may name as a way on, not a Lisp keyword argument.
const std::vector<std::string>& points_table_commands();

// What of the system's internals the text names ("a host function's name",
// "NIL", "a printed structure" ...), or empty. The words the person typed,
// which a message may quote, and the points table's commands are taken out
// of it first.
std::string internals_in(std::string text, const std::string& typed);

// What is wrong with the numbers of a text a person reads, or empty: a run
// of 20 digits or more (a number printed whole that no person types), and,
// in a refusal, a number it quotes as the value refused ("1e300 is not an
// integer", "must be positive, not 0") that is none of the numbers typed:
// "0" for a typed value that was not 0, or another number.
std::string wrong_numbers_in(const std::string& text, const std::string& typed, bool refusal);

}  // namespace fuzz
