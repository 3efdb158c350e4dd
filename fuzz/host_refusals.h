// The texts the host refuses a call with (the text of each `fail(` in the
// host's sources), and whether a text a person reads is one of them: a
// host refusal shown as it is, with its caller's name left out, or wrapped
// in a few words that say nothing of their own ("Error: ...").
#pragma once

#include <string>
#include <vector>

namespace fuzz {

// A refusal as its source writes it: the literal parts of its text, with
// "~A" where a value or a text is put in (a directive, or an expression
// joined to the literals).
struct HostRefusal {
  std::string text;     // as written, each value as "~A"
  std::string file;     // the source file, under host/
  std::string literal;  // its longest literal part
};

// Every refusal text of the host's sources under host_dir (host/): each
// `fail(` call whose text holds a literal. A text of few words of its own
// ("the ~A", "~A must be ~A") is left out: it names nothing a message could
// be told by.
std::vector<HostRefusal> host_refusals(const std::string& host_dir);

// The refusals of the host sources this program was built from.
const std::vector<HostRefusal>& built_host_refusals();

// The host refusal the text is, or merely wraps, as it was written, or
// empty. A refusal that begins with a value ("~S is not an integer") is
// one only where it begins with a value as the host prints it (a number, a
// quoted text, a list, an object, a symbol in capitals), not a sentence's
// subject; and it is the dialog's own where the value is a word the person
// typed: a typed value refused is quoted so.
std::string host_refusal_in(const std::string& text, const std::string& typed,
                            const std::vector<HostRefusal>& refusals = built_host_refusals());

}  // namespace fuzz
