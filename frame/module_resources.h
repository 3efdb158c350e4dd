// The module's resource-text registry: texts by keyword, kept as wide strings
// for the life of the process, with a default text for keys without one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/plugin/lisp.h"

using RESOURCE_ID = int;

class MODULE_RESOURCES {
 public:
  static MODULE_RESOURCES* instance();

  // The text stored under key, or the default text.
  const std::wstring& operator[](LAOBJ* key) const;
  // The text of the key held in the key table for id, or the default text.
  const std::wstring& operator[](RESOURCE_ID id) const;
  LAOBJ* get_resource_key(RESOURCE_ID id) const;
  void add_resource(LAOBJ* key, const std::wstring& text);
  const std::wstring& default_text() const { return default_text_; }

 private:
  MODULE_RESOURCES();
  struct Entry {
    lisp::Ref key;  // keeps the key object, whose identity (address) is the map key
    std::wstring text;
  };
  static std::uintptr_t identity(LAOBJ* key) { return reinterpret_cast<std::uintptr_t>(key); }
  std::unordered_map<std::uintptr_t, Entry> texts_;
  std::array<lisp::Ref, 2> key_table_;  // resource ids 0 and 1; every slot NIL
  std::wstring default_text_;
};

extern "C" {
void resources_initialize();
void resmap_initialize();
}
