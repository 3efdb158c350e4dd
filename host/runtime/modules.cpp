/*
 * Finds plug-in libraries on disk, opens them with dlopen and keeps a process-wide record of those
 * opened. A Module from find_modules has a null handle; open_module stores a copy with the handle
 * filled in, and that stored copy is what init_module needs for its symbol lookup. Lookups by name
 * and by library text read the same record, while a separate log holds the paths given to
 * note_loaded_file.
 */
#include "host/runtime/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace host {
namespace {

// A deque, because push_back leaves references to its elements valid: open_module and
// loaded_module hand out such references and pointers.
std::deque<Module>& loaded() {
  static std::deque<Module> modules;
  return modules;
}

LAOBJ* cl_symbol(const char* name) { return lisp::symbol(name, "COMMON-LISP"); }

}  // namespace

std::filesystem::path default_module_root() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  // For /opt/app/bin/host the first parent_path drops the file name and the second drops bin,
  // which leaves /opt/app.
  return exe.parent_path().parent_path();
}

std::vector<Module> find_modules(const std::vector<std::filesystem::path>& roots) {
  std::vector<Module> found;
  for (const auto& root : roots) {
    std::error_code ec;
    // With ec given, a missing or unreadable share directory yields an empty range instead of an
    // exception, so that root is passed over.
    for (const auto& entry : std::filesystem::directory_iterator(root / "share", ec)) {
      if (!entry.is_directory()) continue;
      std::string name = entry.path().filename().string();
      std::filesystem::path lib = root / "lib" / ("lib" + name + ".so");
      if (!std::filesystem::exists(lib)) continue;
      if (std::any_of(found.begin(), found.end(), [&](const Module& m) { return m.name == name; })) continue;
      found.push_back(Module{name, lib, root / "share", nullptr});
    }
  }
  std::sort(found.begin(), found.end(), [](const Module& a, const Module& b) { return a.name < b.name; });
  return found;
}

const Module& open_module(const Module& module) {
  if (const Module* m = loaded_module(module.name)) return *m;
  // The module is known before its static initialisation runs, so a loader
  // call made during that initialisation finds it.
  void* handle = dlopen(module.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("Cannot open module " + module.name + ": " + dlerror());
  Module m = module;
  m.handle = handle;
  // The handle goes into the stored copy; the caller's Module keeps the handle it had.
  loaded().push_back(m);
  return loaded().back();
}

int init_module(const Module& module) {
  using Entry = int (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module.handle, "init_load_init"));
  if (!entry) throw std::runtime_error("Module " + module.name + " has no init_load_init");
  return entry();
}

const Module* loaded_module(const std::string& name) {
  for (const Module& m : loaded())
    if (m.name == name) return &m;
  return nullptr;
}

const Module* module_for_library_text(const std::string& libtext) {
  // Without a slash, find gives npos and substr takes the whole text, so "lumo_cables" and
  // "lumo_cables/l" name the same module.
  return loaded_module(libtext.substr(0, libtext.find('/')));
}

namespace {
std::vector<std::string>& file_log() {
  static std::vector<std::string>* log = new std::vector<std::string>();
  return *log;
}
}  // namespace

const std::vector<std::string>& loaded_files() { return file_log(); }
void note_loaded_file(const std::string& truename) { file_log().push_back(truename); }

std::vector<const Module*> loaded_modules() {
  std::vector<const Module*> out;
  for (const Module& m : loaded()) out.push_back(&m);
  return out;
}

void while_loading(const std::string& path, const std::function<void()>& body) {
  LAOBJ* pathname = lisp::call(cl_symbol("PATHNAME"), {lisp::string(path)}).value();
  // Binding *PACKAGE* to its own current value confines a package change made by body to this
  // call.
  lisp::with_bindings({{cl_symbol("*LOAD-TRUENAME*"), pathname},
                       {cl_symbol("*LOAD-PATHNAME*"), pathname},
                       {cl_symbol("*PACKAGE*"), lisp::current_package()}},
                      body);
}

}  // namespace host
