// Argument readers shared by the Lisp entries of the recorded user interface.
// Every complaint names the host call, so a customization file that passes a
// wrong value learns which call refused it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lisp/bridge.h"

namespace host::ui_args {

// Raises "CALL: text" with datum printed readably after it.
[[noreturn]] void fail(const lisp::Args& args, const std::string& text, LAOBJ* datum);
[[noreturn]] void fail(const std::string& call, const std::string& text, LAOBJ* datum);

// A control, shell, table or image name: a string or a symbol (its name).
std::string name(const lisp::Args& args, LAOBJ* x, const char* what = "the name");
// The same, or nothing when x is neither.
std::optional<std::string> name_if(LAOBJ* x);

// A real number, or the fallback when x is NIL.
double number(const lisp::Args& args, LAOBJ* x, const char* what, double fallback = 0);
// NIL or a string.
std::string text(const lisp::Args& args, LAOBJ* x, const char* what);
// A keyword among the allowed ones (NIL allowed when nil_ok); answers its name.
std::string keyword(const lisp::Args& args, LAOBJ* x, const char* what, std::initializer_list<const char*> allowed,
                    bool nil_ok = true);
// A proper list.
LAOBJ* list(const lisp::Args& args, LAOBJ* x, const char* what);
// A list of keywords (column identifiers).
LAOBJ* keywords(const lisp::Args& args, LAOBJ* x, const char* what);
// An action: NIL, a string (input-buffer text), a symbol or function (called)
// or a form (a cons, evaluated).
LAOBJ* action(const lisp::Args& args, LAOBJ* x, const char* what);

// The trailing arguments of a control's creation call: up to four leading
// numbers (x y width height), then keywords among the allowed ones. Both
// "(name area 0 0 24 15 :title ...)" and "(name area :x 0 :y 0 ...)" read
// the same.
struct Options {
  lisp::Ref plist;  // keyword / value, positional numbers entered as :x :y :width :height
  LAOBJ* get(const char* key) const;
  bool has(const char* key) const;
};
Options options(const lisp::Args& args, LAOBJ* rest, const std::vector<const char*>& allowed);

// A number as a person would type it to enter the value again, by the
// host's one writer (number_to_enter): 7, 5.5, 0.125, -3, 1e300.
std::string number_text(double value);
// A cell or value written for a person: strings as they are, numbers as
// the host's writer writes them, anything else printed.
std::string value_text(LAOBJ* x);

// Registers a function and exports its symbol from its package (packages
// other than OLI do not export by themselves). The person-side functions of
// scripts and tests live in package MODELER, made here when needed.
LAOBJ* defun_exported(std::string_view package, std::string_view name, std::string_view lambda_list, lisp::Body body);

}  // namespace host::ui_args
