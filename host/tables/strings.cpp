/*
 * Splits, replaces and matches text for C++ callers, and offers the same work to Lisp together
 * with comparison, case change, and printing and reading of values. Where a Lisp function takes
 * text, it converts its arguments to C++ strings, calls a helper or the bridge, and wraps the
 * result as a Lisp value again. The helpers keep no state and do not check their arguments, so the
 * Lisp wrappers refuse an empty separator or search text before calling them.
 */
#include "host/tables/strings.h"

#include <algorithm>
#include <cctype>

#include "host/plugin/data_reader.h"
#include "host/runtime/startup.h"
#include "host/tables/arguments.h"

namespace host {

// Gives one piece more than there are separators: an empty text gives one empty piece, and "a," at
// "," gives "a" and "". An empty separator would be found at start again and again, and the loop
// would never end.
std::vector<std::string> string_split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
    pieces.emplace_back(text.substr(start, at - start));
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// Searches only the original text, so a replacement that contains old is not replaced again.
// Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba". An empty old would keep the
// loop at the same place for ever.
std::string string_replace(std::string_view text, std::string_view old, std::string_view replacement) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(old, start)) != std::string_view::npos; start = at + old.size()) {
    out.append(text.substr(start, at - start));
    out.append(replacement);
  }
  out.append(text.substr(start));
  return out;
}

// The whole text must match, not a part of it. For "abbc" against "a*bc", the * first takes
// nothing and "b" matches, but "c" then meets the second "b"; the * takes one character more and
// "bc" matches the rest.
bool string_match_pattern(std::string_view text, std::string_view pattern) {
  // Greedy match with one backtrack point: the last * seen.
  std::size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The * starts by taking nothing; resume marks where the text after its run begins.
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Lengthens the run of the last * by one and tries the rest of the pattern again. Earlier
      // stars need no retry, since the last one can take up whatever they would have.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so anything left in the pattern besides stars means no match.
  return p == pattern.size();
}

namespace {

LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

// Case changes go through Lisp so that every character, not only ASCII, changes.
LAOBJ* change_case(const lisp::Args& a, const char* call, const char* function) {
  std::string text = args::designator(a["string"], call);
  return lisp::call_checked(lisp::symbol(function, "COMMON-LISP"), {lisp::string(text)}, call).value();
}

StartupStep step("strings", 10, [] {
  auto define = [](const char* name, const char* lambda_list, lisp::Body body) {
    lisp::export_symbol(lisp::defun("OLI", name, lambda_list, std::move(body)));
  };

  define("HOST-STRING=", "(a b)", [](const lisp::Args& a) {
    const char* call = "host-string=";
    return lisp::Values(boolean(args::designator(a["a"], call) == args::designator(a["b"], call)));
  });
  define("HOST-STRING-P", "(object)",
         [](const lisp::Args& a) { return lisp::Values(boolean(lisp::is_string(a["object"]))); });
  define("HOST-STRING-UPCASE", "(string)",
         [](const lisp::Args& a) { return lisp::Values(change_case(a, "host-string-upcase", "STRING-UPCASE")); });
  define("HOST-STRING-DOWNCASE", "(string)",
         [](const lisp::Args& a) { return lisp::Values(change_case(a, "host-string-downcase", "STRING-DOWNCASE")); });

  define("HOST-STRING-SPLIT", "(string separator)", [](const lisp::Args& a) {
    const char* call = "host-string-split";
    std::string text = args::text(a["string"], call);
    std::string separator = args::designator(a["separator"], call);
    if (separator.empty()) args::fail(call, "the separator is empty");
    std::vector<lisp::Ref> pieces;
    for (const std::string& piece : string_split(text, separator)) pieces.emplace_back(lisp::string(piece));
    return lisp::Values(lisp::list(pieces));
  });

  define("HOST-STRING-REPLACE", "(string old new)", [](const lisp::Args& a) {
    const char* call = "host-string-replace";
    std::string text = args::text(a["string"], call);
    std::string old = args::designator(a["old"], call);
    if (old.empty()) args::fail(call, "the text to replace is empty");
    return lisp::Values(lisp::string(string_replace(text, old, args::designator(a["new"], call))));
  });

  define("HOST-STRING-MATCH-PATTERN-P", "(string pattern)", [](const lisp::Args& a) {
    const char* call = "host-string-match-pattern-p";
    return lisp::Values(boolean(string_match_pattern(args::text(a["string"], call), args::text(a["pattern"], call))));
  });

  // prin1 keeps the escapes, so a string comes out with its quotes.
  define("HOST-WRITE-TO-STRING", "(object)",
         [](const lisp::Args& a) { return lisp::Values(lisp::string(lisp::prin1(a["object"]))); });

  // Text from files and people: plain data only, never the Lisp reader.
  define("HOST-READ-FROM-STRING", "(string)", [](const lisp::Args& a) {
    const char* call = "host-read-from-string";
    std::string text = args::text(a["string"], call);
    plain_data::ReadResult r = plain_data::read(text);
    if (!r.ok) args::fail(call, "cannot read ~S: ~A", {a["string"], lisp::string(r.error)});
    return lisp::Values(r.value());
  });
});

}  // namespace
}  // namespace host
