// Opening and loading the plug-in modules of the build tree, as the modeler
// does at start.
#pragma once

#include <stdexcept>
#include <string>

#include "host/runtime/modules.h"

namespace test {

// Opens the module's library (its static initialisation registers it).
inline const host::Module& open_module(const std::string& name) {
  for (const host::Module& m : host::find_modules({MODULE_ROOT}))
    if (m.name == name) return host::open_module(m);
  throw std::runtime_error("module not found: " + name);
}

// Opens the module and calls its init_load_init; answers what that answers.
inline int load_module(const std::string& name) { return host::init_module(open_module(name)); }

}  // namespace test

// Opens a test of what a module's first load does: skipped where a module is
// loaded already (a whole test program run in one process), as ctest gives
// each test a process of its own.
#define SKIP_UNLESS_FIRST_LOAD()                                                                                  \
  if (!host::loaded_modules().empty()) GTEST_SKIP() << "needs a process where no module is loaded yet (as under " \
                                                       "ctest)"
