// Shared between the bridge's own translation units only: the Lisp
// implementation's headers and the few helpers the bridge's files lend each
// other. Nothing outside host/lisp/ includes it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#define ECL_NO_LEGACY
#include <ecl/ecl.h>

#include "host/lisp/bridge.h"

namespace lisp {

// bridge.cpp: the protected core. Answers 0 with *out = the list of values, 1
// with *out = the condition, 2 after a non-local exit was stopped.
int protected_apply(cl_object fn, cl_object args, cl_object* out);
// The Result of a protected_apply (the condition's text when it failed).
Result result_of(int status, cl_object out);
// Calls a function of the bridge's own package with the arguments; its first
// value, or lisp::Error with the condition's text.
cl_object call_helper(const char* name, std::initializer_list<cl_object> args);
// A symbol of the bridge's own package, HOST-BRIDGE.
cl_object bridge_symbol(const char* name);

// pins.cpp: finds the Lisp vector the pins live in (at boot, after the prelude).
void init_pins();

// values.cpp: strings.
std::u32string decode_utf8(std::string_view s);
cl_object make_lisp_string(const char32_t* chars, std::size_t n);
// The text as a base string, as is (package names, bridge names).
cl_object base_string(std::string_view s);

// packages.cpp: symbol(name, package) for a package already found.
cl_object symbol_in(cl_object package, std::string_view name);

// dispatch.cpp: defines the bridge's C entries (boot, after the prelude).
void register_dispatch();
// foreign.cpp: runs the deleter of a collected wrapped object.
void finalize_foreign(cl_object f);

}  // namespace lisp
