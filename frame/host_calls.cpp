#include "frame/host_calls.h"

#include <filesystem>

#include "frame/loadmodule.h"
#include "host/ui/message_log.h"

namespace frame {

LAOBJ* main_package() { return LOADMODULE::instance()->get_main_package(); }

LAOBJ* module_symbol(const char* name) { return lisp::symbol(name, lisp::package_name(main_package())); }

LAOBJ* module_value(const char* name) { return lisp::symbol_value(module_symbol(name)); }

LAOBJ* call(LAOBJ* function, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(function, args);
  if (!r.ok) throw lisp::Error(lisp::Error::Kind::formatted, r.error);
  return r.value();
}

LAOBJ* call_host(const char* package, const char* name, std::initializer_list<LAOBJ*> args) {
  return call(lisp::symbol(name, package), args);
}

LAOBJ* call_module(const char* name, std::initializer_list<LAOBJ*> args) { return call(module_symbol(name), args); }

bool fbound(LAOBJ* symbol) { return !lisp::is_nil(call(cl("FBOUNDP"), {symbol})); }

LAOBJ* kw(const char* name) { return lisp::keyword(name); }
LAOBJ* cl(const char* name) { return lisp::symbol(name, "COMMON-LISP"); }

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
  return std::filesystem::is_regular_file(namestring(pathname), ec);
}

LAOBJ* load_file(LAOBJ* pathname) {
  MainPackageScope scope;
  return call(cl("LOAD"), {pathname, kw("VERBOSE"), lisp::nil(), kw("PRINT"), lisp::nil()});
}

MainPackageScope::MainPackageScope() : previous_(lisp::current_package()) { lisp::set_current_package(main_package()); }
MainPackageScope::~MainPackageScope() { lisp::set_current_package(previous_); }

// ---------------------------------------------------------------- runtime calls

namespace {
// The host function when the host has it, else null.
LAOBJ* host_function(const char* package, const char* name) {
  LAOBJ* symbol = lisp::find_symbol(name, package);
  return !lisp::is_nil(symbol) && fbound(symbol) ? symbol : nullptr;
}
}  // namespace

LAOBJ* display(LAOBJ* line_or_keyword) {
  if (LAOBJ* fn = host_function("FRAME2-UI", "DISPLAY")) return call(fn, {line_or_keyword});
  if (lisp::is_string(line_or_keyword))
    host::message_log().add(host::MessageKind::output, lisp::to_utf8(line_or_keyword));
  return lisp::t();
}

LAOBJ* display_error(const std::string& text) {
  if (LAOBJ* fn = host_function("OLI", "HOST-DISPLAY-ERROR")) return call(fn, {lisp::string(text)});
  host::message_log().add(host::MessageKind::error, text);
  return lisp::t();
}

LAOBJ* load_customization_levels(LAOBJ* file_name) {
  LAOBJ* fn = host_function("OLI", "HOST-LOAD-CUSTOMIZATION-FILE");
  if (!fn) return lisp::nil();
  return call(fn, {file_name, kw("APPLICATION"), module_value("+MODULE-ID+"), kw("WHICH"), kw("ALL"), kw("ORDER"),
                   kw("HOST-CORP-SITE-USER")});
}

LAOBJ* persisted_values(LAOBJ* module_id, LAOBJ* dialog) {
  LAOBJ* fn = host_function("OLI", "HOST-GET-PERSISTENT-DATA");
  if (!fn) return lisp::nil();
  return call(fn, {module_id, dialog, kw("SUBKEY"), kw("VALUES")});
}

}  // namespace frame
