// The host's native interface for plug-ins, over the Lisp bridge.
#include "host/plugin/native.h"

#include <dlfcn.h>

#include <algorithm>

#include "host/lisp/bridge.h"
#include "host/runtime/modules.h"

// Backs the native plug-in calls with the Lisp bridge: most of them forward to one bridge
// function, turning C strings and nulls into what the bridge takes. A native function registered
// through make_package_function becomes a Lisp function with a rest argument and gets its
// arguments as a plain pointer array. hcl_load_and_compile_lisp goes the other way: it finds a
// module's library, looks up an initialiser in it by name and runs that as the load of the file.
// The module list and the guard texts are shared by the whole process.
MODULE_MANAGER dsm_module_manager;

// The list holds pointers, so the record handed out here stays where it is as later modules are
// added. Names are not checked for duplicates: a second record of the same name is kept, but find
// returns the earlier one.
MOD_INFO* MODULE_MANAGER::add_module(const char* name, const char* version, void (*throw_error)(MOD_INFO*),
                                     const wchar_t* (*inq_msg)(), const wchar_t* (*inq_id)()) {
  auto* info = new MOD_INFO{name, version, throw_error, inq_msg, inq_id};
  modules_.push_back(info);
  return info;
}

const MOD_INFO* MODULE_MANAGER::find(const std::string& name) const {
  for (const MOD_INFO* m : modules_)
    if (m->name == name) return m;
  return nullptr;
}

std::vector<const MOD_INFO*> MODULE_MANAGER::modules() const { return {modules_.begin(), modules_.end()}; }

namespace {
// A local static, built on first use, so a guard constructed during another unit's static
// initialisation already finds the list.
std::vector<std::string>& guards() {
  static std::vector<std::string> g;
  return g;
}
}  // namespace

DISABLE_THREAD_NOTIFICATIONS::DISABLE_THREAD_NOTIFICATIONS(const char* text) { guards().emplace_back(text); }
// The text stays in the list when the guard goes out of scope: host_thread_notification_guards
// tells which guards were ever made, not which are alive.
DISABLE_THREAD_NOTIFICATIONS::~DISABLE_THREAD_NOTIFICATIONS() = default;
std::vector<std::string> host_thread_notification_guards() { return guards(); }

int ThisIsModeling() { return 1; }

namespace {
std::vector<std::string> names_of(LAOBJ* list) {
  std::vector<std::string> out;
  for (const lisp::Ref& r : lisp::to_vector(list)) out.push_back(lisp::to_utf8(r));
  return out;
}
}  // namespace

LAOBJ* make_package(const char* name, LAOBJ* nicknames, LAOBJ* uses, int, int, bool) {
  LAOBJ* package = lisp::make_package(name, names_of(nicknames), names_of(uses));
  // A module's package takes its registered functions and its dialogs'
  // variables as it loads: some hundreds of symbols.
  lisp::reserve_symbols(package, 1024);
  return package;
}

LAOBJ* hcl_default_uselist() { return lisp::list({lisp::string("LISP"), lisp::string("OLI")}); }

LAOBJ* find_package(const char* name) { return lisp::find_package(name); }

LAOBJ* find_symbol(const char* name, LAOBJ* package) { return lisp::find_symbol(name, package); }

LAOBJ* ifuncall1(LAOBJ* fn, LAOBJ* arg) { return lisp::call_checked(fn, {arg}).value(); }

LAOBJ* make_keyword(const char* name) { return lisp::keyword(name); }

LAOBJ* make_simple_string(const wchar_t* text) { return lisp::wstring(text ? text : L""); }

LAOBJ* make_package_function(const char* name, HOST_FUNCTION fn, LAOBJ* package, int) {
  return lisp::defun(package, name, "(&rest args)", [fn](const lisp::Args& a) -> lisp::Values {
    // The native function takes an array of arguments; the holders keep each
    // one alive where the collector looks while the array is in use.
    std::vector<lisp::Ref> held = lisp::to_vector(a.rest());
    // These pointers are borrowed from held. Without arguments the count is 0 and data() may be
    // null, so a native function must look at the count first.
    std::vector<LAOBJ*> argv;
    argv.reserve(held.size());
    for (const lisp::Ref& r : held) argv.push_back(r.get());
    return fn(static_cast<int>(argv.size()), argv.data());
  });
}

std::wstring object_to_string(LAOBJ* object) {
  // A string is converted directly; any other object is printed with princ first.
  if (lisp::is_string(object)) return lisp::to_wide(object);
  return lisp::to_wide(lisp::string(lisp::princ(object)));
}

std::wstring string_self(LAOBJ* string) {
  if (!lisp::is_string(string) && !lisp::is_symbol(string)) lisp::type_error(string, "STRING");
  return lisp::to_wide(string);
}

bool host_null(LAOBJ* object) { return lisp::is_nil(object); }
LAOBJ* host_nil() { return lisp::nil(); }
LAOBJ* host_t() { return lisp::t(); }
bool host_keywordp(LAOBJ* object) { return lisp::is_keyword(object); }
std::wstring host_symbol_name(LAOBJ* symbol) { return lisp::to_wide(symbol); }

void host_error_wrong_argument_count(const char* function_name) { lisp::wrong_argument_count(function_name); }
void host_error_type(LAOBJ* datum, const char* expected_type) { lisp::type_error(datum, expected_type); }
void host_error_format(const char* control, LAOBJ* format_args) {
  throw lisp::Error(lisp::Error::Kind::formatted, control, {}, {}, lisp::Ref(format_args));
}

int hcl_load_and_compile_lisp(const char* path, const char* libtext, bool, bool) {
  std::string p = path ? path : "";
  const host::Module* module = host::module_for_library_text(libtext ? libtext : "");
  if (!module)
    throw lisp::Error(lisp::Error::Kind::formatted,
                      "Cannot load file " + p + ": no module library " + (libtext ? libtext : ""));
  // Only the last path component names the initialiser: "a/b/foo" looks up foo_initialize. Without
  // a slash, find_last_of gives npos, npos + 1 wraps to 0 and the whole text is used.
  std::string base = p.substr(p.find_last_of('/') + 1);
  auto init = reinterpret_cast<HOST_FILE_INITIALISER>(dlsym(module->handle, (base + "_initialize").c_str()));
  if (!init) throw lisp::Error(lisp::Error::Kind::formatted, "Cannot load file " + p + ": it does not exist");
  std::string truename = (module->share_root / p).string();
  // Noted before the initialiser runs, so the file counts as loaded even when the initialiser
  // throws.
  host::note_loaded_file(truename);
  int answer = 0;
  host::while_loading(truename, [&] { answer = init(nullptr, 0, lisp::nil()); });
  return answer;
}
