// modeler [--module-path DIR]... [--strict] [SCRIPT]
// Boots the host, loads the plug-in modules and runs a script (or standard input).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/app/shell.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> roots;
  std::string script;
  bool strict = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--module-path" && i + 1 < argc) {
      roots.emplace_back(argv[++i]);
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "-h" || a == "--help") {
      std::cout << "usage: modeler [--module-path DIR]... [--strict] [SCRIPT]\n";
      return 0;
    } else if (script.empty()) {
      script = a;
    } else {
      std::cerr << "modeler: unexpected argument " << a << '\n';
      return 2;
    }
  }
  if (roots.empty()) roots.push_back(host::default_module_root());

  try {
    host::start();
  } catch (const std::exception& e) {
    std::cerr << "modeler: " << e.what() << '\n';
    return 2;
  }
  // Messages of the start (a damaged settings file, reported once) are seen too.
  host::message_log().set_echo(&std::cout);
  int failed = 0;
  for (const host::LoadReport& r : host::load_plugins(roots)) {
    if (r.ok) {
      std::cout << "Loaded module " << r.module << '\n';
    } else {
      std::cout << "Module " << r.module << " failed to load: " << r.error << '\n';
      ++failed;
    }
  }

  host::Shell shell;
  if (script.empty()) {
    failed += shell.run(std::cin, std::cout);
  } else {
    std::ifstream in(script);
    if (!in) {
      std::cerr << "modeler: cannot open " << script << '\n';
      return 2;
    }
    failed += shell.run(in, std::cout);
  }
  // (quit n) ends the modeler with status n, as a Lisp user expects.
  if (std::optional<int> status = shell.exit_status()) return *status;
  return strict && failed > 0 ? 1 : 0;
}
