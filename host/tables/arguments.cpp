#include "host/tables/arguments.h"

#include <cmath>

namespace host::args {

void fail(std::string_view call, const std::string& control, std::initializer_list<LAOBJ*> args) {
  std::vector<lisp::Ref> all{lisp::string(call)};
  for (LAOBJ* a : args) all.emplace_back(a);
  throw lisp::Error(lisp::Error::Kind::formatted, "~A: " + control, {}, {}, lisp::list(all));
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
