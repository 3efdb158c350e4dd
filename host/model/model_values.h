// Private copies of the Lisp values the model keeps (attribute value lists):
// conses, strings, vectors and structures are copied, so a caller that
// changes in place what it stored or read never reaches into the model.
//
// Numbers are kept as a model file carries them, so what a writer stored a
// saved model gives back: integers and ratios of at most kMaxValueDigits
// digits, single and double floats (-0.0 among them) as they are, a long
// float as the double it rounds to. A complex number, a float that is not
// finite or beyond the largest double, and a longer integer are refused (a
// lisp::Error in words): never taken here and refused at a save.
#pragma once

#include <cstddef>

#include "host/lisp/bridge.h"

namespace host {

constexpr std::size_t kMaxValueDigits = 4000;

lisp::Ref copy_value(LAOBJ* value);

}  // namespace host
