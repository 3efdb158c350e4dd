// Argument readers and handles of the viewport and copilot Lisp entries.
#include "host/ui/viewport_args.h"

#include <string_view>

#include "host/tables/colours.h"
#include "host/ui/ui_args.h"

namespace host::viewport_args {

// Connects Lisp entries to C++ bodies: def() registers a function and puts its full name in front
// of error messages, the readers turn Lisp arguments into points, colours and ids, and handle()
// and id_of() carry a record's id to Lisp and back. A reader that meets a wrong value reports it
// through ui_args::fail, which must not return, because the code after it uses the value as
// present.
LAOBJ* def(const char* package, const char* name, const char* lambda_list, lisp::Body body, bool bare) {
  std::string full = std::string(package) + "::" + name;
  LAOBJ* symbol = lisp::defun(package, name, lambda_list, [full, body = std::move(body)](const lisp::Args& a) {
    std::string text;
    try {
      return body(a);
    } catch (const lisp::Error& e) {
      // Errors of other kinds pass unchanged, and so does a message that already starts with this
      // entry's name, which keeps the name from appearing twice.
      if (e.kind() != lisp::Error::Kind::formatted || std::string_view(e.what()).rfind(full, 0) == 0) throw;
      text = full + ": " + e.what();
    }
    // The text goes in as an argument to "~A", so a tilde in it is not read as a format directive.
    lisp::error("~A", {lisp::string(text)});
  });
  if (bare && std::string_view(package) != "OLI") lisp::reexport(symbol, "OLI");
  if (std::string_view(package) != "OLI") lisp::export_symbol(symbol);
  return symbol;
}

Point3 point(const lisp::Args& a, LAOBJ* x, const char* what) {
  std::optional<Point3> p = as_point(x);
  if (!p) ui_args::fail(a, std::string(what) + " must be a 3D point", x);
  return *p;
}

std::vector<Point3> points(const lisp::Args& a, LAOBJ* x, const char* what, bool skip_nil) {
  if (!lisp::is_list(x)) ui_args::fail(a, std::string(what) + " must be a list of 3D points", x);
  std::vector<Point3> out;
  for (const lisp::Ref& p : lisp::to_vector(x)) {
    // With skip_nil a NIL element is dropped, so the result may be shorter than the list;
    // otherwise it must pass as_point like the rest.
    if (skip_nil && lisp::is_nil(p)) continue;
    std::optional<Point3> q = as_point(p);
    if (!q) ui_args::fail(a, std::string(what) + " must be a list of 3D points", x);
    out.push_back(*q);
  }
  return out;
}

std::optional<Rgb> color(const lisp::Args& a, LAOBJ* x) {
  // NIL means that no colour was given, which is not an error.
  if (lisp::is_nil(x)) return std::nullopt;
  const char* complaint = "the colour must be an RGB integer or an RGB vector of three reals 0..1";
  if (lisp::is_integer(x)) {
    std::optional<Point3> rgb = color_to_rgb(static_cast<long>(lisp::to_integer(x)));
    if (!rgb) ui_args::fail(a, complaint, x);
    return rgb;
  }
  LAOBJ* items = x;
  // Strings are vectors in Common Lisp too, so they are kept out of the conversion to a list.
  if (!lisp::is_list(x) && !lisp::is_string(x)) {
    lisp::Result v = lisp::call(lisp::symbol("VECTORP", "COMMON-LISP"), {x});
    if (v.ok && !lisp::is_nil(v.value())) {
      lisp::Result l = lisp::call(lisp::symbol("COERCE", "COMMON-LISP"), {x, lisp::symbol("LIST", "COMMON-LISP")});
      if (l.ok) items = l.value();
    }
  }
  std::optional<Point3> rgb = as_point(items);
  if (!rgb) ui_args::fail(a, complaint, x);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
  // well.
  for (double c : *rgb)
    if (!(c >= 0.0 && c <= 1.0)) ui_args::fail(a, complaint, x);
  return rgb;
}

LAOBJ* handle(std::uint64_t id, const char* tag) {
  // The id is the whole handle: nothing to free, and a handle of an ended
  // item names nothing (ids are never reused).
  return lisp::wrap(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), tag, nullptr);
}

std::optional<std::uint64_t> id_of(const lisp::Args& a, LAOBJ* x, const char* tag, const char* what,
                                   const char* made_by) {
  // Nothing is returned only for NIL; a value without the expected tag is an error.
  if (lisp::is_nil(x)) return std::nullopt;
  if (!lisp::is_wrapped(x, tag)) ui_args::fail(a, std::string(what) + " must be " + made_by, x);
  return reinterpret_cast<std::uintptr_t>(lisp::unwrap(x, tag));
}

LAOBJ* truth(bool b) { return b ? lisp::t() : lisp::nil(); }

}  // namespace host::viewport_args
