/*
 * Lets C++ code reach Lisp functions and values by name. Host and module calls resolve their
 * symbol and pass through call, where a failing Lisp function becomes a C++ exception; the
 * resource, pathname and file helpers are built on these. Module symbols are looked up in the
 * package that the LOADMODULE instance holds at that moment.
 */
#include "frame/host_calls.h"

#include <filesystem>

#include "frame/loadmodule.h"

namespace frame {

LAOBJ* sym(std::string_view package, std::string_view name) { return lisp::kept_symbol(name, package); }

LAOBJ* main_package() { return LOADMODULE::instance()->get_main_package(); }

LAOBJ* module_symbol(const char* name) { return lisp::symbol(name, lisp::package_name(main_package())); }

LAOBJ* module_value(const char* name) { return lisp::symbol_value(module_symbol(name)); }

// call_checked throws when the Lisp function fails, so a caller either gets a value or is left by
// the exception.
LAOBJ* call(LAOBJ* function, std::initializer_list<LAOBJ*> args) { return lisp::call_checked(function, args).value(); }

LAOBJ* call_host(const char* package, const char* name, std::initializer_list<LAOBJ*> args) {
  return call(sym(package, name), args);
}

LAOBJ* call_module(const char* name, std::initializer_list<LAOBJ*> args) { return call(module_symbol(name), args); }

bool fbound(LAOBJ* symbol) { return !lisp::is_nil(call(cl("FBOUNDP"), {symbol})); }

// FBOUNDP is asked on every call, so a function defined later is picked up. NIL stands in only for
// a missing definition; an error inside a defined function is still thrown.
LAOBJ* call_if_defined(LAOBJ* symbol, std::initializer_list<LAOBJ*> args) {
  return fbound(symbol) ? call(symbol, args) : lisp::nil();
}

LAOBJ* kw(const char* name) { return lisp::keyword(name); }
LAOBJ* cl(const char* name) { return sym("COMMON-LISP", name); }

LAOBJ* resource(LAOBJ* key) { return call_module("GET-RESOURCE", {key}); }
LAOBJ* resource(const char* key) { return resource(kw(key)); }
std::string resource_text(const char* key) { return lisp::to_utf8(resource(key)); }

LAOBJ* make_pathname(LAOBJ* directory, LAOBJ* name, LAOBJ* type) {
  if (type) return call(cl("MAKE-PATHNAME"), {kw("DIRECTORY"), directory, kw("NAME"), name, kw("TYPE"), type});
  return call(cl("MAKE-PATHNAME"), {kw("DIRECTORY"), directory, kw("NAME"), name});
}

std::string namestring(LAOBJ* pathname) { return lisp::to_utf8(call(cl("NAMESTRING"), {pathname})); }

bool file_exists(LAOBJ* pathname) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined answers false instead of
  // throwing; a failing NAMESTRING call still throws.
  return std::filesystem::is_regular_file(namestring(pathname), ec);
}

LAOBJ* load_file(LAOBJ* pathname) {
  LAOBJ* answer = lisp::nil();
  // The body returns nothing, so the result of LOAD leaves it through the captured variable.
  in_main_package([&] { answer = call(cl("LOAD"), {pathname, kw("VERBOSE"), lisp::nil(), kw("PRINT"), lisp::nil()}); });
  return answer;
}

void in_main_package(const std::function<void()>& body) {
  lisp::with_bindings({{cl("*PACKAGE*"), main_package()}}, body);
}

// ---------------------------------------------------------------- runtime calls

LAOBJ* display(LAOBJ* line_or_keyword) { return call_host("FRAME2-UI", "DISPLAY", {line_or_keyword}); }

LAOBJ* display_error(const std::string& text) { return call_host("OLI", "HOST-DISPLAY-ERROR", {lisp::string(text)}); }

LAOBJ* load_customization_levels(LAOBJ* file_name) {
  return call_host("OLI", "HOST-LOAD-CUSTOMIZATION-FILE",
                   {file_name, kw("APPLICATION"), module_value("+MODULE-ID+"), kw("WHICH"), kw("ALL"), kw("ORDER"),
                    kw("HOST-CORP-SITE-USER")});
}

LAOBJ* persisted_values(LAOBJ* module_id, LAOBJ* dialog) {
  return call_host("OLI", "HOST-GET-PERSISTENT-DATA", {module_id, dialog, kw("SUBKEY"), kw("VALUES")});
}

}  // namespace frame
