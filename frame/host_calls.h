// How the module template talks to the host and to its own package: host
// functions called by their Lisp names (so a customization file that redefines
// a template function is obeyed), the module's symbols and values, resource
// texts and pathnames. A failed call is thrown as lisp::Error with the
// condition's text, which the bridge turns back into a Lisp error.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/plugin/lisp.h"

namespace frame {

LAOBJ* main_package();
// NAME (upper case) in the main package.
LAOBJ* module_symbol(const char* name);
LAOBJ* module_value(const char* name);  // NIL when unbound

// The symbol package::name (name as written), interned once and kept for the
// process: for code that names the same symbols on every call.
LAOBJ* sym(std::string_view package, std::string_view name);

// Calls a function (or the function of a symbol) with the arguments.
LAOBJ* call(LAOBJ* function, std::initializer_list<LAOBJ*> args);
LAOBJ* call_host(const char* package, const char* name, std::initializer_list<LAOBJ*> args);
LAOBJ* call_module(const char* name, std::initializer_list<LAOBJ*> args);
bool fbound(LAOBJ* symbol);
// Calls symbol's function when it is defined (one of an area that may not be
// loaded, or a site's hook); NIL otherwise.
LAOBJ* call_if_defined(LAOBJ* symbol, std::initializer_list<LAOBJ*> args = {});

// Lisp truth of a value, and a boolean as a Lisp value.
inline bool truthy(LAOBJ* x) { return !lisp::is_nil(x); }
inline LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

LAOBJ* kw(const char* name);
LAOBJ* cl(const char* name);  // a COMMON-LISP symbol
// (get-resource key) of the module.
LAOBJ* resource(LAOBJ* key);
LAOBJ* resource(const char* key);
std::string resource_text(const char* key);

// Pathnames: (make-pathname :directory directory :name name [:type type]),
// its namestring, and whether it names an existing regular file.
LAOBJ* make_pathname(LAOBJ* directory, LAOBJ* name, LAOBJ* type = nullptr);
std::string namestring(LAOBJ* pathname);
bool file_exists(LAOBJ* pathname);
// Loads a Lisp file with the main package current (as the module's own files
// load); errors inside it are thrown.
LAOBJ* load_file(LAOBJ* pathname);

// Runs body with *package* bound to the main package (as the module's own
// files load); the earlier package is current again however body ends.
void in_main_package(const std::function<void()>& body);

// Host calls of the runtime area: messages, customization levels and the
// persistent-data store.
LAOBJ* display(LAOBJ* line_or_keyword);                    // FRAME2-UI::DISPLAY
LAOBJ* display_error(const std::string& text);             // OLI::HOST-DISPLAY-ERROR
LAOBJ* load_customization_levels(LAOBJ* file_name);        // OLI::HOST-LOAD-CUSTOMIZATION-FILE
LAOBJ* persisted_values(LAOBJ* module_id, LAOBJ* dialog);  // OLI::HOST-GET-PERSISTENT-DATA ... :SUBKEY :VALUES

}  // namespace frame
