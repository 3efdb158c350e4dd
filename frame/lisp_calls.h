// Small conveniences for a plug-in's C++ code that works through Lisp: named
// symbols kept once, calls by name whose Lisp errors come back as lisp::Error
// (so a registered function that makes the call signals them on), and keyword
// and plist shorthands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/lisp/bridge.h"

namespace frame {

// The symbol package::name (name as written, case kept), interned once and
// kept for the process.
LAOBJ* sym(std::string_view package, std::string_view name);
// A keyword, kept for the process.
LAOBJ* kw(std::string_view name);

// Calls a function (or a function's symbol); a Lisp error becomes lisp::Error
// with the same text. Answers the primary value.
LAOBJ* call(LAOBJ* function, std::initializer_list<LAOBJ*> args = {});
LAOBJ* call(std::string_view package, std::string_view name, std::initializer_list<LAOBJ*> args = {});
// As call(), answering every value.
lisp::Result call_values(LAOBJ* function, std::initializer_list<LAOBJ*> args = {});

// The global value of a special variable (NIL when unbound), and setting it.
LAOBJ* value_of(std::string_view package, std::string_view name);
void set_value(std::string_view package, std::string_view name, LAOBJ* value);

// Lisp truth of a value.
inline bool truthy(LAOBJ* x) { return !lisp::is_nil(x); }
inline LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

}  // namespace frame
