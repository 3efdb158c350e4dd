// The exchange library, opened on first use (see exchange.h).
#include "host/geometry/exchange.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "host/geometry/curve.h"

namespace host {
namespace {

constexpr const char* kLibrary = "libhost_exchange.so";

// The exchange library's handle; it stays open for the process.
void* library() {
  static void* handle = [] {
    // Beside libhost itself, wherever that was installed.
    Dl_info info{};
    std::string path = kLibrary;
    if (dladdr(reinterpret_cast<void*>(&exchange_entry), &info) != 0 && info.dli_fname)
      path = (std::filesystem::path(info.dli_fname).parent_path() / kLibrary).string();
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) h = dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL);
    return h;
  }();
  if (!handle) throw GeometryError(std::string("the part and model file library ") + kLibrary + " cannot be opened");
  return handle;
}

}  // namespace

void* exchange_entry(const char* name) {
  void* entry = dlsym(library(), name);
  if (!entry) throw GeometryError(std::string("the part and model file library has no entry ") + name);
  return entry;
}

}  // namespace host
