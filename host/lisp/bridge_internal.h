// Shared between the bridge's own translation units only.
#pragma once

#define ECL_NO_LEGACY
#include <ecl/ecl.h>

namespace lisp {
int protected_apply(cl_object fn, cl_object args, cl_object* out);
cl_object bridge_symbol(const char* name);
void register_dispatch();
void finalize_foreign(cl_object f);
}  // namespace lisp
