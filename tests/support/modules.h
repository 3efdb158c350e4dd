// Opening and loading the plug-in modules of the build tree, as the modeler
// does at start.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "host/runtime/modules.h"
#include "tests/support/session.h"

namespace test {

// Opens the module's library (its static initialisation registers it); root
// is the module root it is found under.
inline const host::Module& open_module(const std::string& name, const std::string& root = MODULE_ROOT) {
  for (const host::Module& m : host::find_modules({root}))
    if (m.name == name) return host::open_module(m);
  throw std::runtime_error("module not found: " + name);
}

// Loads the module as the modeler does at start, once per process: opens it,
// calls its init_load_init and answers what that answered. A later call (the
// next test of a whole program run in one process) finds it loaded and
// answers the same. The session is kept after the first load, so every
// following test starts with the module as it was just loaded. The host's
// areas are kept as they stand after the load: a fixture loads every module
// it needs before it changes anything, or later tests start from its changes.
inline int load_module(const std::string& name, const std::string& root = MODULE_ROOT) {
  static auto* answers = new std::map<std::string, int>();  // lives for the process
  auto it = answers->find(name);
  if (it != answers->end()) return it->second;
  note_module_load();
  int answer = host::init_module(open_module(name, root));
  answers->emplace(name, answer);
  keep_session();
  return answer;
}

}  // namespace test

// Opens a test of what a module's first load does: skipped where a module is
// loaded already (a whole test program run in one process), as ctest gives
// each test a process of its own.
#define SKIP_UNLESS_FIRST_LOAD()                                             \
  if (!host::loaded_modules().empty())                                       \
  GTEST_SKIP() << "needs a process where no module is loaded yet (as under " \
                  "ctest)"

// Opens a test that loads a module from a copy of its own (removed when the
// test ends) or half loads it: no later test of the process could use that
// module, so it runs only as the one test of its process (as under ctest).
#define SKIP_UNLESS_ALONE()                                                                           \
  if (!host::loaded_modules().empty() || ::testing::UnitTest::GetInstance()->test_to_run_count() > 1) \
  GTEST_SKIP() << "needs a process of its own (as under ctest): it loads a module no later test could use"
