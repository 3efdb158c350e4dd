// The host's native interface for plug-in libraries: the module manager, the
// library guards, and the Lisp calls a plug-in's native frame makes. Plug-ins
// include this header (and the bridge's LAOBJ type), never the Lisp
// implementation's headers.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/plugin/laobj.h"

// What the module manager keeps of one registered module.
struct MOD_INFO {
  std::string name;
  std::string version;
  void (*throw_error)(MOD_INFO*);
  const wchar_t* (*inq_msg)();
  const wchar_t* (*inq_id)();
};

// The exception a module's error callback throws.
class HOST_EXCEPTION : public std::runtime_error {
 public:
  HOST_EXCEPTION(std::string module, std::string message)
      : std::runtime_error(module + ": " + message), module_(std::move(module)) {}
  const std::string& module() const noexcept { return module_; }

 private:
  std::string module_;
};

class MODULE_MANAGER {
 public:
  MOD_INFO* add_module(const char* name, const char* version, void (*throw_error)(MOD_INFO*),
                       const wchar_t* (*inq_msg)(), const wchar_t* (*inq_id)());
  const MOD_INFO* find(const std::string& name) const;
  std::vector<const MOD_INFO*> modules() const;

 private:
  std::vector<MOD_INFO*> modules_;  // never freed: modules live for the process
};

extern MODULE_MANAGER dsm_module_manager;

// Switches thread notifications off for a library while the object lives.
class DISABLE_THREAD_NOTIFICATIONS {
 public:
  explicit DISABLE_THREAD_NOTIFICATIONS(const char* text);
  ~DISABLE_THREAD_NOTIFICATIONS();
  DISABLE_THREAD_NOTIFICATIONS(const DISABLE_THREAD_NOTIFICATIONS&) = delete;
  DISABLE_THREAD_NOTIFICATIONS& operator=(const DISABLE_THREAD_NOTIFICATIONS&) = delete;
};
// The libraries whose thread notifications are off (for inspection).
std::vector<std::string> host_thread_notification_guards();

// Nonzero when the running host is the modeling application.
int ThisIsModeling();

// A native function registered in Lisp: the arguments as passed, one value
// answered. Errors are raised by throwing lisp::Error (see host_error_*).
using HOST_FUNCTION = LAOBJ* (*)(int narg, LAOBJ** args);

LAOBJ* make_package(const char* name, LAOBJ* nicknames, LAOBJ* uses, int, int, bool);
LAOBJ* hcl_default_uselist();
LAOBJ* find_package(const char* name);                 // NIL when none
LAOBJ* find_symbol(const char* name, LAOBJ* package);  // NIL when none
// Calls fn with one argument; a Lisp error is thrown as lisp::Error.
LAOBJ* ifuncall1(LAOBJ* fn, LAOBJ* arg);
LAOBJ* make_keyword(const char* name);
LAOBJ* make_simple_string(const wchar_t* text);
LAOBJ* make_package_function(const char* name, HOST_FUNCTION fn, LAOBJ* package, int symbol_status);
std::wstring object_to_string(LAOBJ* object);
std::wstring string_self(LAOBJ* string);
bool host_null(LAOBJ* object);
LAOBJ* host_nil();
LAOBJ* host_t();
bool host_keywordp(LAOBJ* object);
std::wstring host_symbol_name(LAOBJ* symbol);

// The host's errors, raised from native code (they throw lisp::Error).
[[noreturn]] void host_error_wrong_argument_count(const char* function_name);
[[noreturn]] void host_error_type(LAOBJ* datum, const char* expected_type);
[[noreturn]] void host_error_format(const char* control, LAOBJ* format_args);

// Loads a module file: path relative to the module search, no extension;
// libtext names the module library ("lumo_cables/l"). Runs the file's
// initialiser <basename>_initialize with *load-truename* bound to the file's
// path under the module's installation directory. Answers 1; a missing file
// or a failing initialiser is thrown as lisp::Error naming the path.
int hcl_load_and_compile_lisp(const char* path, const char* libtext, bool, bool);

// The signature of a module file's initialiser.
using HOST_FILE_INITIALISER = int (*)(char* constants, int size, LAOBJ* object);
