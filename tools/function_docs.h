// The documentation texts the tools functions carry (markdown), read with
// (documentation 'name 'function).
#pragma once

#include "host/plugin/laobj.h"

namespace tools {

void set_function_documentation(LAOBJ* symbol, const char* text);

}  // namespace tools
