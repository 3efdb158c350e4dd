// The safe reader of plain data: text the host or a plug-in did not write
// itself in this process (stored settings, typed list values, stored
// attribute texts, size texts) is read here, never by the Lisp reader.
//
// Plain data, in the standard syntax as the Lisp printer writes it:
//  - integers (decimal, at most max_digits digits, a trailing dot allowed),
//    ratios 2/3 of such integers, and decimals (12.5, 1e3, 2.5d0, 0.1f0),
//    always read as double floats: finite, with an exponent of at most
//    max_exponent_digits digits;
//  - strings "..." with \ escaping the next character;
//  - keywords (:name) and plain symbols, interned in the given package with
//    their letters in upper case (as the standard reader folds them);
//    NIL and () are the empty list;
//  - proper lists ( ... ), nested at most max_depth deep.
// Nothing else: no # syntax at all, no quote, backquote or comma, no dotted
// pairs, no package prefixes, no | or \ inside a symbol, and no name the
// printer would write escaped (1+, 0.e, beyond ASCII), so that what is read
// can be written back and read again the same. Blanks and ; comments
// may stand around and between data. The text must be valid UTF-8 and at most
// max_bytes long.
//
// Nothing of the text is ever evaluated; the only symbols made are interned
// in the given package or KEYWORD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/plugin/lisp.h"

namespace plain_data {

struct Limits {
  std::size_t max_bytes = std::size_t{4} << 20;
  std::size_t max_depth = 64;
  std::size_t max_digits = 100;                  // of an integer, or of a ratio's parts
  std::size_t max_exponent_digits = 4;           // 1e9999 is out of range, 1e99999 refused early
  std::size_t max_items = std::size_t{1} << 20;  // atoms and conses of a value (problem())
  // A written -0.0 reads as 0 (what a person typed), unless the text is data
  // this process wrote and must get back as it was (a model file).
  bool keep_negative_zero = false;
};

// Shaped as lisp::Result, so a caller of the Lisp reader changes one line.
struct ReadResult {
  bool ok = false;
  lisp::Ref datum;           // NIL when !ok
  std::string error;         // "line 2, column 7: ..." when !ok
  std::size_t position = 0;  // byte offset of the fault when !ok
  LAOBJ* value() const { return datum.get(); }
};

// Reads exactly one datum that, with blanks and comments around it, takes
// the whole text. Symbols are interned in package (a package object, or NIL
// for the current package).
ReadResult read(std::string_view text, LAOBJ* package = nullptr, const Limits& limits = {});
// The same, by the package's name.
ReadResult read(std::string_view text, std::string_view package_name, const Limits& limits = {});

// What keeps value from being plain data that read() takes back equal (a
// circular or dotted list, a float that is not finite or not a double, a
// vector, a function, a symbol of another package than package, a text too
// deep or too big...), or empty when it is plain data. package as for read().
std::string problem(LAOBJ* value, LAOBJ* package = nullptr, const Limits& limits = {});

}  // namespace plain_data
