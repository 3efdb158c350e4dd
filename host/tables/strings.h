// The host's string helpers: comparison, case, splitting, replacing, simple
// wildcard patterns, and reading and writing Lisp values as text. Reading
// never evaluates (#. is refused).
//
// Lisp (OLI): host-string=, host-string-p, host-string-upcase,
// host-string-downcase, host-string-split, host-string-replace,
// host-string-match-pattern-p, host-write-to-string, host-read-from-string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The pieces of text between separators, empty pieces included:
// "a##b" at "#" -> "a", "", "b". The separator is not empty.
std::vector<std::string> string_split(std::string_view text, std::string_view separator);
// Every occurrence of old (not empty) replaced by replacement, left to right.
std::string string_replace(std::string_view text, std::string_view old, std::string_view replacement);
// Wildcards: * any run of characters, ? one character; case counts.
bool string_match_pattern(std::string_view text, std::string_view pattern);

}  // namespace host
