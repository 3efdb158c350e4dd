// The plug-in modules of this host process: where each library and its
// installation files are, and loading them the way a CAD host loads plug-ins.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

struct Module {
  std::string name;                  // "lumo_cables"
  std::filesystem::path library;     // <root>/lib/liblumo_cables.so
  std::filesystem::path share_root;  // <root>/share: file paths start with the module name
  void* handle = nullptr;            // dlopen handle once loaded
};

// A module search root holds lib/lib<name>.so and share/<name>/. The default
// root is the directory above the running executable's bin/.
std::filesystem::path default_module_root();

// Finds the modules of the given roots (first root wins for a name), in name order.
std::vector<Module> find_modules(const std::vector<std::filesystem::path>& roots);

// Opens the library (its static initialisation registers the module) and
// remembers it. Throws std::runtime_error when it cannot be opened.
const Module& open_module(const Module& module);

// Calls the module's exported init_load_init and answers its answer. Lisp
// errors come back as lisp::Error.
int init_module(const Module& module);

// The loaded module named by a library text such as "lumo_cables/l".
const Module* module_for_library_text(const std::string& libtext);
const Module* loaded_module(const std::string& name);
// Every module file loaded so far, as the file's full path, in load order.
const std::vector<std::string>& loaded_files();
void note_loaded_file(const std::string& truename);
std::vector<const Module*> loaded_modules();

// Runs body with *load-truename* and *load-pathname* bound to the file's
// pathname and *package* bound to its current value, as LOAD binds them while
// a file loads.
void while_loading(const std::string& path, const std::function<void()>& body);

}  // namespace host
