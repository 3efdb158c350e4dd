// Errors raised from C++: lisp::Error and its makers, and the one "call, raise
// if it failed". A lisp::Error thrown by a registered body becomes the Lisp
// error of its kind in the dispatcher (dispatch.cpp), after the body's C++
// objects are gone; caught in C++, it reads as the text the Lisp error shows.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin/number_text.h"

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

// The directives that take one argument and print it as it is: ~A, ~S, ~D.
// A number given to one is written by the host's number writer instead
// ("1e300", never its 301 digits or "1.0d300"), put in with ~A. The control
// is read up to the first directive that moves among the arguments or
// takes parameters from them (~{, ~*, ~v ...); what follows stays as it is.
Ref numbers_for_person(std::string& control, LAOBJ* args) {
  if (Null(args) || !is_list(args)) return Ref(args);
  std::vector<Ref> out;
  LAOBJ* next = args;
  std::string written;
  std::size_t i = 0;
  while (i < control.size()) {
    char c = control[i++];
    written += c;
    if (c != '~' || i >= control.size()) continue;
    std::size_t start = i;
    while (i < control.size() && (std::isdigit(static_cast<unsigned char>(control[i])) || control[i] == ',' ||
                                  control[i] == '\'' || control[i] == ':' || control[i] == '@'))
      i += control[i] == '\'' ? 2 : 1;
    if (i >= control.size()) {
      written += control.substr(start);
      break;
    }
    std::string params = control.substr(start, i - start);
    char d = static_cast<char>(std::toupper(static_cast<unsigned char>(control[i++])));
    if (d == '%' || d == '&' || d == '~' || d == '|' || d == '\n') {
      written += params + control[i - 1];
      continue;
    }
    bool plain = d == 'A' || d == 'S' || d == 'D';
    bool one_arg = plain || std::string_view("BOXRFEG$CW").find(d) != std::string_view::npos;
    if (!one_arg || !is_cons(next)) {  // the rest as it is
      written += control.substr(start);
      break;
    }
    LAOBJ* arg = car(next);
    next = cdr(next);
    if (plain && params.empty() && is_real(arg)) {
      written += 'A';
      out.emplace_back(string(host::real_as_typed(arg)));
    } else {
      written += params + control[i - 1];
      out.emplace_back(arg);
    }
  }
  for (; is_cons(next); next = cdr(next)) out.emplace_back(car(next));
  control = written;
  return Ref(list(out));
}

}  // namespace

Error::Error(Kind kind, std::string text, Ref datum, Ref expected, Ref format_args)
    : std::runtime_error(std::string()),
      kind_(kind),
      text_(std::move(text)),
      datum_(std::move(datum)),
      expected_(std::move(expected)),
      format_args_(std::move(format_args)) {
  if (kind_ == Kind::formatted) format_args_ = numbers_for_person(text_, format_args_.get());
  static_cast<std::runtime_error&>(*this) =
      std::runtime_error(kind_ == Kind::formatted ? formatted_message(text_, format_args_.get()) : text_);
}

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
