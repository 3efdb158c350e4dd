/*
 * Converts Lisp arguments to C++ values and raises a Lisp error that names the call when an
 * argument does not fit. The converters test the value first and hand any mismatch to fail, which
 * does not return, so the code after a test can rely on it. The finite_ variants build on the
 * plain ones and add a check for nan and infinity.
 */
#include "host/tables/arguments.h"

#include <cmath>

#include "host/plugin/number_text.h"

namespace host::args {

namespace {

// A value as ~S shows it, bounded: a circular or huge argument is shown in
// part (with #n= marks), never printed without end; a number as the host's
// writer writes it ("1e300", never its 301 digits or "1.0d300").
LAOBJ* shown(LAOBJ* x) { return lisp::string(lisp::is_real(x) ? real_as_typed(x) : lisp::shown(x)); }

}  // namespace

// Rewrites the control string while gathering its arguments in step. For "~S is not a number" the
// result is "~A is not a number", with the argument already turned into bounded text.
void fail(std::string_view call, const std::string& control, std::initializer_list<LAOBJ*> args) {
  // Arguments of ~S are shown bounded and put in with ~A.
  std::string bounded;
  // The call's name comes first because the "~A: " prefix added at the throw consumes it.
  std::vector<lisp::Ref> all{lisp::string(call)};
  auto next = args.begin();
  for (std::size_t i = 0; i < control.size(); ++i) {
    bounded += control[i];
    if (control[i] != '~' || i + 1 >= control.size()) continue;
    char d = control[++i];
    if ((d == 'S' || d == 's') && next != args.end()) {
      bounded += 'A';
      all.emplace_back(shown(*next++));
      continue;
    }
    // Other directives are copied as they are and take no argument here.
    bounded += d;
    if ((d == 'A' || d == 'a' || d == 'D' || d == 'd') && next != args.end()) {
      all.emplace_back(lisp::is_real(*next) ? lisp::string(real_as_typed(*next)) : *next);
      ++next;
    }
  }
  // Arguments not matched to a directive above still follow, in their order, for the formatter to
  // use.
  for (; next != args.end(); ++next) all.emplace_back(*next);
  throw lisp::Error(lisp::Error::Kind::formatted, "~A: " + bounded, {}, {}, lisp::list(all));
}

std::vector<lisp::Ref> proper_list(LAOBJ* x, std::size_t max, std::string_view call, const char* what) {
  std::vector<lisp::Ref> out;
  LAOBJ* l = x;
  for (; lisp::is_cons(l); l = lisp::cdr(l)) {
    // Tested before adding, so exactly max values pass and one more fails. This bound is also what
    // ends the walk of a circular list.
    if (out.size() == max)
      fail(call, std::string(what) + " ~S hold more than ~A values", {x, lisp::integer(static_cast<long long>(max))});
    out.emplace_back(lisp::car(l));
  }
  // A proper list ends in nil; a dotted tail, or an x that is no list at all, ends the loop with
  // something else. For nil itself the result is empty.
  if (!lisp::is_nil(l)) fail(call, std::string(what) + " ~S are not a list", {x});
  return out;
}

double real(LAOBJ* x, std::string_view call) {
  if (!lisp::is_real(x)) fail(call, "~S is not a number", {x});
  return lisp::to_double(x);
}

double finite_real(LAOBJ* x, std::string_view call) {
  double d = real(x, call);
  if (!std::isfinite(d)) fail(call, "~S is not a finite number", {x});
  return d;
}

long long integer(LAOBJ* x, std::string_view call) {
  if (!lisp::is_integer(x)) fail(call, "~S is not an integer", {x});
  return lisp::to_integer(x);
}

std::string text(LAOBJ* x, std::string_view call) {
  if (!lisp::is_string(x)) fail(call, "~S is not a string", {x});
  return lisp::to_utf8(x);
}

std::string designator(LAOBJ* x, std::string_view call) {
  if (lisp::is_string(x) || lisp::is_symbol(x)) return lisp::is_string(x) ? lisp::to_utf8(x) : lisp::symbol_name(x);
  // Anything other than a string or symbol goes through the Lisp function STRING, which accepts
  // characters; its failure is reported under this call's name.
  lisp::Result r = lisp::call(lisp::kept_symbol("STRING", "COMMON-LISP"), {x});
  if (!r.ok) fail(call, "~S is not a string", {x});
  return lisp::to_utf8(r.value());
}

Point3 vector(LAOBJ* x, std::string_view call) {
  std::optional<Point3> p = as_point(x);
  if (!p) fail(call, "~S is not a 3D vector", {x});
  return *p;
}

Point3 finite_vector(LAOBJ* x, std::string_view call) {
  Point3 p = vector(x, call);
  for (double c : p)
    if (!std::isfinite(c)) fail(call, "~S has a coordinate that is not a finite number", {x});
  return p;
}

std::string keyword_name(LAOBJ* x, std::string_view call) {
  if (!lisp::is_keyword(x)) fail(call, "~S is not a keyword", {x});
  return lisp::symbol_name(x);
}

}  // namespace host::args
