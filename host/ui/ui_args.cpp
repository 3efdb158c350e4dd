// Argument readers of the recorded user interface's Lisp entries.
#include "host/ui/ui_args.h"

#include <cmath>

#include "host/plugin/number_text.h"

namespace host::ui_args {

void fail(const std::string& call, const std::string& text, LAOBJ* datum) {
  lisp::error(call + ": " + text + ", not ~S.", {datum});
}

void fail(const lisp::Args& args, const std::string& text, LAOBJ* datum) { fail(args.function_name(), text, datum); }

// NIL is itself a symbol in Lisp, so it is ruled out by hand; otherwise a left-out argument would
// read as a control named "NIL".
std::optional<std::string> name_if(LAOBJ* x) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  if (lisp::is_symbol(x) && !lisp::is_nil(x)) return lisp::symbol_name(x);
  return std::nullopt;
}

// Stricter than name_if: an empty string fails too, so a caller gets a name of at least one
// character or no return.
std::string name(const lisp::Args& args, LAOBJ* x, const char* what) {
  std::optional<std::string> n = name_if(x);
  if (!n || n->empty()) fail(args, std::string(what) + " must be a string", x);
  return *n;
}

double number(const lisp::Args& args, LAOBJ* x, const char* what, double fallback) {
  if (lisp::is_nil(x)) return fallback;
  if (!lisp::is_real(x)) fail(args, std::string(what) + " must be a number", x);
  return lisp::to_double(x);
}

std::string text(const lisp::Args& args, LAOBJ* x, const char* what) {
  if (lisp::is_nil(x)) return {};
  if (!lisp::is_string(x)) fail(args, std::string(what) + " must be a string", x);
  return lisp::to_utf8(x);
}

// The comparison is exact, so the allowed names must be spelled as symbol_name gives them, without
// the colon. For allowed LEFT and RIGHT the complaint lists ":LEFT, :RIGHT". With nil_ok false,
// NIL falls through to that complaint.
std::string keyword(const lisp::Args& args, LAOBJ* x, const char* what, std::initializer_list<const char*> allowed,
                    bool nil_ok) {
  if (lisp::is_nil(x) && nil_ok) return {};
  std::string choices;
  for (const char* a : allowed) choices += std::string(choices.empty() ? "" : ", ") + ":" + a;
  if (lisp::is_keyword(x)) {
    std::string n = lisp::symbol_name(x);
    for (const char* a : allowed)
      if (n == a) return n;
  }
  fail(args, std::string(what) + " must be one of " + choices, x);
}

LAOBJ* list(const lisp::Args& args, LAOBJ* x, const char* what) {
  if (!lisp::is_list(x)) fail(args, std::string(what) + " must be a list", x);
  return x;
}

LAOBJ* keywords(const lisp::Args& args, LAOBJ* x, const char* what) {
  list(args, x, what);
  for (const lisp::Ref& k : lisp::to_vector(x))
    if (!lisp::is_keyword(k)) fail(args, std::string(what) + " must be a list of column keywords", x);
  return x;
}

// Keywords are symbols too but name no function to call, so they are sorted out before the
// failure.
LAOBJ* action(const lisp::Args& args, LAOBJ* x, const char* what) {
  if (lisp::is_nil(x) || lisp::is_string(x) || lisp::is_cons(x) || lisp::is_function(x)) return x;
  if (lisp::is_symbol(x) && !lisp::is_keyword(x)) return x;
  fail(args, std::string(what) + " must be a string, a function name or a form", x);
}

LAOBJ* Options::get(const char* key) const { return lisp::plist_get(plist, lisp::keyword(key)); }
bool Options::has(const char* key) const { return lisp::plist_has(plist, lisp::keyword(key)); }

// The items (0 0 24 15 :TITLE "a") become :X 0 :Y 0 :WIDTH 24 :HEIGHT 15 :TITLE "a"; (5 :TITLE
// "a") gives just :X, because the first non-number ends the positional part. A place written as a
// keyword must be in allowed, a positional one need not be.
Options options(const lisp::Args& args, LAOBJ* rest, const std::vector<const char*>& allowed) {
  static const char* const kPlace[] = {"X", "Y", "WIDTH", "HEIGHT"};
  std::vector<lisp::Ref> items = lisp::to_vector(rest);
  std::vector<lisp::Ref> plist;
  std::size_t i = 0;
  for (; i < items.size() && i < 4 && lisp::is_real(items[i]); ++i) {
    plist.emplace_back(lisp::keyword(kPlace[i]));
    plist.push_back(items[i]);
  }
  // Counted after the leading numbers: (0 0 :TITLE) leaves one item and fails here, which lets the
  // loop below read items[i + 1] without a bounds check.
  if ((items.size() - i) % 2 != 0) fail(args, "the keyword arguments must come in pairs", rest);
  for (; i < items.size(); i += 2) {
    LAOBJ* key = items[i];
    bool known = false;
    if (lisp::is_keyword(key))
      for (const char* a : allowed) known = known || lisp::symbol_name(key) == a;
    if (!known) fail(args, "unknown keyword", key);
    plist.push_back(items[i]);
    plist.push_back(items[i + 1]);
  }
  Options o;
  o.plist = lisp::list(plist);
  // Called for the check alone: the pair loop tests keys but not values, so :X "a" is caught here.
  for (const char* k : kPlace) number(args, o.get(k), k);
  return o;
}

std::string number_text(double value) { return number_to_enter(value); }

std::string value_text(LAOBJ* x) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  if (lisp::is_real(x)) {
    double d = lisp::to_double(x);
    // When the double is infinite or NaN it no longer holds the value, so the text is made from
    // the Lisp object instead.
    return std::isfinite(d) ? number_to_enter(d) : real_as_typed(x);
  }
  return lisp::princ(x);
}

LAOBJ* defun_exported(std::string_view package, std::string_view name, std::string_view lambda_list, lisp::Body body) {
  // The package has to exist before defun puts a symbol into it.
  if (package == "MODELER") lisp::make_package("MODELER", {}, {"COMMON-LISP"});
  LAOBJ* symbol = lisp::defun(package, name, lambda_list, std::move(body));
  lisp::export_symbol(symbol);
  return symbol;
}

}  // namespace host::ui_args
