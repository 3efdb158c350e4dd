// Starting the stand-in host: the Lisp environment with the host's packages
// and functions, then the plug-in modules.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// Boots Lisp and makes the host's packages and Lisp functions. Idempotent.
void start();

// The names of the host's packages, made by start().
const std::vector<std::string>& host_package_names();

struct LoadReport {
  std::string module;
  bool ok = false;
  int answer = 0;
  std::string error;
};

// Opens every module found under the roots and calls its init_load_init, in
// name order. A module that fails is reported and the others still load.
std::vector<LoadReport> load_plugins(const std::vector<std::filesystem::path>& roots);

}  // namespace host
