// Errors raised from C++: lisp::Error and its makers, and the one "call, raise
// if it failed". A lisp::Error thrown by a registered body becomes the Lisp
// error of its kind in the dispatcher (dispatch.cpp), after the body's C++
// objects are gone; caught in C++, it reads as the text the Lisp error shows.
#include <string>

#include "host/lisp/bridge_internal.h"

namespace lisp {

namespace {

std::string formatted_message(const std::string& control, LAOBJ* args) {
  if (Null(args)) return control;
  // The arguments are spread, as the Lisp error will spread them, and
  // printed bounded, as its text will print them.
  Result r = call(bridge_symbol("FORMAT-BOUNDED"), {string(control), args});
  return r.ok ? to_utf8(r.value()) : control;
}

}  // namespace

Error::Error(Kind kind, std::string text, Ref datum, Ref expected, Ref format_args)
    : std::runtime_error(kind == Kind::formatted ? formatted_message(text, format_args.get()) : text),
      kind_(kind),
      text_(std::move(text)),
      datum_(std::move(datum)),
      expected_(std::move(expected)),
      format_args_(std::move(format_args)) {}

void wrong_argument_count(std::string_view function_name) {
  throw Error(Error::Kind::argument_count,
              "Wrong number of arguments passed to function " + std::string(function_name) + ".");
}

void type_error(LAOBJ* datum, std::string_view expected_type) {
  Result r = read_from_string(expected_type);
  cl_object type = r.ok ? r.value() : ECL_T;
  throw Error(Error::Kind::type, shown(datum) + " is not of type " + std::string(expected_type) + ".", datum, type);
}

void error(std::string format_control, std::initializer_list<LAOBJ*> args) {
  throw Error(Error::Kind::formatted, std::move(format_control), {}, {}, Ref(list(args)));
}

const Result& checked(const Result& result, std::string_view context) {
  if (result.ok) return result;
  std::string text = context.empty() ? result.error : std::string(context) + ": " + result.error;
  // The text goes as an argument: a tilde in it is not a format directive.
  error("~A", {string(text)});
}

Result call_checked(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args, std::string_view context) {
  Result r = call(function_or_symbol, args);
  checked(r, context);
  return r;
}

}  // namespace lisp
