// Private copies of the Lisp values the model keeps (attribute value lists):
// conses, strings, vectors and structures are copied, so a caller that
// changes in place what it stored or read never reaches into the model.
#pragma once

#include "host/lisp/bridge.h"

namespace host {

lisp::Ref copy_value(LAOBJ* value);

}  // namespace host
