// The host's libraries opened on first use (see exchange.h).
#include "host/geometry/exchange.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "host/geometry/curve.h"

namespace host {
namespace {

// The library's handle, nullptr when it cannot be opened; a library stays
// open for the process.
void* library(const char* file) {
  static std::mutex guard;
  static std::map<std::string, void*> handles;
  std::lock_guard<std::mutex> lock(guard);
  auto [it, fresh] = handles.try_emplace(file, nullptr);
  if (!fresh) return it->second;
  // Beside libhost itself, wherever that was installed.
  Dl_info info{};
  std::string path = file;
  if (dladdr(reinterpret_cast<void*>(&library_entry), &info) != 0 && info.dli_fname)
    path = (std::filesystem::path(info.dli_fname).parent_path() / file).string();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!h) h = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
  it->second = h;
  return h;
}

}  // namespace

void* library_entry(const char* file, const char* what, const char* name) {
  void* handle = library(file);
  if (!handle) throw GeometryError(std::string(what) + " " + file + " cannot be opened");
  void* entry = dlsym(handle, name);
  if (!entry) throw GeometryError(std::string(what) + " has no entry " + name);
  return entry;
}

void* exchange_entry(const char* name) {
  return library_entry("libhost_exchange.so", "the part and model file library", name);
}

}  // namespace host
