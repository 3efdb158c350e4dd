// The host's release and platform, as customization and configuration files
// read them.
#include <sys/utsname.h>

#include "host/lisp/bridge.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// The stand-in host's release: major 20.
constexpr const char* kMajor = "20";
constexpr const char* kMinor = "0";

StartupStep step("platform", 10, [] {
  lisp::defun("OLI", "HOST-INQ-VERSION", "()", [](const lisp::Args&) {
    return lisp::list({lisp::keyword("MAJOR"), lisp::string(kMajor), lisp::keyword("MINOR"), lisp::string(kMinor)});
  });
  lisp::defun("OLI", "HOST-INQ-PLATFORM", "()", [](const lisp::Args&) {
    utsname u{};
    std::string platform = uname(&u) == 0 ? std::string(u.sysname) + " " + u.machine : "unknown";
    return lisp::string(platform);
  });
});

}  // namespace
}  // namespace host
