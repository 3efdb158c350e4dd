// Checks of Lisp arguments shared by the functions of the tables area (tables,
// units, numbers, strings, vectors, colours). Each failure is a Lisp error
// whose text starts with the name of the call, so a person sees which call
// was given what.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry/points.h"
#include "host/lisp/bridge.h"

namespace host::args {

// Signals "call: <control formatted with args>".
[[noreturn]] void fail(std::string_view call, const std::string& control, std::initializer_list<LAOBJ*> args = {});

// The elements of a proper list of at most max values (a longer one, a
// circular one among them, or a dotted one is an error naming what it is).
std::vector<lisp::Ref> proper_list(LAOBJ* x, std::size_t max, std::string_view call, const char* what);
double real(LAOBJ* x, std::string_view call);
// A real that is a finite number (not nan, not infinite, not an integer or
// ratio beyond the largest double float).
double finite_real(LAOBJ* x, std::string_view call);
long long integer(LAOBJ* x, std::string_view call);
std::string text(LAOBJ* x, std::string_view call);  // a string
// A string designator (string, symbol, character) as text.
std::string designator(LAOBJ* x, std::string_view call);
// A host 3D point or a list of three reals.
Point3 vector(LAOBJ* x, std::string_view call);
Point3 finite_vector(LAOBJ* x, std::string_view call);
// The name of a keyword ("LENGTH" for :length).
std::string keyword_name(LAOBJ* x, std::string_view call);

}  // namespace host::args
