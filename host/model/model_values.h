// Private copies of the Lisp values the model keeps (attribute value lists):
// conses, strings, vectors and structures are copied, so a caller that
// changes in place what it stored or read never reaches into the model; and
// the text a model file carries a value as.
//
// Numbers are kept as a model file carries them, so what a writer stored a
// saved model gives back: integers and ratios of at most kMaxValueDigits
// digits, single and double floats (-0.0 among them) as they are, a long
// float as the double it rounds to. A complex number, a float that is not
// finite or beyond the largest double, and a longer integer are refused (a
// lisp::Error in words): never taken here and refused at a save.
//
// An attribute writer keeps a value only when a model file can hold it
// (kept_value): it is proved with the file's own encoder (but plain marks,
// plainly_held), so a value a save would refuse is refused at the write. A wire's marks are copied alone
// (copy_value): the path build's callers may mark with other objects.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/lisp/bridge.h"

namespace host {

constexpr std::size_t kMaxValueDigits = 4000;

lisp::Ref copy_value(LAOBJ* value);
// Whether a model file holds value as it stands, told without the file's
// encoder: NIL, a fixnum, a keyword whose name is a capital letter followed by
// capitals, digits and hyphens, or a proper list of at most kMostPlainItems
// of these (the marks a path preview writes by the thousand). The encoder
// would prove each of them; kept_value keeps them without asking it.
constexpr std::size_t kMostPlainItems = 64;
bool plainly_held(LAOBJ* value);
// The copy an attribute keeps; lisp::Error in words when a model file
// cannot hold it.
lisp::Ref kept_value(LAOBJ* value);

// The text an attribute value is kept as in a model file, and the value such
// a text stands for; lisp::Error when the value cannot be saved or the text
// is refused.
std::string saved_value_text(LAOBJ* value, const std::string& attribute = "value");
lisp::Ref read_saved_value(std::string_view text);

}  // namespace host
