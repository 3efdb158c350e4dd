// Start-up steps of the host's areas. Each area registers its Lisp functions
// in a step of its own, so adding an area never touches host.cpp:
//
//   static host::StartupStep step("tables", 20, [] { register_table_functions(); });
//
// Steps run in order (then by name) inside host::start(), after the Lisp
// environment and the host's packages exist.
#pragma once

#include <functional>
#include <string>

namespace host {

class StartupStep {
 public:
  StartupStep(std::string name, int order, std::function<void()> run);
};

// Runs every registered step once; called by host::start().
void run_startup_steps();

}  // namespace host
